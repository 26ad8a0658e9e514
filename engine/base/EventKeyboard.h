// ge::EventKeyboard: one key press or release. Key codes are plain integers; 7 is the back key,
// 18 the menu key and 159 to 162 the directional pad. Main thread only.
#pragma once

#include <cstdint>

#include "base/Event.h"

namespace ge {

class EventKeyboard : public Event {
public:
    enum KeyCode : int32_t {
        KEY_NONE = 0,
        KEY_BACK = 7,
        KEY_MENU = 18,
        KEY_DPAD_LEFT = 159,
        KEY_DPAD_RIGHT = 160,
        KEY_DPAD_UP = 161,
        KEY_DPAD_DOWN = 162,
    };

    EventKeyboard(int32_t keyCode, bool isPressed)
        : Event(Type::kKeyboard), keyCode(keyCode), isPressed(isPressed) {}
    ~EventKeyboard() override = default;

    int32_t getKeyCode() const { return keyCode; }
    bool getIsPressed() const { return isPressed; }

private:
    int32_t keyCode;
    bool isPressed;
};

} // namespace ge
