// ge::PhysicsBody: the rigid body a node carries. It owns one library body (through a
// PhysicsBodyInfo) and its shapes, keeps the totals the library does not (mass, area, moment
// built from the shapes with defaults), the gravity switch (a force cancelling the world's
// gravity), damping, offsets between the node and the library body, and moves its node after
// every step. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "base/Vector.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "physics/PhysicsShape.h"

namespace ge {

class Node;
class PhysicsBodyInfo;
class PhysicsJoint;
class PhysicsWorld;

class PhysicsBody : public Ref {
public:
    static PhysicsBody* create();
    static PhysicsBody* create(float mass);
    static PhysicsBody* create(float mass, float moment);
    static PhysicsBody* createCircle(float radius, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                     const Vec2& offset = Vec2::ZERO);
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                  const Vec2& offset = Vec2::ZERO);
    // Null for fewer than 3 points.
    static PhysicsBody* createPolygon(const Vec2* points, int count,
                                      const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                      const Vec2& offset = Vec2::ZERO);
    // The edge bodies are static.
    static PhysicsBody* createEdgeSegment(const Vec2& a, const Vec2& b,
                                          const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                          float border = 1.0f);
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                      float border = 1.0f, const Vec2& offset = Vec2::ZERO);
    // Null for fewer than 2 points.
    static PhysicsBody* createEdgePolygon(const Vec2* points, int count,
                                          const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                          float border = 1.0f);
    static PhysicsBody* createEdgeChain(const Vec2* points, int count,
                                        const PhysicsMaterial& material = PHYSICSSHAPE_MATERIAL_DEFAULT,
                                        float border = 1.0f);
    ~PhysicsBody() override;

    // Shapes. While the world's space is locked (inside a step or a query) the change is made
    // as soon as it unlocks.
    virtual PhysicsShape* addShape(PhysicsShape* shape, bool addMassAndMoment = true);
    void removeShape(PhysicsShape* shape, bool reduceMassAndMoment = true);
    void removeShape(int tag, bool reduceMassAndMoment = true);
    void removeAllShapes(bool reduceMassAndMoment = true);
    const Vector<PhysicsShape*>& getShapes() const { return shapes; }
    PhysicsShape* getFirstShape() const { return shapes.empty() ? nullptr : shapes.front(); }
    PhysicsShape* getShape(int tag) const;

    // Forces and motion; forces act only on a dynamic body of finite mass and are kept until
    // reset. Angular values are in radians, counter-clockwise positive.
    virtual void applyForce(const Vec2& force);
    virtual void applyForce(const Vec2& force, const Vec2& offset);
    virtual void resetForces();
    virtual void applyImpulse(const Vec2& impulse);
    virtual void applyImpulse(const Vec2& impulse, const Vec2& offset);
    // Replaces the torque.
    virtual void applyTorque(float torque);
    virtual void setVelocity(const Vec2& velocity);
    virtual Vec2 getVelocity();
    virtual void setAngularVelocity(float velocity);
    virtual Vec2 getVelocityAtLocalPoint(const Vec2& point);
    virtual Vec2 getVelocityAtWorldPoint(const Vec2& point);
    virtual float getAngularVelocity();
    virtual void setVelocityLimit(float limit);
    virtual float getVelocityLimit();
    virtual void setAngularVelocityLimit(float limit);
    virtual float getAngularVelocityLimit();
    // The force and torque the body carries into the next step.
    Vec2 getForce() const;
    float getTorque() const;

    // A point in the coordinates of the body's scene; the position offset is added.
    virtual void setPosition(const Vec2& position);
    // Degrees, clockwise positive; the rotation offset is added.
    virtual void setRotation(float degrees);
    // Forwarded to every shape.
    virtual void setScale(float scale);
    virtual void setScaleXY(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    Vec2 getPosition() const;
    float getRotation() const;
    // The scale last forwarded to the shapes.
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    // The node stays where it is; the library body moves.
    void setPositionOffset(const Vec2& offset);
    const Vec2& getPositionOffset() const { return positionOffset; }
    // Changes of half a degree or less are ignored.
    void setRotationOffset(float degrees);
    float getRotationOffset() const { return rotationOffset; }
    Vec2 world2Local(const Vec2& point);
    Vec2 local2World(const Vec2& point);

    // Totals built from the shapes: the defaults (mass 1, moment 200) hold until a shape adds
    // a real value. Shapes call addMass and addMoment when their own values change.
    void addMass(float mass);
    void addMoment(float moment);
    void setMass(float mass);  // ignored when not positive
    float getMass() const { return mass; }
    void setMoment(float moment);
    float getMoment() const { return moment; }
    float getArea() const { return area; }
    float getDensity() const { return density; }

    // Static bodies are immovable; the library body of a static body is a static library body.
    void setDynamic(bool dynamic);
    bool isDynamic() const { return dynamic; }
    void setRotationEnable(bool enable);
    bool isRotationEnabled() const { return rotationEnabled; }
    void setGravityEnable(bool enable);
    bool isGravityEnabled() const { return gravityEnabled; }
    void setEnable(bool enable);
    bool isEnabled() const { return enabled; }
    // Only a dynamic body in a space that lets bodies sleep can rest.
    void setResting(bool rest);
    bool isResting() const;
    // Per-second fractions of the velocity removed after each step.
    void setLinearDamping(float damping);
    float getLinearDamping() const { return linearDamping; }
    void setAngularDamping(float damping);
    float getAngularDamping() const { return angularDamping; }
    bool isDampingOn() const { return dampingOn; }

    // Collision filter, written into every shape; read from the first.
    void setCategoryBitmask(uint32_t mask);
    uint32_t getCategoryBitmask() const;
    void setContactTestBitmask(uint32_t mask);
    uint32_t getContactTestBitmask() const;
    void setCollisionBitmask(uint32_t mask);
    uint32_t getCollisionBitmask() const;
    void setGroup(int group);
    int getGroup() const;

    Node* getNode() const { return node; }
    PhysicsWorld* getWorld() const { return world; }
    // The joints attached to the body, in order of creation; they go with the body.
    const std::vector<PhysicsJoint*>& getJoints() const { return joints; }
    // Forgets the joint (used by joints and the world); the joint itself stays.
    void removeJoint(PhysicsJoint* joint);
    int getTag() const { return tag; }
    void setTag(int value) { tag = value; }
    // Leaves the world the body is in, deleting its joints; nothing when it is in none.
    void removeFromWorld();
    // After a library step: shapes take their pending scale, the node moves to the body and
    // damping slows it.
    void update(float delta);

    PhysicsBodyInfo* getBodyInfo() const { return info; }

    // Counts of pose pushes (the node glue's traffic), for diagnostics.
    int getPositionUpdates() const { return positionUpdates; }
    int getRotationUpdates() const { return rotationUpdates; }
    int getScaleUpdates() const { return scaleUpdates; }

    // Bodies attached to a node, process-wide (Node::setPhysicsBody keeps the count): while there
    // are none, a node's pose change has no body to push to and skips the walk of its subtree.
    static size_t getAttachedCount() { return attachedCount; }

    // Raised while the body writes its simulated pose into the node, so the node does not push
    // it back.
    bool positionResetTag = false;
    bool rotationResetTag = false;

protected:
    friend class Node;
    friend class PhysicsJoint;
    friend class PhysicsWorld;
    PhysicsBody() = default;

    bool init();
    // Makes a body of one shape; null (and nothing leaked) when the shape is null.
    static PhysicsBody* createWithShape(PhysicsShape* shape, bool edge);
    // Hands the mass to the library body (now, or once a locked space unlocks when its type
    // changes) and moves the gravity-cancelling force with it.
    void applyMassChange();
    // Only a dynamic body of finite mass in its world's space whose gravity is off carries the
    // force -gravity x mass that keeps it floating, and carries it once.
    bool carriesCancellingForce() const;
    // Puts the carried force in line with that rule; the world calls it as the body enters or
    // leaves the space and when the gravity changes.
    void syncCancellingForce();
    // The world whose space holds the library body while that space is locked, or null.
    PhysicsWorld* lockedSpaceWorld() const;
    // Runs the change now, or when the world's space unlocks; the body stays alive until then.
    bool deferWhileLocked(void (*change)(PhysicsWorld*, PhysicsBody*, PhysicsShape*, bool), PhysicsShape* shape,
                          bool flag);

    static size_t attachedCount;
    Node* node = nullptr;  // not held: the node holding this body clears it when it lets go
    std::vector<PhysicsJoint*> joints;
    Vector<PhysicsShape*> shapes;
    PhysicsWorld* world = nullptr;  // not retained
    PhysicsBodyInfo* info = nullptr;
    bool dynamic = true;
    bool enabled = true;
    bool rotationEnabled = true;
    bool gravityEnabled = true;
    bool massDefault = true;
    bool momentDefault = true;
    float mass = 1.0f;
    float area = 0.0f;
    float density = 0.0f;
    float moment = 200.0f;
    bool dampingOn = false;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    int tag = 0;
    Vec2 positionOffset;
    float rotationOffset = 0.0f;
    Vec2 cancellingForce;  // the part of the library force that cancels the world's gravity
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int positionUpdates = 0;
    int rotationUpdates = 0;
    int scaleUpdates = 0;
};

} // namespace ge
