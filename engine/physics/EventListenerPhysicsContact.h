// ge::EventListenerPhysicsContact and its filtering kinds: hear the "PhysicsContactEvent"
// contacts of a physics scene, at up to four phases, and answer at begin and pre-solve whether
// the pair collides (with several listeners, the last one that answers decides). The filters
// do not retain the bodies or shapes they name: such a listener must not outlive them. Main
// thread only.
#pragma once

#include <functional>

#include "base/EventListenerCustom.h"
#include "base/RefPtr.h"

namespace ge {

class PhysicsBody;
class PhysicsContact;
class PhysicsContactPostSolve;
class PhysicsContactPreSolve;
class PhysicsShape;

class EventListenerPhysicsContact : public EventListenerCustom {
public:
    static EventListenerPhysicsContact* create();
    ~EventListenerPhysicsContact() override = default;

    // True when at least one of the four callbacks is set.
    bool checkAvailable() override;
    EventListenerPhysicsContact* clone() override;
    // Whether the pair is one this listener hears; the plain listener hears every pair.
    virtual bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB);

    // Begin and pre-solve answer whether the pair collides.
    std::function<bool(PhysicsContact& contact)> contactBeginCallback;
    std::function<bool(PhysicsContact& contact, PhysicsContactPreSolve& solve)> contactPreSolveCallback;
    std::function<void(PhysicsContact& contact, const PhysicsContactPostSolve& solve)> contactPostSolveCallback;
    std::function<void(PhysicsContact& contact)> contactSeparateCallback;

protected:
    EventListenerPhysicsContact() = default;
    bool init();
    void handleContact(EventCustom* event);
    // The callbacks of this listener into a fresh one of the same kind.
    template <class Listener>
    Listener* cloneInto(Listener* listener) const;
};

// Hears the pairs of the two bodies, in either order.
class EventListenerPhysicsContactWithBodies : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithBodies* create(PhysicsBody* bodyA, PhysicsBody* bodyB);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithBodies* clone() override;

protected:
    // Watched: a body freed while the listener lives must not match one made at its address.
    WeakRef<PhysicsBody> bodyA;
    WeakRef<PhysicsBody> bodyB;
};

// Hears the pair of the two shapes, in either order.
class EventListenerPhysicsContactWithShapes : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithShapes* create(PhysicsShape* shapeA, PhysicsShape* shapeB);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithShapes* clone() override;

protected:
    WeakRef<PhysicsShape> shapeA;  // watched, as the bodies above
    WeakRef<PhysicsShape> shapeB;
};

// Hears the pairs in which either shape is in the group.
class EventListenerPhysicsContactWithGroup : public EventListenerPhysicsContact {
public:
    static EventListenerPhysicsContactWithGroup* create(int group);
    bool hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) override;
    EventListenerPhysicsContactWithGroup* clone() override;

protected:
    int group = 0;
};

} // namespace ge
