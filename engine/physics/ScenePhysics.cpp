// ge::Scene physics glue: making the world of a physics scene, handing it the bodies of added
// subtrees, stepping it each frame and destroying it with the scene. Declared in Scene.h with
// PhysicsWorld only forward-declared. Main thread only.
#include "2d/node/Scene.h"

#include <new>

#include "base/Create.h"
#include "base/Director.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsWorld.h"

namespace ge {

Scene* Scene::createWithPhysics() {
    return createAutoreleased(new (std::nothrow) Scene(), [](Scene* scene) { return scene->initWithPhysics(); });
}

bool Scene::initWithPhysics() {
    Director* director = Director::getInstance();
    if (!director) return false;
    setContentSize(director->getWinSize());
    physicsWorld = PhysicsWorld::construct(this);
    if (!physicsWorld) return false;
    scheduleUpdate();
    ++s_physicsSceneCount;
    return true;
}

void Scene::addChildToPhysicsWorld(Node* node) {
    if (!physicsWorld || !node) return;
    if (PhysicsBody* body = node->getPhysicsBody()) physicsWorld->addBody(body);
    for (Node* child : node->getChildren()) addChildToPhysicsWorld(child);
}

void Scene::stepPhysicsWorld(float delta) {
    if (physicsWorld && physicsWorld->isAutoStep()) physicsWorld->update(delta, false);
}

void Scene::destroyPhysicsWorld() {
    if (!physicsWorld) return;
    --s_physicsSceneCount;
    delete physicsWorld;
    physicsWorld = nullptr;
}

} // namespace ge
