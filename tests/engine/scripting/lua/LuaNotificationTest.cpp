// Notifications reaching the Lua handler registered for their name.
#include "LuaTestSupport.h"

#include "base/NotificationCenter.h"

namespace {

using luatest::LuaFixture;

// The Lua handlers append one entry per call to the global `got`, so a test can read back which
// handlers ran and what they received.
class LuaNotificationTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        // `select('#', ...)` counts the arguments, so "1:login" shows that onLogin received the
        // name and nothing after it.
        ASSERT_EQ(run("got = {}\n"
                      "function onLogin(...) got[#got + 1] = select('#', ...) .. ':' .. tostring(...) return 7 end\n"
                      "function onQuit(name) got[#got + 1] = 'quit:' .. name return true end"),
                  "");
    }
    void TearDown() override {
        // Destroyed after each test, so observers added by one test cannot answer in the next.
        ge::NotificationCenter::destroyInstance();
        LuaFixture::TearDown();
    }
    std::string got() {
        lua_getglobal(L, "got");
        std::string text;
        const int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            text += (i > 1 ? "," : "") + std::string(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        // Clears the whole stack, not just the table, so call this only when nothing else on it is
        // needed.
        lua_settop(L, 0);
        return text;
    }
    // Fetched again for each test, because gtest builds a new fixture object after the previous
    // TearDown has run.
    ge::NotificationCenter* center = ge::NotificationCenter::getInstance();
    luatest::TestNode owner;
};

TEST_F(LuaNotificationTest, callsTheNamedHandlerWithTheNameOnly) {
    center->addObserver(&owner, "login", refGlobal("onLogin"));
    center->addObserver(nullptr, "quit", refGlobal("onQuit"));
    struct Case {
        const char* name;
        int result;
        const char* log;
    };
    // The handler's return value becomes the result: 7 stays 7 and true becomes 1, while a name
    // with no observer gives 0.
    const Case cases[] = {
        {"login", 7, "1:login"},
        {"quit", 1, "quit:quit"},
        {"unknown", 0, ""},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine->onNotification(center, c.name), c.result) << c.name;
        EXPECT_EQ(got(), c.log) << c.name;
        // Empties the log so that the next case sees only its own calls.
        run("got = {}");
        EXPECT_EQ(lua_gettop(L), 0) << c.name;
    }
}

TEST_F(LuaNotificationTest, missingCentreOrNameCallsNothing) {
    center->addObserver(&owner, "login", refGlobal("onLogin"));
    EXPECT_EQ(engine->onNotification(nullptr, "login"), 0);
    EXPECT_EQ(engine->onNotification(center, nullptr), 0);
    EXPECT_EQ(got(), "");
}

TEST_F(LuaNotificationTest, failingHandlerGivesZeroAndLeavesStackEmpty) {
    ASSERT_EQ(run("function onBad() error('boom') end"), "");
    center->addObserver(&owner, "bad", refGlobal("onBad"));
    EXPECT_EQ(engine->onNotification(center, "bad"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
