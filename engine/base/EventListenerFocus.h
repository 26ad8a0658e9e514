// ge::EventListenerFocus: hears focus moving between widgets (losing widget first). Main thread.
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace ge {

namespace ui {
class Widget;
}

class EventListenerFocus : public EventListener {
public:
    static const std::string LISTENER_ID;

    using FocusCallback = std::function<void(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)>;

    static EventListenerFocus* create();
    ~EventListenerFocus() override = default;

    // Available when onFocusChanged is set.
    bool checkAvailable() override { return static_cast<bool>(onFocusChanged); }
    EventListenerFocus* clone() override;

    FocusCallback onFocusChanged;

protected:
    EventListenerFocus() = default;
    bool init();
};

} // namespace ge
