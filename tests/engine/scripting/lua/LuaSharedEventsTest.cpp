// The class metatables' events shared: closures that do the same (function, environment and
// upvalues, a guard's wrapped closure compared the same way) become one, any difference keeps
// them apart, and non-class tables and Lua functions are left alone.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "LuaSharedEvents.h"

namespace {

int eventA(lua_State*) { return 0; }
int eventB(lua_State*) { return 0; }

class LuaSharedEventsTest : public testing::Test {
protected:
    void SetUp() override { L = luaL_newstate(); }
    void TearDown() override { lua_close(L); }

    // registry[name] = a class metatable: { __index = the closure on top, __gc = eventB }.
    void addClass(const char* name) {
        lua_newtable(L);
        lua_insert(L, -2);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, eventB);
        lua_setfield(L, -2, "__gc");
        lua_setfield(L, LUA_REGISTRYINDEX, name);
    }
    void pushClosure(lua_CFunction f, int number, const char* text) {
        lua_pushinteger(L, number);
        lua_pushstring(L, text);
        lua_pushcclosure(L, f, 2);
    }
    // A guard: a closure wrapping a fresh closure of eventA with the given upvalue.
    void pushGuard(int number) {
        pushClosure(eventA, number, "inner");
        lua_pushcclosure(L, eventB, 1);
    }
    bool sameEvent(const char* a, const char* b, const char* event = "__index") {
        lua_getfield(L, LUA_REGISTRYINDEX, a);
        lua_getfield(L, -1, event);
        lua_getfield(L, LUA_REGISTRYINDEX, b);
        lua_getfield(L, -1, event);
        const bool same = lua_rawequal(L, -1, -3) != 0;
        lua_pop(L, 4);
        return same;
    }
    lua_State* L = nullptr;
};

TEST_F(LuaSharedEventsTest, closuresThatDoTheSameBecomeOneAndAnyDifferenceKeepsThemApart) {
    pushClosure(eventA, 1, "x");
    addClass("c.One");
    pushClosure(eventA, 1, "x");
    addClass("c.Same");
    pushClosure(eventA, 2, "x");
    addClass("c.OtherNumber");
    pushClosure(eventA, 1, "y");
    addClass("c.OtherText");
    pushClosure(eventB, 1, "x");
    addClass("c.OtherFunction");
    pushGuard(7);
    addClass("c.Guard");
    pushGuard(7);
    addClass("c.SameGuard");
    pushGuard(8);
    addClass("c.OtherGuard");
    // Not a class (no __index): left as it is.
    lua_newtable(L);
    pushClosure(eventA, 1, "x");
    lua_setfield(L, -2, "__call");
    lua_setfield(L, LUA_REGISTRYINDEX, "plain");

    ge::luaShareClassEvents(L);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(sameEvent("c.One", "c.Same"));
    EXPECT_FALSE(sameEvent("c.One", "c.OtherNumber"));
    EXPECT_FALSE(sameEvent("c.One", "c.OtherText"));
    EXPECT_FALSE(sameEvent("c.One", "c.OtherFunction"));
    EXPECT_TRUE(sameEvent("c.Guard", "c.SameGuard"));
    EXPECT_FALSE(sameEvent("c.Guard", "c.OtherGuard"));
    EXPECT_TRUE(sameEvent("c.One", "c.OtherGuard", "__gc"));
    EXPECT_FALSE(sameEvent("c.One", "plain", "__call")) << "a table without __index is no class";
}

TEST_F(LuaSharedEventsTest, aLaterRunSharesTheNewClassesWithTheEarlierOnes) {
    pushClosure(eventA, 1, "x");
    addClass("c.First");
    pushClosure(eventA, 3, "x");
    addClass("c.Own");
    ge::luaShareClassEvents(L);

    pushClosure(eventA, 1, "x");
    addClass("c.Later");
    ge::luaShareClassEvents(L);
    EXPECT_TRUE(sameEvent("c.First", "c.Later"));
    EXPECT_FALSE(sameEvent("c.Own", "c.Later"));
}

} // namespace
