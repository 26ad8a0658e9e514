// ge::PhysicsJoint and its kinds: one or two library constraints between two bodies. A joint
// registers with both bodies when it is made and acts once a world has put its constraints
// into the space. Joints are plain objects: the world, `destroy` or a body that goes away
// deletes them. Anchors are in their body's coordinates (fixed and pin: world coordinates);
// angles are the library's, radians counter-clockwise. Main thread only.
#pragma once

#include "math/Vec2.h"

namespace ge {

class PhysicsBody;
class PhysicsJointInfo;
class PhysicsWorld;

class PhysicsJoint {
public:
    virtual ~PhysicsJoint();

    PhysicsBody* getBodyA() const { return bodyA; }
    PhysicsBody* getBodyB() const { return bodyB; }
    PhysicsWorld* getWorld() const { return world; }
    int getTag() const { return tag; }
    void setTag(int value) { tag = value; }
    bool isEnabled() const { return enabled; }
    // In a world the constraints leave or re-enter its space.
    void setEnable(bool enable);
    bool isCollisionEnabled() const { return collisionEnabled; }
    // Read by the world at the next first touch of the two bodies' shapes.
    void setCollisionEnable(bool enable);
    // Written into every constraint; read from the first.
    void setMaxForce(float force);
    float getMaxForce() const;

    // Leaves the world; the joint survives, still registered with both bodies.
    void removeFormWorld();
    // Deletes the joint (through its world when it has one); nothing for null.
    static void destroy(PhysicsJoint* joint);

    PhysicsJointInfo* getJointInfo() const { return info; }

protected:
    friend class PhysicsWorld;
    friend class PhysicsBody;
    PhysicsJoint() = default;
    PhysicsJoint(const PhysicsJoint&) = delete;
    PhysicsJoint& operator=(const PhysicsJoint&) = delete;

    // Stores both bodies and registers the joint with them; false for a null body.
    bool init(PhysicsBody* a, PhysicsBody* b);
    // The other end of the joint seen from one body.
    PhysicsBody* otherBody(const PhysicsBody* body) const { return body == bodyA ? bodyB : bodyA; }
    // Runs a kind's init; null (and the joint deleted) when it fails.
    template <class Joint, class... Args>
    static Joint* make(Args&&... args);

    PhysicsBody* bodyA = nullptr;  // not held: each body destroys its joints before it dies
    PhysicsBody* bodyB = nullptr;  // not held: as bodyA
    PhysicsWorld* world = nullptr;
    // The world whose locked space still holds the constraints of a removal that waits.
    PhysicsWorld* pendingWorld = nullptr;
    PhysicsJointInfo* info = nullptr;  // owned
    bool enabled = true;
    bool collisionEnabled = true;
    bool destroyMark = false;  // delete once a waiting removal from the space has run
    int tag = 0;
};

// A pivot at the anchor and a gear of ratio 1: the bodies move as one. Both bodies' nodes move
// to the anchor, and the two bodies no longer collide. Null when either body has no node.
class PhysicsJointFixed : public PhysicsJoint {
public:
    static PhysicsJointFixed* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr);
};

// Keeps the distance between the anchors within [min, max]; without limits, between 0 and the
// distance the anchors have now.
class PhysicsJointLimit : public PhysicsJoint {
public:
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                        float min, float max);
    static PhysicsJointLimit* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);

    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr1);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);
    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2, float min, float max);
};

// The bodies turn about a common pivot at the anchor.
class PhysicsJointPin : public PhysicsJoint {
public:
    static PhysicsJointPin* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr);
};

// Keeps the distance the anchors have at construction.
class PhysicsJointDistance : public PhysicsJoint {
public:
    static PhysicsJointDistance* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);

    float getDistance() const;
    void setDistance(float distance);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2);
};

// A damped spring whose rest length is the distance the anchors have at construction.
class PhysicsJointSpring : public PhysicsJoint {
public:
    static PhysicsJointSpring* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                                         float stiffness, float damping);

    Vec2 getAnchr1() const;
    void setAnchr1(const Vec2& anchr1);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);
    float getRestLength() const;
    void setRestLength(float restLength);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2, float stiffness,
              float damping);
};

// The anchor on body B slides along the groove from grooveA to grooveB on body A.
class PhysicsJointGroove : public PhysicsJoint {
public:
    static PhysicsJointGroove* construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA, const Vec2& grooveB,
                                         const Vec2& anchr2);

    Vec2 getGrooveA() const;
    void setGrooveA(const Vec2& grooveA);
    Vec2 getGrooveB() const;
    void setGrooveB(const Vec2& grooveB);
    Vec2 getAnchr2() const;
    void setAnchr2(const Vec2& anchr2);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA, const Vec2& grooveB, const Vec2& anchr2);
};

// A damped angular spring; its rest angle is the angle between the bodies at construction.
class PhysicsJointRotarySpring : public PhysicsJoint {
public:
    static PhysicsJointRotarySpring* construct(PhysicsBody* a, PhysicsBody* b, float stiffness, float damping);

    float getRestAngle() const;
    void setRestAngle(float restAngle);
    float getStiffness() const;
    void setStiffness(float stiffness);
    float getDamping() const;
    void setDamping(float damping);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, float stiffness, float damping);
};

// Keeps the angle between the bodies within [min, max]; without limits, at 0.
class PhysicsJointRotaryLimit : public PhysicsJoint {
public:
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b, float min, float max);
    static PhysicsJointRotaryLimit* construct(PhysicsBody* a, PhysicsBody* b);

    float getMin() const;
    void setMin(float min);
    float getMax() const;
    void setMax(float max);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, float min, float max);
};

// Lets the angle between the bodies grow in steps of the ratchet only.
class PhysicsJointRatchet : public PhysicsJoint {
public:
    static PhysicsJointRatchet* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet);

    float getAngle() const;
    void setAngle(float angle);
    float getPhase() const;
    void setPhase(float phase);
    float getRatchet() const;
    void setRatchet(float ratchet);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet);
};

// Keeps the angular velocities of the bodies in a ratio.
class PhysicsJointGear : public PhysicsJoint {
public:
    static PhysicsJointGear* construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio);

    float getPhase() const;
    void setPhase(float phase);
    float getRatio() const;
    void setRatio(float ratio);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, float phase, float ratio);
};

// Keeps the relative angular velocity of the bodies at the rate.
class PhysicsJointMotor : public PhysicsJoint {
public:
    static PhysicsJointMotor* construct(PhysicsBody* a, PhysicsBody* b, float rate);

    float getRate() const;
    void setRate(float rate);

protected:
    friend class PhysicsJoint;
    bool init(PhysicsBody* a, PhysicsBody* b, float rate);
};

} // namespace ge
