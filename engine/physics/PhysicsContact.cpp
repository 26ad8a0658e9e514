// ge::PhysicsContact and its pre- and post-solve records. Main thread only.
#include "physics/PhysicsContact.h"

#include <chipmunk/chipmunk.h>

#include <algorithm>
#include <new>

#include "physics/PhysicsContactInfo.h"
#include "physics/PhysicsConvert.h"
#include "physics/PhysicsValueCheck.h"

namespace ge {

// Makes the contact object for a pair of shapes, copies the pair's points and normal out of the
// library's arbiter, and opens friction, restitution and surface velocity to listeners. A contact
// starts without an arbiter or data; once setArbiter has supplied the arbiter, a fillContactData
// call builds a fresh record and moves the older one back a place. The pre- and post-solve records
// store only the arbiter pointer and forward to it, narrowing doubles to float, so they are usable
// only while that arbiter is.
PhysicsContact::PhysicsContact() : EventCustom("PhysicsContactEvent") {}

PhysicsContact* PhysicsContact::construct(PhysicsShape* a, PhysicsShape* b) {
    PhysicsContact* contact = new (std::nothrow) PhysicsContact();
    // When init fails, the record pointers are still null, and the destructor's deletes do nothing
    // for them.
    if (contact && !contact->init(a, b)) {
        delete contact;
        return nullptr;
    }
    return contact;
}

bool PhysicsContact::init(PhysicsShape* a, PhysicsShape* b) {
    if (!a || !b) return false;
    info = new (std::nothrow) PhysicsContactInfo(this);
    if (!info) return false;
    shapeA = a;
    shapeB = b;
    return true;
}

PhysicsContact::~PhysicsContact() {
    delete info;
    delete contactData;
    delete preContactData;
}

void PhysicsContact::fillContactData() {
    if (!arbiter) return;
    // Without memory for a new record the data of the last phase stays as it was.
    auto* data = new (std::nothrow) PhysicsContactData();
    if (!data) return;
    data->count = cpArbiterGetCount(arbiter);
    // The bound keeps the copy inside the fixed array. Surfaces at x = 10 and x = 12 give a point
    // at x = 11.
    for (int i = 0; i < std::min(data->count, PhysicsContactData::POINT_MAX); ++i)
        // Midway between the two surfaces, the same point whichever shape comes first.
        data->points[i] = physicsToVec2(cpvlerp(cpArbiterGetPointA(arbiter, i), cpArbiterGetPointB(arbiter, i), 0.5));
    if (data->count > 0) data->normal = physicsToVec2(cpArbiterGetNormal(arbiter));
    // The oldest record has to go before the shift: afterwards its pointer is overwritten and the
    // same delete would free the record that just became the previous one.
    delete preContactData;
    preContactData = contactData;
    contactData = data;
}

float PhysicsContactPreSolve::getRestitution() const {
    return static_cast<float>(cpArbiterGetRestitution(arbiter));
}

void PhysicsContactPreSolve::setRestitution(float restitution) {
    // A refused value leaves the arbiter's own restitution in force.
    if (!PhysicsValueCheck::nonNegative("PhysicsContactPreSolve::setRestitution", "restitution", restitution)) return;
    cpArbiterSetRestitution(arbiter, restitution);
}

float PhysicsContactPreSolve::getFriction() const {
    return static_cast<float>(cpArbiterGetFriction(arbiter));
}

void PhysicsContactPreSolve::setFriction(float friction) {
    if (!PhysicsValueCheck::nonNegative("PhysicsContactPreSolve::setFriction", "friction", friction)) return;
    cpArbiterSetFriction(arbiter, friction);
}

Vec2 PhysicsContactPreSolve::getSurfaceVelocity() const {
    return physicsToVec2(cpArbiterGetSurfaceVelocity(arbiter));
}

void PhysicsContactPreSolve::setSurfaceVelocity(const Vec2& velocity) {
    if (!PhysicsValueCheck::finite("PhysicsContactPreSolve::setSurfaceVelocity", "velocity", velocity)) return;
    cpArbiterSetSurfaceVelocity(arbiter, physicsToCp(velocity));
}

void PhysicsContactPreSolve::ignore() {
    cpArbiterIgnore(arbiter);
}

float PhysicsContactPostSolve::getRestitution() const {
    return static_cast<float>(cpArbiterGetRestitution(arbiter));
}

float PhysicsContactPostSolve::getFriction() const {
    return static_cast<float>(cpArbiterGetFriction(arbiter));
}

Vec2 PhysicsContactPostSolve::getSurfaceVelocity() const {
    return physicsToVec2(cpArbiterGetSurfaceVelocity(arbiter));
}

} // namespace ge
