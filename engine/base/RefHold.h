// Deferred deletion for the objects a running call works on.
// A script binding reads its objects, then converts further arguments or pushes results, and a
// script may run in between (a finalizer started by an allocation): were it to drop an object's
// last reference, the binding would go on with freed memory. Inside a RefHoldScope, the objects
// held with refHold outlive their last release until the outermost scope holding them ends; the
// reference counts stay what they are, so nothing else sees the hold. Main thread only.
#pragma once

#include <cstddef>

namespace ge {

class Ref;

namespace detail {
// The objects the scopes under way hold, outermost first. Every binding call passes here, so
// the common path is a few inline instructions on a plain array.
struct RefHolds {
    Ref** items = nullptr;
    size_t size = 0;
    size_t capacity = 0;
    int scopes = 0;
    // Held objects whose count reached 0: they wait for their scope's end.
    int released = 0;
};
inline RefHolds gRefHolds;
void growRefHolds();
void endRefHoldScope(size_t mark);
} // namespace detail

// Marks the object as used by the calls under way; nothing outside a scope.
inline void refHold(Ref* object) {
    detail::RefHolds& holds = detail::gRefHolds;
    if (holds.scopes == 0 || !object) return;
    if (holds.size == holds.capacity) detail::growRefHolds();
    holds.items[holds.size++] = object;
}

// True (and the object kept) when a scope holds the object whose count just reached 0.
bool refHoldDefersDeletion(Ref* object);

// True while a held call is under way: what it made and has not handed out yet may be held by
// the autorelease pool alone, so the pool waits for the call to end.
inline bool refHoldCallUnderWay() { return detail::gRefHolds.scopes > 0; }

class RefHoldScope {
public:
    RefHoldScope() : mark_(detail::gRefHolds.size) { ++detail::gRefHolds.scopes; }
    ~RefHoldScope() {
        detail::RefHolds& holds = detail::gRefHolds;
        --holds.scopes;
        if (holds.released == 0) {
            holds.size = mark_;
        } else {
            detail::endRefHoldScope(mark_);
        }
    }
    RefHoldScope(const RefHoldScope&) = delete;
    RefHoldScope& operator=(const RefHoldScope&) = delete;

private:
    size_t mark_;
};

} // namespace ge
