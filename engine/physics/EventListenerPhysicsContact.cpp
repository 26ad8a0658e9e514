// ge::EventListenerPhysicsContact and its filtering kinds. Main thread only.
#include "physics/EventListenerPhysicsContact.h"

#include <new>

#include "base/Create.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"

namespace ge {

// Turns the custom event of a physics contact into calls of up to four callbacks, one for each
// phase. The event reaches handleContact, which asks the virtual hitTest whether the pair concerns
// this listener and then calls the callback of that phase. The derived kinds replace only that
// test, by bodies, shapes or group, and share the rest. Each kind is built in two steps, init and
// then its filter values, and cloned by creating a new listener with the same filter and copying
// the callbacks into it.
EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    return createAutoreleased(new (std::nothrow) EventListenerPhysicsContact(),
                              [](EventListenerPhysicsContact* listener) { return listener->init(); });
}

bool EventListenerPhysicsContact::init() {
    // The lambda holds a bare this, so it must not be called once the listener is gone.
    return EventListenerCustom::init("PhysicsContactEvent", [this](EventCustom* event) { handleContact(event); });
}

void EventListenerPhysicsContact::handleContact(EventCustom* event) {
    auto* contact = dynamic_cast<PhysicsContact*>(event);
    // An event of another type sent under the same name is ignored.
    if (!contact) return;
    PhysicsShape* a = contact->getShapeA();
    PhysicsShape* b = contact->getShapeB();
    // Every listener that sees a begin or pre-solve writes its answer: the last one decides.
    switch (contact->getEventCode()) {
    case PhysicsContact::EventCode::BEGIN: {
        // Stays true when no callback is set or hitTest turns the pair down; that true is written
        // to the contact as well.
        bool answer = true;
        if (contactBeginCallback && hitTest(a, b)) {
            // Filled only for a pair this listener hears, and before the callback gets to read the
            // contact.
            contact->fillContactData();
            answer = contactBeginCallback(*contact);
        }
        contact->setResult(answer);
        break;
    }
    case PhysicsContact::EventCode::PRESOLVE: {
        bool answer = true;
        if (contactPreSolveCallback && hitTest(a, b)) {
            // This object lives on the stack for one call, so a callback must not keep a reference
            // to it.
            PhysicsContactPreSolve solve(contact->getArbiter());
            contact->fillContactData();
            answer = contactPreSolveCallback(*contact, solve);
        }
        contact->setResult(answer);
        break;
    }
    case PhysicsContact::EventCode::POSTSOLVE:
        // This phase and the next write no result: their callbacks return nothing, so they cannot
        // change whether the pair collides.
        if (contactPostSolveCallback && hitTest(a, b)) {
            const PhysicsContactPostSolve solve(contact->getArbiter());
            contactPostSolveCallback(*contact, solve);
        }
        break;
    case PhysicsContact::EventCode::SEPARATE:
        if (contactSeparateCallback && hitTest(a, b)) contactSeparateCallback(*contact);
        break;
    default:
        break;
    }
}

bool EventListenerPhysicsContact::checkAvailable() {
    return contactBeginCallback || contactPreSolveCallback || contactPostSolveCallback || contactSeparateCallback;
}

bool EventListenerPhysicsContact::hitTest(PhysicsShape*, PhysicsShape*) {
    return true;
}

template <class Listener>
Listener* EventListenerPhysicsContact::cloneInto(Listener* listener) const {
    // A failed create arrives here as null and is passed on, so clone returns null as well.
    if (!listener) return nullptr;
    // Only the callbacks are copied here; the filter values are already in the new listener,
    // through the arguments of its create.
    listener->contactBeginCallback = contactBeginCallback;
    listener->contactPreSolveCallback = contactPreSolveCallback;
    listener->contactPostSolveCallback = contactPostSolveCallback;
    listener->contactSeparateCallback = contactSeparateCallback;
    return listener;
}

EventListenerPhysicsContact* EventListenerPhysicsContact::clone() {
    return cloneInto(create());
}

// [SECTION] with bodies

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::create(PhysicsBody* bodyA,
                                                                                     PhysicsBody* bodyB) {
    return createAutoreleased(new (std::nothrow) EventListenerPhysicsContactWithBodies(),
                              [bodyA, bodyB](EventListenerPhysicsContactWithBodies* listener) {
                                  // The filter is set only after the base init has succeeded, and
                                  // a failure there makes the whole creation fail.
                                  if (!listener->init()) return false;
                                  listener->bodyA = bodyA;
                                  listener->bodyB = bodyB;
                                  return true;
                              });
}

bool EventListenerPhysicsContactWithBodies::hitTest(PhysicsShape* shapeA, PhysicsShape* shapeB) {
    PhysicsBody* a = shapeA ? shapeA->getBody() : nullptr;
    PhysicsBody* b = shapeB ? shapeB->getBody() : nullptr;
    // The order of the shapes in a contact is not fixed, so a filter for X and Y must accept both
    // X with Y and Y with X.
    return (a == bodyA && b == bodyB) || (a == bodyB && b == bodyA);
}

EventListenerPhysicsContactWithBodies* EventListenerPhysicsContactWithBodies::clone() {
    return cloneInto(create(bodyA, bodyB));
}

// [SECTION] with shapes

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::create(PhysicsShape* shapeA,
                                                                                     PhysicsShape* shapeB) {
    return createAutoreleased(new (std::nothrow) EventListenerPhysicsContactWithShapes(),
                              [shapeA, shapeB](EventListenerPhysicsContactWithShapes* listener) {
                                  if (!listener->init()) return false;
                                  listener->shapeA = shapeA;
                                  listener->shapeB = shapeB;
                                  return true;
                              });
}

bool EventListenerPhysicsContactWithShapes::hitTest(PhysicsShape* a, PhysicsShape* b) {
    // Compares the shapes themselves, so another shape on the same body does not match.
    return (a == shapeA && b == shapeB) || (a == shapeB && b == shapeA);
}

EventListenerPhysicsContactWithShapes* EventListenerPhysicsContactWithShapes::clone() {
    return cloneInto(create(shapeA, shapeB));
}

// [SECTION] with group

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::create(int group) {
    return createAutoreleased(new (std::nothrow) EventListenerPhysicsContactWithGroup(),
                              [group](EventListenerPhysicsContactWithGroup* listener) {
                                  if (!listener->init()) return false;
                                  listener->group = group;
                                  return true;
                              });
}

bool EventListenerPhysicsContactWithGroup::hitTest(PhysicsShape* a, PhysicsShape* b) {
    // One side in the group is enough: with group 3, a pair of groups 3 and 7 is heard, and one of
    // 5 and 7 is not. A null shape counts as outside the group.
    return (a && a->getGroup() == group) || (b && b->getGroup() == group);
}

EventListenerPhysicsContactWithGroup* EventListenerPhysicsContactWithGroup::clone() {
    return cloneInto(create(group));
}

} // namespace ge
