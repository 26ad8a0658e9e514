// Deferred deletion for the objects a running call works on.
#include "base/RefHold.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "base/Ref.h"

namespace ge {

namespace {

// The holds whose objects' counts reached 0, by their index in the holds; few at any time.
std::vector<size_t> gReleasedAt;

} // namespace

bool refHoldDefersDeletion(Ref* object) {
    detail::RefHolds& holds = detail::gRefHolds;
    // The outermost hold keeps it: every call inside it may still use the object.
    for (size_t i = 0; i < holds.size; ++i) {
        if (holds.items[i] != object) continue;
        if (std::find(gReleasedAt.begin(), gReleasedAt.end(), i) == gReleasedAt.end()) gReleasedAt.push_back(i);
        holds.released = static_cast<int>(gReleasedAt.size());
        return true;
    }
    return false;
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

void endRefHoldScope(size_t mark) {
    RefHolds& holds = gRefHolds;
    std::vector<Ref*> dead;
    for (auto it = gReleasedAt.begin(); it != gReleasedAt.end();) {
        if (*it < mark) {
            ++it;
            continue;
        }
        Ref* object = holds.items[*it];
        // An object taken up again since its count reached 0 lives on as usual.
        if (object->getReferenceCount() == 0) dead.push_back(object);
        it = gReleasedAt.erase(it);
    }
    holds.released = static_cast<int>(gReleasedAt.size());
    holds.size = mark;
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
