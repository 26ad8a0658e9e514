// The touch listener kinds. Main thread only.
#include "base/EventListenerTouch.h"

#include <new>

#include "base/Create.h"

namespace ge {

// Makes, checks and copies the two touch listener kinds, each filed under its own ID. Neither
// installs a wrapper: callers set the public callbacks after create(), and checkAvailable() judges
// those instead of onEvent. Cloning starts from a fresh, unregistered listener and copies the
// callbacks over.
const std::string EventListenerTouchOneByOne::LISTENER_ID = "__ge_touch_one_by_one";
const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__ge_touch_all_at_once";

// [SECTION] One by one

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return createAutoreleased(new (std::nothrow) EventListenerTouchOneByOne(),
                              [](EventListenerTouchOneByOne* listener) { return listener->init(); });
}

bool EventListenerTouchOneByOne::init() {
    // With onEvent null the base check would answer false, so this class must override
    // checkAvailable().
    return EventListener::init(Type::kTouchOneByOne, LISTENER_ID, nullptr);
}

bool EventListenerTouchOneByOne::checkAvailable() {
    // A listener with only onTouchMoved set is unavailable: without onTouchBegan it could never
    // claim a touch.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    EventListenerTouchOneByOne* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    // Claims are copied too, so a clone made in mid-touch starts with the same claimed touches in
    // the same order.
    copy->claimedTouches = claimedTouches;
    copy->swallowTouches = swallowTouches;
    return copy;
}

// [SECTION] All at once

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return createAutoreleased(new (std::nothrow) EventListenerTouchAllAtOnce(),
                              [](EventListenerTouchAllAtOnce* listener) { return listener->init(); });
}

bool EventListenerTouchAllAtOnce::init() {
    return EventListener::init(Type::kTouchAllAtOnce, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    // One callback is enough here, since no claim has to come first.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    EventListenerTouchAllAtOnce* copy = create();
    if (!copy) return nullptr;
    copy->onTouchesBegan = onTouchesBegan;
    copy->onTouchesMoved = onTouchesMoved;
    copy->onTouchesEnded = onTouchesEnded;
    copy->onTouchesCancelled = onTouchesCancelled;
    return copy;
}

} // namespace ge
