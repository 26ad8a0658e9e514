// The widget-touch switch shared by the lobby's layer bases: one event type, four handlers.
// Main thread only.
#pragma once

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
