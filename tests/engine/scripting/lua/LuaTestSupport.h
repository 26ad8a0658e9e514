// Shared fixture of the script-host tests: a fresh Lua engine per test, installed in the
// script-engine manager, with a few bound test classes.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <tolua++.h>

#include <string>

#include "LuaEngine.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "base/AutoreleasePool.h"
#include "base/ScriptSupport.h"
#include "tolua_fix.h"

namespace luatest {

struct TestNode : ge::Ref {
    TestNode() = default;
};
struct TestSprite : TestNode {
    TestSprite() = default;
};

class LuaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine = ge::LuaEngine::getInstance();
        ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        stack = engine->luaStack();
        L = stack->luaState();
        registerTestClasses(L);
    }

    void TearDown() override {
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        ge::ScriptHandlerMgr::destroyInstance();
    }

    // The usertypes the generated bindings would declare.
    static void registerTestClasses(lua_State* L) {
        static const char* const kTypes[][3] = {
            {"Ref", "ge.Ref", ""},
            {"Node", "ge.Node", "ge.Ref"},
            {"Sprite", "ge.Sprite", "ge.Node"},
            {"MenuItem", "ge.MenuItem", "ge.Node"},
            {"Touch", "ge.Touch", "ge.Ref"},
            {"Event", "ge.Event", "ge.Ref"},
            {"EventCustom", "ge.EventCustom", "ge.Event"},
            {"TableView", "ge.TableView", "ge.Node"},
            {"TableViewCell", "ge.TableViewCell", "ge.Node"},
            {"Armature", "ges.Armature", "ge.Node"},
            {"Bone", "ges.Bone", "ge.Node"},
        };
        for (const auto& t : kTypes) tolua_usertype(L, t[1]);
        tolua_module(L, nullptr, 0);
        tolua_beginmodule(L, nullptr);
        tolua_module(L, "ge", 0);
        tolua_beginmodule(L, "ge");
        for (const auto& t : kTypes) tolua_cclass(L, t[0], t[1], t[2], nullptr);
        tolua_endmodule(L);
        tolua_endmodule(L);
    }

    // Runs code unprotected by the stack; "" on success, else the error text.
    std::string run(const std::string& code) {
        std::string error;
        if (luaL_dostring(L, code.c_str()) != 0) {
            error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        }
        lua_settop(L, 0);
        return error;
    }

    double number(const char* global) {
        lua_getglobal(L, global);
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    std::string text(const char* global) {
        lua_getglobal(L, global);
        const char* s = lua_tostring(L, -1);
        std::string v = s ? s : "";
        lua_pop(L, 1);
        return v;
    }

    // Stores the global function under a new handler id.
    int refGlobal(const char* name) {
        lua_getglobal(L, name);
        const int id = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_pop(L, 1);
        return id;
    }

    ge::LuaEngine* engine = nullptr;
    ge::LuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

} // namespace luatest
