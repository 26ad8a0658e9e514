// ge::PhysicsWorld: the bodies of one physics scene and the library space they move in.
// Bodies handed over are queued and join the space at the next step; membership changes that
// arrive while the space is locked (inside a step or a query) wait until it unlocks. Main
// thread only.
#pragma once

#include <vector>

#include "base/Vector.h"
#include "math/Vec2.h"

namespace ge {

class PhysicsBody;
class PhysicsContact;
class PhysicsShape;
class PhysicsWorldInfo;
class Scene;

// What a ray cast reports for one shape hit.
struct PhysicsRayCastInfo {
    PhysicsShape* shape = nullptr;  // the shape hit
    Vec2 start;                     // the ray's first point
    Vec2 end;                       // the ray's second point
    Vec2 contact;                   // the point hit
    Vec2 normal;                    // the surface normal at the hit
    float fraction = 0.0f;          // 0 to 1 along the ray
    void* data = nullptr;
};

class PhysicsWorld {
public:
    // A world bound to the scene (gravity (0, -98), stepping automatically), or null.
    static PhysicsWorld* construct(Scene* scene);
    virtual ~PhysicsWorld();

    // Takes the body from the world it was in, then queues it for the next step.
    virtual void addBody(PhysicsBody* body);
    virtual void removeBody(PhysicsBody* body);
    // One step: queued bodies join, the space steps and every body moves its node.
    virtual void update(float delta);

    // The library side of membership: a body's library body and shapes enter or leave the
    // space (nothing for a disabled body or a shape of a body outside the space).
    virtual void addBodyToSpace(PhysicsBody* body);
    virtual void removeBodyFromSpace(PhysicsBody* body);
    virtual void addShapeToSpace(PhysicsShape* shape);
    virtual void removeShapeFromSpace(PhysicsShape* shape);
    // Now when the space is unlocked, else once it unlocks.
    virtual void queueBodyAdd(PhysicsBody* body);
    virtual void queueBodyRemove(PhysicsBody* body);

    // The phases of a touching pair, from the library's handler. Begin answers whether the
    // shapes collide (their groups, then their category and collision masks) and, for pairs
    // whose category and contact-test masks match, dispatches the contact through the scene's
    // event dispatcher; listeners may set its result, the answer at begin and pre-solve.
    virtual bool collisionBeginCallback(PhysicsContact& contact);
    virtual bool collisionPreSolveCallback(PhysicsContact& contact);
    virtual void collisionPostSolveCallback(PhysicsContact& contact);
    virtual void collisionSeparateCallback(PhysicsContact& contact);

    // A change to make once the space unlocks: change (this world, body, shape, flag) then runs
    // with the body and shape (either may be null) kept alive until it has run. Dropped unrun
    // with the world.
    using LockedChange = void (*)(PhysicsWorld* world, PhysicsBody* body, PhysicsShape* shape, bool flag);
    void queueLockedChange(LockedChange change, PhysicsBody* body, PhysicsShape* shape, bool flag);
    bool isLocked() const;

    bool isAutoStep() const { return autoStep; }
    void setAutoStep(bool step) { autoStep = step; }
    const Vec2& getGravity() const { return gravity; }
    Scene* getScene() const { return scene; }
    PhysicsWorldInfo* getWorldInfo() const { return info; }
    // Bodies that joined, and bodies still queued.
    const Vector<PhysicsBody*>& getAllBodies() const { return bodies; }
    const Vector<PhysicsBody*>& getQueuedBodies() const { return addQueue; }
    // In the world or queued for it.
    bool holds(const PhysicsBody* body) const;

protected:
    explicit PhysicsWorld(Scene* scene);
    bool init();
    void runLockedChanges();
    void dispatchContact(PhysicsContact& contact, int code);  // code: a PhysicsContact::EventCode

    struct PendingChange {
        LockedChange change;
        PhysicsBody* body;    // retained
        PhysicsShape* shape;  // retained
        bool flag;
    };

    Scene* scene;  // not retained: the scene owns the world
    PhysicsWorldInfo* info = nullptr;
    Vec2 gravity{0.0f, -98.0f};
    bool autoStep = true;
    Vector<PhysicsBody*> bodies;
    Vector<PhysicsBody*> addQueue;
    std::vector<PendingChange> lockedChanges;
};

} // namespace ge
