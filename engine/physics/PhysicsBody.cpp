// ge::PhysicsBody: shapes, mass and moment totals, forces, damping, the node's pose. Main thread.
// Sections: shapes; mass and moment; switches; forces and motion; pose; collision filter; world and
// node.
#include "physics/PhysicsBody.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/Create.h"
#include "base/RefPtr.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsConvert.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsShapeInfo.h"
#include "physics/PhysicsValueCheck.h"
#include "physics/PhysicsWorld.h"
#include "physics/PhysicsWorldInfo.h"

namespace ge {

namespace {
// Wraps a Chipmunk body and keeps the engine's own record of its mass, moment, offsets and
// switches beside it. Shapes add their share to the totals, which go to the library body only
// while the body is dynamic. Changes the library refuses in a locked space are queued on the world
// and run again later. Poses flow both ways: the setters push the node's pose in with the offsets
// added, and update takes the simulated pose out, converts it to the parent's coordinates and
// writes it to the node.
constexpr double kRadiansPerDegree = -0.017453292519943295;  // clockwise degrees to library radians
constexpr double kDegreesPerRadian = -57.29577951308232;
// The mass and the moment that addMass and addMoment fall back to when removals leave nothing
// above zero.
constexpr float kMassDefault = 1.0f;
constexpr float kMomentDefault = 200.0f;

float clampUnit(float value) {
    // A NaN comes out as 0, because the inner max keeps its first argument when the comparison
    // fails.
    return std::min(1.0f, std::max(0.0f, value));
}
} // namespace

// Shared by all bodies and counted by Node::setPhysicsBody; while it is 0, nodes skip pushing
// their position and rotation.
size_t PhysicsBody::attachedCount = 0;

PhysicsBody* PhysicsBody::create() {
    return createAutoreleased(new (std::nothrow) PhysicsBody(), [](PhysicsBody* body) { return body->init(); });
}

PhysicsBody* PhysicsBody::create(float m) {
    return createAutoreleased(new (std::nothrow) PhysicsBody(), [m](PhysicsBody* body) {
        body->mass = m;
        // Marks the mass as chosen, so a shape adds to it instead of replacing it: a body made
        // with 5 that gets a shape of mass 2 ends at 7.
        body->massDefault = false;
        return body->init();
    });
}

PhysicsBody* PhysicsBody::create(float m, float i) {
    return createAutoreleased(new (std::nothrow) PhysicsBody(), [m, i](PhysicsBody* body) {
        body->mass = m;
        body->massDefault = false;
        body->moment = i;
        // As with the mass, moments of shapes added later go on top of the given one.
        body->momentDefault = false;
        return body->init();
    });
}

bool PhysicsBody::init() {
    // Reads mass and moment, so the create functions set those fields before they call init.
    info = new (std::nothrow) PhysicsBodyInfo(mass, moment);
    return info && info->getBody();
}

PhysicsBody* PhysicsBody::createWithShape(PhysicsShape* shape, bool edge) {
    // A shape that could not be created arrives as null, and no body is made for it.
    if (!shape) return nullptr;
    PhysicsBody* body = create();
    if (!body) return nullptr;
    body->addShape(shape);
    if (edge) {
        // Not setDynamic: the edge shape already made the mass infinite, and nothing moves yet.
        body->dynamic = false;
        body->info->setMotion(false, body->mass, body->moment);
    }
    return body;
}

PhysicsBody* PhysicsBody::createCircle(float radius, const PhysicsMaterial& m, const Vec2& offset) {
    return createWithShape(PhysicsShapeCircle::create(radius, m, offset), false);
}

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& m, const Vec2& offset) {
    return createWithShape(PhysicsShapeBox::create(size, m, offset), false);
}

PhysicsBody* PhysicsBody::createPolygon(const Vec2* points, int count, const PhysicsMaterial& m, const Vec2& offset) {
    return createWithShape(PhysicsShapePolygon::create(points, count, m, offset), false);
}

PhysicsBody* PhysicsBody::createEdgeSegment(const Vec2& a, const Vec2& b, const PhysicsMaterial& m, float border) {
    return createWithShape(PhysicsShapeEdgeSegment::create(a, b, m, border), true);
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& m, float border, const Vec2& offset) {
    return createWithShape(PhysicsShapeEdgeBox::create(size, m, border, offset), true);
}

PhysicsBody* PhysicsBody::createEdgePolygon(const Vec2* points, int count, const PhysicsMaterial& m, float border) {
    return createWithShape(PhysicsShapeEdgePolygon::create(points, count, m, border), true);
}

PhysicsBody* PhysicsBody::createEdgeChain(const Vec2* points, int count, const PhysicsMaterial& m, float border) {
    return createWithShape(PhysicsShapeEdgeChain::create(points, count, m, border), true);
}

PhysicsBody::~PhysicsBody() {
    // Comes first, while the shapes, joints and library body that the world may need for the
    // removal still exist.
    removeFromWorld();
    // Joints outside any world go too; each takes itself off the other body's list.
    while (!joints.empty()) PhysicsJoint::destroy(joints.back());
    // Free shapes keep living on the shared static library body.
    for (PhysicsShape* shape : shapes) {
        shape->body = nullptr;
        // Done before info is deleted, so that no shape is left pointing at the library body that
        // goes with it.
        shape->info->setBody(nullptr);
    }
    shapes.clear();
    delete info;
}

// [SECTION] shapes

PhysicsWorld* PhysicsBody::lockedSpaceWorld() const {
    // Asks the library body for its space instead of reading the world field, since the two can
    // differ while a removal is pending.
    cpSpace* space = cpBodyGetSpace(info->getBody());
    return space && cpSpaceIsLocked(space) ? PhysicsWorldInfo::worldOf(space) : nullptr;
}

// Queues the change and returns true when a locked space stands in the way; the caller must then
// return without touching anything. The queued function calls the same method again with the same
// arguments, so all its checks run anew at that time. It is a plain function pointer, so the
// lambdas passed here can capture nothing and get the body, shape and flag as parameters.
bool PhysicsBody::deferWhileLocked(void (*change)(PhysicsWorld*, PhysicsBody*, PhysicsShape*, bool),
                                   PhysicsShape* shape, bool flag) {
    // A body that has just left its world may still be in that world's locked space.
    PhysicsWorld* locked = world && world->isLocked() ? world : lockedSpaceWorld();
    // A shape moving over from a body of a locked world cannot leave that space yet either.
    if (!locked && shape && shape->body && shape->body->world && shape->body->world->isLocked())
        locked = shape->body->world;
    if (!locked) return false;
    locked->queueLockedChange(change, this, shape, flag);
    return true;
}

PhysicsShape* PhysicsBody::addShape(PhysicsShape* shape, bool addMassAndMoment) {
    if (!shape) return nullptr;
    // A shape already on this body is not counted twice.
    if (shapes.contains(shape)) return shape;
    if (deferWhileLocked([](PhysicsWorld*, PhysicsBody* b, PhysicsShape* s, bool f) { b->addShape(s, f); }, shape,
                         addMassAndMoment))
        return shape;
    // The previous body's removal may drop the last other reference.
    RefPtr<PhysicsShape> hold(shape);
    // Runs before the totals and the list change, so the shape has left its previous body by the
    // time this one counts it.
    shape->setBody(this);
    if (addMassAndMoment) {
        // The area is updated before addMass, which divides by it for the density: a first shape
        // of area 4 and mass 2 gives 0.5.
        area += shape->getArea();
        addMass(shape->getMass());
        addMoment(shape->getMoment());
    }
    shapes.pushBack(shape);
    if (world) world->addShapeToSpace(shape);
    return shape;
}

// Undoes addShape. The body keeps no record of which shapes were added with their mass, so the
// flag must match the one given to addShape, or the totals drift.
void PhysicsBody::removeShape(PhysicsShape* shape, bool reduceMassAndMoment) {
    if (!shape || !shapes.contains(shape)) return;
    if (deferWhileLocked([](PhysicsWorld*, PhysicsBody* b, PhysicsShape* s, bool f) { b->removeShape(s, f); },
                         shape, reduceMassAndMoment))
        return;
    if (reduceMassAndMoment) {
        area -= shape->getArea();
        addMass(-shape->getMass());
        addMoment(-shape->getMoment());
    }
    // The shape leaves the space while it still belongs to this body.
    if (world) world->removeShapeFromSpace(shape);
    // The list may hold the last reference, and setBody is still called on the shape after the
    // erase.
    RefPtr<PhysicsShape> hold(shape);
    shapes.eraseObject(shape);
    shape->setBody(nullptr);
}

void PhysicsBody::removeShape(int shapeTag, bool reduceMassAndMoment) {
    // Takes off only the first shape with this tag; others with the same tag stay.
    if (PhysicsShape* shape = getShape(shapeTag)) removeShape(shape, reduceMassAndMoment);
}

void PhysicsBody::removeAllShapes(bool reduceMassAndMoment) {
    if (deferWhileLocked([](PhysicsWorld*, PhysicsBody* b, PhysicsShape*, bool f) { b->removeAllShapes(f); },
                         nullptr, reduceMassAndMoment))
        return;
    // A copy, because removeShape erases from shapes while the loop runs.
    const Vector<PhysicsShape*> all = shapes;
    for (PhysicsShape* shape : all) removeShape(shape, reduceMassAndMoment);
}

PhysicsShape* PhysicsBody::getShape(int shapeTag) const {
    for (PhysicsShape* shape : shapes)
        if (shape->getTag() == shapeTag) return shape;
    return nullptr;
}

// [SECTION] mass and moment

bool PhysicsBody::carriesCancellingForce() const {
    // The force is needed only where gravity would act: on a dynamic body of finite mass whose
    // library body really is in the space of its world.
    return dynamic && world && !gravityEnabled && std::isfinite(mass) &&
           cpBodyGetSpace(info->getBody()) == world->getWorldInfo()->getSpace();
}

// Holds a body with gravity off in place by a force opposite to its weight. Only the difference
// from what is already applied is added: with gravity (0, -98) and mass 2 the force is (0, 196),
// and when the mass becomes 3 another (0, 98) follows. Call it after any change of mass, gravity,
// space or the dynamic switch.
void PhysicsBody::syncCancellingForce() {
    const Vec2 wanted = carriesCancellingForce() ? -world->getGravity() * mass : Vec2::ZERO;
    if (wanted == cancellingForce) return;
    // Straight to the library body: the force must also come off a body that has just become
    // static or immovable, which applyForce leaves alone.
    info->addForce(physicsToCp(wanted - cancellingForce), cpvzero);
    cancellingForce = wanted;
}

// Pushes the recorded mass and moment to the library body. A queued call reads the fields afresh
// when it runs, so after several changes in one step the last values count.
void PhysicsBody::applyMassChange() {
    PhysicsWorld* locked = lockedSpaceWorld();
    // An infinite mass turns the library body kinematic (and a finite one back), which the
    // library refuses inside a step or a query: that waits for the unlock.
    if (locked && info->changesType(dynamic, mass))
        locked->queueLockedChange([](PhysicsWorld*, PhysicsBody* b, PhysicsShape*, bool) { b->applyMassChange(); },
                                  this, nullptr, false);
    else
        info->setMotion(dynamic, mass, rotationEnabled ? moment : PHYSICS_INFINITY);
    // The weight follows the mass, so the cancelling force is brought up to date even when the
    // library's part had to wait.
    syncCancellingForce();
}

void PhysicsBody::addMass(float value) {
    if (value == PHYSICS_INFINITY) {
        mass = PHYSICS_INFINITY;
        massDefault = false;
        density = PHYSICS_INFINITY;
    } else if (value == -PHYSICS_INFINITY) {
        // Taking infinity away leaves no finite remainder to compute, so the mass stays as it is.
        return;
    } else {
        if (massDefault) {
            // A default mass is only a placeholder and gives way to the first real one: 1 plus a
            // shape of 5 gives 5, not 6.
            mass = 0.0f;
            massDefault = false;
        }
        if (mass + value > 0.0f) {
            mass += value;
        } else {
            // Removing that shape again gives 0, which is no usable mass, so the body returns to
            // the default 1 and the next shape replaces it.
            mass = kMassDefault;
            massDefault = true;
        }
        density = area > 0.0f ? mass / area : 0.0f;
    }
    // A static body only records the mass; setDynamic hands it to the library later.
    if (dynamic) applyMassChange();
}

// Follows the rules of addMass: the default 200 gives way to a first moment of 30, and taking
// those 30 off brings 200 back. An infinite moment is not changed by finite additions or removals.
void PhysicsBody::addMoment(float value) {
    if (value == PHYSICS_INFINITY) {
        moment = PHYSICS_INFINITY;
        momentDefault = false;
    } else if (value == -PHYSICS_INFINITY) {
        return;
    } else if (moment != PHYSICS_INFINITY) {
        if (momentDefault) {
            moment = 0.0f;
            momentDefault = false;
        }
        if (moment + value > 0.0f) {
            moment += value;
        } else {
            moment = kMomentDefault;
            momentDefault = true;
        }
    }
    // With rotation off the library body keeps an infinite moment, and the new value waits in the
    // field for setRotationEnable.
    if (rotationEnabled && dynamic) info->setMoment(moment);
}

void PhysicsBody::setMass(float value) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // values.
    if (!(value > 0.0f)) return;
    mass = value;
    // The mass now counts as chosen, so shapes added later add to it.
    massDefault = false;
    // Tested apart because a body without area would otherwise get density 0 despite its infinite
    // mass.
    if (std::isinf(mass))
        density = PHYSICS_INFINITY;
    else
        density = area > 0.0f ? mass / area : 0.0f;
    if (dynamic) applyMassChange();
}

void PhysicsBody::setMoment(float value) {
    moment = value;
    momentDefault = false;
    if (rotationEnabled && dynamic) info->setMoment(moment);
}

// [SECTION] switches

void PhysicsBody::setDynamic(bool value) {
    if (value == dynamic) return;
    if (deferWhileLocked([](PhysicsWorld*, PhysicsBody* b, PhysicsShape*, bool f) { b->setDynamic(f); }, nullptr,
                         value))
        return;
    cpBody* body = info->getBody();
    if (value) {
        dynamic = true;
        // Hands over the totals that shapes and setters recorded while the body was static.
        info->setMotion(true, mass, rotationEnabled ? moment : PHYSICS_INFINITY);
        // The static library body stayed in the space (its shapes need it there); as a dynamic
        // body with gravity off it now floats, as one that entered so would.
        syncCancellingForce();
    } else {
        // The library wakes only dynamic bodies, so this has to happen before the type changes.
        cpBodyActivate(body);
        cpBodySetVelocity(body, cpvzero);
        cpBodySetAngularVelocity(body, 0.0);
        // Must be false before resetForces, which would otherwise put the cancelling force back on
        // a body with gravity off.
        dynamic = false;
        info->setMotion(false, mass, moment);
        resetForces();
    }
}

void PhysicsBody::setRotationEnable(bool enable) {
    if (enable == rotationEnabled) return;
    rotationEnabled = enable;
    // The moment field is left alone, so turning rotation on again restores the value, including
    // changes made in between.
    if (dynamic) info->setMoment(enable ? moment : PHYSICS_INFINITY);
}

void PhysicsBody::setGravityEnable(bool enable) {
    if (enable == gravityEnabled) return;
    gravityEnabled = enable;
    syncCancellingForce();
}

void PhysicsBody::setEnable(bool enable) {
    if (enable == enabled) return;
    enabled = enable;
    // Outside a world only the flag is recorded; inside one the body is queued to join or leave.
    if (!world) return;
    if (enable)
        world->queueBodyAdd(this);
    else
        world->queueBodyRemove(this);
}

// A request to rest that the library could not carry out is dropped silently, so isResting is the
// way to learn whether the body sleeps.
void PhysicsBody::setResting(bool rest) {
    cpBody* body = info->getBody();
    cpSpace* space = cpBodyGetSpace(body);
    if (rest) {
        // The library stops the process for a body outside a space, a body that is not
        // dynamic, a locked space or one that lets nothing sleep.
        if (!space || cpSpaceIsLocked(space) || cpBodyGetType(body) != CP_BODY_TYPE_DYNAMIC ||
            cpSpaceGetSleepTimeThreshold(space) == INFINITY || cpBodyIsSleeping(body))
            return;
        cpBodySleep(body);
    } else if (cpBodyIsSleeping(body)) {
        cpBodyActivate(body);
    }
}

bool PhysicsBody::isResting() const {
    return cpBodyIsSleeping(info->getBody());
}

void PhysicsBody::setLinearDamping(float damping) {
    linearDamping = damping;
    // Lets update skip the damping step with one test while both values are 0.
    dampingOn = linearDamping != 0.0f || angularDamping != 0.0f;
}

void PhysicsBody::setAngularDamping(float damping) {
    angularDamping = damping;
    dampingOn = linearDamping != 0.0f || angularDamping != 0.0f;
}

// [SECTION] forces and motion

void PhysicsBody::applyForce(const Vec2& force) {
    applyForce(force, Vec2::ZERO);
}

void PhysicsBody::applyForce(const Vec2& force, const Vec2& offset) {
    if (!PhysicsValueCheck::finite("PhysicsBody::applyForce", "force", force) ||
        !PhysicsValueCheck::finite("PhysicsBody::applyForce", "offset", offset))
        return;
    // A static or immovable body takes no force, so nothing piles up on it that would act once it
    // becomes movable.
    if (!dynamic || !std::isfinite(mass)) return;
    info->addForce(physicsToCp(force), physicsToCp(offset));
}

void PhysicsBody::resetForces() {
    info->resetForces();
    // The cancelling force was cleared along with the others. If its record were kept,
    // syncCancellingForce would see no difference and a body with gravity off would start to fall.
    cancellingForce = Vec2::ZERO;
    syncCancellingForce();
}

void PhysicsBody::applyImpulse(const Vec2& impulse) {
    applyImpulse(impulse, Vec2::ZERO);
}

void PhysicsBody::applyImpulse(const Vec2& impulse, const Vec2& offset) {
    if (!PhysicsValueCheck::finite("PhysicsBody::applyImpulse", "impulse", impulse) ||
        !PhysicsValueCheck::finite("PhysicsBody::applyImpulse", "offset", offset))
        return;
    cpBody* body = info->getBody();
    // The offset is added to the body's position in world axes and does not turn with the body:
    // for a body at (100, 50), an offset of (10, 0) hits (110, 50) at any rotation.
    cpBodyApplyImpulseAtWorldPoint(body, physicsToCp(impulse), cpvadd(cpBodyGetPosition(body), physicsToCp(offset)));
}

void PhysicsBody::applyTorque(float torque) {
    if (!PhysicsValueCheck::finite("PhysicsBody::applyTorque", "torque", torque)) return;
    cpBodyActivate(info->getBody());
    info->setTorque(torque);
}

Vec2 PhysicsBody::getForce() const {
    return physicsToVec2(info->getForce());
}

float PhysicsBody::getTorque() const {
    return static_cast<float>(info->getTorque());
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
    if (!PhysicsValueCheck::finite("PhysicsBody::setVelocity", "velocity", velocity)) return;
    if (!dynamic) return;
    // The library does not move a sleeping body, so it is woken for the new velocity to take
    // effect.
    cpBodyActivate(info->getBody());
    cpBodySetVelocity(info->getBody(), physicsToCp(velocity));
}

Vec2 PhysicsBody::getVelocity() {
    return physicsToVec2(cpBodyGetVelocity(info->getBody()));
}

void PhysicsBody::setAngularVelocity(float velocity) {
    if (!PhysicsValueCheck::finite("PhysicsBody::setAngularVelocity", "angular velocity", velocity)) return;
    if (!dynamic) return;
    cpBodyActivate(info->getBody());
    cpBodySetAngularVelocity(info->getBody(), velocity);
}

float PhysicsBody::getAngularVelocity() {
    return static_cast<float>(cpBodyGetAngularVelocity(info->getBody()));
}

Vec2 PhysicsBody::getVelocityAtLocalPoint(const Vec2& point) {
    return physicsToVec2(cpBodyGetVelocityAtLocalPoint(info->getBody(), physicsToCp(point)));
}

Vec2 PhysicsBody::getVelocityAtWorldPoint(const Vec2& point) {
    return physicsToVec2(cpBodyGetVelocityAtWorldPoint(info->getBody(), physicsToCp(point)));
}

void PhysicsBody::setVelocityLimit(float limit) {
    if (!PhysicsValueCheck::limit("PhysicsBody::setVelocityLimit", "limit", limit)) return;
    // Woken so that the new limit applies to the body's motion from the next step.
    cpBodyActivate(info->getBody());
    info->setVelocityLimit(limit);
}

float PhysicsBody::getVelocityLimit() {
    return static_cast<float>(info->getVelocityLimit());
}

void PhysicsBody::setAngularVelocityLimit(float limit) {
    if (!PhysicsValueCheck::limit("PhysicsBody::setAngularVelocityLimit", "limit", limit)) return;
    cpBodyActivate(info->getBody());
    info->setAngularVelocityLimit(limit);
}

float PhysicsBody::getAngularVelocityLimit() {
    return static_cast<float>(info->getAngularVelocityLimit());
}

// [SECTION] pose

namespace {
// The library indexes the shapes of a static body once; moving one must tell it.
void reindexIfStatic(cpBody* body) {
    cpSpace* space = cpBodyGetSpace(body);
    // The library refuses a reindex while the space is locked, so none is tried then.
    if (space && !cpSpaceIsLocked(space) && cpBodyGetType(body) == CP_BODY_TYPE_STATIC)
        cpSpaceReindexShapesForBody(space, body);
}
} // namespace

void PhysicsBody::setPosition(const Vec2& position) {
    // The sum is checked because that is what reaches the library; a bad value leaves the pose and
    // the counter untouched.
    if (!PhysicsValueCheck::finite("PhysicsBody::setPosition", "position", position + positionOffset)) return;
    // With an offset of (5, 0), position (100, 50) puts the library body at (105, 50), and
    // getPosition takes the offset off again.
    cpBodySetPosition(info->getBody(), physicsToCp(position + positionOffset));
    reindexIfStatic(info->getBody());
    ++positionUpdates;
}

void PhysicsBody::setRotation(float degrees) {
    if (!PhysicsValueCheck::finite("PhysicsBody::setRotation", "rotation", degrees + rotationOffset)) return;
    // The offset is added in degrees before the conversion: 80 with an offset of 10 becomes 90
    // degrees, about -1.5708 radians, and getRotation gives 80 back.
    cpBodySetAngle(info->getBody(), (degrees + rotationOffset) * kRadiansPerDegree);
    reindexIfStatic(info->getBody());
    ++rotationUpdates;
}

Vec2 PhysicsBody::getPosition() const {
    return physicsToVec2(cpBodyGetPosition(info->getBody())) - positionOffset;
}

float PhysicsBody::getRotation() const {
    return static_cast<float>(cpBodyGetAngle(info->getBody()) * kDegreesPerRadian) - rotationOffset;
}

void PhysicsBody::setScale(float scale) {
    setScaleXY(scale, scale);
}

void PhysicsBody::setScaleXY(float sx, float sy) {
    if (!PhysicsValueCheck::finite("PhysicsBody::setScale", "scale", Vec2(sx, sy))) return;
    scaleX = sx;
    scaleY = sy;
    ++scaleUpdates;
    // Each shape keeps its own scale; update calls applyPendingScale on the shapes before it reads
    // the pose.
    for (PhysicsShape* shape : shapes) shape->setScaleXY(sx, sy);
}

void PhysicsBody::setScaleX(float sx) {
    if (!PhysicsValueCheck::finite("PhysicsBody::setScaleX", "scale", sx)) return;
    scaleX = sx;
    ++scaleUpdates;
    for (PhysicsShape* shape : shapes) shape->setScaleX(sx);
}

void PhysicsBody::setScaleY(float sy) {
    if (!PhysicsValueCheck::finite("PhysicsBody::setScaleY", "scale", sy)) return;
    scaleY = sy;
    ++scaleUpdates;
    for (PhysicsShape* shape : shapes) shape->setScaleY(sy);
}

void PhysicsBody::setPositionOffset(const Vec2& offset) {
    if (!PhysicsValueCheck::finite("PhysicsBody::setPositionOffset", "offset", offset)) return;
    if (offset.fuzzyEquals(positionOffset, 1.1920929e-7f)) return;
    // Read with the old offset and set again with the new one, so the reported position stays and
    // the library body moves: at 100, an offset going from 0 to 5 moves it from 100 to 105.
    const Vec2 position = getPosition();
    positionOffset = offset;
    setPosition(position);
}

void PhysicsBody::setRotationOffset(float degrees) {
    if (!PhysicsValueCheck::finite("PhysicsBody::setRotationOffset", "offset", degrees)) return;
    // A change of half a degree or less is ignored: going from 10 to 10.4 leaves 10.
    if (std::fabs(degrees - rotationOffset) <= 0.5f) return;
    const float rotation = getRotation();
    rotationOffset = degrees;
    setRotation(rotation);
}

Vec2 PhysicsBody::world2Local(const Vec2& point) {
    return physicsToVec2(cpBodyWorldToLocal(info->getBody(), physicsToCp(point)));
}

Vec2 PhysicsBody::local2World(const Vec2& point) {
    return physicsToVec2(cpBodyLocalToWorld(info->getBody(), physicsToCp(point)));
}

// [SECTION] collision filter

void PhysicsBody::setCategoryBitmask(uint32_t mask) {
    // The body stores no mask of its own, so this reaches only the shapes it has now; with none,
    // the call has no effect.
    for (PhysicsShape* shape : shapes) shape->setCategoryBitmask(mask);
}

uint32_t PhysicsBody::getCategoryBitmask() const {
    // The first shape speaks for all, even if the others were given different masks; a body
    // without shapes reports every bit set.
    return shapes.empty() ? 0xFFFFFFFFu : shapes.front()->getCategoryBitmask();
}

void PhysicsBody::setContactTestBitmask(uint32_t mask) {
    for (PhysicsShape* shape : shapes) shape->setContactTestBitmask(mask);
}

uint32_t PhysicsBody::getContactTestBitmask() const {
    // Without shapes the answer is 0, unlike the category and collision masks.
    return shapes.empty() ? 0u : shapes.front()->getContactTestBitmask();
}

void PhysicsBody::setCollisionBitmask(uint32_t mask) {
    for (PhysicsShape* shape : shapes) shape->setCollisionBitmask(mask);
}

uint32_t PhysicsBody::getCollisionBitmask() const {
    return shapes.empty() ? 0xFFFFFFFFu : shapes.front()->getCollisionBitmask();
}

void PhysicsBody::setGroup(int group) {
    for (PhysicsShape* shape : shapes) shape->setGroup(group);
}

int PhysicsBody::getGroup() const {
    return shapes.empty() ? 0 : shapes.front()->getGroup();
}

// [SECTION] world and node

void PhysicsBody::removeJoint(PhysicsJoint* joint) {
    // Only takes the joint off this list and leaves it alive; a joint that is not listed is
    // ignored.
    auto it = std::find(joints.begin(), joints.end(), joint);
    if (it != joints.end()) joints.erase(it);
}

void PhysicsBody::removeFromWorld() {
    if (world) world->removeBody(this);
}

// Writes the simulated pose to the node and then applies damping. A body without a node skips all
// of it, damping included.
void PhysicsBody::update(float delta) {
    if (!node) return;
    for (PhysicsShape* shape : shapes) shape->applyPendingScale();

    Scene* scene = world ? world->getScene() : nullptr;
    Node* parent = node->getParent();
    Vec2 position = getPosition();
    // The body moves in the scene's coordinates, the node in its parent's, so the position goes
    // through world space. Directly under the scene the two agree and no conversion is needed.
    if (parent && scene && parent != scene) position = parent->convertToNodeSpace(scene->convertToWorldSpace(position));
    cpBody* body = info->getBody();
    // Starts from the body's rotation in the scene; taking off the ancestors' turns leaves the
    // node's own. A body at 50 degrees under a parent at 20 gives the node 30, the reverse of the
    // sum in Node::updatePhysicsBodyRotation.
    float rotation = static_cast<float>(cpBodyGetAngle(body) * kDegreesPerRadian) - rotationOffset;
    // A node taken out of the scene while its body stayed has no chain up to it: all its
    // ancestors count.
    for (Node* ancestor = parent; ancestor && ancestor != scene; ancestor = ancestor->getParent())
        rotation -= ancestor->getRotation();

    // While these are set, the node's physics steps for position and rotation do not push the pose
    // back into this body, which would overwrite the simulated one with a rounded copy and count
    // as an update.
    positionResetTag = true;
    rotationResetTag = true;
    node->setPosition(position);
    node->setRotation(rotation);
    positionResetTag = false;
    rotationResetTag = false;

    // A sleeping body is skipped because setting its velocity would wake it.
    if (dampingOn && dynamic && !cpBodyIsSleeping(body)) {
        // With a delta of 0.1 and a damping of 2 the factor is 0.8, so a speed of 100 becomes 80.
        // A damping of 20 would give -1; the clamp makes that 0, so the body stops instead of
        // turning back.
        cpBodySetVelocity(body, cpvmult(cpBodyGetVelocity(body), clampUnit(1.0f - delta * linearDamping)));
        cpBodySetAngularVelocity(body, cpBodyGetAngularVelocity(body) * clampUnit(1.0f - delta * angularDamping));
    }
}

} // namespace ge
