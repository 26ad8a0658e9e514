// ge::EventListenerTouchOneByOne and ge::EventListenerTouchAllAtOnce: the two touch listener
// kinds. The touch dispatch calls their callbacks itself, never through onEvent. Main thread.
#pragma once

#include <functional>
#include <vector>

#include "base/EventListener.h"

namespace ge {

class Touch;

// Receives touches one at a time; answering true in onTouchBegan claims the touch, and only
// claimants hear its later phases. With swallowTouches set a claim hides the touch from every
// later listener.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    using TouchBeganCallback = std::function<bool(Touch*, Event*)>;
    using TouchCallback = std::function<void(Touch*, Event*)>;

    static EventListenerTouchOneByOne* create();
    ~EventListenerTouchOneByOne() override = default;

    void setSwallowTouches(bool needSwallow) { swallowTouches = needSwallow; }
    bool isSwallowTouches() const { return swallowTouches; }

    // Available exactly when onTouchBegan is set.
    bool checkAvailable() override;
    EventListenerTouchOneByOne* clone() override;

    // Plain pointers, compared only, never dereferenced; in order of claiming.
    const std::vector<Touch*>& getClaimedTouches() const { return claimedTouches; }

    TouchBeganCallback onTouchBegan;
    TouchCallback onTouchMoved;
    TouchCallback onTouchEnded;
    TouchCallback onTouchCancelled;

protected:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() = default;
    bool init();

    std::vector<Touch*> claimedTouches;
    bool swallowTouches = false;
};

// Receives, in one call, the touches of an event that no one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();
    ~EventListenerTouchAllAtOnce() override = default;

    // Available when any of the four callbacks is set.
    bool checkAvailable() override;
    EventListenerTouchAllAtOnce* clone() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

} // namespace ge
