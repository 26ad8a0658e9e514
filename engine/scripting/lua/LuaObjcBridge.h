// LuaObjcBridge: the script global "LuaObjcBridge" whose "callStaticMethod" calls a class method
// of the platform by class and method name, through the host layer's class registry only (no
// symbol is ever looked up by a name from a script). Main thread only.
#pragma once

struct lua_State;

namespace ge {

class LuaObjcBridge {
public:
    // Error codes handed back to scripts as (false, code).
    enum ErrorCode {
        kInvalidArguments = -1,
        kClassNotFound = -2,
        kMethodNotFound = -3,
        kExceptionOccurred = -4,
        kMethodSignatureNotFound = -5,
    };

    // Stores the table with "callStaticMethod" as the global "LuaObjcBridge" and remembers the state.
    static void luaopen_luaoc(lua_State* L);
    static lua_State* getLuaState() { return s_luaState; }

    // A stable id for the Lua function at the index; each call raises its retain count by one,
    // written to retainCount when given.
    static int retainLuaFunction(lua_State* L, int functionIndex, int* retainCount);

private:
    static int callObjcStaticMethod(lua_State* L);
    static lua_State* s_luaState;
};

} // namespace ge
