// ge::LuaEngine: the Lua implementation of the engine's scripting interface. Turns engine
// events into calls of the Lua handlers registered for them and owns the one LuaStack.
// Main thread only. Object pointers in event records are the objects' ge::Ref addresses
// (every engine class derives from ge::Ref as its first base).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LuaStack.h"
#include "base/RefPtr.h"
#include "base/ScriptSupport.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/types.h>
#endif

namespace ge {

class Acceleration;
class NotificationCenter;
class Event;
class Touch;

// Values of BasicScriptData handed to dispatchHandlerEvent, by handler type; written by the
// listener and delegate bindings.
struct LuaEventTouchData {          // 40-43: one-by-one touch listener
    Touch* touch;  // not held: for the one dispatch
    Event* event;  // not held: for the one dispatch
};
struct LuaEventTouchesData {        // 44-47: all-at-once touch listener
    std::vector<Touch*> touches;
    Event* event;  // not held: for the one dispatch
};
struct LuaEventKeyboardData {       // 38-39
    int keyCode;
    Event* event;  // not held: for the one dispatch
};
struct LuaEventAccelerationData {   // 36
    Acceleration* acceleration;  // not held: for the one dispatch
    Event* event;  // not held: for the one dispatch
};
struct LuaEventMouseData {          // 48-51
    Event* event;  // not held: for the one dispatch
};
// 35: the armature wrapper's events.
struct LuaArmatureWrapperEventData {
    enum Kind { kMovementEvent = 0, kFrameEvent = 1, kLoadProgress = 2 };
    int eventType;
    void* eventData;  // LuaArmatureMovementEventData*, LuaArmatureFrameEventData* or float*
};
struct LuaArmatureMovementEventData {
    Ref* armature;  // not held: for the one dispatch
    int movementType;
    std::string movementId;
};
struct LuaArmatureFrameEventData {
    Ref* bone;  // not held: for the one dispatch
    std::string frameEventName;
    int originFrameIndex;
    int currentFrameIndex;
};

class LuaEngine : public ScriptEngineProtocol {
public:
    // Creates the engine and its stack on the first call.
    static LuaEngine* getInstance();
    // The engine if one exists; never creates it.
    static LuaEngine* existingInstance();

    ~LuaEngine() override;

    LuaStack* luaStack() const { return stack; }

    int32_t getScriptKind() override { return kScriptKindLua; }
    void forgetObject(Ref* object) override;
    void forgetNativeObject(void* object, const char* nativeTypeName) override;
    void releaseHandler(int32_t handler) override;
    int32_t duplicateHandler(int32_t handler) override;
    int32_t runString(const char* code) override;
    int32_t runScriptFile(const char* path) override;
    int32_t callGlobalFunction(const char* functionName) override;
    int32_t sendEvent(ScriptEvent* event) override;
    bool onAssert(const char* message) override;
    void setCalledFromScript(bool) override {}
    // Always false, so node enter and exit events always reach the script.
    bool isCalledFromScript() override { return false; }
    bool onParseConfig(int32_t type, const char* text) override;

    virtual void addSearchPath(const char* directory);
    virtual void addLoader(LuaLoaderFunction loader);
    virtual int reloadModule(const char* moduleName);
    // Calls the handler registered for the name with the name; 0 when none is.
    virtual int onNotification(NotificationCenter* center, const char* name);
    virtual int onScheduleTick(int handler, float elapsed);
    virtual int onCommonEvent(int handler, const char* eventName, Ref* source, const char* sourceTypeName);
    // Listener and delegate callbacks by handler type; the value's record depends on the type.
    virtual int dispatchHandlerEvent(int handlerType, BasicScriptData* data);
    // Table-view data source (types 27-29); the callback reads and pops the results.
    virtual int dispatchHandlerEventWithResults(int handlerType, BasicScriptData* data, int numResults,
                                                const LuaResultCallback& callback);

    // How often a script's back key handler (a layer's keypad handler or a keyboard listener's)
    // was called for the back key and returned without an error; the client keeps a way out of
    // a game that answers it no more.
    uint64_t getBackKeyAnswers() const { return backKeyAnswers; }

private:
    LuaEngine() = default;
    // Calls the handler at the top of the stack's arguments as callHandler does, counting an
    // answer to the back key when it returns without an error.
    int callBackKeyHandler(int handler, int numArgs);
    int handleNodeEvent(void* data);
    int handleMenuClickedEvent(void* data);
    int handleTouchEvent(void* data);
    int handleTouchesEvent(void* data);
    int handleCallFuncEvent(void* data);
    int handleScheduleEvent(void* data);
    int handleKeypadEvent(void* data);
    int handleAccelerometerEvent(void* data);
    int handleControlEvent(void* data);
    int handleCommonEvent(void* data);
    int handleArmatureEvent(int handler, LuaArmatureWrapperEventData* data);

    RefPtr<LuaStack> stack;
    uint64_t backKeyAnswers = 0;
};

} // namespace ge
