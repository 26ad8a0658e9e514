// Script-host tests that talk to a peer of tools/sim: a fresh Lua engine per test (as in
// LuaFixture) with the network module registered, and the peers stopped in the tear-down.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "LuaEngine.h"
#include "LuaNetworkModule.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "engine/network/NetworkTestSupport.h"
#include "support/PeerFixture.h"

namespace luatest {

class LuaPeerFixture : public ge::test::PeerFixture {
protected:
    void SetUp() override {
        engine = ge::LuaEngine::getInstance();
        ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        stack = engine->luaStack();
        L = stack->luaState();
        ge::registerLuaNetworkModule(L);
    }

    void TearDown() override {
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        ge::ScriptHandlerMgr::destroyInstance();
        ge::test::PeerFixture::TearDown();
    }

    // "" on success, else the error text.
    std::string run(const std::string& code) {
        std::string error;
        if (luaL_dostring(L, code.c_str()) != 0) error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, 0);
        return error;
    }
    double number(const std::string& expression) {
        lua_settop(L, 0);
        if (luaL_dostring(L, ("return " + expression).c_str()) != 0) return -12345;
        const double v = lua_tonumber(L, -1);
        lua_settop(L, 0);
        return v;
    }
    std::string text(const std::string& expression) {
        lua_settop(L, 0);
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) return "<error>";
        size_t length = 0;
        const char* s = lua_tolstring(L, -1, &length);
        std::string v = s ? std::string(s, length) : "";
        lua_settop(L, 0);
        return v;
    }
    // Runs main-thread frames until the Lua expression is true.
    bool pumpUntil(const std::string& expression, double seconds = 30.0) {
        return ge::test::pumpMainThreadUntil([&] { return text(expression) == "true"; }, seconds);
    }

    ge::LuaEngine* engine = nullptr;
    ge::LuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

} // namespace luatest
