// ge::NotificationCenter: observer list kept in order of registration. Main thread only.
#include "base/NotificationCenter.h"

#include <algorithm>

namespace ge {

namespace {
// Keeps one lazily created list of observers, each a target and name pair mapped to a script
// handler id. Adding and removing search the list linearly by both keys, so different targets may
// share a name. A lookup goes by name alone and yields the earliest registration still present.
NotificationCenter* gNotificationCenterInstance = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
    if (!gNotificationCenterInstance) gNotificationCenterInstance = new NotificationCenter();
    return gNotificationCenterInstance;
}

void NotificationCenter::destroyInstance() {
    delete gNotificationCenterInstance;
    // Cleared so that the next getInstance builds a new, empty center; pointers fetched earlier
    // dangle.
    gNotificationCenterInstance = nullptr;
}

bool NotificationCenter::addObserver(Ref* target, const std::string& name, int handler) {
    for (const auto& o : observerList) {
        if (o.target == target && o.name == name) return false;
    }
    observerList.push_back(NotificationObserver{target, name, handler});
    return true;
}

bool NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (auto it = observerList.begin(); it != observerList.end(); ++it) {
        if (it->target == target && it->name == name) {
            observerList.erase(it);
            return true;
        }
    }
    return false;
}

int NotificationCenter::removeAllObservers(Ref* target) {
    const auto before = observerList.size();
    // remove_if keeps the survivors in registration order, on which the first-match lookup
    // depends. A null target removes the observers registered with null.
    observerList.erase(std::remove_if(observerList.begin(), observerList.end(),
                                      [target](const NotificationObserver& o) { return o.target == target; }),
                       observerList.end());
    return static_cast<int>(before - observerList.size());
}

int NotificationCenter::scriptHandlerForName(const std::string& name) const {
    if (name.empty()) return 0;
    for (const auto& o : observerList) {
        if (o.name == name) return o.handler;
    }
    return 0;
}

}  // namespace ge
