// ge::PhysicsWorld. Main thread only.
#include "physics/PhysicsWorld.h"

#include <new>

#include "physics/PhysicsBody.h"

namespace ge {

PhysicsWorld::PhysicsWorld(Scene* s) : scene(s) {}

PhysicsWorld* PhysicsWorld::construct(Scene* s) {
    if (!s) return nullptr;
    return new (std::nothrow) PhysicsWorld(s);
}

PhysicsWorld::~PhysicsWorld() {
    for (PhysicsBody* body : bodies) body->world = nullptr;
    for (PhysicsBody* body : addQueue) body->world = nullptr;
}

bool PhysicsWorld::holds(const PhysicsBody* body) const {
    for (PhysicsBody* b : bodies)
        if (b == body) return true;
    for (PhysicsBody* b : addQueue)
        if (b == body) return true;
    return false;
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body) return;
    if (body->world == this && holds(body)) return;
    body->removeFromWorld();
    body->world = this;
    addQueue.pushBack(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->world != this) return;
    body->retain();
    body->world = nullptr;
    bodies.eraseObject(body);
    addQueue.eraseObject(body);
    body->release();
}

void PhysicsWorld::update(float) {
    for (PhysicsBody* body : addQueue) bodies.pushBack(body);
    addQueue.clear();
}

} // namespace ge
