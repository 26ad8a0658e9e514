// ge::PhysicsWorld: bodies, joints, the step, contact events, queries, debug drawing. Main thread.
// Sections: settings; bodies; joints; the space; delayed changes; stepping; contacts; queries;
// debug drawing.
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <new>
#include <typeinfo>
#include <utility>

#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsConvert.h"
#include "physics/PhysicsDebugDraw.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsJointInfo.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsShapeInfo.h"
#include "physics/PhysicsValueCheck.h"
#include "physics/PhysicsWorldInfo.h"

#include "2d/node/Scene.h"
#include "base/EventDispatcher.h"
#include "base/ScriptSupport.h"

namespace ge {

namespace {
template <class T>
bool worldErase(std::vector<T*>& list, const T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

template <class T>
bool worldContains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// One query at a time per context, so a callback may start another query of its own.
struct WorldQueryContext {
    PhysicsWorld& world;
    void* data;
    bool goOn = true;
};

PhysicsShape* worldShapeOf(const cpShape* shape) {
    PhysicsShapeInfo* info = PhysicsShapeInfo::find(shape);
    return info ? info->getShape() : nullptr;
}
} // namespace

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
    if (!info || !info->getSpace()) {
        delete info;
        info = nullptr;
        return false;
    }
    info->setGravity(physicsToCp(gravity));
    info->setCollisionHandler(this);
    return true;
}

PhysicsWorld::~PhysicsWorld() {
    // Scripts may still hold the world (the scene going away takes it along).
    ScriptEngineManager::forgetNativeObject(this, typeid(PhysicsWorld).name());
    if (info) {
        // Leaving the space, touching pairs separate; with the scene going away their contacts
        // must report nothing.
        info->silenceContacts();
        // Waiting changes first, so joints whose removal waits are freed with the others.
        while (hasDelayedChanges()) {
            flushJoints();
            flushBodies();
        }
        info->dropAllContacts();
        removeAllJoints(true);
        removeAllBodies();
    }
    lockedChanges.clear();
    delete info;
    delete debugDrawer;
}

bool PhysicsWorld::isLocked() const {
    return info->isLocked();
}

// [SECTION] settings

void PhysicsWorld::setGravity(const Vec2& value) {
    if (!PhysicsValueCheck::finite("PhysicsWorld::setGravity", "gravity", value)) return;
    gravity = value;
    info->setGravity(physicsToCp(gravity));
    for (PhysicsBody* body : bodies) body->syncCancellingForce();
}

void PhysicsWorld::setSpeed(float value) {
    if (value > 0.0f && !PhysicsValueCheck::finite("PhysicsWorld::setSpeed", "speed", value)) return;
    if (value >= 0.0f) speed = value;
}

void PhysicsWorld::setUpdateRate(int rate) {
    if (rate > 0) updateRate = rate;
}

void PhysicsWorld::setSubsteps(int steps) {
    if (steps < 1) return;
    // Every substep is a whole library step inside one frame.
    if (!PhysicsValueCheck::atMost("PhysicsWorld::setSubsteps", "substeps", steps, kMaxSubsteps)) return;
    substeps = steps;
    if (steps > 1) updateRate = 1;
}

void PhysicsWorld::step(float delta) {
    if (!PhysicsValueCheck::finite("PhysicsWorld::step", "delta", delta)) return;
    if (!autoStep) update(delta, true);
}

void PhysicsWorld::setDebugDrawMask(int mask) {
    if (mask == DEBUGDRAW_NONE) {
        delete debugDrawer;
        debugDrawer = nullptr;
    }
    debugDrawMask = mask;
}

// [SECTION] bodies

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || body->world == this) return;
    body->removeFromWorld();
    bodies.pushBack(body);
    body->world = this;
    queueBodyAdd(body);
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    if (!body || body->world != this) return;
    // Held until it is out of the list, which may hold its last count.
    RefPtr<PhysicsBody> keep(body);
    // A body never keeps its joints when it leaves a world. Each pass takes one joint off both
    // lists, so a joint listed twice (between a body and itself) is deleted once.
    while (!body->joints.empty()) {
        PhysicsJoint* joint = body->joints.front();
        removeJoint(joint, false);
        joint->bodyA->removeJoint(joint);
        joint->bodyB->removeJoint(joint);
        deleteJoint(joint);
    }
    queueBodyRemove(body);
    body->world = nullptr;
    bodies.eraseObject(body);
}

void PhysicsWorld::removeBody(int tag) {
    if (PhysicsBody* body = getBody(tag)) removeBody(body);
}

void PhysicsWorld::removeAllBodies() {
    for (PhysicsBody* body : bodies) {
        queueBodyRemove(body);
        body->world = nullptr;
    }
    bodies.clear();
}

PhysicsBody* PhysicsWorld::getBody(int tag) const {
    for (PhysicsBody* body : bodies)
        if (body->getTag() == tag) return body;
    return nullptr;
}

// [SECTION] joints

void PhysicsWorld::addJoint(PhysicsJoint* joint) {
    // A second add would put the constraints into the space twice, which the library refuses.
    if (!joint || joint->world == this) return;
    if (joint->world) joint->world->removeJoint(joint, false);
    joints.push_back(joint);
    joint->world = this;
    // A disabled joint joins the world but its constraints stay out until it is enabled.
    if (joint->isEnabled()) queueJointAdd(joint);
}

void PhysicsWorld::deleteJoint(PhysicsJoint* joint) {
    // Its constraints must leave the locked space before they are freed.
    if (joint->pendingWorld)
        joint->destroyMark = true;
    else
        delete joint;
}

void PhysicsWorld::removeJoint(PhysicsJoint* joint, bool destroy) {
    if (!joint || joint->world != this) return;
    queueJointRemove(joint);
    joints.erase(std::remove(joints.begin(), joints.end(), joint), joints.end());
    joint->world = nullptr;
    if (!destroy) return;
    joint->bodyA->removeJoint(joint);
    joint->bodyB->removeJoint(joint);
    deleteJoint(joint);
}

void PhysicsWorld::removeAllJoints(bool destroy) {
    const std::vector<PhysicsJoint*> all = joints;
    for (PhysicsJoint* joint : all) {
        queueJointRemove(joint);
        joint->world = nullptr;
        if (!destroy) continue;
        joint->bodyA->removeJoint(joint);
        joint->bodyB->removeJoint(joint);
        deleteJoint(joint);
    }
    joints.clear();
}

// [SECTION] the space

void PhysicsWorld::addBodyToSpace(PhysicsBody* body) {
    if (!body || !body->isEnabled()) return;
    if (cpBodyGetSpace(body->getBodyInfo()->getBody()) == info->getSpace()) return;
    // Unlike the shapes, a static library body joins too: the library wants a shape's body in
    // the space with it.
    info->addBody(*body->getBodyInfo());
    body->syncCancellingForce();
    for (PhysicsShape* shape : body->getShapes()) addShapeToSpace(shape);
}

void PhysicsWorld::removeBodyFromSpace(PhysicsBody* body) {
    if (!body) return;
    if (cpBodyGetSpace(body->getBodyInfo()->getBody()) != info->getSpace()) return;
    for (PhysicsShape* shape : body->getShapes()) removeShapeFromSpace(shape);
    info->removeBody(*body->getBodyInfo());
    body->syncCancellingForce();
}

void PhysicsWorld::addShapeToSpace(PhysicsShape* shape) {
    if (!shape || !shape->getBody()) return;
    if (cpBodyGetSpace(shape->getBody()->getBodyInfo()->getBody()) != info->getSpace()) return;
    info->addShape(*shape->getShapeInfo());
}

void PhysicsWorld::removeShapeFromSpace(PhysicsShape* shape) {
    if (shape) info->removeShape(*shape->getShapeInfo());
}

void PhysicsWorld::addJointToSpace(PhysicsJoint* joint) {
    if (joint && joint->getJointInfo()) info->addJoint(*joint->getJointInfo());
}

void PhysicsWorld::removeJointFromSpace(PhysicsJoint* joint) {
    if (joint && joint->getJointInfo()) info->removeJoint(*joint->getJointInfo());
}

// [SECTION] delayed changes

void PhysicsWorld::queueBodyAdd(PhysicsBody* body) {
    if (delayRemoveBodies.contains(body)) {
        delayRemoveBodies.eraseObject(body);
        return;
    }
    if (!isLocked()) {
        addBodyToSpace(body);
        return;
    }
    if (!delayAddBodies.contains(body)) delayAddBodies.pushBack(body);
    delayedChange = true;
}

void PhysicsWorld::queueBodyRemove(PhysicsBody* body) {
    if (delayAddBodies.contains(body)) {
        delayAddBodies.eraseObject(body);
        return;
    }
    if (!isLocked()) {
        removeBodyFromSpace(body);
        return;
    }
    if (!delayRemoveBodies.contains(body)) delayRemoveBodies.pushBack(body);
    delayedChange = true;
}

void PhysicsWorld::queueJointAdd(PhysicsJoint* joint) {
    if (worldErase(delayRemoveJoints, joint)) {
        joint->pendingWorld = nullptr;
        return;
    }
    if (!isLocked()) {
        addJointToSpace(joint);
        return;
    }
    if (!worldContains(delayAddJoints, joint)) delayAddJoints.push_back(joint);
    delayedChange = true;
}

void PhysicsWorld::queueJointRemove(PhysicsJoint* joint) {
    if (worldErase(delayAddJoints, joint)) return;
    if (!isLocked()) {
        removeJointFromSpace(joint);
        return;
    }
    if (!worldContains(delayRemoveJoints, joint)) delayRemoveJoints.push_back(joint);
    joint->pendingWorld = this;
    delayedChange = true;
}

bool PhysicsWorld::hasDelayedChanges() const {
    return !delayAddBodies.empty() || !delayRemoveBodies.empty() || !delayAddJoints.empty() ||
           !delayRemoveJoints.empty();
}

void PhysicsWorld::flushBodies() {
    if (isLocked()) return;
    const Vector<PhysicsBody*> additions = delayAddBodies;
    delayAddBodies.clear();
    for (PhysicsBody* body : additions) addBodyToSpace(body);
    const Vector<PhysicsBody*> removals = delayRemoveBodies;
    delayRemoveBodies.clear();
    for (PhysicsBody* body : removals) removeBodyFromSpace(body);
}

void PhysicsWorld::flushJoints() {
    if (isLocked()) return;
    const std::vector<PhysicsJoint*> additions = std::move(delayAddJoints);
    delayAddJoints.clear();
    for (PhysicsJoint* joint : additions) addJointToSpace(joint);
    const std::vector<PhysicsJoint*> removals = std::move(delayRemoveJoints);
    delayRemoveJoints.clear();
    for (PhysicsJoint* joint : removals) {
        removeJointFromSpace(joint);
        joint->pendingWorld = nullptr;
        if (joint->destroyMark) delete joint;
    }
}

void PhysicsWorld::queueLockedChange(LockedChange change, PhysicsBody* body, PhysicsShape* shape, bool flag) {
    lockedChanges.push_back({change, body, shape, flag});
    // One library callback per world and unlock; it runs the whole list in order.
    cpSpaceAddPostStepCallback(info->getSpace(), [](cpSpace*, void*, void* data) {
        static_cast<PhysicsWorld*>(data)->runLockedChanges();
    }, this, this);
}

void PhysicsWorld::runLockedChanges() {
    // A change may queue another (the space is unlocked now, so it runs at once).
    while (!lockedChanges.empty() && !isLocked()) {
        const PendingChange pending = std::move(lockedChanges.front());
        lockedChanges.erase(lockedChanges.begin());
        pending.change(this, pending.body, pending.shape, pending.flag);
    }
}

// [SECTION] stepping

void PhysicsWorld::stepSpace(float delta) {
    info->step(delta);
    // By index: a body's update may not add or remove bodies, but it must not be able to
    // invalidate the walk either.
    for (size_t i = 0; i < bodies.size(); ++i) bodies.at(i)->update(delta);
}

void PhysicsWorld::update(float delta, bool userCall) {
    // Inside a step or a query (a listener calling step) the flush below could never finish.
    if (isLocked()) return;
    // A contact listener may free the scene, and the world with it, inside the step: both go
    // once the step is over.
    const RefPtr<Node> keep = Node::holdWhileCalling(scene);
    runLockedChanges();
    if (delayedChange) {
        while (hasDelayedChanges()) {
            flushJoints();
            flushBodies();
        }
        delayedChange = false;
    }
    if (userCall) {
        stepSpace(delta);
    } else {
        accumulatedTime += delta;
        if (++updateRateCounter >= updateRate) {
            if (substeps >= 1) {
                const float dt = accumulatedTime * speed / static_cast<float>(substeps);
                for (int i = 0; i < substeps; ++i) stepSpace(dt);
            }
            updateRateCounter = 0;
            accumulatedTime = 0.0f;
        }
    }
    if (debugDrawMask != DEBUGDRAW_NONE) debugDraw();
}

// [SECTION] contacts

void PhysicsWorld::dispatchContact(PhysicsContact& contact, int code) {
    contact.setEventCode(static_cast<PhysicsContact::EventCode>(code));
    contact.setWorld(this);
    if (EventDispatcher* dispatcher = scene ? scene->getEventDispatcher() : nullptr) dispatcher->dispatchEvent(&contact);
}

bool PhysicsWorld::collisionBeginCallback(PhysicsContact& contact) {
    const PhysicsShape* a = contact.getShapeA();
    const PhysicsShape* b = contact.getShapeB();
    PhysicsBody* bodyA = a->getBody();
    PhysicsBody* bodyB = b->getBody();
    if (bodyA) {
        for (PhysicsJoint* joint : bodyA->getJoints()) {
            if (joint->isCollisionEnabled() || joint->world != this) continue;
            if (joint->otherBody(bodyA) == bodyB) {
                contact.setNotificationEnable(false);
                return false;
            }
        }
    }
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

// [SECTION] queries

void PhysicsWorld::rayCast(PhysicsRayCastCallback callback, const Vec2& point1, const Vec2& point2, void* data) {
    if (!callback) return;
    // The callback may free the scene, and the world with it, inside the query.
    const RefPtr<Node> keep = Node::holdWhileCalling(scene);
    struct RayContext : WorldQueryContext {
        PhysicsRayCastCallback& callback;
        Vec2 start, end;
    } context{{*this, data}, callback, point1, point2};
    cpSpaceSegmentQuery(
        info->getSpace(), physicsToCp(point1), physicsToCp(point2), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect, cpVect normal, cpFloat alpha, void* raw) {
            auto& c = *static_cast<RayContext*>(raw);
            PhysicsShape* found = worldShapeOf(shape);
            if (!found || !c.goOn) return;
            PhysicsRayCastInfo hit;
            hit.shape = found;
            hit.start = c.start;
            hit.end = c.end;
            const float t = static_cast<float>(alpha);
            hit.contact = c.start + (c.end - c.start) * t;
            hit.normal = physicsToVec2(normal);
            hit.fraction = t;
            c.goOn = c.callback(c.world, hit, c.data);
        },
        &context);
}

void PhysicsWorld::queryRect(PhysicsQueryRectCallback callback, const Rect& rect, void* data) {
    if (!callback) return;
    // The callback may free the scene, and the world with it, inside the query.
    const RefPtr<Node> keep = Node::holdWhileCalling(scene);
    struct RectContext : WorldQueryContext {
        PhysicsQueryRectCallback& callback;
    } context{{*this, data}, callback};
    const cpBB box = cpBBNew(rect.origin.x, rect.origin.y, rect.origin.x + rect.size.width,
                             rect.origin.y + rect.size.height);
    cpSpaceBBQuery(
        info->getSpace(), box, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, void* raw) {
            auto& c = *static_cast<RectContext*>(raw);
            PhysicsShape* found = worldShapeOf(shape);
            if (found && c.goOn) c.goOn = c.callback(c.world, *found, c.data);
        },
        &context);
}

void PhysicsWorld::queryPoint(PhysicsQueryPointCallback callback, const Vec2& point, void* data) {
    if (!callback) return;
    // The callback may free the scene, and the world with it, inside the query.
    const RefPtr<Node> keep = Node::holdWhileCalling(scene);
    struct PointContext : WorldQueryContext {
        PhysicsQueryPointCallback& callback;
    } context{{*this, data}, callback};
    cpSpacePointQuery(
        info->getSpace(), physicsToCp(point), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect, cpFloat, cpVect, void* raw) {
            auto& c = *static_cast<PointContext*>(raw);
            PhysicsShape* found = worldShapeOf(shape);
            if (found && c.goOn) c.goOn = c.callback(c.world, *found, c.data);
        },
        &context);
}

Vector<PhysicsShape*> PhysicsWorld::getShapes(const Vec2& point) const {
    Vector<PhysicsShape*> found;
    cpSpacePointQuery(
        info->getSpace(), physicsToCp(point), 0, CP_SHAPE_FILTER_ALL,
        [](cpShape* shape, cpVect, cpFloat, cpVect, void* raw) {
            if (PhysicsShape* s = worldShapeOf(shape)) static_cast<Vector<PhysicsShape*>*>(raw)->pushBack(s);
        },
        &found);
    return found;
}

PhysicsShape* PhysicsWorld::getShape(const Vec2& point) const {
    cpShape* shape = cpSpacePointQueryNearest(info->getSpace(), physicsToCp(point), 0, CP_SHAPE_FILTER_ALL, nullptr);
    return shape ? worldShapeOf(shape) : nullptr;
}

// [SECTION] debug drawing

void PhysicsWorld::debugDraw() {
    if (!debugDrawer) debugDrawer = PhysicsDebugDraw::construct(*this);
    if (!debugDrawer || bodies.empty()) return;
    if (!debugDrawer->begin()) return;
    if (debugDrawMask & DEBUGDRAW_SHAPE) {
        for (PhysicsBody* body : bodies) {
            if (!body->isEnabled()) continue;
            for (PhysicsShape* shape : body->getShapes()) debugDrawer->drawShape(*shape);
        }
    }
    if (debugDrawMask & DEBUGDRAW_JOINT) {
        for (PhysicsJoint* joint : joints) debugDrawer->drawJoint(*joint);
    }
    debugDrawer->end();
}

} // namespace ge
