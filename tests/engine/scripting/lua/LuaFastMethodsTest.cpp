// Methods of counted objects found by the VM's own look-ups in the live class tables: what a
// script adds, replaces or removes in any class table of the chain is seen at once, fields of
// an object's own and getters tables still go through tolua's event, and getmetatable shows the
// class tables as before.
#include "LuaTestSupport.h"

#include "LuaFastMethods.h"

namespace {

using luatest::LuaFixture;
using luatest::TestSprite;

class LuaFastMethodsTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        // The fixture registered its classes again, as a module group does: the group's pass.
        ge::luaUseFastMethods(L);
        for (TestSprite*& s : sprites) {
            s = new TestSprite();
            s->autorelease();
        }
        setGlobal("s", sprites[0], "ge.Sprite");
        setGlobal("other", sprites[1], "ge.Sprite");
        // Counts the calls of the sprite class's index event, which fast objects never make.
        ASSERT_EQ(run("calls = 0 local event = rawget(ge.Sprite, '__index')\n"
                      "rawset(ge.Sprite, '__index', function(o, k) calls = calls + 1 return event(o, k) end)\n"
                      "function ge.Node:probe() return 'node' end"),
                  "");
    }
    // Runs the chunk and answers the global "got" as text, or the error.
    std::string got(const std::string& code) {
        const std::string error = run(code);
        return error.empty() ? text("got") : error;
    }
    TestSprite* sprites[2] = {};
};

TEST_F(LuaFastMethodsTest, methodsAreReadInTheLiveClassTablesWithoutTheEvent) {
    const struct {
        const char* code;
        const char* expected;
    } steps[] = {
        {"got = s:probe()", "node"},
        {"ge.Node.probe = function() return 'replaced' end got = s:probe()", "replaced"},
        {"rawset(ge.Node, 'probe', function() return 'raw' end) got = s:probe()", "raw"},
        {"function ge.Sprite:probe() return 'sprite' end got = s:probe()", "sprite"},
        {"ge.Sprite.probe = nil got = s:probe() .. ' ' .. tostring(ge.Sprite.probe == ge.Node.probe)", "raw true"},
        {"got = tostring(s.missing)", "nil"},
    };
    for (const auto& step : steps) EXPECT_EQ(got(step.code), step.expected) << step.code;
    EXPECT_EQ(number("calls"), 0) << "a method was looked up through the class's event";
    EXPECT_EQ(got("got = tostring(getmetatable(s) == ge.Sprite and debug.getmetatable(s) == ge.Sprite and "
                  "getmetatable(ge.Sprite) == ge.Node and debug.getmetatable(ge.Sprite) == ge.Node) .. "
                  "' ' .. tolua.type(s)"),
              "true ge.Sprite");
}

TEST_F(LuaFastMethodsTest, fieldsOfAnObjectsOwnAreFoundAndShadowOnlyItsMethods) {
    EXPECT_EQ(got("s.note = 'kept' s.probe = function() return 'own' end got = s.note .. ' ' .. s:probe() .. ' ' .. "
                  "other:probe()"),
              "kept own node");
    EXPECT_GT(number("calls"), 0) << "an object with fields of its own still asks the event";
    // Pushed again under its base's name: the same object, its fields with it.
    stack->pushObject(sprites[0], "ge.Node");
    lua_setglobal(L, "again");
    EXPECT_EQ(got("got = tostring(rawequal(again, s)) .. ' ' .. again.note"), "true kept");

    // A field set through the class's event called by hand is found too.
    EXPECT_EQ(got("local third = ge.Sprite:create() rawget(ge.Node, '__newindex')(third, 'mark', 7) "
                  "got = tostring(third.mark)"),
              "7");
    EXPECT_EQ(got("tolua.setpeer(other, {probe = function() return 'peer' end}) got = other:probe()"), "peer");
    EXPECT_EQ(got("tolua.setpeer(other, nil) got = other:probe() .. ' ' .. tostring(other.note)"), "node nil");
    ASSERT_EQ(run("calls = 0 got = other:probe()"), "");
    EXPECT_EQ(number("calls"), 0) << "without its peer the object finds methods by plain look-ups again";
}

TEST_F(LuaFastMethodsTest, aGettersTableOrAScriptsMetatableBringsTheClassBackToTheEvent) {
    // A getters table on a base, set raw or by assignment: the property is read; once it is
    // gone, the methods are plain look-ups again.
    EXPECT_EQ(got("rawset(ge.Node, '.get', {info = tostring}) got = type(s.info) .. ' ' .. s:probe()"), "string node");
    EXPECT_EQ(got("rawset(ge.Node, '.get', nil) got = tostring(s.info) .. ' ' .. s:probe()"), "nil node");
    EXPECT_EQ(got("ge.Sprite['.get'] = {info = tostring} got = type(s.info)"), "string");
    EXPECT_EQ(got("rawset(ge.Sprite, '.get', nil) calls = 0 got = s:probe()"), "node");
    EXPECT_EQ(number("calls"), 0);

    // A metatable a script gives a class table: its levels are walked as tolua walks them.
    EXPECT_EQ(got("local base = {probe = function() return 'script' end} setmetatable(ge.Sprite, base)\n"
                  "got = s:probe() .. ' ' .. tostring(getmetatable(ge.Sprite) == base)"),
              "script true");
    EXPECT_EQ(got("setmetatable(ge.Sprite, ge.Node) calls = 0 got = s:probe()"), "node");
    EXPECT_EQ(number("calls"), 0);

    // Class tables set in a circle: a missing key is missing, found in bounded time.
    EXPECT_EQ(got("local base = getmetatable(ge.Node) setmetatable(ge.Node, ge.Sprite)\n"
                  "got = tostring(s.missing) .. ' ' .. s:probe() setmetatable(ge.Node, base)"),
              "nil node");
    EXPECT_EQ(got("calls = 0 got = s:probe()"), "node");
    EXPECT_EQ(number("calls"), 0) << "the chain is plain again once the circle is gone";
}

} // namespace
