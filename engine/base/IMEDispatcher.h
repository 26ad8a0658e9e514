// ge::IMEDispatcher: routes the platform's text input to the one delegate holding the keyboard
// and keyboard notifications to every live delegate. One per process. Main thread only.
#pragma once

#include <cstddef>

#include "base/IMEDelegate.h"

namespace ge {

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    // From the platform's text input.
    void dispatchInsertText(const char* text, size_t len);
    void dispatchDeleteBackward();

    // From the platform's keyboard notifications, to every delegate, newest first.
    void dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info);

protected:
    friend class IMEDelegate;

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    bool attachDelegateWithIME(IMEDelegate* delegate);
    bool detachDelegateWithIME(IMEDelegate* delegate);

private:
    IMEDispatcher();
    ~IMEDispatcher();
    IMEDispatcher(const IMEDispatcher&) = delete;
    IMEDispatcher& operator=(const IMEDispatcher&) = delete;

    // Process exit: the dispatcher may go before static delegates, which then skip unregistering.
    static bool& isGone();

    struct Impl;
    Impl* impl;
};

} // namespace ge
