// How the lobby's widgets reach their layer's touch dispatchers: the switch the layer bases
// share (one event type, four handlers) and the binding of a widget to dispatcher A or B under
// an id. Main thread only.
#pragma once

#include <string>

#include "client/ui/WidgetHelpers.h"
#include "math/Vec2.h"
#include "ui/UIButton.h"
#include "ui/UIWidget.h"

// Calls the handler of the event type and answers true for a click (ended); any other value
// calls nothing.
template <class Began, class Moved, class Click, class Canceled>
bool DispatchLayerWidgetTouch(ge::ui::Widget::TouchEventType type, Began began, Moved moved, Click click,
                              Canceled canceled) {
    switch (static_cast<int>(type)) {
    case 0: began(); return false;
    case 1: moved(); return false;
    case 2: click(); return true;
    case 3: canceled(); return false;
    default: return false;
    }
}

// Sends the widget's touches to the layer's dispatcher A or B under the id.
template <class Layer> void BindTouchesA(Layer *layer, ge::ui::Widget *widget, int id) {
    if (!widget) return;
    widget->addTouchEventListener(
        [layer, id](ge::Ref *sender, ge::ui::Widget::TouchEventType type) { layer->OnWidgetTouchA(sender, type, id); });
}
template <class Layer> void BindTouchesB(Layer *layer, ge::ui::Widget *widget, int id) {
    if (!widget) return;
    widget->addTouchEventListener(
        [layer, id](ge::Ref *sender, ge::ui::Widget::TouchEventType type) { layer->OnWidgetTouchB(sender, type, id); });
}

// A visible button of the two images, placed at the anchor and point, whose touches go to the
// layer's dispatcher A under the id; null when the image is missing.
template <class Layer>
ge::ui::Button *AddBoundButton(Layer *layer, ge::Node *parent, const std::string &normal, const std::string &pressed,
                               const ge::Vec2 &anchor, const ge::Vec2 &at, int id) {
    ge::ui::Button *button = AddButton(parent, normal, true, pressed, "", 1);
    if (!button) return nullptr;
    button->setAnchorPoint(anchor);
    button->setPosition(at);
    BindTouchesA(layer, button, id);
    return button;
}
