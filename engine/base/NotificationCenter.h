// ge::NotificationCenter: the process-wide list of named observers, each with the script
// handler a notification of that name reaches. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace ge {

class Ref;

// One observer: who registered (not retained; may be null), the name and the script handler id.
struct NotificationObserver {
    Ref* target = nullptr;  // not held: a key for removing, never followed
    std::string name;
    int handler = 0;
};

class NotificationCenter {
public:
    static NotificationCenter* getInstance();
    static void destroyInstance();

    // Adds an observer; an observer with the same target and name is kept once (false).
    bool addObserver(Ref* target, const std::string& name, int handler);
    // Removes the target's observer of that name; false when there is none.
    bool removeObserver(Ref* target, const std::string& name);
    // Removes every observer of the target; returns how many were removed.
    int removeAllObservers(Ref* target);

    // The handler id of the first observer with that name; 0 for an empty name or no match.
    int scriptHandlerForName(const std::string& name) const;

    const std::vector<NotificationObserver>& observers() const { return observerList; }

private:
    NotificationCenter() = default;
    std::vector<NotificationObserver> observerList;
};

}  // namespace ge
