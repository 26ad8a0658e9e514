// LayerHooks: the hooks both lobby screen bases (CBaseLayer, CMaskLayer) give their screens:
// buttons (group A) and touchable panels (group B) dispatched by bound id, menu choices, the
// layer's own touches, its named tasks and its deferred close, every click followed by the
// click sound unless the screen turns it off. Main thread only.
#pragma once

#include "ui/UIWidget.h"

namespace ge {
class Event;
class Node;
class Ref;
class Touch;
} // namespace ge

class LayerHooks {
public:
    using TouchEventType = ge::ui::Widget::TouchEventType;

    virtual void OnMenuItem(ge::Ref* sender, int id);
    virtual void OnMenuItemClick(ge::Ref* /*sender*/, int /*id*/) {}
    // Group A: buttons.
    virtual void OnWidgetTouchA(ge::Ref* sender, TouchEventType type, int id);
    virtual void OnWidgetTouchBeganA(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetTouchMovedA(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetClickA(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetTouchCanceledA(ge::Ref* /*sender*/, int /*id*/) {}
    // Group B: touchable panels.
    virtual void OnWidgetTouchB(ge::Ref* sender, TouchEventType type, int id);
    virtual void OnWidgetTouchBeganB(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetTouchMovedB(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetClickB(ge::Ref* /*sender*/, int /*id*/) {}
    virtual void OnWidgetTouchCanceledB(ge::Ref* /*sender*/, int /*id*/) {}
    // The layer's own touches; what a claim means (swallowed or not) is the base's.
    virtual bool OnLayerTouchBegan(ge::Touch* /*touch*/, ge::Event* /*event*/) { return true; }
    virtual void OnLayerTouchMoved(ge::Touch* /*touch*/, ge::Event* /*event*/) {}
    virtual void OnLayerTouchEnded(ge::Touch* /*touch*/, ge::Event* /*event*/) {}
    // Every firing of a task of ScheduleLayerTask; elapsed since the timer's previous firing.
    virtual void OnLayerTask(int /*taskId*/, float /*elapsed*/) {}

    // A timer under key on the layer's scheduler: repeat + 1 firings (4294967294 until
    // unscheduled), the first after delay; a key already scheduled only gets the new interval.
    void ScheduleLayerTask(int taskId, const char* key, unsigned int repeat, float interval, float delay);
    void UnscheduleLayerTask(const char* key);
    void RunLayerTask(float elapsed, int taskId) { OnLayerTask(taskId, elapsed); }
    // Removes the layer from its parent on the second scheduler tick after the call, so that a
    // handler may close its own screen.
    void Close();

protected:
    // layer: the node these hooks are part of (the same object).
    explicit LayerHooks(ge::Node* layer) : m_layer(layer) {}
    virtual ~LayerHooks() = default;

    // Follows every click and menu choice.
    void PlayClickSound();

    bool m_clickSound = true;

private:
    ge::Node* m_layer;
};
