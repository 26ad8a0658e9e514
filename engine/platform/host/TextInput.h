// host::TextInput: what a responder that takes typed text answers. The keyboard shows while
// the key window's first responder is one, and sends it what is typed. Main thread.
#pragma once

#include <string>

namespace host {

class TextInput {
public:
    virtual ~TextInput() = default;
    virtual bool hasText() = 0;
    // Committed text, UTF-8.
    virtual void insertText(const std::string& text) = 0;
    // A paste: what the input takes of it. One with a length limit keeps what fits, cut between
    // whole characters, as a desktop field does.
    virtual void pasteText(const std::string& text) { insertText(text); }
    virtual void deleteBackward() = 0;
    // Text an input method is composing; unmarkText commits it.
    virtual void setMarkedText(const std::string& text) = 0;
    virtual void unmarkText() = 0;
    // The return key: a line break, unless the input treats it otherwise (a text field asks
    // its delegate).
    virtual void returnKeyPressed() { insertText("\n"); }

    // A desktop's editing keys. An input without an insertion point of its own edits at its
    // end: it ignores the moves and a forward delete.
    enum class CaretMove { Left, Right, Home, End };
    virtual void moveCaret(CaretMove) {}
    virtual void deleteForward() {}
    // Tab: on to the next field of the same form, when the input belongs to one.
    virtual void tabPressed() {}
};

} // namespace host
