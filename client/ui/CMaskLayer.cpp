// CMaskLayer: the dimmed, swallowing sheet, named tasks and the deferred Close. Main thread only.
#include "client/ui/CMaskLayer.h"

#include <string>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"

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

void CMaskLayer::ScheduleLayerTask(int taskId, const char* key, unsigned int repeat, float interval, float delay) {
    if (!key) return;
    schedule([this, taskId](float elapsed) { RunLayerTask(elapsed, taskId); }, interval, repeat, delay, key);
}

void CMaskLayer::UnscheduleLayerTask(const char* key) {
    if (key) unschedule(std::string(key));
}

void CMaskLayer::RunLayerTask(float elapsed, int taskId) { OnLayerTask(taskId, elapsed); }

void CMaskLayer::Close() { schedule(GE_SCHEDULE_SELECTOR(CMaskLayer::RemoveSelf)); }

void CMaskLayer::RemoveSelf(float) { removeFromParent(); }
