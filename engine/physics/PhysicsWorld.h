// ge::PhysicsWorld: the bodies of one physics scene. Bodies handed over are queued and join at
// the next step; the solver belongs to the physics subsystem. Main thread only.
#pragma once

#include "base/Vector.h"
#include "math/Vec2.h"

namespace ge {

class PhysicsBody;
class PhysicsShape;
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
    // One step: queued bodies join.
    virtual void update(float delta);

    bool isAutoStep() const { return autoStep; }
    void setAutoStep(bool step) { autoStep = step; }
    const Vec2& getGravity() const { return gravity; }
    Scene* getScene() const { return scene; }
    // Bodies that joined, and bodies still queued.
    const Vector<PhysicsBody*>& getAllBodies() const { return bodies; }
    const Vector<PhysicsBody*>& getQueuedBodies() const { return addQueue; }
    // In the world or queued for it.
    bool holds(const PhysicsBody* body) const;

protected:
    explicit PhysicsWorld(Scene* scene);

    Scene* scene;  // not retained: the scene owns the world
    Vec2 gravity{0.0f, -98.0f};
    bool autoStep = true;
    Vector<PhysicsBody*> bodies;
    Vector<PhysicsBody*> addQueue;
};

} // namespace ge
