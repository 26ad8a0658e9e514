// ge::PhysicsWorld: the 2D simulation of one physics scene. It holds the scene's bodies and
// joints, steps the library space from the scene's frame update (or from `step` when automatic
// stepping is off), turns the library's collision phases into contact events on the scene's
// event dispatcher, answers ray, rectangle and point queries and can draw its shapes and joints.
// Bodies and joints are members at once; while the space is locked (inside a step or a query)
// their entry into and exit from the space wait in delayed lists until the next update. Main
// thread only.
#pragma once

#include <functional>
#include <vector>

#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace ge {

class PhysicsBody;
class PhysicsContact;
class PhysicsDebugDraw;
class PhysicsJoint;
class PhysicsShape;
class PhysicsWorld;
class PhysicsWorldInfo;
class Scene;

// What a ray cast reports for one shape hit.
struct PhysicsRayCastInfo {
    PhysicsShape* shape = nullptr;  // not held: the shape hit, for the one callback
    Vec2 start;                     // the ray's first point
    Vec2 end;                       // the ray's second point
    Vec2 contact;                   // the point hit
    Vec2 normal;                    // the surface normal at the hit
    float fraction = 0.0f;          // 0 to 1 along the ray
    void* data = nullptr;
};

// Query callbacks answer true to receive further shapes of the same query, false to stop.
using PhysicsRayCastCallback = std::function<bool(PhysicsWorld& world, const PhysicsRayCastInfo& info, void* data)>;
using PhysicsQueryRectCallback = std::function<bool(PhysicsWorld& world, PhysicsShape& shape, void* data)>;
using PhysicsQueryPointCallback = PhysicsQueryRectCallback;

class PhysicsWorld {
public:
    // What the debug draw shows (bits); nothing is drawn for contacts.
    static constexpr int DEBUGDRAW_NONE = 0;
    static constexpr int DEBUGDRAW_SHAPE = 1;
    static constexpr int DEBUGDRAW_JOINT = 2;
    static constexpr int DEBUGDRAW_CONTACT = 4;
    static constexpr int DEBUGDRAW_ALL = DEBUGDRAW_SHAPE | DEBUGDRAW_JOINT | DEBUGDRAW_CONTACT;

    // A world bound to the scene (gravity (0, -98), stepping automatically), or null.
    static PhysicsWorld* construct(Scene* scene);
    // Deletes the joints, takes the bodies out (their contacts report nothing any more) and
    // frees the space.
    virtual ~PhysicsWorld();

    // Joints. A joint of another world leaves it first; adding a joint twice does nothing, and
    // a disabled joint stays out of the space. Removing with destroy deletes the joint.
    virtual void addJoint(PhysicsJoint* joint);
    virtual void removeJoint(PhysicsJoint* joint, bool destroy = true);
    virtual void removeAllJoints(bool destroy = true);

    // Bodies. A body of another world leaves it first; a body leaving deletes all its joints.
    virtual void addBody(PhysicsBody* body);
    virtual void removeBody(PhysicsBody* body);
    // The first body with the tag, in order of arrival.
    virtual void removeBody(int tag);
    virtual void removeAllBodies();
    const Vector<PhysicsBody*>& getAllBodies() const { return bodies; }
    PhysicsBody* getBody(int tag) const;

    // Queries over the space; each shape found goes to the callback until it answers false.
    void rayCast(PhysicsRayCastCallback callback, const Vec2& point1, const Vec2& point2, void* data);
    void queryRect(PhysicsQueryRectCallback callback, const Rect& rect, void* data);
    void queryPoint(PhysicsQueryPointCallback callback, const Vec2& point, void* data);
    // The shapes containing the point, and the one nearest inside (null where there is none).
    Vector<PhysicsShape*> getShapes(const Vec2& point) const;
    PhysicsShape* getShape(const Vec2& point) const;

    // Gravity in points per second squared; bodies with gravity switched off stay unaffected.
    void setGravity(const Vec2& gravity);
    Vec2 getGravity() const { return gravity; }
    // Time factor of automatic steps; ignored when negative.
    void setSpeed(float speed);
    float getSpeed() const { return speed; }
    // Automatic steps happen every rate-th frame; ignored below 1.
    void setUpdateRate(int rate);
    int getUpdateRate() const { return updateRate; }
    // Library steps per automatic step; ignored below 1, refused above kMaxSubsteps; more than 1
    // sets the update rate to 1.
    void setSubsteps(int steps);
    static constexpr int kMaxSubsteps = 100;
    int getSubsteps() const { return substeps; }
    void setAutoStep(bool autoStep) { this->autoStep = autoStep; }
    bool isAutoStep() const { return autoStep; }
    // One step of exactly delta seconds; nothing while automatic stepping is on.
    void step(float delta);
    // DEBUGDRAW_ bits; 0 takes the draw node out of the scene.
    void setDebugDrawMask(int mask);
    int getDebugDrawMask() const { return debugDrawMask; }

    Scene* getScene() const { return scene; }

    // The frame driver: delayed changes reach the space (joints first), then the space steps.
    // userCall (the `step` path) takes one step of delta; otherwise delta accumulates and the
    // speed, update rate and substeps apply. Returns at once while the space is locked.
    virtual void update(float delta, bool userCall = false);

    // The phases of a touching pair, from the library's handler. Begin answers whether the
    // shapes collide (a joint without collision between their bodies, then their groups, then
    // their category and collision masks) and, for pairs whose category and contact-test masks
    // match, dispatches the contact through the scene's event dispatcher; listeners may set its
    // result, the answer at begin and pre-solve.
    virtual bool collisionBeginCallback(PhysicsContact& contact);
    virtual bool collisionPreSolveCallback(PhysicsContact& contact);
    virtual void collisionPostSolveCallback(PhysicsContact& contact);
    virtual void collisionSeparateCallback(PhysicsContact& contact);

    // The library side of membership: a body's library body and shapes, a joint's constraints
    // enter or leave the space (nothing for a disabled body; only what is not yet in, or is in).
    virtual void addBodyToSpace(PhysicsBody* body);
    virtual void removeBodyFromSpace(PhysicsBody* body);
    virtual void addShapeToSpace(PhysicsShape* shape);
    virtual void removeShapeFromSpace(PhysicsShape* shape);
    virtual void addJointToSpace(PhysicsJoint* joint);
    virtual void removeJointFromSpace(PhysicsJoint* joint);
    // Now when the space is unlocked, else at the next update; a pending opposite change is
    // only cancelled.
    virtual void queueBodyAdd(PhysicsBody* body);
    virtual void queueBodyRemove(PhysicsBody* body);
    virtual void queueJointAdd(PhysicsJoint* joint);
    virtual void queueJointRemove(PhysicsJoint* joint);

    // A shape change to make once the space unlocks: change (this world, body, shape, flag)
    // then runs with the body and shape (either may be null) kept alive until it has run.
    // Dropped unrun with the world.
    using LockedChange = void (*)(PhysicsWorld* world, PhysicsBody* body, PhysicsShape* shape, bool flag);
    void queueLockedChange(LockedChange change, PhysicsBody* body, PhysicsShape* shape, bool flag);
    bool isLocked() const;

    PhysicsWorldInfo* getWorldInfo() const { return info; }
    PhysicsDebugDraw* getDebugDraw() const { return debugDrawer; }

protected:
    explicit PhysicsWorld(Scene* scene);
    bool init();
    virtual void flushBodies();
    virtual void flushJoints();
    virtual void debugDraw();
    bool hasDelayedChanges() const;
    void stepSpace(float delta);
    void runLockedChanges();
    void dispatchContact(PhysicsContact& contact, int code);  // code: a PhysicsContact::EventCode
    // Deletes the joint now, or marks it for the flush when its removal from the space waits.
    static void deleteJoint(PhysicsJoint* joint);

    struct PendingChange {
        LockedChange change;
        RefPtr<PhysicsBody> body;
        RefPtr<PhysicsShape> shape;
        bool flag;
    };

    Vec2 gravity{0.0f, -98.0f};
    float speed = 1.0f;
    int updateRate = 1;
    int updateRateCounter = 0;
    float accumulatedTime = 0.0f;
    int substeps = 1;
    PhysicsWorldInfo* info = nullptr;  // owned
    Vector<PhysicsBody*> bodies;
    std::vector<PhysicsJoint*> joints;
    Scene* scene;  // not held: the scene that owns the world
    bool delayedChange = false;
    bool autoStep = true;
    PhysicsDebugDraw* debugDrawer = nullptr;  // owned, made on first use
    int debugDrawMask = DEBUGDRAW_NONE;
    Vector<PhysicsBody*> delayAddBodies;
    Vector<PhysicsBody*> delayRemoveBodies;
    std::vector<PhysicsJoint*> delayAddJoints;
    std::vector<PhysicsJoint*> delayRemoveJoints;
    std::vector<PendingChange> lockedChanges;
};

} // namespace ge
