// Deferred deletion for the objects a running call works on.
// A script binding reads its objects, then converts further arguments or pushes results, and a
// script may run in between (a finalizer started by an allocation): were it to drop an object's
// last reference, the binding would go on with freed memory. Inside a RefHoldScope, the objects
// held with refHold outlive their last release until the last scope holding them ends; the
// reference counts stay what they are, so nothing else sees the hold. Main thread only.
#pragma once

#include <cstddef>

#include "base/Ref.h"

namespace ge {

namespace detail {
// The objects the scopes under way hold, outermost first, each counted in its callHolds. Every
// binding call passes here, so the common path is a few inline instructions on a plain array.
struct RefHolds {
    Ref** items = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    int scopes = 0;
};
inline RefHolds gRefHolds;
void growRefHolds();
// Deletes the objects of the holds from mark on that were released while held and are held no
// more, then ends those holds.
void endRefHoldsWithReleased(size_t mark);
} // namespace detail

// Marks the object as used by the calls under way; nothing outside a scope.
inline void refHold(Ref* object) {
    detail::RefHolds& holds = detail::gRefHolds;
    if (holds.scopes == 0 || !object) return;
    if (holds.size == holds.capacity) detail::growRefHolds();
    holds.items[holds.size++] = object;
    ++object->callHolds;
}

// True (and the object kept) when a scope holds the object whose count just reached 0.
inline bool refHoldDefersDeletion(const Ref* object) { return object->callHolds > 0; }

// An object destroyed while held (deleted without its last release) leaves its holds.
void refHoldForget(Ref* object);

// True while a held call is under way: what it made and has not handed out yet may be held by
// the autorelease pool alone, so the pool waits for the call to end.
inline bool refHoldCallUnderWay() { return detail::gRefHolds.scopes > 0; }

class RefHoldScope {
public:
    RefHoldScope() : mark_(detail::gRefHolds.size) { ++detail::gRefHolds.scopes; }
    ~RefHoldScope() {
        detail::RefHolds& holds = detail::gRefHolds;
        --holds.scopes;
        bool released = false;
        for (size_t i = mark_; i < holds.size; ++i) {
            Ref* object = holds.items[i];
            if (object && --object->callHolds == 0) released |= object->getReferenceCount() == 0;
        }
        if (released) {
            detail::endRefHoldsWithReleased(mark_);
        } else {
            holds.size = mark_;
        }
    }
    RefHoldScope(const RefHoldScope&) = delete;
    RefHoldScope& operator=(const RefHoldScope&) = delete;

private:
    size_t mark_;
};

} // namespace ge
