// ge::EventListenerKeyboard: hears key presses and releases. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "base/EventListener.h"

namespace ge {

class EventListenerKeyboard : public EventListener {
public:
    static const std::string LISTENER_ID;

    using KeyCallback = std::function<void(int32_t keyCode, Event*)>;

    static EventListenerKeyboard* create();
    ~EventListenerKeyboard() override = default;

    // Available when either callback is set; an unset one is skipped.
    bool checkAvailable() override;
    EventListenerKeyboard* clone() override;

    KeyCallback onKeyPressed;
    KeyCallback onKeyReleased;

protected:
    EventListenerKeyboard() = default;
    bool init();
};

} // namespace ge
