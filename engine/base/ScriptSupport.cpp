// Script engine manager and node-event senders. Main thread only.
#include "base/ScriptSupport.h"

#include <cstring>
#include <new>

namespace ge {

namespace {
ScriptEngineManager* g_scriptEngineManager = nullptr;

void copyName(char (&to)[64], const char* from) {
    to[0] = '\0';
    if (from) {
        std::strncpy(to, from, sizeof(to) - 1);
        to[sizeof(to) - 1] = '\0';
    }
}

int32_t sendNodeEvent(Node* node, int32_t action) {
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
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

void ScriptEngineManager::destroyInstance() {
    delete g_scriptEngineManager;
    g_scriptEngineManager = nullptr;
}

ScriptEngineManager::~ScriptEngineManager() {
    removeScriptEngine();
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
    if (engine == scriptEngine) return;
    removeScriptEngine();
    scriptEngine = engine;
}

void ScriptEngineManager::removeScriptEngine() {
    // Objects destroyed while the engine is torn down must not call back into it.
    ScriptEngineProtocol* old = scriptEngine;
    scriptEngine = nullptr;
    delete old;
}

void ScriptEngineManager::sendNodeEventToLua(Node* node, int32_t action) {
    sendNodeEvent(node, action);
}

bool ScriptEngineManager::sendNodeEventToScript(Node* node, int32_t action) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine) return false;
    if (engine->isCalledFromScript()) {
        engine->setCalledFromScript(false);
        return false;
    }
    return sendNodeEvent(node, action) != 0;
}

bool ScriptEngineManager::sendNodeEventToScriptFromOverride(Node* node, int32_t action) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (!engine || engine->isCalledFromScript()) return false;
    return sendNodeEvent(node, action) != 0;
}

} // namespace ge
