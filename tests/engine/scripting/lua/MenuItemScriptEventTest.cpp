// A menu item made under the Lua engine reaches the tap handler registered for it (handler
// type 1) with its tag and itself, after its own callback.
#include "LuaTestSupport.h"

#include "2d/menus/MenuItem.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;

class MenuItemScriptEventTest : public luatest::LuaFixture {
protected:
    void TearDown() override {
        LuaFixture::TearDown();
        getest::purgeDirector();
    }
};

TEST_F(MenuItemScriptEventTest, theTapHandlerGetsTheTagAndTheItem) {
    ASSERT_EQ(run("log = {}\n"
                  "function onTap(tag, item) log[#log + 1] = 'tap ' .. tag .. ' ' .. tolua.type(item) .. ' ' .. "
                  "tostring(item == target) end"),
              "");
    std::vector<std::string> order;
    ge::MenuItem* item = ge::MenuItem::create([&](ge::Ref*) { order.push_back("callback"); });
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->getScriptKind(), 1);
    item->setTag(23);
    stack->pushObject(item, "ge.MenuItem");
    lua_setglobal(L, "target");

    item->activate();  // no handler yet: only the callback
    Mgr::getInstance()->registerScriptHandler(item, refGlobal("onTap"), Mgr::kMenuClicked);
    item->activate();
    item->setEnabled(false);
    item->activate();

    lua_getglobal(L, "log");
    std::vector<std::string> lines;
    for (int i = 1; i <= static_cast<int>(lua_objlen(L, -1)); ++i) {
        lua_rawgeti(L, -1, i);
        lines.emplace_back(lua_tostring(L, -1));
        lua_pop(L, 1);
    }
    lua_settop(L, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"tap 23 ge.MenuItem true"}));
    EXPECT_EQ(order.size(), 2u);
    Mgr::getInstance()->removeObjectAllHandlers(item);
}

} // namespace
