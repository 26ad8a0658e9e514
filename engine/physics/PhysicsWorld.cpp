// ge::PhysicsWorld. Main thread only.
#include "physics/PhysicsWorld.h"

#include <new>

#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsShapeInfo.h"
#include "physics/PhysicsWorldInfo.h"

#include "2d/Scene.h"
#include "base/EventDispatcher.h"

namespace ge {

PhysicsWorld::PhysicsWorld(Scene* s) : scene(s) {}

PhysicsWorld* PhysicsWorld::construct(Scene* s) {
    if (!s) return nullptr;
    PhysicsWorld* world = new (std::nothrow) PhysicsWorld(s);
    if (world && !world->init()) {
        delete world;
        return nullptr;
    }
    return world;
}

bool PhysicsWorld::init() {
    info = new (std::nothrow) PhysicsWorldInfo();
    if (!info || !info->getSpace()) return false;
    info->setGravity(cpv(gravity.x, gravity.y));
    info->setCollisionHandler(this);
    return true;
}

PhysicsWorld::~PhysicsWorld() {
    for (PendingChange& pending : lockedChanges) {
        if (pending.body) pending.body->release();
        if (pending.shape) pending.shape->release();
    }
    // Library bodies and shapes must not stay marked as members of a freed space. Leaving it,
    // touching pairs separate; with the scene going away their contacts must report nothing.
    if (info && info->getSpace()) info->silenceContacts();
    for (PhysicsBody* body : bodies) {
        if (info && info->getSpace()) removeBodyFromSpace(body);
        body->world = nullptr;
    }
    for (PhysicsBody* body : addQueue) body->world = nullptr;
    delete info;
}

bool PhysicsWorld::holds(const PhysicsBody* body) const {
    for (PhysicsBody* b : bodies)
        if (b == body) return true;
    for (PhysicsBody* b : addQueue)
        if (b == body) return true;
    return false;
}

bool PhysicsWorld::isLocked() const {
    return info->isLocked();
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
    if (bodies.contains(body)) queueBodyRemove(body);
    body->world = nullptr;
    bodies.eraseObject(body);
    addQueue.eraseObject(body);
    body->release();
}

void PhysicsWorld::queueBodyAdd(PhysicsBody* body) {
    if (!isLocked()) {
        addBodyToSpace(body);
        return;
    }
    queueLockedChange([](PhysicsWorld* w, PhysicsBody* b, PhysicsShape*, bool) {
        if (b->getWorld() == w) w->addBodyToSpace(b);
    }, body, nullptr, false);
}

void PhysicsWorld::queueBodyRemove(PhysicsBody* body) {
    if (!isLocked()) {
        removeBodyFromSpace(body);
        return;
    }
    // Runs even when the body has left the world meanwhile: its library body is still here.
    queueLockedChange([](PhysicsWorld* w, PhysicsBody* b, PhysicsShape*, bool) { w->removeBodyFromSpace(b); },
                      body, nullptr, false);
}

void PhysicsWorld::addBodyToSpace(PhysicsBody* body) {
    if (!body || !body->isEnabled()) return;
    if (cpBodyGetSpace(body->getBodyInfo()->getBody()) == info->getSpace()) return;
    if (body->carriesCancellingForce()) body->applyForce(-gravity * body->getMass());
    // Unlike the shapes, a static library body joins too: the library wants a shape's body in
    // the space with it.
    info->addBody(*body->getBodyInfo());
    for (PhysicsShape* shape : body->getShapes()) addShapeToSpace(shape);
}

void PhysicsWorld::removeBodyFromSpace(PhysicsBody* body) {
    if (!body) return;
    cpBody* libraryBody = body->getBodyInfo()->getBody();
    if (cpBodyGetSpace(libraryBody) != info->getSpace()) return;
    if (body->carriesCancellingForce()) body->applyForce(gravity * body->getMass());
    for (PhysicsShape* shape : body->getShapes()) removeShapeFromSpace(shape);
    info->removeBody(*body->getBodyInfo());
}

void PhysicsWorld::addShapeToSpace(PhysicsShape* shape) {
    if (!shape || !shape->getBody()) return;
    if (cpBodyGetSpace(shape->getBody()->getBodyInfo()->getBody()) != info->getSpace()) return;
    info->addShape(*shape->getShapeInfo());
}

void PhysicsWorld::removeShapeFromSpace(PhysicsShape* shape) {
    if (shape) info->removeShape(*shape->getShapeInfo());
}

void PhysicsWorld::queueLockedChange(LockedChange change, PhysicsBody* body, PhysicsShape* shape, bool flag) {
    if (body) body->retain();
    if (shape) shape->retain();
    lockedChanges.push_back({change, body, shape, flag});
    // One library callback per world and unlock; it runs the whole list in order.
    cpSpaceAddPostStepCallback(info->getSpace(), [](cpSpace*, void*, void* data) {
        static_cast<PhysicsWorld*>(data)->runLockedChanges();
    }, this, this);
}

void PhysicsWorld::runLockedChanges() {
    // A change may queue another (the space is unlocked now, so it runs at once).
    while (!lockedChanges.empty() && !isLocked()) {
        const PendingChange pending = lockedChanges.front();
        lockedChanges.erase(lockedChanges.begin());
        pending.change(this, pending.body, pending.shape, pending.flag);
        if (pending.body) pending.body->release();
        if (pending.shape) pending.shape->release();
    }
}

void PhysicsWorld::dispatchContact(PhysicsContact& contact, int code) {
    contact.setEventCode(static_cast<PhysicsContact::EventCode>(code));
    contact.setWorld(this);
    if (EventDispatcher* dispatcher = scene ? scene->getEventDispatcher() : nullptr) dispatcher->dispatchEvent(&contact);
}

bool PhysicsWorld::collisionBeginCallback(PhysicsContact& contact) {
    const PhysicsShape* a = contact.getShapeA();
    const PhysicsShape* b = contact.getShapeB();
    if ((a->getCategoryBitmask() & b->getContactTestBitmask()) == 0 ||
        (a->getContactTestBitmask() & b->getCategoryBitmask()) == 0)
        contact.setNotificationEnable(false);
    bool collide;
    if (a->getGroup() != 0 && a->getGroup() == b->getGroup())
        collide = a->getGroup() > 0;  // a common group decides, whatever the masks say
    else
        collide = (a->getCategoryBitmask() & b->getCollisionBitmask()) != 0 &&
                  (b->getCategoryBitmask() & a->getCollisionBitmask()) != 0;
    if (contact.isNotificationEnabled()) dispatchContact(contact, static_cast<int>(PhysicsContact::EventCode::BEGIN));
    if (!collide) return false;
    const bool answer = contact.getResult();
    contact.setResult(true);
    return answer;
}

bool PhysicsWorld::collisionPreSolveCallback(PhysicsContact& contact) {
    // A pair without notification simply collides: ignoring its arbiter here would let the
    // library drop the collision itself until the shapes separate.
    if (!contact.isNotificationEnabled()) return true;
    dispatchContact(contact, static_cast<int>(PhysicsContact::EventCode::PRESOLVE));
    const bool answer = contact.getResult();
    contact.setResult(true);
    return answer;
}

void PhysicsWorld::collisionPostSolveCallback(PhysicsContact& contact) {
    if (contact.isNotificationEnabled()) dispatchContact(contact, static_cast<int>(PhysicsContact::EventCode::POSTSOLVE));
}

void PhysicsWorld::collisionSeparateCallback(PhysicsContact& contact) {
    if (contact.isNotificationEnabled()) dispatchContact(contact, static_cast<int>(PhysicsContact::EventCode::SEPARATE));
}

void PhysicsWorld::update(float delta) {
    runLockedChanges();
    for (PhysicsBody* body : addQueue) {
        bodies.pushBack(body);
        queueBodyAdd(body);
    }
    addQueue.clear();
    info->step(delta);
    const Vector<PhysicsBody*> stepped = bodies;
    for (PhysicsBody* body : stepped) body->update(delta);
}

} // namespace ge
