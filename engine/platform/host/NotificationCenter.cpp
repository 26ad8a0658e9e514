// Synchronous notification delivery.
#include "platform/host/NotificationCenter.h"

#include "platform/host/RunLoop.h"

namespace host {

const char* const kKeyboardWillShowNotification = "KeyboardWillShowNotification";
const char* const kKeyboardDidShowNotification = "KeyboardDidShowNotification";
const char* const kKeyboardWillHideNotification = "KeyboardWillHideNotification";
const char* const kKeyboardDidHideNotification = "KeyboardDidHideNotification";
const char* const kKeyboardFrameBeginUserInfoKey = "KeyboardFrameBeginUserInfoKey";
const char* const kKeyboardFrameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";
const char* const kKeyboardAnimationDurationUserInfoKey = "KeyboardAnimationDurationUserInfoKey";

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::reset() { observers_.clear(); }

void NotificationCenter::addObserver(const void* observer, const std::string& name,
                                     const void* object, Callback callback) {
    assertMainThread("NotificationCenter::addObserver");
    if (!callback) return;
    observers_.push_back({nextId_++, observer, name, object, std::move(callback)});
}

void NotificationCenter::removeObserver(const void* observer) {
    for (auto it = observers_.begin(); it != observers_.end();)
        it = it->observer == observer ? observers_.erase(it) : it + 1;
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    for (auto it = observers_.begin(); it != observers_.end();)
        it = (it->observer == observer && it->name == name) ? observers_.erase(it) : it + 1;
}

void NotificationCenter::post(const Notification& notification) {
    assertMainThread("NotificationCenter::post");
    // An observer may add or remove observers while it runs: walk a snapshot of the ids and
    // skip those removed in the meantime; observers added now first hear the next post.
    std::vector<uint64_t> ids;
    for (auto& r : observers_)
        if (r.name == notification.name && (!r.object || r.object == notification.object))
            ids.push_back(r.id);
    const Notification copy = notification;  // the poster's copy may die in a callback
    for (uint64_t id : ids) {
        Callback cb;
        for (auto& r : observers_) {
            if (r.id == id) {
                cb = r.callback;
                break;
            }
        }
        if (cb) cb(copy);
    }
}

void NotificationCenter::post(const std::string& name, const void* object, UserInfo userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

} // namespace host
