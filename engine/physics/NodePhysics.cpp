// ge::Node physics body glue: attaching a body and pushing the node's pose (in the coordinates
// of the physics scene the node lives in) to it. Declared in Node.h with PhysicsBody only
// forward-declared, defined here with the physics it calls, so the node tree includes no
// physics header. Main thread only.
#include "2d/node/Node.h"

#include <utility>

#include "2d/node/Scene.h"
#include "base/RefPtr.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

namespace ge {

namespace {
bool nodePhysicsSceneHasWorld(const Scene* scene) {
    return scene && scene->getPhysicsWorld();
}
} // namespace

void refRetain(PhysicsBody* body) { body->retain(); }
void refRelease(PhysicsBody* body) { body->release(); }

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == physicsBody) return;
    RefPtr<PhysicsBody> incoming = body;  // kept while its old node lets it go
    if (body) {
        if (body->node && body->node != this) body->node->setPhysicsBody(nullptr);
        body->node = this;
        ++PhysicsBody::attachedCount;
        if (!anchorPoint.fuzzyEquals(Vec2(0.5f, 0.5f), 1e-6f)) setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    if (physicsBody) {
        PhysicsWorld* world = physicsBody->getWorld();
        physicsBody->removeFromWorld();
        physicsBody->node = nullptr;
        --PhysicsBody::attachedCount;
        physicsBody.reset();
        if (body && world) world->addBody(body);
    }
    physicsBody = std::move(incoming);
    physicsScaleStartX = scaleX;
    physicsScaleStartY = scaleY;
    if (!body) return;
    for (Node* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        Scene* scene = dynamic_cast<Scene*>(ancestor);
        if (nodePhysicsSceneHasWorld(scene)) {
            scene->getPhysicsWorld()->addBody(body);
            updatePhysicsBodyScale(scene);
            updatePhysicsBodyPosition(scene);
            updatePhysicsBodyRotation(scene);
            return;
        }
    }
    updatePhysicsBodyScale(nullptr);
    updatePhysicsBodyPosition(nullptr);
    updatePhysicsBodyRotation(nullptr);
}

void Node::removeFromPhysicsWorld() {
    if (physicsBody) physicsBody->removeFromWorld();
    for (Node* child : children) child->removeFromPhysicsWorld();
}

void Node::removeOwnPhysicsBodyFromWorld() {
    if (physicsBody) physicsBody->removeFromWorld();
}

void Node::updatePhysicsBodyPosition(Scene* scene) {
    if (physicsBody) {
        if (nodePhysicsSceneHasWorld(scene) && parent && scene != parent) {
            const Vec2 world = parent->convertToWorldSpace(position);
            physicsBody->setPosition(scene->convertToNodeSpace(world));
        } else {
            physicsBody->setPosition(position);
        }
    }
    for (Node* child : children) child->updatePhysicsBodyPosition(scene);
}

void Node::updatePhysicsBodyRotation(Scene* scene) {
    if (physicsBody) {
        float rotation = rotationZ_X;
        if (nodePhysicsSceneHasWorld(scene)) {
            for (Node* ancestor = parent; ancestor && ancestor != scene; ancestor = ancestor->parent)
                rotation += ancestor->getRotation();
        }
        physicsBody->setRotation(rotation);
    }
    for (Node* child : children) {
        child->updatePhysicsBodyRotation(scene);
        child->updatePhysicsBodyPosition(scene);
    }
}

void Node::updatePhysicsBodyScale(Scene* scene) {
    if (physicsBody) {
        float sx = scaleX / physicsScaleStartX;
        float sy = scaleY / physicsScaleStartY;
        if (nodePhysicsSceneHasWorld(scene)) {
            for (Node* ancestor = parent; ancestor && ancestor != scene; ancestor = ancestor->parent) {
                sx *= ancestor->getScaleX();
                sy *= ancestor->getScaleY();
            }
        }
        physicsBody->setScaleXY(sx, sy);
    }
    for (Node* child : children) child->updatePhysicsBodyScale(scene);
}

void Node::physicsStepForPosition() {
    // With no body attached anywhere there is nothing to push, and no subtree to walk.
    if (PhysicsBody::getAttachedCount() == 0) return;
    // A body writing its simulated position into the node must not get it pushed back.
    if (!physicsBody || !physicsBody->positionResetTag) updatePhysicsBodyPosition(getScene());
}

void Node::physicsStepForRotation() {
    if (PhysicsBody::getAttachedCount() == 0) return;
    if (!physicsBody || !physicsBody->rotationResetTag) updatePhysicsBodyRotation(getScene());
}

void Node::physicsStepForScale() {
    if (Scene::getPhysicsSceneCount() == 0) return;
    Scene* scene = getScene();
    if (scene && !scene->getPhysicsWorld()) return;
    updatePhysicsBodyScale(scene);
    updatePhysicsBodyPosition(scene);
    updatePhysicsBodyRotation(scene);
}

} // namespace ge
