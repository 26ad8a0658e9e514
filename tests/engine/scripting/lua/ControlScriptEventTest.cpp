// A scripted extension control reaches the Lua handlers registered for its event bits (handler
// type 7 + bit) with itself and the whole event mask.
#include "LuaTestSupport.h"

#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "extensions/controls/Control.h"

namespace {

using Ev = ge::extension::Control::EventType;
using Mgr = ge::ScriptHandlerMgr;

class ControlScriptEventTest : public luatest::LuaFixture {
protected:
    void TearDown() override {
        LuaFixture::TearDown();
        getest::purgeDirector();
    }
};

TEST_F(ControlScriptEventTest, luaHandlersOfEachBitReceiveTheControlAndTheMask) {
    ASSERT_EQ(run("log = {}\n"
                  "function onValue(control, mask) log[#log + 1] = 'value ' .. tostring(control == target) .. ' ' .. mask end\n"
                  "function onDown(control, mask) log[#log + 1] = 'down ' .. mask end"),
              "");
    ge::extension::Control* control = ge::extension::Control::create();
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->getScriptKind(), 1);
    stack->pushObject(control, "ge.Ref");
    lua_setglobal(L, "target");

    Mgr::getInstance()->registerScriptHandler(control, refGlobal("onValue"), Mgr::kControlTouchDown + 8);
    Mgr::getInstance()->registerScriptHandler(control, refGlobal("onDown"), Mgr::kControlTouchDown + 0);

    control->sendActionsForControlEvents(Ev::VALUE_CHANGED);
    // Two bits: the engine hears the whole mask once per bit, and maps it to both handlers each time.
    control->sendActionsForControlEvents(Ev::VALUE_CHANGED | Ev::TOUCH_DOWN);

    lua_getglobal(L, "log");
    std::vector<std::string> lines;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        lines.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"value true 256", "down 257", "value true 257", "down 257",
                                               "value true 257"}));
    Mgr::getInstance()->removeObjectAllHandlers(control);
}

} // namespace
