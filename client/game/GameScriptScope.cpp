// GameScriptScope: what one game defined, cleared before the next starts, and the timers and
// listeners it made, ended with it. Main thread only.
#include "client/game/GameScriptScope.h"

#include <lua.hpp>

#include <algorithm>
#include <iterator>

#include "LuaEngine.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Scheduler.h"

namespace {

constexpr const char* kLastGameKey = "plaza.lastGame";

lua_State* gameState() {
    ge::LuaEngine* engine = ge::LuaEngine::existingInstance();
    return engine && engine->luaStack() ? engine->luaStack()->luaState() : nullptr;
}

// The string keys of the table at index.
std::vector<std::string> stringKeys(lua_State* L, int index) {
    std::vector<std::string> keys;
    if (!lua_istable(L, index)) return keys;
    index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING) keys.emplace_back(lua_tostring(L, -1));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<std::string> addedSince(const std::vector<std::string>& before, const std::vector<std::string>& now) {
    std::vector<std::string> added;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
    return added;
}

bool isCallbackName(const std::string& name) { return name.compare(0, 4, "lua_") == 0; }

bool isGameModule(const std::string& name) {
    return name.compare(0, 9, "src.game.") == 0 || name.compare(0, 9, "src/game/") == 0;
}

// Every read and write here is raw: a game may have left metatables on the globals (a strict
// mode raising on unknown names) or on package.loaded, and nothing here runs protected.
void rawGetField(lua_State* L, int table, const char* name) {
    table = table < 0 && table > LUA_REGISTRYINDEX ? lua_gettop(L) + table + 1 : table;
    if (!lua_istable(L, table)) {
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, name);
    lua_rawget(L, table);
}

void rawSetField(lua_State* L, int table, const char* name) {  // the value at -1, popped
    table = table < 0 && table > LUA_REGISTRYINDEX ? lua_gettop(L) + table + 1 : table;
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, table);
}

// Pushes package.loaded, or nil.
void pushLoaded(lua_State* L) {
    rawGetField(L, LUA_GLOBALSINDEX, "package");
    rawGetField(L, -1, "loaded");
    lua_remove(L, -2);
}

void clearFields(lua_State* L, int table, const std::vector<std::string>& names) {
    if (!lua_istable(L, table)) return;
    for (const std::string& name : names) {
        lua_pushnil(L);
        rawSetField(L, table, name.c_str());
    }
}

// Clears each field of the table at index that still holds what the record at -1 (name to
// value) says the last game left there; a value set since by somebody else stays.
void clearWhatIsAsLeft(lua_State* L, int table) {
    if (!lua_istable(L, table) || !lua_istable(L, -1)) return;
    table = table < 0 && table > LUA_REGISTRYINDEX ? lua_gettop(L) + table + 1 : table;
    const int record = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, record) != 0) {  // key, the value left
        lua_pushvalue(L, -2);
        lua_rawget(L, table);
        const bool same = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);  // the key stays for lua_next
        if (same) {
            lua_pushvalue(L, -1);
            lua_pushnil(L);
            lua_rawset(L, table);
        }
    }
}

// Pushes a record of the named fields of the table at index with their values.
void pushRecord(lua_State* L, int table, const std::vector<std::string>& names) {
    table = table < 0 && table > LUA_REGISTRYINDEX ? lua_gettop(L) + table + 1 : table;
    lua_createtable(L, 0, static_cast<int>(names.size()));
    if (!lua_istable(L, table)) return;
    for (const std::string& name : names) {
        lua_pushstring(L, name.c_str());
        lua_pushstring(L, name.c_str());
        lua_rawget(L, table);
        lua_rawset(L, -3);
    }
}

} // namespace

void GameScriptScope::Begin() {
    End();
    lua_State* L = gameState();
    if (!L) return;
    // A new game: a stop the last one left is lifted, and its memory is counted from here.
    ge::LuaEngine::existingInstance()->luaStack()->getBudget().beginSession();
    const int top = lua_gettop(L);
    // What the last game defined, where it is still as the game left it.
    rawGetField(L, LUA_REGISTRYINDEX, kLastGameKey);
    if (lua_istable(L, -1)) {
        const int last = lua_gettop(L);
        rawGetField(L, last, "globals");
        clearWhatIsAsLeft(L, LUA_GLOBALSINDEX);
        lua_settop(L, last);
        pushLoaded(L);
        rawGetField(L, last, "modules");
        clearWhatIsAsLeft(L, last + 1);
        lua_settop(L, last);
        // The globals' metatable the game found, when it changed it (false: none).
        rawGetField(L, last, "globalsMeta");
        if (lua_istable(L, -1) || lua_isboolean(L, -1)) {
            if (lua_isboolean(L, -1)) {
                lua_pop(L, 1);
                lua_pushnil(L);
            }
            lua_setmetatable(L, LUA_GLOBALSINDEX);
        }
    }
    lua_settop(L, top);
    lua_pushnil(L);
    rawSetField(L, LUA_REGISTRYINDEX, kLastGameKey);

    // Whoever defined them, the callbacks and the game modules are each game's own.
    std::vector<std::string> callbacks;
    for (const std::string& name : stringKeys(L, LUA_GLOBALSINDEX)) {
        if (isCallbackName(name)) callbacks.push_back(name);
    }
    clearFields(L, LUA_GLOBALSINDEX, callbacks);
    pushLoaded(L);
    std::vector<std::string> modules;
    for (const std::string& name : stringKeys(L, -1)) {
        if (isGameModule(name)) modules.push_back(name);
    }
    clearFields(L, lua_gettop(L), modules);
    m_modules = stringKeys(L, -1);
    lua_settop(L, top);
    m_globals = stringKeys(L, LUA_GLOBALSINDEX);
    if (!lua_getmetatable(L, LUA_GLOBALSINDEX)) lua_pushboolean(L, 0);
    m_globalsMeta = luaL_ref(L, LUA_REGISTRYINDEX);

    ge::Director* director = ge::Director::getInstance();
    m_scriptEntries = director && director->getScheduler() ? director->getScheduler()->getScriptEntryIds()
                                                           : std::vector<uint32_t>{};
    m_listeners.clear();
    if (director && director->getEventDispatcher()) {
        for (ge::EventListener* l : director->getEventDispatcher()->getFixedPriorityListeners())
            m_listeners.emplace_back(l);
    }
    m_open = true;
}

void GameScriptScope::End() {
    if (!m_open) return;
    m_open = false;
    ge::Director* director = ge::Director::getInstance();
    if (ge::Scheduler* scheduler = director ? director->getScheduler() : nullptr) {
        for (uint32_t id : scheduler->getScriptEntryIds()) {
            if (std::find(m_scriptEntries.begin(), m_scriptEntries.end(), id) == m_scriptEntries.end())
                scheduler->unscheduleScriptEntry(id);
        }
    }
    if (ge::EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr) {
        ge::ScriptHandlerMgr* handlers = ge::ScriptHandlerMgr::getInstance();
        for (ge::EventListener* l : dispatcher->getFixedPriorityListeners()) {
            const bool before = std::any_of(m_listeners.begin(), m_listeners.end(),
                                            [l](const ge::RefPtr<ge::EventListener>& kept) { return kept.get() == l; });
            if (!before && handlers->hasHandlers(l)) dispatcher->removeEventListener(l);
        }
    }
    m_listeners.clear();
    m_scriptEntries.clear();

    // The globals and modules go at the next start, not now: the game's scene may still call
    // its handlers as it leaves the stage.
    lua_State* L = gameState();
    if (!L) return;
    const int top = lua_gettop(L);
    lua_createtable(L, 0, 3);
    const int record = lua_gettop(L);
    pushRecord(L, LUA_GLOBALSINDEX, addedSince(m_globals, stringKeys(L, LUA_GLOBALSINDEX)));
    rawSetField(L, record, "globals");
    pushLoaded(L);
    pushRecord(L, -1, addedSince(m_modules, stringKeys(L, -1)));
    rawSetField(L, record, "modules");
    lua_settop(L, record);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_globalsMeta);
    if (!lua_getmetatable(L, LUA_GLOBALSINDEX)) lua_pushboolean(L, 0);
    if (!lua_rawequal(L, -1, -2)) {
        lua_pop(L, 1);
        rawSetField(L, record, "globalsMeta");
    }
    lua_settop(L, record);
    luaL_unref(L, LUA_REGISTRYINDEX, m_globalsMeta);
    m_globalsMeta = kNoReference;
    rawSetField(L, LUA_REGISTRYINDEX, kLastGameKey);
    lua_settop(L, top);
    m_globals.clear();
    m_modules.clear();
}
