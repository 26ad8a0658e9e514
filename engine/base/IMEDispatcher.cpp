// ge::IMEDispatcher and the registering part of ge::IMEDelegate. Main thread only.
#include "base/IMEDispatcher.h"

#include <algorithm>
#include <vector>

#include "base/EmptyString.h"

namespace ge {

// Keeps a list of the living delegates and a pointer to the one among them that holds the
// keyboard. Each IMEDelegate enters the list in its constructor and leaves it in its destructor.
// Inserted text and deletions go to the holder alone, keyboard notifications to the whole list.
// Attaching and detaching ask the can-methods first, then change the pointer, then call the
// did-methods, so a handler finds the new state already in place.
struct IMEDispatcher::Impl {
    std::vector<IMEDelegate*> delegateList;  // newest first; not owned
    IMEDelegate* delegateWithIme = nullptr;  // a member of delegateList or null

    bool contains(IMEDelegate* d) const {
        return std::find(delegateList.begin(), delegateList.end(), d) != delegateList.end();
    }
};

// The derived part is not built yet, so addDelegate may store the pointer but must not call the
// delegate's virtual methods.
IMEDelegate::IMEDelegate() {
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate() {
    if (!IMEDispatcher::isGone()) IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText() {
    return emptyString;
}

IMEDispatcher::IMEDispatcher() : impl(new Impl) {}

IMEDispatcher::~IMEDispatcher() {
    isGone() = true;
    delete impl;
    impl = nullptr;
}

// The flag lives apart from the dispatcher and has no destructor, so a delegate destroyed later at
// exit can still read it.
bool& IMEDispatcher::isGone() {
    static bool gone = false;
    return gone;
}

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    static IMEDispatcher instance;
    return &instance;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    if (!delegate || impl->contains(delegate)) return;
    impl->delegateList.insert(impl->delegateList.begin(), delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    if (!delegate || !impl->contains(delegate)) return;
    // A destroyed holder is dropped silently: nobody hears didDetachWithIME.
    if (impl->delegateWithIme == delegate) impl->delegateWithIme = nullptr;
    auto& list = impl->delegateList;
    list.erase(std::find(list.begin(), list.end(), delegate));
}

// Attaching the present holder again takes the same path as a change of holder: it must agree to
// both, then hears didDetachWithIME followed by didAttachWithIME.
bool IMEDispatcher::attachDelegateWithIME(IMEDelegate* delegate) {
    if (!delegate || !impl->contains(delegate)) return false;
    if (IMEDelegate* old = impl->delegateWithIme) {
        // The holder is asked before the newcomer.
        if (!old->canDetachWithIME() || !delegate->canAttachWithIME()) return false;
        // Cleared before the callback, so a handler that calls detachWithIME on the old holder
        // gets false instead of a second didDetachWithIME.
        impl->delegateWithIme = nullptr;
        old->didDetachWithIME();
    } else if (!delegate->canAttachWithIME()) {
        return false;
    }
    // didDetachWithIME may have destroyed the newcomer.
    if (!impl->contains(delegate)) return false;
    impl->delegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detachDelegateWithIME(IMEDelegate* delegate) {
    // Only the holder can detach; for another delegate the answer is false and no callback runs.
    if (!delegate || delegate != impl->delegateWithIme) return false;
    if (!delegate->canDetachWithIME()) return false;
    impl->delegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t len) {
    if (!text || len == 0) return;
    if (impl->delegateWithIme) impl->delegateWithIme->insertText(text, len);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (impl->delegateWithIme) impl->delegateWithIme->deleteBackward();
}

namespace {

// Walks a copy, newest first, so a delegate destroyed by an earlier one's handler is skipped.
template <class Call>
void notifyEveryImeDelegate(std::vector<IMEDelegate*>& live, Call call) {
    // Handlers may create or destroy delegates, which would invalidate iterators into the live
    // list. One created meanwhile is not in the copy and misses this notification.
    const std::vector<IMEDelegate*> snapshot = live;
    for (IMEDelegate* d : snapshot) {
        if (std::find(live.begin(), live.end(), d) != live.end()) call(d);
    }
}

} // namespace

void IMEDispatcher::dispatchKeyboardWillShow(IMEKeyboardNotificationInfo& info) {
    // One info object is passed by reference to all, so a handler's change to it is seen by the
    // delegates after it.
    notifyEveryImeDelegate(impl->delegateList, [&info](IMEDelegate* d) { d->keyboardWillShow(info); });
}

void IMEDispatcher::dispatchKeyboardDidShow(IMEKeyboardNotificationInfo& info) {
    notifyEveryImeDelegate(impl->delegateList, [&info](IMEDelegate* d) { d->keyboardDidShow(info); });
}

void IMEDispatcher::dispatchKeyboardWillHide(IMEKeyboardNotificationInfo& info) {
    notifyEveryImeDelegate(impl->delegateList, [&info](IMEDelegate* d) { d->keyboardWillHide(info); });
}

void IMEDispatcher::dispatchKeyboardDidHide(IMEKeyboardNotificationInfo& info) {
    notifyEveryImeDelegate(impl->delegateList, [&info](IMEDelegate* d) { d->keyboardDidHide(info); });
}

} // namespace ge
