// Script engine manager and node-event senders. Main thread only.
#include "base/ScriptSupport.h"

#include <cstring>
#include <new>

#include "base/Scheduler.h"

namespace ge {

namespace {
// Keeps one process-wide manager that owns the installed script engine, and hands node events to
// that engine through sendEvent. Senders and handler entries look the engine up through
// getInstalledEngine, which does not create a manager, so without an engine they do nothing. A
// handler entry gives its handler id back to the engine when it is destroyed; the scheduler's
// entry adds a timer, made in a second step by create.
ScriptEngineManager* g_scriptEngineManager = nullptr;
int32_t g_nextScriptEntryId = 0;

void copyName(char (&to)[64], const char* from) {
    to[0] = '\0';
    if (from) {
        std::strncpy(to, from, sizeof(to) - 1);
        to[sizeof(to) - 1] = '\0';
    }
}

// The record points at this call's own copy of action, so the engine has to read it before
// sendEvent returns. Without an engine the answer is 0, which the bool senders turn into false.
int32_t sendNodeEvent(Node* node, int32_t action) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine) return 0;
    BasicScriptData data(node, &action);
    ScriptEvent event(kNodeEvent, &data);
    return engine->sendEvent(&event);
}
}

CommonScriptData::CommonScriptData(int32_t h, const char* name, Ref* source, const char* className)
    : handler(h), eventSource(source) {
    copyName(eventName, name);
    copyName(eventSourceClassName, className);
}

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (!g_scriptEngineManager) g_scriptEngineManager = new (std::nothrow) ScriptEngineManager();
    return g_scriptEngineManager;
}

ScriptEngineProtocol* ScriptEngineManager::getInstalledEngine() {
    return g_scriptEngineManager ? g_scriptEngineManager->scriptEngine : nullptr;
}

void ScriptEngineManager::forgetNativeObject(void* object, const char* nativeTypeName) {
    if (ScriptEngineProtocol* engine = getInstalledEngine()) engine->forgetNativeObject(object, nativeTypeName);
}

void ScriptEngineManager::destroyInstance() {
    delete g_scriptEngineManager;
    g_scriptEngineManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager() {
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
    // Setting the engine already held must stop here: going on would delete it and then store the
    // dangling pointer.
    if (engine == scriptEngine) return;
    removeScriptEngine();
    scriptEngine = engine;
}

void ScriptEngineManager::removeScriptEngine() {
    // Objects destroyed while the engine is torn down must not call back into it.
    ScriptEngineProtocol* old = scriptEngine;
    // With the member already null, getInstalledEngine answers null during the delete, so a
    // ScriptHandlerEntry destroyed by it skips releaseHandler.
    scriptEngine = nullptr;
    delete old;
}

void ScriptEngineManager::sendNodeEventToLua(Node* node, int32_t action) {
    sendNodeEvent(node, action);
}

bool ScriptEngineManager::sendNodeEventToScript(Node* node, int32_t action) {
    ScriptEngineProtocol* engine = getInstalledEngine();
    if (!engine) return false;
    if (engine->isCalledFromScript()) {
        // The flag is used up here: one event is held back and the next is sent again.
        // sendNodeEventToScriptFromOverride only reads the flag and leaves it set.
        engine->setCalledFromScript(false);
        return false;
    }
    return sendNodeEvent(node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventToScriptFromOverride(Node* node, int32_t action) {
    ScriptEngineProtocol* engine = getInstalledEngine();
    if (!engine || engine->isCalledFromScript()) return false;
    return sendNodeEvent(node, action) != 0;
}

ScriptHandlerEntry::ScriptHandlerEntry(int32_t h) : handler(h), entryId(++g_nextScriptEntryId) {}

ScriptHandlerEntry::~ScriptHandlerEntry() {
    if (handler != 0) {
        if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
            engine->releaseHandler(handler);
        }
        handler = 0;
    }
}

SchedulerScriptHandlerEntry::SchedulerScriptHandlerEntry(int32_t h) : ScriptHandlerEntry(h) {}

SchedulerScriptHandlerEntry* SchedulerScriptHandlerEntry::create(int32_t handler, float interval, bool paused) {
    auto* entry = new (std::nothrow) SchedulerScriptHandlerEntry(handler);
    if (!entry) return nullptr;
    // The entry is not in the autorelease pool yet, so a failed init deletes it directly; its
    // destructor then also releases the handler.
    if (!entry->init(interval, paused)) {
        delete entry;
        return nullptr;
    }
    entry->autorelease();
    return entry;
}

bool SchedulerScriptHandlerEntry::init(float interval, bool isPaused) {
    timer = RefPtr<TimerScriptHandler>::adopt(new (std::nothrow) TimerScriptHandler());
    if (!timer) return false;
    timer->initWithScriptHandler(handler, interval);
    paused = isPaused;
    return true;
}

SchedulerScriptHandlerEntry::~SchedulerScriptHandlerEntry() = default;

} // namespace ge
