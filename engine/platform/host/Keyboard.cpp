// The on-screen keyboard model.
#include "platform/host/Keyboard.h"

#include "platform/host/Pasteboard.h"

#include "platform/host/Application.h"
#include "platform/host/Backend.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/Pasteboard.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Screen.h"
#include "platform/host/TextInput.h"
#include "platform/host/Window.h"

namespace host {

// Decides when the keyboard shows and passes typing to the key window's first responder. A
// responder change queues one update on the run loop; when it runs it compares whether a text
// input is there with visible_, and on a difference posts a will notification, flips the flag and
// posts a did notification. The typing calls look the input up afresh and return false while
// visible_ is false, so a newly focused field takes text once that update has run.
Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    return keyboard;
}

void Keyboard::reset() {
    height_ = kDefaultHeight;
    duration_ = kDefaultAnimationDuration;
    visible_ = false;
    updatePending_ = false;
    // An update queued before the reset still holds the old number. It returns without touching
    // updatePending_, which by then may belong to an update queued after the reset.
    ++generation_;
}

Rect Keyboard::frame() const { return visible_ ? shownFrame() : Rect(); }

double Keyboard::height() const {
    const auto backend = Backend::existing();
    return backend && backend->hasWindow() ? 0.0 : height_;
}

void Keyboard::firstResponderChanged(Window* /*window*/) {
    // Several changes before the update runs share it. Since update() reads the responder only
    // then, going from one field to none and on to another posts nothing.
    if (updatePending_) return;
    updatePending_ = true;
    const unsigned generation = generation_;
    RunLoop::main().performAfterDelay(
        [this, generation] {
            if (generation != generation_) return;
            updatePending_ = false;
            update();
        },
        0.0);
}

TextInput* Keyboard::currentInput() const {
    Window* window = Application::shared().keyWindow();
    if (!window) return nullptr;
    // Null both when nothing is first responder and when the responder is not a text input.
    return dynamic_cast<TextInput*>(window->firstResponder().get());
}

void Keyboard::update() {
    const bool wanted = currentInput() != nullptr;
    if (wanted == visible_) return;
    if (wanted) {
        post(kKeyboardWillShowNotification, hiddenFrame(), shownFrame());
        // The flag changes between the two posts, so isVisible() and frame() still give the old
        // state to will observers and the new one to did observers.
        visible_ = true;
        post(kKeyboardDidShowNotification, hiddenFrame(), shownFrame());
    } else {
        post(kKeyboardWillHideNotification, shownFrame(), hiddenFrame());
        visible_ = false;
        post(kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
    }
}

namespace {
// The keyboard rises from the bottom of the key window (or of the screen without one).
Rect keyboardArea() {
    if (Window* window = Application::shared().keyWindow()) return window->frame();
    return Screen::main().bounds();
}
} // namespace

Rect Keyboard::shownFrame() const {
    const Rect area = keyboardArea();
    const double h = height();
    // In a window 480 points high with the default height of 216 the keyboard starts at y 264, and
    // its hidden frame starts at y 480. In a desktop window the height is 0, so both frames lie on
    // the bottom edge.
    return Rect(0, area.size.height - h, area.size.width, h);
}

Rect Keyboard::hiddenFrame() const {
    const Rect area = keyboardArea();
    return Rect(0, area.size.height, area.size.width, height());
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) {
    UserInfo info;
    info[kKeyboardFrameBeginUserInfoKey] = begin;
    info[kKeyboardFrameEndUserInfoKey] = end;
    info[kKeyboardAnimationDurationUserInfoKey] = duration_;
    NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
}

bool Keyboard::type(const std::string& text) {
    TextInput* input = visible_ ? currentInput() : nullptr;
    if (!input) return false;
    input->insertText(text);
    return true;
}

bool Keyboard::compose(const std::string& text) {
    TextInput* input = visible_ ? currentInput() : nullptr;
    if (!input) return false;
    input->setMarkedText(text);
    return true;
}

bool Keyboard::commit() {
    TextInput* input = visible_ ? currentInput() : nullptr;
    if (!input) return false;
    input->unmarkText();
    return true;
}

bool Keyboard::backspace() {
    TextInput* input = visible_ ? currentInput() : nullptr;
    if (!input) return false;
    input->deleteBackward();
    return true;
}

bool Keyboard::pressReturn() {
    TextInput* input = visible_ ? currentInput() : nullptr;
    if (!input) return false;
    input->returnKeyPressed();
    return true;
}

bool Keyboard::paste() {
    TextInput* input = visible_ ? currentInput() : nullptr;
    if (!input) return false;
    const std::string text = Pasteboard::general().string();
    // An empty pasteboard inserts nothing, yet the call returns true because a text input was
    // there to take the key.
    if (!text.empty()) input->pasteText(text);
    return true;
}

bool Keyboard::pressKey(int keyCode, const std::string& text, bool control) {
    TextInput* input = visible_ ? currentInput() : nullptr;
    if (!input) return false;
    // Control combinations end here: all but Control+V return false, and their text is not typed.
    if (control) return keyCode == 'v' && paste();
    switch (keyCode) {
    case kKeyBackspace: return backspace();
    case kKeyDelete: input->deleteForward(); return true;
    case kKeyLeft: input->moveCaret(TextInput::CaretMove::Left); return true;
    case kKeyRight: input->moveCaret(TextInput::CaretMove::Right); return true;
    case kKeyHome: input->moveCaret(TextInput::CaretMove::Home); return true;
    case kKeyEnd: input->moveCaret(TextInput::CaretMove::End); return true;
    case kKeyTab: input->tabPressed(); return true;
    case kKeyEnter: return pressReturn();
    // A key with no case above and no text, such as an arrow up sent without any, returns false as
    // not taken.
    default: return !text.empty() && type(text);
    }
}

} // namespace host
