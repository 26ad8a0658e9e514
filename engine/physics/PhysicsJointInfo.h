// ge::PhysicsJointInfo: the library constraints of one engine joint, freed with it. Main
// thread only.
#pragma once

#include <chipmunk/chipmunk.h>

#include <vector>

namespace ge {

class PhysicsJoint;

class PhysicsJointInfo {
public:
    explicit PhysicsJointInfo(PhysicsJoint* aJoint) : joint(aJoint) {}
    ~PhysicsJointInfo();
    PhysicsJointInfo(const PhysicsJointInfo&) = delete;
    PhysicsJointInfo& operator=(const PhysicsJointInfo&) = delete;

    void add(cpConstraint* constraint);  // takes ownership; nothing for null
    const std::vector<cpConstraint*>& getConstraints() const { return constraints; }
    PhysicsJoint* getJoint() const { return joint; }

private:
    std::vector<cpConstraint*> constraints;
    PhysicsJoint* joint;  // the owner
};

} // namespace ge
