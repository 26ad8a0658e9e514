// The lobby's back key.
#include "client/ui/BackKey.h"

#include <cstdint>
#include <limits>

#include "2d/node/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/RefPtr.h"
#include "base/Touch.h"
#include "scripting/lua/LuaEngine.h"
#include "client/ui/BackKeyButtons.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/CMaskLayer.h"
#include "ui/UIWidget.h"

namespace {

// Past any priority a script gives its listeners.
constexpr int32_t kBackKeyLastPriority = std::numeric_limits<int32_t>::max();

std::function<bool()>& backKeyGameShowing() {
    static std::function<bool()> gameShowing;
    return gameShowing;
}

bool backKeyInGame() { return backKeyGameShowing() && backKeyGameShowing()(); }

std::function<void()>& backKeyGameWayOut() {
    static std::function<void()> wayOut;
    return wayOut;
}

// The game's answers to the back key when it was pressed in a game; none pending otherwise.
struct BackKeyPress {
    bool inGame = false;
    uint64_t answers = 0;
};
BackKeyPress& backKeyPress() {
    static BackKeyPress press;
    return press;
}

uint64_t backKeyScriptAnswers() {
    ge::LuaEngine* engine = ge::LuaEngine::existingInstance();
    return engine ? engine->getBackKeyAnswers() : 0;
}

// A scene of the lobby holds one of its screens.
bool backKeyLobbyScene(ge::Scene* scene) {
    for (ge::Node* child : scene->getChildren()) {
        if (dynamic_cast<CBaseLayer*>(child)) return true;
    }
    return false;
}

bool backKeyPressable(ge::ui::Widget* button) {
    return button->isRunning() && button->isEnabled() && button->isTouchEnabled();
}

// The scene in the order it is drawn (the nodes' one sibling order and walk). What is drawn
// later lies on top; a visible modal dialog puts everything drawn before it out of reach.
void backKeyWalk(ge::Node* node, ge::ui::Widget*& target) {
    if (!node->isVisible()) return;
    node->sortAllChildren();
    ge::Node::walkInDrawingOrder(
        node->getChildren(), [&](ge::Node* child, size_t) { backKeyWalk(child, target); },
        [&] {
            if (dynamic_cast<CMaskLayer*>(node)) target = nullptr;
            if (IsBackKeyButton(node)) {
                auto* button = static_cast<ge::ui::Widget*>(node);
                if (backKeyPressable(button)) target = button;
            }
        });
}

} // namespace

ge::ui::Widget* BackKeyTarget() {
    ge::Director* director = ge::Director::getInstance();
    ge::Scene* scene = director ? director->getRunningScene() : nullptr;
    if (!scene || !backKeyLobbyScene(scene)) return nullptr;
    if (backKeyInGame()) return nullptr;
    ge::ui::Widget* target = nullptr;
    backKeyWalk(scene, target);
    return target;
}

bool PressBackKey() {
    ge::ui::Widget* button = BackKeyTarget();
    if (!button) return false;
    ge::RefPtr<ge::ui::Widget> hold(button);
    // A tap at the button's centre, through the widget's own touch handling.
    const ge::Size size = button->getContentSize();
    const ge::Vec2 world = button->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
    const ge::Vec2 screen = ge::Director::getInstance()->convertToUI(world);
    ge::Touch touch;
    touch.setTouchInfo(0, screen.x, screen.y);
    if (!button->onTouchBegan(&touch, nullptr)) return false;
    button->onTouchEnded(&touch, nullptr);
    return true;
}

void InstallBackKey(std::function<bool()> gameShowing, std::function<void()> gameWayOut) {
    backKeyGameShowing() = std::move(gameShowing);
    backKeyGameWayOut() = std::move(gameWayOut);
    ge::Director* director = ge::Director::getInstance();
    ge::EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher) return;
    // The listeners die with the dispatcher's listeners (a director reset): then they are added anew.
    static ge::WeakRef<ge::EventDispatcher> installedOn;
    static ge::WeakRef<ge::EventListenerKeyboard> first;
    static ge::WeakRef<ge::EventListenerKeyboard> last;
    if (installedOn.get() == dispatcher && first.get() && last.get()) return;
    if (installedOn.get() == dispatcher) {
        if (first.get()) dispatcher->removeEventListener(first.get());
        if (last.get()) dispatcher->removeEventListener(last.get());
    }
    ge::EventListenerKeyboard* ahead = ge::EventListenerKeyboard::create();
    ge::EventListenerKeyboard* behind = ge::EventListenerKeyboard::create();
    if (!ahead || !behind) return;
    ahead->onKeyPressed = [](int32_t key, ge::Event* event) {
        if (key != ge::EventKeyboard::KEY_BACK) return;
        backKeyPress() = BackKeyPress{backKeyInGame(), backKeyScriptAnswers()};
        if (PressBackKey() && event) event->stopPropagation();
    };
    // After every listener of the game's: a back key in a game that no script handler answered
    // (none is left, or it failed) is the client's, so the player always has a way out.
    behind->onKeyReleased = [](int32_t key, ge::Event*) {
        if (key != ge::EventKeyboard::KEY_BACK) return;
        const BackKeyPress press = backKeyPress();
        backKeyPress() = BackKeyPress{};
        if (press.inGame && backKeyInGame() && backKeyScriptAnswers() == press.answers && backKeyGameWayOut())
            backKeyGameWayOut()();
    };
    dispatcher->addEventListenerWithFixedPriority(ahead, -1);
    dispatcher->addEventListenerWithFixedPriority(behind, kBackKeyLastPriority);
    installedOn = dispatcher;
    first = ahead;
    last = behind;
}
