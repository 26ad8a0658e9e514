// ge::PhysicsBody. Main thread only.
#include "physics/PhysicsBody.h"

#include <new>

#include "physics/PhysicsWorld.h"

namespace ge {

size_t PhysicsBody::attachedCount = 0;

PhysicsBody* PhysicsBody::create() {
    PhysicsBody* body = new (std::nothrow) PhysicsBody();
    if (body) body->autorelease();
    return body;
}

PhysicsBody::~PhysicsBody() {
    removeFromWorld();
}

void PhysicsBody::setPosition(const Vec2& p) {
    position = p + positionOffset;
    ++positionUpdates;
}

void PhysicsBody::setRotation(float degrees) {
    rotation = degrees + rotationOffset;
    ++rotationUpdates;
}

void PhysicsBody::setScaleXY(float sx, float sy) {
    scaleX = sx;
    scaleY = sy;
    ++scaleUpdates;
}

void PhysicsBody::removeFromWorld() {
    if (world) world->removeBody(this);
}

} // namespace ge
