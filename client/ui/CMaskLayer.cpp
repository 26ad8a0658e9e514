// CMaskLayer: the dimmed sheet and its swallowing listener. Main thread only.
#include "client/ui/CMaskLayer.h"

#include <string>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"

// Builds a dimmed sheet with a touch listener of its own. A touch passes from the listener to the
// onTouch overrides and from there to the OnLayerTouch hooks; the answer of OnLayerTouchBegan
// decides whether the sheet claims the touch, and so swallows it. The lambdas hold a bare this, so
// the listener is registered against this very node.
bool CMaskLayer::init() {
    if (!ge::LayerColor::init()) return false;
    setOpacity(kSheetOpacity);
    auto* listener = ge::EventListenerTouchOneByOne::create();
    if (!listener) return false;
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](ge::Touch* touch, ge::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](ge::Touch* touch, ge::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](ge::Touch* touch, ge::Event* event) { onTouchEnded(touch, event); };
    ge::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// The per-frame update runs only between onEnter and onExit, so a subclass overriding either must
// still call it here.
void CMaskLayer::onEnter() {
    ge::Node::onEnter();
    scheduleUpdate();
}

void CMaskLayer::onExit() {
    unscheduleUpdate();
    ge::Node::onExit();
}

bool CMaskLayer::onTouchBegan(ge::Touch* touch, ge::Event* event) { return OnLayerTouchBegan(touch, event); }
void CMaskLayer::onTouchMoved(ge::Touch* touch, ge::Event* event) { OnLayerTouchMoved(touch, event); }
void CMaskLayer::onTouchEnded(ge::Touch* touch, ge::Event* event) { OnLayerTouchEnded(touch, event); }

