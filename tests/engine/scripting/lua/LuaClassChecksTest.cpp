// The short class check of 'self' and the short index event answer as tolua++'s own: every
// kind of wrong 'self' still raises the invalid 'self' error after right ones were answered,
// and methods are found through peers, base classes and later changes to class tables.
#include "LuaTestSupport.h"

#include <string>

#include "LuaBindingSupport.h"
#include "LuaClassChecks.h"

namespace {

using luatest::LuaFixture;
using luatest::TestNode;
using luatest::TestSprite;

int lua_checks_Base_value(lua_State* L) {
    ge::luaSelf<TestNode>(L, "checks.Base", "lua_checks_Base_value");
    lua_pushinteger(L, 1);
    return 1;
}

int lua_checks_Derived_only(lua_State* L) {
    ge::luaSelf<TestSprite>(L, "checks.Derived", "lua_checks_Derived_only");
    lua_pushinteger(L, 2);
    return 1;
}

struct OtherThing : ge::Ref {
    OtherThing() = default;
};

class LuaClassChecksTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        ge::luaRegisterModule(L, "checks",
                              {[](lua_State* L) {
                                   ge::luaRegisterClass<TestNode>(L, "Base", "checks.Base", "ge.Ref",
                                                                  {{"value", lua_checks_Base_value},
                                                                   {"info", lua_checks_Base_value},
                                                                   {"nanny", lua_checks_Base_value},
                                                                   {"Inform", lua_checks_Base_value}});
                                   ge::luaRegisterClass<TestSprite>(L, "Derived", "checks.Derived", "checks.Base",
                                                                    {{"only", lua_checks_Derived_only}});
                                   ge::luaRegisterClass<OtherThing>(L, "Other", "checks.Other", "ge.Ref", {});
                                   return 0;
                               }});
        lua_settop(L, 0);
        setGlobal("base", base, "checks.Base");
        setGlobal("derived", derived, "checks.Derived");
        setGlobal("other", other, "checks.Other");
    }
    void TearDown() override {
        run("base, derived, other = nil, nil, nil collectgarbage()");
        for (ge::Ref* object : {static_cast<ge::Ref*>(base), static_cast<ge::Ref*>(derived), static_cast<ge::Ref*>(other)})
            object->release();
        LuaFixture::TearDown();
    }

    TestNode* base = new TestNode();
    TestSprite* derived = new TestSprite();
    OtherThing* other = new OtherThing();
};

TEST_F(LuaClassChecksTest, wrongSelfIsRefusedAfterRightOnesWereAnswered) {
    struct Case {
        const char* code;
        const char* error;  // "" when the call succeeds
    };
    const Case cases[] = {
        {"assert(derived:value() == 1)", ""},
        {"assert(base:value() == 1)", ""},
        {"assert(derived:only() == 2)", ""},
        {"checks.Derived.only(base)", "invalid 'self' in function 'lua_checks_Derived_only'"},
        {"checks.Base.value(other)", "invalid 'self' in function 'lua_checks_Base_value'"},
        {"checks.Base.value({})", "invalid 'self' in function 'lua_checks_Base_value'"},
        {"checks.Base.value(1)", "invalid 'self' in function 'lua_checks_Base_value'"},
        {"checks.Base.value()", "invalid 'self' in function 'lua_checks_Base_value'"},
        {"checks.Base.value(checks.Derived)", "invalid 'self' in function 'lua_checks_Base_value'"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) EXPECT_EQ(run(c.code), c.error) << c.code << " (round " << round << ")";
    }
}

TEST_F(LuaClassChecksTest, aClassRegisteredLaterChangesNoEarlierAnswer) {
    ASSERT_EQ(run("assert(derived:value() == 1)"), "");
    ge::luaRegisterModule(L, "checks", {[](lua_State* L) {
                              ge::luaRegisterClass<OtherThing>(L, "Late", "checks.Late", "checks.Base", {});
                              return 0;
                          }});
    lua_settop(L, 0);
    EXPECT_EQ(run("assert(derived:value() == 1)"), "");
    EXPECT_EQ(run("checks.Derived.only(base)"), "invalid 'self' in function 'lua_checks_Derived_only'");
}

TEST_F(LuaClassChecksTest, methodsAreFoundAsTheLibraryFindsThem) {
    const char* const checks[] = {
        // a base method changed or added after registration is what derived objects find
        "checks.Base.value = function() return 9 end assert(derived:value() == 9 and base:value() == 9)",
        "rawset(checks.Base, 'extra', function() return 7 end) assert(derived:extra() == 7)",
        // the object's peer table comes before its class
        "tolua.setpeer(derived, {value = function() return 5 end}) assert(derived:value() == 5)"
        " assert(base:value() == 9)",
        // keys that are no method, or read as numbers, find nothing
        "assert(derived.missing == nil and derived[1] == nil and derived['1'] == nil)",
        "assert(derived.inf == nil and derived[' 2'] == nil and derived.nan == nil)",
        "assert(derived.INF == nil and derived.NaN == nil and derived.infinity == nil and derived['0x1F'] == nil)",
        // names that begin as "inf" or "nan" are methods all the same
        "assert(derived:info() == 1 and derived:nanny() == 1 and derived:Inform() == 1 and base:info() == 1)",
        // class tables answer through the library's own event
        "assert(type(checks.Derived.only) == 'function' and type(checks.Base.value) == 'function')",
        "assert(derived:only() == 2)",
        // a method found in a base is kept there: a change anywhere on the way is seen at once
        "assert(derived:info() == 1) checks.Base.info = function() return 3 end assert(derived:info() == 3)",
        "assert(derived:extra() == 7) checks.Base.extra = nil assert(derived.extra == nil)",
        "assert(derived:nanny() == 1) checks.Derived.nanny = function() return 4 end"
        " assert(derived:nanny() == 4 and base:nanny() == 1) checks.Derived.nanny = nil assert(derived:nanny() == 1)",
        "assert(derived:Inform() == 1) rawset(checks.Derived, 'Inform', function() return 6 end)"
        " assert(derived:Inform() == 6) rawset(checks.Derived, 'Inform', nil) assert(derived:Inform() == 1)",
        // getters below the method come first, made before or after it was found
        "assert(derived:info() == 3) rawset(checks.Derived, '.get', {info = tostring})"
        " assert(type(derived.info) == 'string') rawset(checks.Derived, '.get', nil) assert(derived:info() == 3)",
        "rawset(checks.Derived, '.get', {}) assert(derived:info() == 3) checks.Derived['.get'].info = tostring"
        " assert(type(derived.info) == 'string') rawset(checks.Derived, '.get', nil) assert(derived:info() == 3)",
        // a class given another base finds what the new chain holds
        "assert(derived:info() == 3) setmetatable(checks.Derived, checks.Other) assert(derived.info == nil)"
        " setmetatable(checks.Derived, checks.Base) assert(derived:info() == 3)",
        "assert(derived:info() == 3) debug.setmetatable(checks.Derived, checks.Other) assert(derived.info == nil)"
        " debug.setmetatable(checks.Derived, checks.Base) assert(derived:info() == 3)",
        // the event of one class called by hand for another's object keeps nothing for its own
        "local index = getmetatable(derived).__index assert(index(base, 'info')() == 3)"
        " assert(index(other, 'info') == nil) assert(derived:info() == 3)",
        // rawset and setmetatable answer as Lua's own
        "local ok, why = pcall(function() rawset(1, 2, 3) end)"
        " assert(not ok and why:find(\"bad argument #1 to 'rawset' %(table expected, got number%)\"), why)",
        "local ok, why = pcall(function() setmetatable({}, 1) end)"
        " assert(not ok and why:find(\"bad argument #2 to 'setmetatable' %(nil or table expected%)\"), why)",
        "local t = setmetatable({}, {__metatable = 1}) local ok, why = pcall(setmetatable, t, {})"
        " assert(not ok and why:find('cannot change a protected metatable'), why)",
        "local t = {} assert(rawset(t, 'k', 1) == t and t.k == 1 and setmetatable(t, nil) == t)",
    };
    for (const char* code : checks) EXPECT_EQ(run(code), "") << "CODE " << code;
}

} // namespace
