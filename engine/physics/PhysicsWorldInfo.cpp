// ge::PhysicsWorldInfo. Main thread only.
#include "physics/PhysicsWorldInfo.h"

#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsJointInfo.h"
#include "physics/PhysicsShapeInfo.h"

namespace ge {

PhysicsWorldInfo::PhysicsWorldInfo() : space(cpSpaceNew()) {}

PhysicsWorldInfo::~PhysicsWorldInfo() {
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
    for (cpShape* shape : info.getShapes())
        if (!cpShapeGetSpace(shape)) cpSpaceAddShape(space, shape);
}

void PhysicsWorldInfo::removeShape(const PhysicsShapeInfo& info) {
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

} // namespace ge
