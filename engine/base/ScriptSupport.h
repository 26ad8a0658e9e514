// The engine core's only view of the script host: the engine protocol, the manager that
// holds the installed engine, and the event records that travel through sendEvent.
// Main thread only; records live on the sender's stack for the duration of one call.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

class Node;
class TimerScriptHandler;
class Touch;
class Event;

enum ScriptEventType {
    kNodeEvent = 0,
    kMenuClickedEvent = 1,
    kCallFuncEvent = 2,
    kScheduleEvent = 3,
    kTouchEvent = 4,
    kTouchesEvent = 5,
    kKeypadEvent = 6,
    kAccelerometerEvent = 7,
    kControlEvent = 8,
    kCommonEvent = 9,
    kComponentEvent = 10,
};

// Actions of a node life-cycle event (type 0).
enum {
    kNodeOnEnter = 0,
    kNodeOnExit = 1,
    kNodeOnEnterTransitionDidFinish = 2,
    kNodeOnExitTransitionDidStart = 3,
    kNodeOnCleanup = 4,
};

// Actions of a component event (type 10).
enum {
    kComponentOnEnter = 0,
    kComponentOnExit = 1,
    kComponentOnUpdate = 2,
};

struct BasicScriptData {
    void* nativeObject;
    void* value;
    BasicScriptData(void* object, void* v = nullptr) : nativeObject(object), value(v) {}
};

struct SchedulerScriptData {
    int32_t handler;
    float elapsed;
    void* node;
    SchedulerScriptData(int32_t h, float e, void* n = nullptr) : handler(h), elapsed(e), node(n) {}
};

struct TouchScriptData {
    int32_t actionType;
    void* nativeObject;
    Touch* touch;  // not held: for the one dispatch
    Event* event;  // not held: for the one dispatch
    TouchScriptData(int32_t action, void* object, Touch* t, Event* e)
        : actionType(action), nativeObject(object), touch(t), event(e) {}
};

struct TouchesScriptData {
    int32_t actionType;
    void* nativeObject;
    const std::vector<Touch*>* touches;
    Event* event;  // not held: for the one dispatch
    TouchesScriptData(int32_t action, void* object, const std::vector<Touch*>* t, Event* e)
        : actionType(action), nativeObject(object), touches(t), event(e) {}
};

struct KeypadScriptData {
    int32_t keyCode;
    void* nativeObject;
    KeypadScriptData(int32_t code, void* object) : keyCode(code), nativeObject(object) {}
};

struct CommonScriptData {
    int32_t handler;
    char eventName[64];
    Ref* eventSource;  // not held: for the one dispatch
    char eventSourceClassName[64];  // empty means "ge.Ref"
    CommonScriptData(int32_t h, const char* name, Ref* source = nullptr, const char* className = nullptr);
};

struct ScriptEvent {
    int32_t type;
    void* data;
    ScriptEvent(int32_t t, void* d) : type(t), data(d) {}
};

// What getScriptKind answers (kept an int32_t in every signature): no script engine, Lua, or an
// engine that hears about every destroyed object and receives node events before Lua does.
enum ScriptKind : int32_t {
    kScriptKindNone = 0,
    kScriptKindLua = 1,
    kScriptKindObjectTracking = 2,
};

class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual int32_t getScriptKind() { return kScriptKindNone; }
    virtual void forgetObject(Ref* object) = 0;
    // An object without a reference count that scripts may hold (a joint, a physics world) is
    // being deleted; nativeTypeName is typeid(its bound class).name(). What a script still holds
    // of it must stop reaching it.
    virtual void forgetNativeObject(void* /*object*/, const char* /*nativeTypeName*/) {}
    virtual void releaseHandler(int32_t handler) = 0;
    virtual int32_t duplicateHandler(int32_t handler) = 0;
    virtual int32_t runString(const char* source) = 0;
    virtual int32_t runScriptFile(const char* fileName) = 0;
    virtual int32_t callGlobalFunction(const char* functionName) = 0;
    virtual int32_t sendEvent(ScriptEvent* event) = 0;
    virtual bool onAssert(const char* message) = 0;
    virtual void setCalledFromScript(bool) {}
    virtual bool isCalledFromScript() { return false; }
    virtual bool onParseConfig(int32_t /*type*/, const char* /*text*/) { return false; }
};

class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    static void destroyInstance();

    ScriptEngineProtocol* getScriptEngine() const { return scriptEngine; }
    // The installed engine, or null, without making the manager (safe during shutdown).
    static ScriptEngineProtocol* getInstalledEngine();
    // forgetNativeObject on the installed engine, when there is one.
    static void forgetNativeObject(void* object, const char* nativeTypeName);
    // Takes ownership; installing a different engine deletes the one installed before.
    void setScriptEngine(ScriptEngineProtocol* engine);
    void removeScriptEngine();

    // For nodes of script kind 1; the result of sendEvent is ignored.
    static void sendNodeEventToLua(Node* node, int32_t action);
    // For nodes of script kind 2: true when the script took the event over.
    static bool sendNodeEventToScript(Node* node, int32_t action);
    static bool sendNodeEventToScriptFromOverride(Node* node, int32_t action);

private:
    ScriptEngineManager() = default;
    ~ScriptEngineManager();
    ScriptEngineProtocol* scriptEngine = nullptr;
};

// A script handler id held by an engine object; the handler is released with the entry.
class ScriptHandlerEntry : public Ref {
public:
    ~ScriptHandlerEntry() override;
    int32_t getHandler() const { return handler; }
    int32_t getEntryId() const { return entryId; }

protected:
    // Takes the next entry id of the process (the first is 1).
    explicit ScriptHandlerEntry(int32_t handler);

    int32_t handler;  // 0: none
    int32_t entryId;
};

// A script timer of the scheduler: owns the timer that fires the handler every interval.
class SchedulerScriptHandlerEntry : public ScriptHandlerEntry {
public:
    static SchedulerScriptHandlerEntry* create(int32_t handler, float interval, bool paused);
    ~SchedulerScriptHandlerEntry() override;

    TimerScriptHandler* getTimer() const { return timer; }
    bool isPaused() const { return paused; }
    void markForDeletion() { markedForDeletion = true; }
    bool isMarkedForDeletion() const { return markedForDeletion; }

private:
    explicit SchedulerScriptHandlerEntry(int32_t handler);
    bool init(float interval, bool paused);

    RefPtr<TimerScriptHandler> timer;
    bool paused = false;
    bool markedForDeletion = false;
};

} // namespace ge
