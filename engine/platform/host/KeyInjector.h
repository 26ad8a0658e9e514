// host::KeyInjector: key presses from tests, scripted input or the window, handed to the
// application's key handler. Main thread.
#pragma once

#include <string>

namespace host {

// Key codes: printable keys are their (lower-case) ASCII code; the rest are below.
enum KeyCode {
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyDelete = 127,
    kKeyLeft = 0x1001,
    kKeyUp = 0x1002,
    kKeyRight = 0x1003,
    kKeyDown = 0x1004,
    kKeyHome = 0x1005,
    kKeyEnd = 0x1006,
    kKeyPageUp = 0x1007,
    kKeyPageDown = 0x1008,
    kKeyShift = 0x1010,
    kKeyControl = 0x1011,
    kKeyAlt = 0x1012,
    kKeyF1 = 0x1101,  // F1..F12 follow on
};

class KeyInjector {
public:
    static void keyDown(int keyCode, const std::string& text = "", bool control = false);
    static void keyUp(int keyCode);
    // Down then up.
    static void press(int keyCode, const std::string& text = "");
};

} // namespace host
