// The desktop's back key in the lobby: Escape presses the topmost close or back button a
// person can reach, as a tap does: a dialog's close before the screen's back, a message box's
// no (or its only button), nothing under a modal overlay without a close button, and nothing on
// a scene that is not the lobby's or while a game shows, whose own listeners keep the key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/ScriptSupport.h"
#include "client/ui/BackKey.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/OverlayTestSupport.h"
#include "client/ui/ScreenOverlays.h"
#include "client/ui/WidgetHelpers.h"
#include "renderer/TextureCache.h"
#include "scripting/lua/LuaEngine.h"
#include "scripting/lua/LuaStack.h"
#include "ui/UIButton.h"

#include <lua.hpp>

namespace {

// A lobby screen with a back button in its top-left corner.
class BackKeyScreen : public CBaseLayer {
public:
    static BackKeyScreen* create() {
        auto* screen = new BackKeyScreen();
        if (!screen->init()) {
            delete screen;
            return nullptr;
        }
        screen->autorelease();
        return screen;
    }
    ge::ui::Button* back = nullptr;
};

class BackKeyTest : public overlaytest::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        if (HasFatalFailure()) return;
        for (const char* name : {"btn_back1_nor.png", "btn_back1_press.png", "bt_close1_nor.png", "bt_close1_press.png",
                                 "popup/btn_yes0.png", "popup/btn_yes1.png", "popup/btn_no0.png", "popup/btn_no1.png",
                                 "popup/btn_cancel0.png", "popup/btn_cancel1.png"}) {
            addFrame(name, 90, 50);
        }
        InstallBackKey([this] { return gameShowing; });
        screen = BackKeyScreen::create();
        ASSERT_NE(screen, nullptr);
        scene->addChild(screen);
        screen->back = AddButton(screen, "btn_back1_nor.png", true, "btn_back1_press.png", "", 1);
        ASSERT_NE(screen->back, nullptr);
        screen->back->setPosition(ge::Vec2(10, 630));
        screen->back->addTouchEventListener([this](ge::Ref*, ge::ui::Widget::TouchEventType type) {
            if (type == ge::ui::Widget::TouchEventType::ENDED) pressed.push_back("screen back");
        });
        // The scene's own back key listener: it hears what no button took.
        auto* listener = ge::EventListenerKeyboard::create();
        listener->onKeyPressed = [this](int32_t key, ge::Event*) {
            if (key == ge::EventKeyboard::KEY_BACK) pressed.push_back("scene listener");
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
    }
    void TearDown() override {
        InstallBackKey(nullptr);
        OverlayFixture::TearDown();
    }
    void addFrame(const std::string& name, int w, int h) {
        writePng(name, w, h);
        ge::Texture2D* texture = director()->getTextureCache()->addImage(dir / name);
        ASSERT_NE(texture, nullptr);
        ge::SpriteFrameCache::getInstance()->addSpriteFrame(
            ge::SpriteFrame::createWithTexture(texture, ge::Rect(0, 0, static_cast<float>(w), static_cast<float>(h))), name);
    }
    // Escape as the window delivers it: the back key's press, then its release.
    std::vector<std::string> escape() {
        pressed.clear();
        for (bool down : {true, false}) {
            ge::EventKeyboard event(ge::EventKeyboard::KEY_BACK, down);
            director()->getEventDispatcher()->dispatchEvent(&event);
        }
        tick();
        tick();
        return pressed;
    }

    BackKeyScreen* screen = nullptr;
    std::vector<std::string> pressed;
    bool gameShowing = false;
};

using Trace = std::vector<std::string>;

TEST_F(BackKeyTest, escapePressesTheTopmostCloseOrBackButtonAPersonCanReach) {
    EXPECT_EQ(BackKeyTarget(), screen->back);
    EXPECT_EQ(escape(), Trace{"screen back"});

    // A dialog over the screen: its close goes first, and the screen's back after it closed.
    ShowInfoLayer(screen, {"line one"}, [this] { pressed.push_back("info closed"); });
    EXPECT_EQ(escape(), Trace{"info closed"});
    EXPECT_EQ(escape(), Trace{"screen back"});

    // Message boxes: no beside yes, or the only button.
    const struct {
        int style;
        int expected;
    } boxes[] = {{16, 1}, {1, 0}};
    for (const auto& box : boxes) {
        int answered = -1;
        ShowMessageBox(scene, "sure?", box.style, [&](ge::Node* button) { answered = button->getTag(); });
        EXPECT_EQ(escape(), Trace{}) << box.style;
        EXPECT_EQ(answered, box.expected) << box.style;
    }
    EXPECT_EQ(escape(), Trace{"screen back"});

    // A waiting overlay without its close button is out of reach and so is all under it; with
    // its close button shown, Escape closes it.
    bool closed = false;
    ShowWaittingLayer(screen, "waiting", [&] { closed = true; }, false);
    EXPECT_EQ(BackKeyTarget(), nullptr);
    EXPECT_EQ(escape(), Trace{"scene listener"});
    ShowWaittingLayer(screen, "waiting", [&] { closed = true; }, true);
    EXPECT_EQ(escape(), Trace{});
    EXPECT_TRUE(closed);
    CloseWaittingLayer(screen);
    tick();
    tick();

    // A hidden or disabled back button is not pressed.
    screen->back->setVisible(false);
    EXPECT_EQ(escape(), Trace{"scene listener"});
    screen->back->setVisible(true);
    screen->back->setEnabled(false);
    EXPECT_EQ(escape(), Trace{"scene listener"});
}

TEST_F(BackKeyTest, aSceneThatIsNotTheLobbysOrAGameKeepsTheKey) {
    // A game showing, even over the lobby's own scene.
    gameShowing = true;
    EXPECT_EQ(BackKeyTarget(), nullptr);
    EXPECT_EQ(escape(), Trace{"scene listener"});
    gameShowing = false;

    // A game's scene: no lobby screen on it, though a lobby dialog with a close button is.
    screen->removeFromParent();
    ShowInfoLayer(scene, {"line"}, [this] { pressed.push_back("info closed"); });
    EXPECT_EQ(BackKeyTarget(), nullptr);
    EXPECT_EQ(escape(), Trace{"scene listener"});
}

// The key stays the game's while a script answers it; when none does (none is left, or it
// fails), its release is the client's way out of the game.
TEST_F(BackKeyTest, aGameThatNoLongerAnswersTheBackKeyLeavesTheClientsWayOut) {
    ge::LuaEngine* lua = ge::LuaEngine::getInstance();
    ge::ScriptEngineManager::getInstance()->setScriptEngine(lua);
    lua_State* L = lua->luaStack()->luaState();
    auto run = [L](const std::string& code) {
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        lua_settop(L, 0);
    };
    int wayOuts = 0;
    InstallBackKey([this] { return gameShowing; }, [&wayOuts] { ++wayOuts; });
    const std::string listener = "local l = ge.EventListenerKeyboard:create()\n"
                                 "l:registerScriptHandler(function(key) %s end, 39)\n"
                                 "ge.Director:getInstance():getEventDispatcher():addEventListenerWithFixedPriority(l, 5)\n"
                                 "gameListener = l\n";
    auto withBody = [&listener](const char* body) {
        std::string code = listener;
        code.replace(code.find("%s"), 2, body);
        return code;
    };
    const struct {
        const char* what;
        std::string script;
        int wayOuts;
    } cases[] = {
        {"no script handler", "", 1},
        {"a listener that answers", withBody("backs = (backs or 0) + 1"), 0},
        {"a listener that fails", withBody("error('the table is gone')"), 1},
        {"a layer's keypad handler",
         "gameLayer = ge.Layer:create()\n"
         "ge.Director:getInstance():getRunningScene():addChild(gameLayer)\n"
         "gameLayer:registerScriptKeypadHandler(function(key) end)\n"
         "gameLayer:setKeyboardEnabled(true)\n",
         0},
    };
    gameShowing = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.script);
        tick();
        const int before = wayOuts;
        testing::internal::CaptureStderr();
        EXPECT_EQ(escape(), Trace{"scene listener"});
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(wayOuts - before, c.wayOuts);
        run("local d = ge.Director:getInstance():getEventDispatcher()\n"
            "if gameListener then d:removeEventListener(gameListener) gameListener = nil end\n"
            "if gameLayer then gameLayer:removeFromParent() gameLayer = nil end\n");
    }
    // Out of a game the key is the lobby's, answered or not.
    gameShowing = false;
    screen->back->setVisible(false);
    EXPECT_EQ(escape(), Trace{"scene listener"});
    EXPECT_EQ(wayOuts, 2);
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
}

} // namespace
