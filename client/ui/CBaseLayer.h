// CBaseLayer: the base of every full-screen lobby screen: the lobby's layer hooks (groups A and
// B, menus), two more groups (list rows, check boxes) and control forwarding, all followed by
// the click sound, named deferred tasks, a deferred Close and modal inner panels. Main thread
// only.
#pragma once

#include "2d/node/Layer.h"
#include "base/EventListenerTouch.h"
#include "base/RefPtr.h"
#include "client/ui/LayerHooks.h"
#include "extensions/controls/Control.h"
#include "ui/UIWidget.h"

namespace ge {
class Event;
class EventDispatcher;
class EventListenerTouchOneByOne;
class Touch;
} // namespace ge

class CBaseLayer : public ge::Layer, public LayerHooks {
public:
    using ControlEvent = ge::extension::Control::EventType;

    // Group C: list rows (told apart by their tags).
    virtual void OnWidgetTouchC(ge::Ref* sender, TouchEventType type, int id);
    virtual void OnWidgetTouchBeganC(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetTouchMovedC(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetClickC(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetTouchCanceledC(ge::Ref* /*sender*/, int /*id*/) {}
    // Group D: check boxes.
    virtual void OnWidgetTouchD(ge::Ref* sender, TouchEventType type, int id);
    virtual void OnWidgetTouchBeganD(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetTouchMovedD(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetClickD(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetTouchCanceledD(ge::Ref* /*sender*/, int /*id*/) {}
    // Registered as the action of extension controls (GE_CONTROL_SELECTOR(CBaseLayer::OnControlEvent)).
    virtual void OnControlEvent(ge::Ref* sender, ControlEvent event);
    virtual void OnControlValueChanged(ge::Ref* /*sender*/, ControlEvent /*event*/) {}

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float /*delta*/) override {}
    // The layer's own listener claims OnLayerTouchBegan's touches without swallowing, so the
    // nodes behind still hear.
    bool onTouchBegan(ge::Touch* touch, ge::Event* event) override;
    void onTouchMoved(ge::Touch* touch, ge::Event* event) override;
    void onTouchEnded(ge::Touch* touch, ge::Event* event) override;

    // A swallowing clone of the layer's listener on target, which makes an inner panel modal.
    void AddModalTouchListener(ge::Node* target);
    // Every listener of target itself (not of its children).
    void RemoveModalTouchListener(ge::Node* target);

protected:
    CBaseLayer() : LayerHooks(this) {}
    ~CBaseLayer() override;

    ge::RefPtr<ge::EventListenerTouchOneByOne> m_touchListener;  // for the modal clones
    ge::WeakRef<ge::EventDispatcher> m_eventDispatcher;
};
