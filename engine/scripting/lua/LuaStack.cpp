// ge::LuaStack: the Lua state, its protected calls and the script key. Main thread only.
// Sections: The state; Modules and search paths; Objects and handlers; Running code; Pushing
// values; Calls; The script key and chunks.
#include "LuaStack.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include <lua.hpp>
#include <tolua++.h>

#include "LuaBindingSupport.h"
#include "LuaClassChecks.h"
#include "LuaClassEvents.h"
#include "LuaCoreModuleExtras.h"
#include "LuaDeprecated.h"
#include "LuaEngine.h"
#include "LuaFinalizers.h"
#include "LuaReferenceTables.h"
#include "LuaFastMethods.h"
#include "LuaSharedEvents.h"
#include "LuaExperimentalTileMap.h"
#include "LuaGLBridge.h"
#include "LuaObjcBridge.h"
#include "LuaPhysicsModuleExtras.h"
#include "generated/LuaGeneratedModules.h"
#include "LuaScriptHandlerMgrBinding.h"
#include "LuaScriptLoader.h"
#include "LuaStringPatterns.h"
#include "LuaSystemGuards.h"
#include "LuaUtilsModule.h"
#include "base/Array.h"
#include "base/Boxed.h"
#include "base/Log.h"
#include "base/String.h"
#include "tolua_fix.h"
#include "xxtea.h"

namespace ge {

namespace {

// Registry key under which a state records the stack that owns it.
char g_luaStackOwnerKey;

// Joins the arguments the way both print functions show them.
std::string luaStackJoinPrintArguments(lua_State* L) {
    // For the arguments (nil, 3, {}) the line is "nil", "3" and "table" with tabs between. A table
    // or function shows its type name only; __tostring is not consulted, unlike in Lua's own
    // print.
    std::string line;
    const int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) line += '\t';
        switch (lua_type(L, i)) {
        case LUA_TTABLE: line += "table"; break;
        case LUA_TNIL: line += "nil"; break;
        case LUA_TBOOLEAN: line += lua_toboolean(L, i) ? "true" : "false"; break;
        case LUA_TFUNCTION: line += "function"; break;
        case LUA_TLIGHTUSERDATA: line += "lightuserdata"; break;
        case LUA_TTHREAD: line += "thread"; break;
        case LUA_TNUMBER:
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, i, &len);
            // Appending by length keeps zero bytes inside a script string, which a plain C string
            // append would stop at.
            line.append(s, len);
            break;
        }
        default: line += luaL_typename(L, i); break;
        }
    }
    return line;
}

// Development builds log through release_print only; print stays silent.
int luaStackPrint(lua_State* L) {
    luaStackJoinPrintArguments(L);
    return 0;
}

int luaStackReleasePrint(lua_State* L) {
    std::string line = luaStackJoinPrintArguments(L);
    // The text goes in as an argument, so a percent sign printed by a script is not read as a
    // format. Passed as a C string, it ends at its first zero byte.
    log("[LUA-print] %s", line.c_str());
    return 0;
}

// A result as the engine reads it: numbers (and numeric strings) truncated, booleans 0/1.
int luaStackResultToInt(lua_State* L, int index) {
    // Booleans come first because lua_isnumber is false for them, and true would otherwise be read
    // as 0.
    if (lua_type(L, index) == LUA_TBOOLEAN) return lua_toboolean(L, index) ? 1 : 0;
    // Numeric strings pass this test, so "12.7" gives 12. Nil, tables and other strings give 0.
    if (!lua_isnumber(L, index)) return 0;
    const double d = lua_tonumber(L, index);
    // NaN would slip through both range tests below, and casting it to int is undefined. The range
    // tests do the same service for large values: 3e9 becomes INT_MAX instead of an undefined
    // cast.
    if (std::isnan(d)) return 0;
    if (d >= double(INT_MAX)) return INT_MAX;
    if (d <= double(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

// As the auxiliary library's own state has it: an error outside any protected call.
int luaStackPanic(lua_State* L) {
    // An error value that is neither a string nor a number gives null here, hence the "?" in the
    // log line.
    const char* text = lua_tostring(L, -1);
    logError("PANIC: unprotected error in call to Lua API (%s)", text ? text : "?");
    // Returning from a panic function makes Lua end the process, so the log line above is the last
    // trace of the error.
    return 0;
}

} // namespace

// [SECTION] The state

LuaStack* LuaStack::create() {
    LuaStack* stack = new (std::nothrow) LuaStack();
    if (!stack) return nullptr;
    stack->init();
    stack->autorelease();
    return stack;
}

int LuaStack::protectedCallCollecting(lua_State* L, int numArgs, int numResults, int messageHandler) {
    // The owner is looked up through the registry, which coroutines share, so a call made on a
    // coroutine finds the same stack and counts in the same callDepth.
    LuaStack* owner = fromState(L);
    if (!owner) return lua_pcall(L, numArgs, numResults, messageHandler);
    // While a stop holds nothing of the scripts runs: not a timer, a handler or a finalizer.
    if (owner->callDepth == 0 ? !owner->budget->beginCall() : owner->budget->isStopping()) {
        // Leaves the stack as a failed lua_pcall would: function and arguments gone, one message
        // in their place. With the function at 5 and two arguments the top is 7, is cut to 4, and
        // the message lands at 5. The depth was not raised yet, so a refused call skips all of the
        // closing work below.
        lua_settop(L, lua_gettop(L) - numArgs - 1);
        const std::string& why = owner->budget->getStopMessage();
        lua_pushlstring(L, why.data(), why.size());
        return LUA_ERRRUN;
    }
    // Counts nested entries. Depth 0 marks the outermost call, which opens and closes the budget,
    // and onAssert reads the same count to know whether a protected call is there to catch its
    // error.
    ++owner->callDepth;
    const int error = lua_pcall(L, numArgs, numResults, messageHandler);
    // A call the engine made from inside a script's call that ran out of memory is the script's
    // stop, as it would be at the top: the engine's caller would drop it unseen.
    if (owner->callDepth > 1 && error == LUA_ERRMEM) owner->budget->stopForNestedMemory(L);
    // Only the outermost call does the closing work. The results or the error message are still on
    // L's stack at this point, so whatever runs here must leave the stack height as it found it.
    if (--owner->callDepth == 0) {
        owner->budget->stepCollectorAfterCall(L);
        lua_gc(L, LUA_GCSTOP, 0);  // after a script's collectgarbage("restart") or ("step")
        owner->budget->endCall(L, error);
        // The depth is already 0 here, so each finalizer starts as an outermost call with its own
        // budget. Each also comes back through this line, and runningFinalizers keeps it from
        // starting a second pass inside the first. After an outermost call on a coroutine the
        // finalizers wait for a later call on the main state.
        if (L == owner->state && !owner->runningFinalizers && luaHasPendingFinalizers(L)) owner->runPendingFinalizers();
        if (L == owner->state && luaReferenceTablesDue(L)) luaCompactReferenceTables(L);
    }
    return error;
}

void LuaStack::runPendingFinalizers() {
    runningFinalizers = true;
    const int top = lua_gettop(state);
    luaTakePendingFinalizers(state);
    const int n = static_cast<int>(lua_objlen(state, top + 1));
    // The list holds pairs, a function followed by its one argument. Four entries give i = 1 and
    // 3, and a last entry without a partner is passed over.
    for (int i = 1; i + 1 <= n; i += 2) {
        lua_rawgeti(state, top + 1, i);
        lua_rawgeti(state, top + 1, i + 1);
        int handler = 0;
        protectedCall(1, 0, &handler);
        // A finalizer that succeeds may leave the message handler on the stack and one that fails
        // leaves nothing. Cutting back to top + 1 covers both and keeps the list in place for the
        // next pair.
        lua_settop(state, top + 1);
    }
    lua_settop(state, top);
    // Finalizers put aside while the pass was running are picked up after a later outermost call
    // on the main state.
    runningFinalizers = false;
}

LuaStack* LuaStack::fromState(lua_State* L) {
    if (!L) return nullptr;
    // The address of a static variable serves as the key, so no string or number key in the
    // registry can collide with it. A state without the entry yields nil, which lua_touserdata
    // turns into null.
    lua_pushlightuserdata(L, &g_luaStackOwnerKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* stack = static_cast<LuaStack*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return stack;
}

LuaStack::~LuaStack() { closeState(); }

void LuaStack::closeState() {
    // The destructor calls this again after an explicit close, and the null state makes the second
    // call do nothing.
    if (!state) return;
    luaRestoreClassCollectors(state);
    // The collectors the close runs still find the state: they release their handlers in it.
    lua_close(state);
    state = nullptr;
    luaForgetClassChecks();
}

bool LuaStack::init() {
    // The budget is the allocator's user data, so it has to exist before lua_newstate makes its
    // first allocation.
    budget.reset(new (std::nothrow) LuaBudget());
    if (!budget) return false;
    state = lua_newstate(&LuaBudget::allocate, budget.get());
    if (!state) return false;
    lua_atpanic(state, luaStackPanic);
    lua_gc(state, LUA_GCSTOP, 0);  // see protectedCallCollecting
    luaL_openlibs(state);
    budget->install(state);
    luaGuardSystemLibraries(state);
    luaInstallStringPatterns(state);
    luaInstallFinalizers(state);
    tolua_open(state);

    // From here on fromState finds this stack. Before this entry is set, protectedCallCollecting
    // would fall back to a bare lua_pcall without budget or depth count.
    lua_pushlightuserdata(state, &g_luaStackOwnerKey);
    lua_pushlightuserdata(state, this);
    lua_rawset(state, LUA_REGISTRYINDEX);

    toluafix_open(state);

    lua_register(state, "print", luaStackPrint);
    lua_register(state, "release_print", luaStackReleasePrint);

    // Class registrations below fill the type maps afresh.
    luaTypeMap().clear();
    luaShortTypeMap().clear();
    registerGeneratedCoreModule(state);
    luaGuardToluaLibrary(state);
    luaGuardDebugLibrary(state);
    luaWatchClassTableWrites(state);
    registerGLBridge(state);

    // After the generated core module: the hand-written functions replace generated ones.
    registerCoreModuleExtras(state);
    registerUtilsModule(state);
    registerMathFunctions(state);
    registerGeneratedTileMapModule(state);
    registerExperimentalTileMapExtras(state);
    extendGLNode(state);
    registerGeneratedPhysicsModule(state);
    // The global table on top: the physics constants that are globals go there.
    lua_pushvalue(state, LUA_GLOBALSINDEX);
    registerPhysicsModuleExtras(state);
    lua_pop(state, 1);
    LuaObjcBridge::luaopen_luaoc(state);
    registerDeprecatedClasses(state);
    extendDeprecatedClasses(state);
    registerLuaScriptHandlerMgr(state);
    luaShareClassEvents(state);
    luaUseFastMethods(state);

    addLoader(luaScriptLoader);
    return true;
}

// [SECTION] Modules and search paths

void LuaStack::addSearchPath(const char* directory) {
    if (!directory) return;
    luaPushRawGlobal(state, "package");
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    lua_getfield(state, -1, "path");
    const char* current = lua_tostring(state, -1);
    // Copied before the pop below, since Lua keeps the characters valid only while the value is
    // still referenced. A path that is not a string counts as empty.
    std::string path = current ? current : "";
    path += ';';
    path += directory;
    path += "/?.lua";
    // Drops the old path so that the package table is at -2 when lua_setfield runs. The new entry
    // goes last, so directories added earlier are searched first, and adding one twice lists it
    // twice.
    lua_pop(state, 1);
    lua_pushlstring(state, path.data(), path.size());
    lua_setfield(state, -2, "path");
    lua_pop(state, 1);
}

void LuaStack::addLoader(LuaLoaderFunction loader) {
    if (!loader) return;
    luaPushRawGlobal(state, "package");
    if (!lua_istable(state, -1)) {
        lua_pop(state, 1);
        return;
    }
    lua_getfield(state, -1, "loaders");  // stack: package loaders
    if (!lua_istable(state, -1)) {
        lua_pop(state, 2);
        return;
    }
    const int count = static_cast<int>(lua_objlen(state, -1));
    // Moves entries up from the end so that none is overwritten before it is copied. With four
    // loaders, 4 goes to 5, 3 to 4 and 2 to 3, which frees slot 2. Slot 1, by default Lua's
    // package.preload lookup, keeps its precedence, and a loader added later is tried before one
    // added earlier.
    for (int i = count + 1; i > 2; --i) {
        lua_rawgeti(state, -1, i - 1);
        lua_rawseti(state, -2, i);
    }
    lua_pushcfunction(state, loader);
    lua_rawseti(state, -2, 2);
    lua_pop(state, 2);
}

int LuaStack::requireModule(const char* name) {
    // The name goes to require as a value, never spliced into code.
    luaPushRawGlobal(state, "require");
    lua_pushstring(state, name);
    // The result is dropped because 0 stands both for a failed call and for an ordinary module
    // value. reloadModule therefore judges success by what package.loaded holds afterwards.
    callFunction(1);
    // A require statement run as a chunk yields nothing, so its status is always 0.
    return 0;
}

int LuaStack::reloadModule(const char* moduleName) {
    if (!moduleName || !*moduleName) return 1;
    luaPushRawGlobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "loaded");
        if (lua_istable(state, -1)) {
            // With the entry gone, require runs the module again; otherwise it would hand back the
            // cached value.
            lua_pushnil(state);
            lua_setfield(state, -2, moduleName);
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    requireModule(moduleName);
    // A chunk that failed to compile or run leaves the module unset, or require's loading mark
    // (a light userdata) in its place.
    bool loaded = false;
    luaPushRawGlobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "loaded");
        if (lua_istable(state, -1)) {
            lua_getfield(state, -1, moduleName);
            // A module that returns nothing still counts as loaded, because require then stores
            // true for it.
            loaded = !lua_isnil(state, -1) && !lua_islightuserdata(state, -1);
            lua_pop(state, 1);
            if (!loaded) {
                // Removes a loading mark left behind. With it in place the next require of this
                // name would raise an error about a loop or a previous failure instead of trying
                // the file again.
                lua_pushnil(state);
                lua_setfield(state, -2, moduleName);
            }
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return loaded ? 0 : 1;
}

// [SECTION] Objects and handlers

void LuaStack::forgetObject(Ref* object) {
    if (object) toluafix_remove_object_by_refid(state, object->scriptId);
}

void LuaStack::forgetNativeObject(void* object, const char* nativeTypeName) {
    // The state is null once closeState has run, and native objects may be deleted later than
    // that.
    if (!state || !object || !nativeTypeName) return;
    if (const char* type = lookupScriptClassName(nativeTypeName, nullptr))
        toluafix_forget_native_object(state, object, type);
}

void LuaStack::releaseHandler(int handler) {
    if (!state) return;
    toluafix_remove_function(state, handler);
}

int LuaStack::duplicateHandler(int handler) {
    toluafix_push_function(state, handler);
    if (!lua_isfunction(state, -1)) {
        lua_pop(state, 1);
        return -1;
    }
    // The same function is now stored under two ids, so releasing the old handler does not take
    // the function away from the new one.
    return toluafix_ref_function(state, lua_gettop(state), 0);
}

// [SECTION] Running code

int LuaStack::runString(const char* code) {
    if (!code) return 0;
    // A compile error leaves its message where the function would be; callFunction drops it.
    luaL_loadstring(state, code);
    // A chunk that does not compile returns 0, like one that returns nothing. It does not raise
    // failedCalls either, because protectedCall turns it away before any call is made.
    return callFunction(0);
}

int LuaStack::runScriptFile(const char* path) {
    if (!path) return 0;
    // The path is used as a module name, so require's cache applies: a second run of the same path
    // does not execute the file again unless its package.loaded entry has been cleared.
    return requireModule(path);
}

int LuaStack::callGlobalFunction(const char* functionName) {
    if (!functionName) return 0;
    luaPushRawGlobal(state, functionName);
    if (!lua_isfunction(state, -1)) {
        lua_pop(state, 1);
        return 0;
    }
    return callFunction(0);
}

// [SECTION] Pushing values

void LuaStack::clearStack() {
    // Empties the current frame only. Inside a C function called from Lua that means this
    // function's own arguments and temporaries, not the values of its callers.
    lua_settop(state, 0);
}

// The engine's arguments for a call it is about to make are never refused: inside a script's
// call the refusal would raise through the engine into that script, and the call would be lost
// unseen. The call's own allocations are refused inside its own protected call.
void LuaStack::pushInt(int value) {
    const LuaBudget::Bookkeeping arguments(state);
    lua_pushinteger(state, value);
}

void LuaStack::pushFloat(float value) {
    const LuaBudget::Bookkeeping arguments(state);
    lua_pushnumber(state, value);
}

void LuaStack::pushLong(long value) {
    const LuaBudget::Bookkeeping arguments(state);
    // Lua numbers are doubles by default, so a long beyond 2^53 can lose its low digits:
    // 9007199254740993 arrives as 9007199254740992.
    lua_pushnumber(state, static_cast<lua_Number>(value));
}

void LuaStack::pushBoolean(bool value) {
    const LuaBudget::Bookkeeping arguments(state);
    lua_pushboolean(state, value ? 1 : 0);
}

void LuaStack::pushString(const char* value) {
    const LuaBudget::Bookkeeping arguments(state);
    // A null pointer pushes nil, and the text ends at its first zero byte. The overload with a
    // length keeps zero bytes.
    lua_pushstring(state, value);
}

void LuaStack::pushString(const char* value, int length) {
    const LuaBudget::Bookkeeping arguments(state);
    // Nil still takes one slot, so the argument count given to the call stays right; pushObject
    // does the same for a null object. A length of 0 is valid and pushes an empty string.
    if (!value || length < 0) {
        lua_pushnil(state);
        return;
    }
    lua_pushlstring(state, value, static_cast<size_t>(length));
}

void LuaStack::pushNil() {
    const LuaBudget::Bookkeeping arguments(state);
    lua_pushnil(state);
}

void LuaStack::pushObject(Ref* object, const char* typeName) {
    const LuaBudget::Bookkeeping arguments(state);
    if (!object) {
        lua_pushnil(state);
        return;
    }
    toluafix_push_object(state, object->objectId, &object->scriptId, object,
                         getLuaTypeName(object, typeName));
}

void LuaStack::pushVariant(const LuaVariant& value) {
    // Each kind must push exactly one value. The two container functions call back into this one
    // for nested values and then store whatever is on top, so a new kind without a case here would
    // make them take the wrong slot.
    switch (value.getKind()) {
    case LuaVariant::kInt: pushInt(value.asInt()); break;
    case LuaVariant::kFloat: pushFloat(value.asFloat()); break;
    case LuaVariant::kBoolean: pushBoolean(value.asBoolean()); break;
    case LuaVariant::kString: pushString(value.asString().c_str(), static_cast<int>(value.asString().size())); break;
    case LuaVariant::kDict: pushVariantDict(value.asDict()); break;
    case LuaVariant::kArray: pushVariantArray(value.asArray()); break;
    case LuaVariant::kObject: pushObject(value.asObject(), value.getObjectTypeName().c_str()); break;
    }
}

void LuaStack::pushVariantDict(const LuaValueDict& dict) {
    const LuaBudget::Bookkeeping arguments(state);
    lua_newtable(state);
    for (const auto& entry : dict) {
        lua_pushlstring(state, entry.first.data(), entry.first.size());
        pushVariant(entry.second);
        // The value is at -1, the key at -2 and the table at -3. A null object arrives as nil,
        // which leaves its key absent from the table.
        lua_rawset(state, -3);
    }
}

void LuaStack::pushVariantArray(const LuaValueArray& array) {
    const LuaBudget::Bookkeeping arguments(state);
    lua_newtable(state);
    // Lua sequences start at 1. The index advances even for an element pushed as nil, so A, null,
    // C becomes t[1] and t[3] with a hole between them.
    int index = 1;
    for (const auto& element : array) {
        pushVariant(element);
        lua_rawseti(state, -2, index++);
    }
}

// Pushes one function and returns true, or leaves the stack as it was and returns false. Callers
// put the function under their arguments only after true.
bool LuaStack::pushHandler(int handler) {
    const LuaBudget::Bookkeeping arguments(state);
    toluafix_push_function(state, handler);
    if (!lua_isfunction(state, -1)) {
        lua_pop(state, 1);
        return false;
    }
    return true;
}

// [SECTION] Calls

int LuaStack::protectedCall(int numArgs, int numResults, int* handlerIndex) {
    *handlerIndex = 0;
    const int top = lua_gettop(state);
    if (numArgs < 0) numArgs = 0;
    // With the top at 5 and two arguments the function is at 3. An index below 1 means that fewer
    // values were pushed than the caller claims, and the whole frame is dropped.
    const int functionIndex = top - numArgs;
    if (functionIndex < 1) {
        lua_settop(state, 0);
        return -1;
    }
    // Only real functions pass; a table with a __call metamethod is refused. The -1 returned for a
    // refusal differs from Lua's own error codes, which are positive, and failedCalls is left
    // alone.
    if (!lua_isfunction(state, functionIndex)) {
        lua_settop(state, functionIndex - 1);
        return -1;
    }
    if (LuaBudget::pushMessageHandler(state)) {
        // lua_pcall needs its message handler below the function. For a function at 3 the handler
        // takes 3, the function moves to 4 and the arguments follow. After success the results
        // start at 4, with the handler still at 3 for the caller to remove.
        lua_insert(state, functionIndex);
        *handlerIndex = functionIndex;
    }
    const int error = protectedCallCollecting(state, numArgs, numResults, *handlerIndex);
    if (error) {
        // A failed lua_pcall leaves one error value in place of the function and arguments.
        // Popping it and then the handler returns the stack to the height below the function, so
        // callers clean up only after success.
        ++failedCalls;
        // The error text is the scripts' message handler's to show.
        lua_pop(state, 1);
        if (*handlerIndex) lua_pop(state, 1);
        *handlerIndex = 0;
    }
    return error;
}

int LuaStack::callFunction(int numArgs) {
    int handler = 0;
    // One result is requested, so a function that returns nothing yields nil, which reads as 0.
    // That makes 0 ambiguous between failure and a plain result; getFailedCalls tells them apart.
    if (protectedCall(numArgs, 1, &handler) != 0) return 0;
    const int result = luaStackResultToInt(state, -1);
    lua_pop(state, 1);
    if (handler) lua_pop(state, 1);
    return result;
}

int LuaStack::callHandler(int handler, int numArgs) {
    int result = 0;
    if (numArgs < 0) numArgs = 0;
    // Caps the count at what the frame holds, so that the insert below cannot point under the
    // frame.
    if (numArgs > lua_gettop(state)) numArgs = lua_gettop(state);
    if (pushHandler(handler)) {
        // The handler was pushed last and has to go under its arguments: a, b, f becomes f, a, b.
        lua_insert(state, -(numArgs + 1));
        result = callFunction(numArgs);
    }
    // Runs on every path, so the arguments of a handler that no longer exists are dropped as well.
    lua_settop(state, 0);
    return result;
}

int LuaStack::callHandlerCollect(int handler, int numArgs, int numResults, __Array& results) {
    if (numArgs < 0) numArgs = 0;
    if (numArgs > lua_gettop(state)) numArgs = lua_gettop(state);
    // The stack height below the arguments. Each way out comes back to it, so unlike callHandler
    // this leaves the caller's other values in place.
    const int entry = lua_gettop(state) - numArgs;
    if (!pushHandler(handler)) {
        lua_settop(state, entry);
        return 1;
    }
    lua_insert(state, -(numArgs + 1));
    const int wanted = numResults > 0 ? numResults : 0;
    int messageHandler = 0;
    if (protectedCall(numArgs, wanted, &messageHandler) != 0) {
        if (lua_gettop(state) > entry) lua_settop(state, entry);
        return 0;
    }
    for (int i = 0; i < wanted; ++i) {
        // Nothing is pushed in this loop, so the top stays fixed. With the top at 10 and three
        // results it visits 10, 9 and 8, and the last result becomes the first element added.
        const int index = lua_gettop(state) - i;
        switch (lua_type(state, index)) {
        case LUA_TBOOLEAN: results.addObject(__Bool::create(lua_toboolean(state, index) != 0)); break;
        case LUA_TNUMBER: results.addObject(__Double::create(lua_tonumber(state, index))); break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(state, index, &length);
            results.addObject(__String::create(std::string(text, length)));
            break;
        }
        default:
            // The array holds no nulls: a dead object or another value adds nothing.
            if (lua_type(state, index) == LUA_TUSERDATA) {
                if (auto* object = static_cast<Ref*>(tolua_tousertype(state, index, nullptr))) {
                    results.addObject(object);
                }
            }
            break;
        }
    }
    // Removes the results and the message handler together. The test matters because lua_settop on
    // a shorter stack would pad it with nils.
    if (lua_gettop(state) > entry) lua_settop(state, entry);
    return wanted > 0 ? 1 : 0;
}

int LuaStack::callHandlerWithCallback(int handler, int numArgs, int numResults,
                                      const LuaResultCallback& callback) {
    if (numArgs < 0) numArgs = 0;
    if (numArgs > lua_gettop(state)) numArgs = lua_gettop(state);
    const int entry = lua_gettop(state) - numArgs;
    if (!pushHandler(handler)) {
        lua_settop(state, entry);
        return 1;
    }
    lua_insert(state, -(numArgs + 1));
    const int results = numResults > 0 ? numResults : 0;
    int messageHandler = 0;
    if (protectedCall(numArgs, results, &messageHandler) != 0) {
        if (lua_gettop(state) > entry) lua_settop(state, entry);
        return 0;
    }
    int status = 0;
    if (results > 0) {
        // The results are the top values, so two of them are at -2 and -1. They are cut off right
        // after the callback returns, which must therefore copy what it wants to keep. A failed
        // call does not reach this point.
        if (callback) callback(state, results);
        status = 1;
    }
    if (lua_gettop(state) > entry) lua_settop(state, entry);
    return status;
}

bool LuaStack::onAssert(const char* message) {
    // Outside a protected call the error below would have nothing to catch it and would end in
    // luaStackPanic, so the caller gets false and handles the assert itself.
    if (callDepth <= 0) return false;
    luaL_error(state, "ASSERT FAILED ON LUA EXECUTE: %s", message ? message : "unknown");
    return true;
}

// [SECTION] The script key and chunks

void LuaStack::setScriptKeyAndSign(const char* key, int keyLength, const char* sign, int signLength) {
    // Clearing first means that an incomplete key and sign pair turns decryption off instead of
    // leaving the previous pair in force.
    clearScriptKeyAndSign();
    // An empty sign is refused because it would match the start of every chunk in loadChunk.
    if (key && sign && keyLength > 0 && signLength > 0) {
        scriptKey.assign(key, static_cast<size_t>(keyLength));
        scriptSign.assign(sign, static_cast<size_t>(signLength));
        decryptionEnabled = true;
    }
}

void LuaStack::clearScriptKeyAndSign() {
    // Overwrite the key before letting the memory go.
    std::fill(scriptKey.begin(), scriptKey.end(), '\0');
    scriptKey.clear();
    scriptSign.clear();
    decryptionEnabled = false;
}

int LuaStack::loadChunk(lua_State* L, const char* bytes, int size, const char* chunkName) {
    if (!L) L = state;
    if (!chunkName) chunkName = "?";
    if (!bytes || size < 0) size = 0;
    // Gives the loader a valid pointer with length 0. An empty chunk compiles to a function that
    // does nothing.
    if (!bytes) bytes = "";
    const size_t length = static_cast<size_t>(size);
    // The length is tested first so that memcmp cannot read past a chunk shorter than the sign.
    // With a 5-byte sign, a 105-byte chunk has its last 100 bytes decrypted. A chunk without the
    // sign is loaded as it is.
    if (decryptionEnabled && length >= scriptSign.size() &&
        std::memcmp(bytes, scriptSign.data(), scriptSign.size()) == 0) {
        size_t plainLength = 0;
        unsigned char* plain = xxteaDecryptScript(
            reinterpret_cast<const unsigned char*>(bytes) + scriptSign.size(), length - scriptSign.size(),
            reinterpret_cast<const unsigned char*>(scriptKey.data()), scriptKey.size(), &plainLength);
        if (!plain) {
            // Leaves a message on top and returns a status just as luaL_loadbuffer does on a
            // syntax error, so callers handle both in one way.
            lua_pushfstring(L, "%s: cannot decrypt the script (wrong key or damaged file)", chunkName);
            return LUA_ERRSYNTAX;
        }
        const int status = luaL_loadbuffer(L, reinterpret_cast<const char*>(plain), plainLength, chunkName);
        // The chunk has been fully compiled by now and Lua holds no pointer into the buffer, so it
        // can be freed whether or not the load succeeded.
        std::free(plain);
        return status;
    }
    return luaL_loadbuffer(L, bytes, length, chunkName);
}

lua_State* luaEngineStateOf(lua_State* L) {
    LuaEngine* engine = LuaEngine::existingInstance();
    lua_State* main = engine && engine->luaStack() ? engine->luaStack()->luaState() : nullptr;
    if (!L || !main || L == main) return L;
    // A coroutine shares its state's registry.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    // The registry is one table per Lua state, so equal addresses show that L is a thread of the
    // engine's state. A state opened separately has its own registry, and L is returned unchanged.
    const void* registry = lua_topointer(L, -1);
    lua_pop(L, 1);
    lua_pushvalue(main, LUA_REGISTRYINDEX);
    const bool shared = lua_topointer(main, -1) == registry;
    lua_pop(main, 1);
    return shared ? main : L;
}

} // namespace ge
