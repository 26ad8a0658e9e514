// ge::PhysicsBodyInfo. Main thread only.
#include "physics/PhysicsBodyInfo.h"

#include <cmath>

namespace ge {

PhysicsBodyInfo::PhysicsBodyInfo(float mass, float moment) {
    body = cpBodyNew(1.0, 1.0);
    if (!body) return;
    cpBodySetUserData(body, this);
    cpBodySetVelocityUpdateFunc(body, &PhysicsBodyInfo::updateVelocity);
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

void PhysicsBodyInfo::updateVelocity(cpBody* b, cpVect gravity, cpFloat damping, cpFloat dt) {
    auto* info = static_cast<PhysicsBodyInfo*>(cpBodyGetUserData(b));
    cpBodySetForce(b, info->force);
    cpBodySetTorque(b, info->torque);
    cpBodyUpdateVelocity(b, gravity, damping, dt);
    const cpVect v = cpBodyGetVelocity(b);
    const cpFloat speed = cpvlength(v);
    if (speed > info->velocityLimit) cpBodySetVelocity(b, cpvmult(v, info->velocityLimit / speed));
    const cpFloat w = cpBodyGetAngularVelocity(b);
    if (std::fabs(w) > info->angularVelocityLimit)
        cpBodySetAngularVelocity(b, std::copysign(info->angularVelocityLimit, w));
}

} // namespace ge
