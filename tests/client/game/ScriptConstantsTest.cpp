// The numbers module scripts require (res/src/common/constants.lua) against the C++ constants it
// is generated from: a stale module fails here even where the generator is not run.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "scripting/lua/ScriptHandlerMgr.h"
#include "base/EventKeyboard.h"
#include "base/EventTouch.h"
#include "client/data/CGameListItem.h"
#include "client/data/tagRoomUser.h"
#include "client/game/CRoomSocketSink.h"
#include "client/game/CxxFunctions.h"
#include "support/TestPaths.h"
#include "ui/UICheckBox.h"
#include "ui/UIListView.h"
#include "ui/UIScrollView.h"
#include "ui/UITextField.h"
#include "ui/UIWidget.h"

namespace {

// Loads the module into a Lua state of its own, as the global C, and compares single entries with
// the C++ constants. Each row names a table, a key and the expected number, so a constant is
// covered only once it has a row in the test below.
class ScriptConstantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        // value calls type, which comes from the base library opened here.
        luaL_openlibs(L);
        const std::string path = ge::test::sourceDir() + "/res/src/common/constants.lua";
        // A failure here skips the test body, but TearDown still runs and closes the state.
        ASSERT_EQ(luaL_dofile(L, path.c_str()), 0) << lua_tostring(L, -1);
        ASSERT_TRUE(lua_istable(L, -1));
        // Takes the module's table off the stack, so value starts with an empty one.
        lua_setglobal(L, "C");
    }
    void TearDown() override { lua_close(L); }
    // C[table][key], or -1 when it is not a number.
    double value(const char* table, const char* key) {
        // The type check keeps a missing table from raising. For "game" and "InvalidChair" this
        // runs return type(C.game) == 'table' and C.game.InvalidChair, which gives false when
        // C.game is absent. Both names are pasted into the code, so they have to be plain Lua
        // identifiers.
        const std::string code = "return type(C." + std::string(table) + ") == 'table' and C." + table + "." + key;
        if (luaL_dostring(L, code.c_str()) != 0) return -1;
        // lua_isnumber also accepts text that converts to a number.
        const double v = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
        lua_settop(L, 0);
        return v;
    }
    lua_State* L = nullptr;
};

TEST_F(ScriptConstantsTest, everyNumberEqualsItsCppConstant) {
    using H = ge::ScriptHandlerMgr;
    struct Case {
        const char* table;
        const char* key;
        // Scoped enums do not convert to an integer by themselves, hence the casts in their rows.
        long long expected;
    } cases[] = {
        {"handler", "Node", H::kNode},
        {"handler", "Touches", H::kTouches},
        {"handler", "Keypad", H::kKeypad},
        {"handler", "ControlTouchUpInside", H::kControlTouchUpInside},
        {"handler", "XmlHttpRequest", H::kXmlHttpRequest},
        {"handler", "EventTouchBegan", H::kEventTouchBegan},
        {"handler", "EventKeyboardReleased", H::kEventKeyboardReleased},
        {"handler", "EventSpineAnimationEvent", H::kEventSpineAnimationEvent},
        {"handler", "EventCustomBase", H::kEventCustomBase},
        {"touch", "Began", static_cast<long long>(ge::EventTouch::EventCode::kBegan)},
        {"touch", "Cancelled", static_cast<long long>(ge::EventTouch::EventCode::kCancelled)},
        {"key", "BACK", ge::EventKeyboard::KEY_BACK},
        {"key", "DPAD_DOWN", ge::EventKeyboard::KEY_DPAD_DOWN},
        {"widgetTouch", "ENDED", static_cast<long long>(ge::ui::Widget::TouchEventType::ENDED)},
        {"texture", "PLIST", static_cast<long long>(ge::ui::Widget::TextureResType::PLIST)},
        {"checkBox", "UNSELECTED", static_cast<long long>(ge::ui::CheckBoxEventType::UNSELECTED)},
        {"listView", "ON_SELECTED_ITEM_END", static_cast<long long>(ge::ui::ListView::EventType::ON_SELECTED_ITEM_END)},
        {"scrollView", "BOUNCE_RIGHT", static_cast<long long>(ge::ui::ScrollView::EventType::BOUNCE_RIGHT)},
        {"textField", "DELETE_BACKWARD", static_cast<long long>(ge::ui::TextField::EventType::DELETE_BACKWARD)},
        {"game", "InvalidChair", kInvalidChairID},
        {"game", "InvalidTable", kInvalidTableID},
        {"game", "MatchServerType", kMatchServerType},
        {"game", "StatusLookon", CRoomSocketSink::kStatusLookon},
        {"game", "StatusPlaying", CRoomSocketSink::kStatusPlaying},
        {"game", "MaxBufferSize", static_cast<long long>(kCxxMaxBufferSize)},
    };
    // Lua's numbers are read as doubles, which hold integers up to 2^53 exactly, so no tolerance
    // is needed.
    for (const Case& c : cases) EXPECT_EQ(value(c.table, c.key), static_cast<double>(c.expected)) << c.table << "." << c.key;
}

} // namespace
