// Deferred deletion for the objects a running call works on.
#include "base/RefHold.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace ge {

void refHoldForget(Ref* object) {
    detail::RefHolds& holds = detail::gRefHolds;
    for (size_t i = 0; i < holds.size; ++i) {
        if (holds.items[i] == object) holds.items[i] = nullptr;
    }
    object->callHolds = 0;
}

namespace detail {

void growRefHolds() {
    RefHolds& holds = gRefHolds;
    const size_t capacity = holds.capacity ? holds.capacity * 2 : 64;
    Ref** items = new Ref*[capacity];
    std::copy(holds.items, holds.items + holds.size, items);
    delete[] holds.items;
    holds.items = items;
    holds.capacity = capacity;
}

void endRefHoldsWithReleased(size_t mark) {
    RefHolds& holds = gRefHolds;
    std::vector<Ref*> dead;
    for (size_t i = mark; i < holds.size; ++i) {
        Ref* object = holds.items[i];
        // An object taken up again since its count reached 0 lives on as usual.
        if (object && object->callHolds == 0 && object->getReferenceCount() == 0) dead.push_back(object);
    }
    holds.size = mark;
    // An object held twice in the scope is listed twice.
    std::sort(dead.begin(), dead.end());
    dead.erase(std::unique(dead.begin(), dead.end()), dead.end());
    for (Ref* object : dead) {
        if (std::uncaught_exceptions() > 0) {
            // A destructor reaches the script host, which must not raise while an error unwinds
            // through it: the pool deletes the object at the frame's end instead.
            object->retain();
            object->autorelease();
        } else {
            delete object;
        }
    }
}

} // namespace detail

} // namespace ge
