// ge::EventListenerMouse: hears mouse button, move and scroll events. Main thread only.
#pragma once

#include <functional>

#include "base/EventListener.h"

namespace ge {

class EventMouse;

class EventListenerMouse : public EventListener {
public:
    static const std::string LISTENER_ID;

    using MouseCallback = std::function<void(EventMouse*)>;

    static EventListenerMouse* create();
    ~EventListenerMouse() override = default;

    // Always available; events of type none or unknown call nothing.
    bool checkAvailable() override { return true; }
    EventListenerMouse* clone() override;

    MouseCallback onMouseDown;
    MouseCallback onMouseUp;
    MouseCallback onMouseMove;
    MouseCallback onMouseScroll;

protected:
    EventListenerMouse() = default;
    bool init();
};

} // namespace ge
