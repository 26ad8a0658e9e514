// ge::PhysicsWorldInfo: the library space's membership checks, contacts and step. Main thread only.
#include "physics/PhysicsWorldInfo.h"

// The space's arbiter sets and their pool, to drop every pair in one walk; the private header
// declares its functions without C linkage.
extern "C" {
#include <chipmunk/chipmunk_private.h>
}

#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsJointInfo.h"
#include "physics/PhysicsShapeInfo.h"
#include "physics/PhysicsWorld.h"

namespace ge {

namespace {
// Wraps a Chipmunk space and carries each touching pair's PhysicsContact through its life.
// beginContact makes the contact and stores it as the arbiter's user data, the pre-solve and
// post-solve functions read it back from there, and separateContact releases it. The handler's
// user data tells these functions which world to call. Joining and leaving the space go through a
// membership test first. In a teardown, silenceContacts has to precede dropAllContacts if the
// separations made there are to report nothing.
PhysicsContact* contactOf(cpArbiter* arbiter) {
    return static_cast<PhysicsContact*>(cpArbiterGetUserData(arbiter));
}

// When either shape has no PhysicsShapeInfo, or no contact can be made, the pair collides normally
// and its user data stays null, which the later phases take as a pair without reports.
cpBool beginContact(cpArbiter* arbiter, cpSpace*, cpDataPointer world) {
    // In the order the library reports them to this handler (swapped pairs come turned).
    CP_ARBITER_GET_SHAPES(arbiter, a, b);
    PhysicsShapeInfo* infoA = PhysicsShapeInfo::find(a);
    PhysicsShapeInfo* infoB = PhysicsShapeInfo::find(b);
    PhysicsContact* contact =
        infoA && infoB ? PhysicsContact::construct(infoA->getShape(), infoB->getShape()) : nullptr;
    if (!contact) return cpTrue;
    cpArbiterSetUserData(arbiter, contact);
    contact->setArbiter(arbiter);
    // On false Chipmunk ignores the pair until it separates, but still calls the separate
    // function, so the contact is released in that case too.
    return static_cast<PhysicsWorld*>(world)->collisionBeginCallback(*contact);
}

cpBool preSolveContact(cpArbiter* arbiter, cpSpace*, cpDataPointer world) {
    PhysicsContact* contact = contactOf(arbiter);
    return contact ? static_cast<PhysicsWorld*>(world)->collisionPreSolveCallback(*contact) : cpTrue;
}

void postSolveContact(cpArbiter* arbiter, cpSpace*, cpDataPointer world) {
    if (PhysicsContact* contact = contactOf(arbiter))
        static_cast<PhysicsWorld*>(world)->collisionPostSolveCallback(*contact);
}

void separateContact(cpArbiter* arbiter, cpSpace*, cpDataPointer world) {
    PhysicsContact* contact = contactOf(arbiter);
    if (!contact) return;
    static_cast<PhysicsWorld*>(world)->collisionSeparateCallback(*contact);
    // Cleared before the release because Chipmunk keeps a separated arbiter for some steps and
    // reuses it if the shapes touch again; a leftover pointer would then lead to a freed contact.
    cpArbiterSetUserData(arbiter, nullptr);
    contact->release();
}
} // namespace

PhysicsWorldInfo::PhysicsWorldInfo() : space(cpSpaceNew()) {}

PhysicsWorldInfo::~PhysicsWorldInfo() {
    // Frees the space alone: bodies, shapes and constraints still in it are not freed with it.
    if (space) cpSpaceFree(space);
}

void PhysicsWorldInfo::setGravity(cpVect gravity) {
    cpSpaceSetGravity(space, gravity);
}

bool PhysicsWorldInfo::isLocked() const {
    return cpSpaceIsLocked(space);
}

void PhysicsWorldInfo::addBody(const PhysicsBodyInfo& info) {
    cpBody* body = info.getBody();
    if (!cpSpaceContainsBody(space, body)) cpSpaceAddBody(space, body);
}

void PhysicsWorldInfo::removeBody(const PhysicsBodyInfo& info) {
    cpBody* body = info.getBody();
    if (cpSpaceContainsBody(space, body)) cpSpaceRemoveBody(space, body);
}

void PhysicsWorldInfo::addShape(const PhysicsShapeInfo& info) {
    // Tests for membership of any space, so a shape still held by another space is skipped, not
    // moved.
    for (cpShape* shape : info.getShapes())
        if (!cpShapeGetSpace(shape)) cpSpaceAddShape(space, shape);
}

void PhysicsWorldInfo::removeShape(const PhysicsShapeInfo& info) {
    // Removing a touching shape makes Chipmunk run separateContact inside this call, so world
    // callbacks can happen here.
    for (cpShape* shape : info.getShapes())
        if (cpSpaceContainsShape(space, shape)) cpSpaceRemoveShape(space, shape);
}

void PhysicsWorldInfo::addJoint(const PhysicsJointInfo& info) {
    for (cpConstraint* constraint : info.getConstraints())
        if (!cpConstraintGetSpace(constraint)) cpSpaceAddConstraint(space, constraint);
}

void PhysicsWorldInfo::removeJoint(const PhysicsJointInfo& info) {
    for (cpConstraint* constraint : info.getConstraints())
        if (cpSpaceContainsConstraint(space, constraint)) cpSpaceRemoveConstraint(space, constraint);
}

void PhysicsWorldInfo::step(cpFloat delta) {
    cpSpaceStep(space, delta);
}

void PhysicsWorldInfo::setCollisionHandler(PhysicsWorld* world) {
    cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space);
    handler->beginFunc = beginContact;
    handler->preSolveFunc = preSolveContact;
    handler->postSolveFunc = postSolveContact;
    handler->separateFunc = separateContact;
    // Comes back as the last argument of the four functions, which cast it straight to
    // PhysicsWorld.
    handler->userData = world;
    cpSpaceSetUserData(space, world);
}

PhysicsWorld* PhysicsWorldInfo::worldOf(cpSpace* space) {
    return static_cast<PhysicsWorld*>(cpSpaceGetUserData(space));
}

void PhysicsWorldInfo::silenceContacts() {
    cpSpaceEachBody(space, [](cpBody* body, void*) {
        // A pair can be reached from both of its bodies; switching the same contact off twice does
        // no harm.
        cpBodyEachArbiter(body, [](cpBody*, cpArbiter* arbiter, void*) {
            if (PhysicsContact* contact = contactOf(arbiter)) contact->setNotificationEnable(false);
        }, nullptr);
    }, nullptr);
}

void PhysicsWorldInfo::dropAllContacts() {
    if (!space || cpSpaceIsLocked(space)) return;
    // As the library forgets a removed shape's pairs, for all pairs at once.
    cpSpaceLock(space);
    // The filter removes each element for which the function answers false, here all of them. The
    // lock held meanwhile makes body and joint changes from a separation callback wait in the
    // world's delayed lists.
    cpHashSetFilter(space->cachedArbiters, [](void* element, void* data) -> cpBool {
        auto* arbiter = static_cast<cpArbiter*>(element);
        auto* owner = static_cast<cpSpace*>(data);
        // A cached arbiter has already separated and given up its contact, so only the others get
        // a separate call. The invalidated state tells the callback that the pair ends by removal.
        if (arbiter->state != CP_ARBITER_STATE_CACHED) {
            arbiter->state = CP_ARBITER_STATE_INVALIDATED;
            cpCollisionHandler* handler = arbiter->handler;
            handler->separateFunc(arbiter, owner, handler->userData);
        }
        // Takes the arbiter out of both bodies' lists before it goes to the pool, or they would
        // still point to it once it is reused.
        cpArbiterUnthread(arbiter);
        cpArrayPush(owner->pooledArbiters, arbiter);
        return cpFalse;
    }, space);
    // This array points to the same arbiters, now pooled; left filled, the next step would work on
    // recycled entries.
    space->arbiters->num = 0;
    cpSpaceUnlock(space, cpTrue);
}

} // namespace ge
