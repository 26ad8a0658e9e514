// CMaskLayer: the base of every modal lobby dialog: a black sheet at half opacity over the
// window that swallows every touch it claims, with button and panel touches dispatched by
// bound id, menu forwarding, the click sound, named tasks and a deferred Close. Main thread only.
#pragma once

#include "2d/node/LayerColor.h"
#include "ui/UIWidget.h"

namespace ge {
class Event;
class Touch;
} // namespace ge

class CMaskLayer : public ge::LayerColor {
public:
    using TouchEventType = ge::ui::Widget::TouchEventType;

    static constexpr uint8_t kSheetOpacity = 128;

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
    // True claims the touch, and the sheet swallows it; a dialog answering false lets it through.
    virtual bool OnLayerTouchBegan(ge::Touch* /*touch*/, ge::Event* /*event*/) { return true; }
    virtual void OnLayerTouchMoved(ge::Touch* /*touch*/, ge::Event* /*event*/) {}
    virtual void OnLayerTouchEnded(ge::Touch* /*touch*/, ge::Event* /*event*/) {}
    virtual void OnLayerTask(int /*taskId*/, float /*elapsed*/) {}

    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(ge::Touch* touch, ge::Event* event) override;
    void onTouchMoved(ge::Touch* touch, ge::Event* event) override;
    void onTouchEnded(ge::Touch* touch, ge::Event* event) override;

    // As on the full-screen base: a timer under key, repeat + 1 firings, the first after delay.
    void ScheduleLayerTask(int taskId, const char* key, unsigned int repeat, float interval, float delay);
    void UnscheduleLayerTask(const char* key);
    void RunLayerTask(float elapsed, int taskId);
    // Removes the dialog on the second scheduler tick after the call.
    void Close();
    void RemoveSelf(float elapsed);

protected:
    CMaskLayer() = default;

    void PlayClickSound();

    bool m_clickSound = true;
};
