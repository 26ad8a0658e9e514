// ge::PhysicsBody: what the node glue needs of a simulated body (pose, scale, world link); the
// simulation itself belongs to the physics subsystem. Main thread only.
#pragma once

#include <cstddef>

#include "base/Ref.h"
#include "math/Vec2.h"

namespace ge {

class Node;
class PhysicsWorld;

class PhysicsBody : public Ref {
public:
    static PhysicsBody* create();
    ~PhysicsBody() override;

    Node* getNode() const { return node; }
    PhysicsWorld* getWorld() const { return world; }

    // A point in the coordinates of the body's scene; the body's own offset is added.
    virtual void setPosition(const Vec2& position);
    // Degrees, clockwise positive; the rotation offset is added.
    virtual void setRotation(float degrees);
    // Applied to every shape of the body.
    virtual void setScaleXY(float scaleX, float scaleY);
    // Leaves the world the body is in; nothing when it is in none.
    void removeFromWorld();

    const Vec2& getPosition() const { return position; }
    float getRotation() const { return rotation; }
    float getScaleX() const { return scaleX; }
    float getScaleY() const { return scaleY; }
    void setPositionOffset(const Vec2& offset) { positionOffset = offset; }
    void setRotationOffset(float offset) { rotationOffset = offset; }

    // Counts of pose pushes (the node glue's traffic), for diagnostics.
    int getPositionUpdates() const { return positionUpdates; }
    int getRotationUpdates() const { return rotationUpdates; }
    int getScaleUpdates() const { return scaleUpdates; }

    // Bodies attached to a node, process-wide (Node::setPhysicsBody keeps the count): while there
    // are none, a node's pose change has no body to push to and skips the walk of its subtree.
    static size_t getAttachedCount() { return attachedCount; }

    // Raised while the simulation writes its pose into the node, so the node does not push it back.
    bool positionResetTag = false;
    bool rotationResetTag = false;

protected:
    friend class Node;
    friend class PhysicsWorld;
    PhysicsBody() = default;

    static size_t attachedCount;
    Node* node = nullptr;           // not retained
    PhysicsWorld* world = nullptr;  // not retained
    Vec2 position;
    Vec2 positionOffset;
    float rotation = 0.0f;
    float rotationOffset = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    int positionUpdates = 0;
    int rotationUpdates = 0;
    int scaleUpdates = 0;
};

} // namespace ge
