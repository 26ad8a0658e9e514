// ge::PhysicsWorldInfo: the library space of one world, with the membership checks that keep
// the library from stopping the process (an object added twice, one removed that is not in).
// Main thread only.
#pragma once

#include <chipmunk/chipmunk.h>

namespace ge {

class PhysicsBodyInfo;
class PhysicsShapeInfo;
class PhysicsJointInfo;
class PhysicsWorld;

class PhysicsWorldInfo {
public:
    PhysicsWorldInfo();  // the space is null when the library cannot make one
    ~PhysicsWorldInfo();
    PhysicsWorldInfo(const PhysicsWorldInfo&) = delete;
    PhysicsWorldInfo& operator=(const PhysicsWorldInfo&) = delete;

    cpSpace* getSpace() const { return space; }
    void setGravity(cpVect gravity);
    // Inside a step or a query: nothing may join or leave the space.
    bool isLocked() const;

    void addBody(const PhysicsBodyInfo& body);
    void removeBody(const PhysicsBodyInfo& body);
    void addShape(const PhysicsShapeInfo& shape);
    void removeShape(const PhysicsShapeInfo& shape);
    void addJoint(const PhysicsJointInfo& joint);
    void removeJoint(const PhysicsJointInfo& joint);
    void step(cpFloat delta);
    // Every pair of touching shapes goes through the one default handler, which makes a contact
    // at the first touch, hands each phase to the world and deletes the contact after the
    // separation. The space also remembers the world (worldOf).
    void setCollisionHandler(PhysicsWorld* world);
    // The world of a space whose collision handler is set, else null.
    static PhysicsWorld* worldOf(cpSpace* space);
    // For teardown: the contacts of the touching pairs report nothing more.
    void silenceContacts();
    // For teardown: every pair the space remembers goes at once, each contact separated and
    // freed. The library forgets the pairs of each shape removed by walking all of them, which
    // for a space of n touching bodies is a walk of n squared pairs n times.
    void dropAllContacts();

private:
    cpSpace* space;
};

} // namespace ge
