// ge::LuaStack: owner of the process's one Lua state; runs strings and files, pushes values,
// calls stored handlers under a protected call and holds the script key and sign.
// Main thread only.
#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <string>

#include "LuaBudget.h"
#include "LuaVariant.h"
#include "base/Ref.h"

struct lua_State;

namespace ge {

class __Array;

using LuaLoaderFunction = int (*)(lua_State*);
using LuaResultCallback = std::function<void(lua_State*, int)>;

class LuaStack : public Ref {
public:
    // Opens the state and registers the built-in modules; autoreleased.
    static LuaStack* create();
    // The stack that owns L, or null.
    static LuaStack* fromState(lua_State* L);

    ~LuaStack() override;
    // Closes the state (its collectors run); the stack does nothing in it afterwards.
    void closeState();

    // package.path becomes "<old>;<directory>/?.lua".
    virtual void addSearchPath(const char* directory);
    // Inserts the loader at package.loaders[2]; null is ignored.
    virtual void addLoader(LuaLoaderFunction loader);
    // Clears package.loaded[module] and requires it again: 0 when it loaded, 1 for an empty name
    // or a module that failed to compile or run (its error is reported as the call's).
    virtual int reloadModule(const char* moduleName);
    virtual void forgetObject(Ref* object);
    // A deleted object without a reference count: its user object, if the script has one, is
    // left with a null native pointer.
    virtual void forgetNativeObject(void* object, const char* nativeTypeName);
    virtual void releaseHandler(int handler);
    // Stores the handler's function under a new id (left on the stack); -1 when none.
    virtual int duplicateHandler(int handler);
    virtual int runString(const char* code);
    virtual int runScriptFile(const char* path);
    virtual int callGlobalFunction(const char* functionName);
    virtual void clearStack();

    virtual void pushInt(int value);
    virtual void pushFloat(float value);
    virtual void pushLong(long value);
    virtual void pushBoolean(bool value);
    virtual void pushString(const char* value);
    virtual void pushString(const char* value, int length);
    virtual void pushNil();
    virtual void pushObject(Ref* object, const char* typeName);
    virtual void pushVariant(const LuaVariant& value);
    virtual void pushVariantDict(const LuaValueDict& dict);
    virtual void pushVariantArray(const LuaValueArray& array);
    virtual bool pushHandler(int handler);

    // Calls the function below the n arguments; its first result as an int, 0 on failure.
    virtual int callFunction(int numArgs);
    // Calls the stored handler with the n arguments already pushed; empties the frame.
    virtual int callHandler(int handler, int numArgs);
    // Results (last first) into the array as boxed values or native objects; 1 on success or
    // when there is no function, 0 after a failed call or with no results asked for.
    virtual int callHandlerCollect(int handler, int numArgs, int numResults, __Array& results);
    virtual int callHandlerWithCallback(int handler, int numArgs, int numResults,
                                        const LuaResultCallback& callback);

    // false outside a script call; inside one raises a Lua error and does not return.
    virtual bool onAssert(const char* message);

    virtual void setScriptKeyAndSign(const char* key, int keyLength, const char* sign, int signLength);
    virtual void clearScriptKeyAndSign();

    bool init();
    lua_State* luaState() const { return state; }
    bool isDecryptionEnabled() const { return decryptionEnabled; }
    int getCallDepth() const { return callDepth; }
    // How many of the stack's protected calls have failed, ever: a caller tells a handler that
    // ran through from one that raised by the count before and after.
    uint64_t getFailedCalls() const { return failedCalls; }
    // The time and memory budgets of the calls into the scripts.
    LuaBudget& getBudget() { return *budget; }

    // lua_pcall for every entry into the scripts. The collector runs only inside these calls
    // (the state is made with it stopped): a finalizer that raises while the engine pushes a
    // call's arguments would end the process. The outermost call carries the budgets
    // (LuaBudget), whose hook steps the collector meanwhile, and steps it once more as it ends
    // (LuaCollectorPacing); a state no stack owns is called as it is.
    static int protectedCallCollecting(lua_State* L, int numArgs, int numResults, int messageHandler);

    // Loads one chunk, decrypting it first when it carries the sign; Lua's load status.
    int loadChunk(lua_State* L, const char* bytes, int size, const char* chunkName);

protected:
    LuaStack() = default;

private:
    // Protected call of the function below numArgs arguments with the scripts' message
    // handler; leaves numResults results (and the handler below them) on success.
    int protectedCall(int numArgs, int numResults, int* handlerIndex);
    int requireModule(const char* name);
    // The script finalizers the collector put aside (LuaFinalizers), each a call of its own.
    void runPendingFinalizers();

    // Made before the state, whose allocator it is, and freed after it.
    std::unique_ptr<LuaBudget> budget;
    lua_State* state = nullptr;
    int callDepth = 0;
    uint64_t failedCalls = 0;
    bool runningFinalizers = false;
    bool decryptionEnabled = false;
    std::string scriptKey;
    std::string scriptSign;
};

// The state a handler registered from L keeps and runs on: the engine's own when L is it or one
// of its coroutines (whose thread may be gone when the handler runs), L otherwise.
lua_State* luaEngineStateOf(lua_State* L);

} // namespace ge
