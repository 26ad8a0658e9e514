// ge::IMEDelegate: the interface of every object that receives text input, and the keyboard
// notification record. A delegate is registered with the IME dispatcher for its whole life.
// Main thread only.
#pragma once

#include <cstddef>
#include <string>

#include "math/Rect.h"

namespace ge {

struct IMEKeyboardNotificationInfo {
    Rect begin;             // the keyboard's frame before the change
    Rect end;               // its frame after the change
    float duration = 0.0f;  // seconds of the animation
};

class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Ask the dispatcher to make this delegate, respectively release it as, the holder.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

protected:
    friend class IMEDispatcher;

    IMEDelegate();

    // The base answers keep a delegate from ever holding the keyboard.
    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    // UTF-8 bytes, not terminated; len counts bytes.
    virtual void insertText(const char* /*text*/, size_t /*len*/) {}
    virtual void deleteBackward() {}
    virtual const std::string& getContentText();

    virtual void keyboardWillShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidShow(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardWillHide(IMEKeyboardNotificationInfo& /*info*/) {}
    virtual void keyboardDidHide(IMEKeyboardNotificationInfo& /*info*/) {}

private:
    IMEDelegate(const IMEDelegate&) = delete;
    IMEDelegate& operator=(const IMEDelegate&) = delete;
};

} // namespace ge
