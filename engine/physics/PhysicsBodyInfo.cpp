// ge::PhysicsBodyInfo: the library body's type, velocity clamp and forces kept. Main thread only.
#include "physics/PhysicsBodyInfo.h"

#include <cmath>
#include <limits>

// The pseudo-velocities the library's position update adds, which it has no getter for.
#include <chipmunk/chipmunk_structs.h>

#include "base/Log.h"

namespace ge {

PhysicsBodyInfo::PhysicsBodyInfo(float mass, float moment) {
    body = cpBodyNew(1.0, 1.0);
    if (!body) return;
    cpBodySetUserData(body, this);
    cpBodySetVelocityUpdateFunc(body, &PhysicsBodyInfo::updateVelocity);
    cpBodySetPositionUpdateFunc(body, &PhysicsBodyInfo::updatePosition);
    setMotion(true, mass, moment);
}

PhysicsBodyInfo::~PhysicsBodyInfo() {
    if (body) cpBodyFree(body);
}

namespace {
cpBodyType bodyInfoType(bool dynamic, float mass) {
    const bool finite = std::isfinite(mass) && mass > 0.0f;
    return !dynamic ? CP_BODY_TYPE_STATIC : (finite ? CP_BODY_TYPE_DYNAMIC : CP_BODY_TYPE_KINEMATIC);
}
// The engine holds positions, velocities and angles (in degrees) as floats: a margin below the
// largest float keeps their sums and the conversion to degrees finite. Not a number fails too.
constexpr cpFloat kLargestSteppable = std::numeric_limits<float>::max() / 64;
bool steppable(cpFloat value) { return std::fabs(value) <= kLargestSteppable; }
bool steppable(const cpVect& value) { return steppable(value.x) && steppable(value.y); }
} // namespace

bool PhysicsBodyInfo::changesType(bool dynamic, float mass) const {
    return cpBodyGetType(body) != bodyInfoType(dynamic, mass);
}

void PhysicsBodyInfo::setMotion(bool dynamic, float mass, float moment) {
    const cpBodyType type = bodyInfoType(dynamic, mass);
    if (cpBodyGetType(body) != type) cpBodySetType(body, type);
    if (type != CP_BODY_TYPE_DYNAMIC) return;
    cpBodySetMass(body, mass);
    setMoment(moment);
}

void PhysicsBodyInfo::setMoment(float moment) {
    if (cpBodyGetType(body) != CP_BODY_TYPE_DYNAMIC) return;
    // A moment the library cannot take (0, negative or not a number) leaves the one it has.
    if (moment > 0.0f) cpBodySetMoment(body, moment);
}

void PhysicsBodyInfo::addForce(const cpVect& f, const cpVect& offset) {
    force = cpvadd(force, f);
    torque += cpvcross(offset, f);
    cpBodySetForce(body, force);
    cpBodySetTorque(body, torque);
}

void PhysicsBodyInfo::setTorque(cpFloat t) {
    torque = t;
    cpBodySetTorque(body, torque);
}

void PhysicsBodyInfo::resetForces() {
    force = cpvzero;
    torque = 0;
    cpBodySetForce(body, force);
    cpBodySetTorque(body, torque);
}

bool PhysicsBodyInfo::stopRunaway(cpBody* b, bool runaway) {
    if (!runaway) return false;
    auto* info = static_cast<PhysicsBodyInfo*>(cpBodyGetUserData(b));
    if (!info->stoppedOnce) {
        info->stoppedOnce = true;
        logError("PhysicsWorld::step: the body at (%g, %g) would move past the numbers the engine holds (velocity "
                 "(%g, %g), angular velocity %g); it is stopped",
                 b->p.x, b->p.y, b->v.x, b->v.y, b->w);
    }
    b->v = cpvzero;
    b->w = 0;
    b->v_bias = cpvzero;
    b->w_bias = 0;
    b->f = cpvzero;
    b->t = 0;
    info->force = cpvzero;
    info->torque = 0;
    return true;
}

void PhysicsBodyInfo::updatePosition(cpBody* b, cpFloat dt) {
    const cpVect p = cpvadd(b->p, cpvmult(cpvadd(b->v, b->v_bias), dt));
    const cpFloat a = b->a + (b->w + b->w_bias) * dt;
    stopRunaway(b, !steppable(p) || !steppable(a) || !steppable(b->v) || !steppable(b->w));
    cpBodyUpdatePosition(b, dt);
}

void PhysicsBodyInfo::updateVelocity(cpBody* b, cpVect gravity, cpFloat damping, cpFloat dt) {
    auto* info = static_cast<PhysicsBodyInfo*>(cpBodyGetUserData(b));
    // Set in place: the library's setters check the whole body, whose velocities may already be
    // past the numbers (the joints' impulses come before this update).
    b->f = info->force;
    b->t = info->torque;
    if (cpBodyGetType(b) == CP_BODY_TYPE_DYNAMIC) {
        // What the library's update is about to make of the velocities.
        const cpVect v = cpvadd(cpvmult(b->v, damping), cpvmult(cpvadd(gravity, cpvmult(b->f, b->m_inv)), dt));
        const cpFloat w = b->w * damping + b->t * b->i_inv * dt;
        if (stopRunaway(b, !steppable(v) || !steppable(w))) return;
    }
    cpBodyUpdateVelocity(b, gravity, damping, dt);
    const cpVect v = cpBodyGetVelocity(b);
    const cpFloat speed = cpvlength(v);
    if (speed > info->velocityLimit) cpBodySetVelocity(b, cpvmult(v, info->velocityLimit / speed));
    const cpFloat w = cpBodyGetAngularVelocity(b);
    if (std::fabs(w) > info->angularVelocityLimit)
        cpBodySetAngularVelocity(b, std::copysign(info->angularVelocityLimit, w));
}

} // namespace ge
