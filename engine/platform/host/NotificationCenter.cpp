// Synchronous notification delivery, on the posting thread.
#include "platform/host/NotificationCenter.h"

namespace host {

// Registrations sit in one vector in the order they were added, guarded by one mutex. Posting
// collects the matching ids under the lock, then looks each id up again and calls its callback
// with the lock released. The mutex is not recursive, so holding it during a callback would
// deadlock an observer that adds, removes or posts.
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

// The id counter is not rewound, so a post still walking its old ids cannot hit a registration
// made after the reset.
void NotificationCenter::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.clear();
}

size_t NotificationCenter::observerCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_.size();
}

// The observer pointer is only compared, never followed. An entry stays until it is removed or the
// center is reset, and adding the same one twice makes it run twice per post.
void NotificationCenter::addObserver(const void* observer, const std::string& name,
                                     const void* object, Callback callback) {
    if (!callback) return;
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.push_back({nextId_++, observer, name, object, std::move(callback)});
}

void NotificationCenter::removeObserver(const void* observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    // erase returns the element after the removed one, so stepping past it as well would skip an
    // entry.
    for (auto it = observers_.begin(); it != observers_.end();)
        it = it->observer == observer ? observers_.erase(it) : it + 1;
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = observers_.begin(); it != observers_.end();)
        it = (it->observer == observer && it->name == name) ? observers_.erase(it) : it + 1;
}

void NotificationCenter::post(const Notification& notification) {
    // An observer may add or remove observers while it runs (here or on another thread): walk
    // a snapshot of the ids and skip those removed in the meantime; observers added now first
    // hear the next post.
    std::vector<uint64_t> ids;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A registration with a null object matches any sender, while a post with a null object
        // reaches only those registrations.
        for (auto& r : observers_)
            if (r.name == notification.name && (!r.object || r.object == notification.object))
                ids.push_back(r.id);
    }
    const Notification copy = notification;  // the poster's copy may die in a callback
    for (uint64_t id : ids) {
        Callback cb;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& r : observers_) {
                if (r.id == id) {
                    // The copy keeps the callable alive if its registration is erased during the
                    // call.
                    cb = r.callback;
                    break;
                }
            }
        }
        if (cb) cb(copy);
    }
}

void NotificationCenter::post(const std::string& name, const void* object, UserInfo userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

} // namespace host
