// ge::EventFocus: focus moved from one widget to another; either may be null. The widgets are
// not retained. Main thread only.
#pragma once

#include "base/Event.h"

namespace ge {

namespace ui {
class Widget;
}

class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
        : Event(Type::kFocus), widgetGetFocus(widgetGetFocus), widgetLoseFocus(widgetLoseFocus) {}
    ~EventFocus() override = default;

    ui::Widget* getWidgetLoseFocus() const { return widgetLoseFocus; }
    ui::Widget* getWidgetGetFocus() const { return widgetGetFocus; }

private:
    ui::Widget* widgetGetFocus;   // not held: the event lives for one dispatch
    ui::Widget* widgetLoseFocus;  // not held: the event lives for one dispatch
};

} // namespace ge
