// LuaObjcBridge: argument dictionaries in, converted results out. Platform failures thrown by a
// class method are caught here and reported as -4. Main thread only.
#include "LuaObjcBridge.h"

#include <lua.hpp>

#include <exception>
#include <string>
#include <utility>

#include "base/Log.h"
#include "platform/host/ClassRegistry.h"

namespace ge {

namespace {

// Lets a script call a platform class method by name, with at most one table as argument, and
// returns a success flag followed by a result or an error code. luaopen_luaoc installs the global
// table, and callObjcStaticMethod checks the names against host::ClassRegistry, converts the table
// to a dictionary, runs the method and converts its result back. Lua functions inside the table
// cross as integer ids from retainLuaFunction, which keeps two tables in the Lua registry:
// function to id, and id to retain count.
constexpr const char* kLuaBridgeFunctionIds = "lua_bridge_function_id";
constexpr const char* kLuaBridgeFunctionRetains = "lua_bridge_function_id_retain";

// Shared by all Lua states and raised before use, so the first id is 1 and 0 is never handed out.
int g_luaBridgeFunctionIdCounter = 0;

// Pushes the registry table of that name, making it when the registry holds none.
void luaBridgePushRegistryTable(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushstring(L, name);
        // lua_rawset pops the key and the value, so a copy is stored and the table itself stays on
        // top. Both paths thus leave exactly one new value on the stack.
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

// Derives from std::exception so that callObjcStaticMethod logs its text and answers
// kExceptionOccurred.
struct LuaBridgeFailure : std::exception {
    explicit LuaBridgeFailure(std::string why) : text(std::move(why)) {}
    const char* what() const noexcept override { return text.c_str(); }
    std::string text;
};

// The table at index as one dictionary, in traversal order.
host::BridgeValue luaBridgeDictionaryFromTable(lua_State* L, int index) {
    host::BridgeValue dictionary = host::BridgeValue::dictionary();
    // The index must be absolute, because the pushes in this walk would shift a negative one. The
    // caller passes 3.
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // Work on a copy of the key: converting the key itself in place would break lua_next.
        lua_pushvalue(L, -2);
        // Number keys are accepted and become text, so key 1 arrives as "1". Keys of other types,
        // such as booleans, give null and end the whole conversion.
        const char* key = lua_tostring(L, -1);
        if (!key) {
            lua_pop(L, 3);
            throw LuaBridgeFailure("dictionary keys must be strings");
        }
        const host::BridgeValue keyValue = host::BridgeValue::string(key);
        lua_pop(L, 1);
        // The actual type decides, so the string "10" stays a string and does not become a number.
        switch (lua_type(L, -1)) {
        case LUA_TBOOLEAN:
            dictionary.set(keyValue, host::BridgeValue::boolean(lua_toboolean(L, -1) != 0));
            break;
        case LUA_TNUMBER:
            // Numbers cross in single precision, whole ones included: 16777217 goes over as
            // 16777216.
            dictionary.set(keyValue, host::BridgeValue::floating(static_cast<float>(lua_tonumber(L, -1))));
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            // The explicit length keeps zero bytes inside the string.
            const char* text = lua_tolstring(L, -1, &length);
            dictionary.set(keyValue, host::BridgeValue::string(std::string(text, length)));
            break;
        }
        case LUA_TFUNCTION:
            // The function is on top of the stack, so lua_gettop gives its absolute index. Each
            // conversion raises its retain count again.
            dictionary.set(keyValue,
                           host::BridgeValue::integer(LuaObjcBridge::retainLuaFunction(L, lua_gettop(L), nullptr)));
            break;
        // Other values, nested tables among them, are left out, and their keys do not appear in
        // the dictionary.
        default:
            break;
        }
        // Removes the value but leaves the key, which lua_next needs to find the next entry.
        lua_pop(L, 1);
    }
    return dictionary;
}

// Pushes exactly one value for each kind, which lets the dictionary case call it again for nested
// entries and still find its table at -3.
void luaBridgePushObject(lua_State* L, const host::BridgeValue& value) {
    switch (value.kind()) {
    case host::BridgeValue::Kind::Null:
        lua_pushnil(L);
        break;
    case host::BridgeValue::Kind::Number:
        if (value.numberEncoding() == 'B') {
            lua_pushboolean(L, value.boolValue());
        } else if (value.numberEncoding() == 'i') {
            lua_pushinteger(L, value.intValue());
        } else {
            lua_pushnumber(L, value.floatValue());
        }
        break;
    case host::BridgeValue::Kind::String:
        lua_pushlstring(L, value.text().data(), value.text().size());
        break;
    case host::BridgeValue::Kind::Dictionary:
        lua_newtable(L);
        for (const auto& entry : value.entries()) {
            // Keys of any kind become their description text. An entry whose value is Null leaves
            // no field, since storing nil in a Lua table does not create one.
            const std::string key = entry.first.description();
            lua_pushlstring(L, key.data(), key.size());
            luaBridgePushObject(L, entry.second);
            lua_rawset(L, -3);
        }
        break;
    case host::BridgeValue::Kind::Object: {
        const std::string text = value.description();
        lua_pushlstring(L, text.data(), text.size());
        break;
    }
    }
}

// Pushes the failure pair and returns its size, so an unknown class reaches the script as false,
// -2.
int luaBridgeFail(lua_State* L, int code) {
    lua_pushboolean(L, 0);
    lua_pushinteger(L, code);
    return 2;
}

} // namespace

lua_State* LuaObjcBridge::s_luaState = nullptr;

void LuaObjcBridge::luaopen_luaoc(lua_State* L) {
    if (!L) return;
    s_luaState = L;
    lua_newtable(L);
    lua_pushstring(L, "callStaticMethod");
    lua_pushcfunction(L, LuaObjcBridge::callObjcStaticMethod);
    lua_rawset(L, -3);
    lua_setglobal(L, "LuaObjcBridge");
}

int LuaObjcBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCount) {
    // A relative index is made absolute before the two tables are pushed on top: with 5 values on
    // the stack, -1 becomes 5. Pseudo-indices do not move and are left alone.
    if (functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX) functionIndex = lua_gettop(L) + functionIndex + 1;
    luaBridgePushRegistryTable(L, kLuaBridgeFunctionIds);
    luaBridgePushRegistryTable(L, kLuaBridgeFunctionRetains);  // ids retains

    lua_pushvalue(L, functionIndex);
    // The stack is ids, retains, function, so -3 is the ids table. The function itself is the key:
    // the same function object gets its old id back, and a new closure gets a new one.
    lua_rawget(L, -3);
    int id = 0;
    if (lua_isnumber(L, -1)) {
        id = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
    } else {
        lua_pop(L, 1);
        id = ++g_luaBridgeFunctionIdCounter;
        lua_pushvalue(L, functionIndex);
        lua_pushinteger(L, id);
        // With the function and id pushed, ids is now at -4. Being a key there also keeps the
        // function from being collected.
        lua_rawset(L, -4);
    }

    lua_pushinteger(L, id);
    lua_rawget(L, -2);
    // A missing count reads as 0, so the first call stores 1 and the second 2.
    const int count = (lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0) + 1;
    lua_pop(L, 1);
    lua_pushinteger(L, id);
    lua_pushinteger(L, count);
    lua_rawset(L, -3);

    lua_pop(L, 2);
    if (retainCount) *retainCount = count;
    return id;
}

int LuaObjcBridge::callObjcStaticMethod(lua_State* L) {
    // The third argument must be present, even as nil. Anything but a table there means a call
    // without arguments.
    if (lua_gettop(L) != 3 || !lua_isstring(L, 1) || !lua_isstring(L, 2)) {
        return luaBridgeFail(L, kInvalidArguments);
    }
    const std::string className = lua_tostring(L, 1);
    std::string methodName = lua_tostring(L, 2);
    if (!host::ClassRegistry::hasClass(className)) return luaBridgeFail(L, kClassNotFound);

    const bool hasArguments = lua_istable(L, 3);
    if (methodName.empty()) return luaBridgeFail(L, kMethodNotFound);
    // A method that takes the dictionary is looked up with a trailing colon, as in an Objective-C
    // selector: "show" becomes "show:".
    if (hasArguments) methodName += ':';
    host::ClassRegistry::ClassMethod method = host::ClassRegistry::lookUpClassMethod(className, methodName);
    if (!method) return luaBridgeFail(L, kMethodSignatureNotFound);

    const int top = lua_gettop(L);
    try {
        host::BridgeResult result;
        if (hasArguments) {
            const host::BridgeValue arguments = luaBridgeDictionaryFromTable(L, 3);
            result = method(&arguments);
        } else {
            result = method(nullptr);
        }
        // Drops whatever the call left on the stack, so the flag and the result are the top two
        // values.
        lua_settop(L, top);
        lua_pushboolean(L, 1);
        if (result.encoding == "v") {
            lua_pushnil(L);
        } else if (result.encoding == "@") {
            luaBridgePushObject(L, result.value);
        } else if (result.encoding == "c") {
            lua_pushboolean(L, result.value.boolValue());
        } else if (result.encoding == "i") {
            lua_pushinteger(L, result.value.intValue());
        } else if (result.encoding == "f") {
            lua_pushnumber(L, result.value.floatValue());
        } else {
            logWarning("not support return type = %s", result.encoding.c_str());
            lua_pushnil(L);
        }
        return 2;
    } catch (const std::exception& e) {
        // The exception may come from the middle of the table walk, with keys and values still
        // pushed, so the stack is cut back before the failure pair goes on.
        lua_settop(L, top);
        logError("EXCEPTION THROW: %s", e.what());
        return luaBridgeFail(L, kExceptionOccurred);
    } catch (...) {
        lua_settop(L, top);
        logError("EXCEPTION THROW: unknown exception");
        return luaBridgeFail(L, kExceptionOccurred);
    }
}

} // namespace ge
