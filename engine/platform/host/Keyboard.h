// host::Keyboard: the keyboard. It shows while the key window's first responder takes text
// (host::TextInput) and hides when none does, deciding on the run-loop pass after a
// first-responder change (so moving between fields does not hide it), and posts the four
// keyboard notifications with its frames in window points. Off screen it is the phone's
// on-screen keyboard; in a desktop window it is the real keyboard, which covers nothing (its
// frames have no height). Tests, scripted input and the window's keys type through it.
// Main thread.
#pragma once

#include <string>

#include "platform/host/Geometry.h"

namespace host {

class TextInput;
class Window;

class Keyboard {
public:
    static constexpr double kDefaultHeight = 216.0;
    static constexpr double kDefaultAnimationDuration = 0.25;

    static Keyboard& shared();
    // Hidden, default height and duration, nothing pending (a new process).
    void reset();

    void setHeight(double points) { height_ = points; }
    // The height it covers: 0 in a desktop window.
    double height() const;
    void setAnimationDuration(double seconds) { duration_ = seconds; }
    bool isVisible() const { return visible_; }
    // The shown keyboard's frame in the key window (bottom edge), or the zero rectangle.
    Rect frame() const;

    // From the application: a window's first responder changed.
    void firstResponderChanged(Window* window);

    // Typing into the key window's first responder; false when no text input has the keyboard.
    bool type(const std::string& text);
    bool compose(const std::string& text);
    bool commit();
    bool backspace();
    bool pressReturn();
    // A key as a desktop keyboard delivers it: Backspace deletes backward and Delete forward,
    // the arrows, Home and End move the caret, Tab goes on to the next field, Enter is the
    // return key, Control+V pastes the pasteboard's text, anything else without Control types
    // its text. False when no text input took it.
    bool pressKey(int keyCode, const std::string& text, bool control = false);
    // Types the pasteboard's text; false when no text input has the keyboard.
    bool paste();

private:
    Keyboard() = default;
    TextInput* currentInput() const;
    void update();
    Rect shownFrame() const;
    Rect hiddenFrame() const;
    void post(const char* name, const Rect& begin, const Rect& end);

    double height_ = kDefaultHeight;
    double duration_ = kDefaultAnimationDuration;
    bool visible_ = false;
    bool updatePending_ = false;
    unsigned generation_ = 0;   // a reset drops the update a pass before it still has queued
};

} // namespace host
