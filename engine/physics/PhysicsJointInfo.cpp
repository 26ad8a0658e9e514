// ge::PhysicsJointInfo: the joint's library constraints added and freed. Main thread only.
#include "physics/PhysicsJointInfo.h"

namespace ge {

PhysicsJointInfo::~PhysicsJointInfo() {
    for (cpConstraint* constraint : constraints) cpConstraintFree(constraint);
}

void PhysicsJointInfo::add(cpConstraint* constraint) {
    if (constraint) constraints.push_back(constraint);
}

} // namespace ge
