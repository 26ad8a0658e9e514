// CBaseLayer: the layer's listener, widget groups C and D, control forwarding with the click
// sound and modal panels. Main thread only.
#include "client/ui/CBaseLayer.h"

#include <string>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "client/ui/LayerWidgetDispatch.h"

// Routes input for a layer: init registers one touch listener whose callbacks pass through the
// onTouch methods to the OnLayerTouch handlers. Widget touches of groups C and D are sorted by
// event type into their own hooks, and control events go to OnControlValueChanged. Modal panels
// get a clone of the layer's listener, so init must have succeeded before one is added.
CBaseLayer::~CBaseLayer() = default;

bool CBaseLayer::init() {
    if (!ge::Layer::init()) return false;
    auto* listener = ge::EventListenerTouchOneByOne::create();
    if (!listener) return false;
    listener->onTouchBegan = [this](ge::Touch* touch, ge::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](ge::Touch* touch, ge::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](ge::Touch* touch, ge::Event* event) { onTouchEnded(touch, event); };
    // Kept as the pattern that AddModalTouchListener clones.
    m_touchListener = listener;
    m_eventDispatcher = ge::Director::getInstance()->getEventDispatcher();
    m_eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

void CBaseLayer::onEnter() {
    ge::Node::onEnter();
    // Updates run only between onEnter and onExit, which unschedules them before the node leaves.
    scheduleUpdate();
}

void CBaseLayer::onExit() {
    unscheduleUpdate();
    ge::Node::onExit();
}

bool CBaseLayer::onTouchBegan(ge::Touch* touch, ge::Event* event) { return OnLayerTouchBegan(touch, event); }
void CBaseLayer::onTouchMoved(ge::Touch* touch, ge::Event* event) { OnLayerTouchMoved(touch, event); }
void CBaseLayer::onTouchEnded(ge::Touch* touch, ge::Event* event) { OnLayerTouchEnded(touch, event); }

// [SECTION] Widgets, menus and controls

void CBaseLayer::OnWidgetTouchC(ge::Ref* sender, TouchEventType type, int id) {
    // The result of the dispatch decides whether the click sound plays, so the sound comes after
    // the hooks have had their turn.
    if (DispatchLayerWidgetTouch(
            type, [&] { OnWidgetTouchBeganC(sender, id); }, [&] { OnWidgetTouchMovedC(sender, id); },
            [&] { OnWidgetClickC(sender, id); }, [&] { OnWidgetTouchCanceledC(sender, id); })) {
        PlayClickSound();
    }
}

void CBaseLayer::OnWidgetTouchD(ge::Ref* sender, TouchEventType type, int id) {
    if (DispatchLayerWidgetTouch(
            type, [&] { OnWidgetTouchBeganD(sender, id); }, [&] { OnWidgetTouchMovedD(sender, id); },
            [&] { OnWidgetClickD(sender, id); }, [&] { OnWidgetTouchCanceledD(sender, id); })) {
        PlayClickSound();
    }
}

void CBaseLayer::OnControlEvent(ge::Ref* sender, ControlEvent event) {
    OnControlValueChanged(sender, event);
    // Unlike the widget groups, the sound here follows every control event, whatever its kind.
    PlayClickSound();
}

// [SECTION] Modal panels

void CBaseLayer::AddModalTouchListener(ge::Node* target) {
    if (!target || !m_touchListener || !m_eventDispatcher) return;
    ge::EventListenerTouchOneByOne* clone = m_touchListener->clone();
    if (!clone) return;
    // Set on the clone alone, so the layer's own listener keeps its setting.
    clone->setSwallowTouches(true);
    m_eventDispatcher->addEventListenerWithSceneGraphPriority(clone, target);
}

void CBaseLayer::RemoveModalTouchListener(ge::Node* target) {
    if (!target || !m_eventDispatcher) return;
    // No pointer to the clone is kept, so removal goes by target and also takes other listeners
    // registered on that node.
    m_eventDispatcher->removeEventListenersForTarget(target, false);
}
