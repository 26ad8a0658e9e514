// host::NotificationCenter and host::Notification: named broadcasts delivered synchronously,
// in registration order, to the observers of that name (and of that object, or of any), on
// the posting thread. Any thread: audio loader and operation-queue threads post too.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/Geometry.h"

namespace host {

// Keyboard notifications of the text-input road; compared as the constants they are.
extern const char* const kKeyboardWillShowNotification;
extern const char* const kKeyboardDidShowNotification;
extern const char* const kKeyboardWillHideNotification;
extern const char* const kKeyboardDidHideNotification;
// Keys of their user info: begin frame, end frame (Rect, window points), duration (double s).
extern const char* const kKeyboardFrameBeginUserInfoKey;
extern const char* const kKeyboardFrameEndUserInfoKey;
extern const char* const kKeyboardAnimationDurationUserInfoKey;

using UserInfoValue = std::variant<bool, double, std::string, Rect>;
using UserInfo = std::map<std::string, UserInfoValue>;

// A plain value: copy it to keep it, post the copy again later.
struct Notification {
    std::string name;
    const void* object = nullptr;
    UserInfo userInfo;

    // The entry of that key when it holds a T, else null.
    template <class T>
    const T* get(const std::string& key) const {
        auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::get_if<T>(&it->second);
    }
};

class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();
    // Drops every observer (tests, a new run).
    void reset();

    // object == nullptr observes the name from any sender; otherwise only from that object.
    void addObserver(const void* observer, const std::string& name, const void* object,
                     Callback callback);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name);
    void post(const Notification& notification);
    void post(const std::string& name, const void* object = nullptr, UserInfo userInfo = {});
    size_t observerCount() const;

private:
    struct Registration {
        uint64_t id;
        const void* observer;
        std::string name;
        const void* object;
        Callback callback;
    };
    // Guards the registry only; callbacks run without it, so they may add or remove observers.
    mutable std::mutex mutex_;
    std::vector<Registration> observers_;
    uint64_t nextId_ = 1;
};

} // namespace host
