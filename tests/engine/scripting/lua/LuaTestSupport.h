// Shared fixture of the script-host tests: a fresh Lua engine per test, installed in the
// script-engine manager, with a few bound test classes.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>
#include <tolua++.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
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

// A class of the module "ge" as the generated catalogue declares it, for tests that run
// before its group is generated.
struct DeclaredClass {
    const char* shortName;
    const char* base;
    const char* nativeType;
};

// Declares the classes in the module "ge" and maps their native types to them.
inline void declareGeClasses(lua_State* L, std::initializer_list<DeclaredClass> classes) {
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "ge", 0);
    tolua_beginmodule(L, "ge");
    for (const DeclaredClass& c : classes) {
        const std::string scriptType = std::string("ge.") + c.shortName;
        ge::luaRegisterClass(L, c.shortName, scriptType.c_str(), c.base, c.nativeType, {});
    }
    tolua_endmodule(L);
    tolua_endmodule(L);
}

// On another fixture (a GL context, say) as LuaFixtureOn<Base>: Base is set up first and
// torn down last.
template <class Base = ::testing::Test>
class LuaFixtureOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        engine = ge::LuaEngine::getInstance();
        ge::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        stack = engine->luaStack();
        L = stack->luaState();
        registerTestClasses(L);
        giveTestsTheRegistry(L);
    }

    // The tests' chunks look into the registry (games have no debug.getregistry).
    static void giveTestsTheRegistry(lua_State* L) {
        lua_getglobal(L, "debug");
        lua_pushcfunction(L, [](lua_State* state) {
            lua_pushvalue(state, LUA_REGISTRYINDEX);
            return 1;
        });
        lua_setfield(L, -2, "getregistry");
        lua_pop(L, 1);
    }

    void TearDown() override {
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        ge::ScriptHandlerMgr::destroyInstance();
        Base::TearDown();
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

    // Makes the object a Lua global.
    void setGlobal(const char* name, ge::Ref* object, const char* type) {
        stack->pushObject(object, type);
        lua_setglobal(L, name);
    }

    // The native object behind a Lua global, null for anything else.
    template <class T>
    T* objectGlobal(const char* name, const char* type) {
        lua_getglobal(L, name);
        T* object = nullptr;
        if (!luaval_to_object(L, lua_gettop(L), type, &object)) object = nullptr;
        lua_settop(L, 0);
        return object;
    }

    // Global array of strings (or numbers) as text.
    std::vector<std::string> strings(const char* global) {
        std::vector<std::string> out;
        lua_getglobal(L, global);
        if (lua_istable(L, -1)) {
            for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
                lua_rawgeti(L, -1, i);
                out.emplace_back(lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
                lua_pop(L, 1);
            }
        }
        lua_settop(L, 0);
        return out;
    }

    // An error's message ends with the text (luaL_error puts the script position in front).
    static bool endsWith(const std::string& text, const std::string& suffix) {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    // How many Lua functions the handler ids keep.
    int storedFunctionCount() {
        lua_pushstring(L, TOLUA_REFID_FUNCTION_MAPPING);
        lua_rawget(L, LUA_REGISTRYINDEX);
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            ++count;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        return count;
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

class LuaFixture : public LuaFixtureOn<> {};

} // namespace luatest
