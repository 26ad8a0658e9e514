// Handler registry. Each id it drops is released exactly once, through the Lua engine.
#include "ScriptHandlerMgr.h"

#include <new>

#include "LuaEngine.h"
#include "base/Ref.h"

namespace ge {

namespace {

// Keeps one list of (type, handler id) pairs for each native object, in a single registry created
// on first use. Registering, replacing and removing change that list, and dropped ids go back to
// the LuaEngine, when one exists, to be released.
ScriptHandlerMgr* g_scriptHandlerMgr = nullptr;

void scriptHandlerMgrRelease(int handler) {
    if (LuaEngine* engine = LuaEngine::existingInstance()) engine->releaseHandler(handler);
}

} // namespace

ScriptHandlerMgr* ScriptHandlerMgr::getInstance() {
    if (!g_scriptHandlerMgr) g_scriptHandlerMgr = new (std::nothrow) ScriptHandlerMgr();
    return g_scriptHandlerMgr;
}

void ScriptHandlerMgr::destroyInstance() {
    delete g_scriptHandlerMgr;
    g_scriptHandlerMgr = nullptr;
}

void ScriptHandlerMgr::registerScriptHandler(void* object, int handler, int type) {
    if (!object) return;
    // Keeps one entry per type: with (16, 5) stored, registering id 9 for type 16 releases 5 and
    // appends (16, 9). The new id must therefore differ from the stored one.
    unregisterScriptHandler(object, type);
    handlers[object].emplace_back(type, handler);
}

void ScriptHandlerMgr::unregisterScriptHandler(void* object, int type) {
    if (!object) return;
    auto it = handlers.find(object);
    if (it == handlers.end()) return;
    Entries& entries = it->second;
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry->first == type) {
            // The id is copied first because erase invalidates the entry, and the loop must not go
            // on afterwards for the same reason.
            const int handler = entry->second;
            entries.erase(entry);
            scriptHandlerMgrRelease(handler);
            return;
        }
    }
}

void ScriptHandlerMgr::removeObjectAllHandlers(void* object) {
    if (!object) return;
    auto it = handlers.find(object);
    if (it == handlers.end()) return;
    // Take the list out first: a released handler must not see a half-removed object.
    Entries entries = std::move(it->second);
    handlers.erase(it);
    for (const auto& entry : entries) scriptHandlerMgrRelease(entry.second);
}

int ScriptHandlerMgr::getObjectHandler(void* object, int type) const {
    if (!object) return 0;
    auto it = handlers.find(object);
    if (it == handlers.end()) return 0;
    for (const auto& entry : it->second) {
        if (entry.first == type) return entry.second;
    }
    // Ids from toluafix_ref_function start at 1, so 0 is free to mean no handler.
    return 0;
}

int ScriptHandlerMgr::registerCustomHandler(void* object, int handler) {
    Entries& entries = handlers[object];
    // With custom handlers only, calls give 10000, 10001 and so on; the caller needs the returned
    // type to find or remove the handler.
    const int type = entries.empty() ? int(kEventCustomBase) : entries.back().first + 1;
    entries.emplace_back(type, handler);
    return type;
}

} // namespace ge
