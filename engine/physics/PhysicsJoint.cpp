// ge::PhysicsJoint and its kinds. Main thread only.
// Sections: common; fixed; limit; pin; distance; spring; groove; rotary spring; rotary limit;
// ratchet; gear; motor.
#include "physics/PhysicsJoint.h"

#include <chipmunk/chipmunk.h>

#include <new>
#include <typeinfo>
#include <utility>

#include "2d/node/Node.h"
#include "base/ScriptSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsConvert.h"
#include "physics/PhysicsJointInfo.h"
#include "physics/PhysicsValueCheck.h"
#include "physics/PhysicsWorld.h"

namespace ge {

namespace {
// Builds each engine joint from one or two library constraints, lists it with its two bodies, and
// passes property reads and writes straight to the constraints. A construct checks its numbers,
// then make allocates the joint and runs the kind's init, which calls the common init first and
// adds its constraints to info after that. Nothing here puts a constraint into a space: enabling,
// disabling and removal go through the world. The property accessors use the first constraint in
// info, so they depend on an init that succeeded.
cpBody* jointLibraryBody(PhysicsBody* body) {
    return body->getBodyInfo()->getBody();
}

float jointNarrow(cpFloat value) {
    return static_cast<float>(value);
}
} // namespace

// Creation in two steps: allocate without throwing, then run the kind's own init with the
// forwarded arguments. If init fails, deleting the joint also takes it off the bodies' lists, so
// the caller receives either a complete joint or null.
template <class Joint, class... Args>
Joint* PhysicsJoint::make(Args&&... args) {
    Joint* joint = new (std::nothrow) Joint();
    if (joint && !joint->init(std::forward<Args>(args)...)) {
        delete joint;
        return nullptr;
    }
    return joint;
}

// [SECTION] common

PhysicsJoint::~PhysicsJoint() {
    // Scripts may still hold the joint.
    ScriptEngineManager::forgetNativeObject(this, typeid(PhysicsJoint).name());
    // Also a kind whose init failed after registering: no body keeps a deleted joint.
    if (bodyA) bodyA->removeJoint(this);
    if (bodyB) bodyB->removeJoint(this);
    // info is still null when init stopped before making it, and the delete then does nothing.
    delete info;
}

// The part of init that the kinds share, and the first thing each of them must call, since
// info->add needs the record made here. The record comes before the bodies are touched, so a
// failure up to that point leaves neither body listing the joint.
bool PhysicsJoint::init(PhysicsBody* a, PhysicsBody* b) {
    if (!a || !b) return false;
    info = new (std::nothrow) PhysicsJointInfo(this);
    if (!info) return false;
    bodyA = a;
    bodyB = b;
    bodyA->joints.push_back(this);
    bodyB->joints.push_back(this);
    return true;
}

void PhysicsJoint::setEnable(bool enable) {
    // Stops a repeated call from queueing the same change again.
    if (enable == enabled) return;
    enabled = enable;
    // Outside a world only the flag changes; there is no space to update.
    if (!world) return;
    if (enable)
        world->queueJointAdd(this);
    else
        world->queueJointRemove(this);
}

// Only stores the flag. The collide-bodies switch that the library keeps on each constraint is not
// set here.
void PhysicsJoint::setCollisionEnable(bool enable) {
    collisionEnabled = enable;
}

void PhysicsJoint::setMaxForce(float force) {
    if (!PhysicsValueCheck::limit("PhysicsJoint::setMaxForce", "force", force)) return;
    // Each constraint gets the full limit for itself. With 100 on a fixed joint, the pivot may use
    // a force of 100 and the gear, separately, a torque of 100.
    for (cpConstraint* constraint : info->getConstraints()) cpConstraintSetMaxForce(constraint, force);
}

// The first constraint can speak for all of them because setMaxForce gives them the same value.
// Until that is called the answer is infinity, the library's default, and a joint without
// constraints answers 0.
float PhysicsJoint::getMaxForce() const {
    const auto& constraints = info->getConstraints();
    return constraints.empty() ? 0.0f : jointNarrow(cpConstraintGetMaxForce(constraints.front()));
}

void PhysicsJoint::removeFormWorld() {
    // Passes false where destroy passes true in the same call: this is removal without giving the
    // joint up.
    if (world) world->removeJoint(this, false);
}

// Takes one of three ways, depending on whether the joint is in a world, is waiting to leave one,
// or belongs to none. In every case the caller must treat the pointer as gone afterwards.
void PhysicsJoint::destroy(PhysicsJoint* joint) {
    if (!joint) return;
    if (joint->world) {
        // The joint may no longer exist when this call returns, so nothing may read it after this
        // point.
        joint->world->removeJoint(joint, true);
        return;
    }
    // A removal still waiting in a locked space: its constraints must leave it before they go.
    if (joint->pendingWorld) {
        // The bodies let go of the joint at once, although the object has to outlive this call.
        // destroyMark records that the deletion is still owed.
        joint->bodyA->removeJoint(joint);
        joint->bodyB->removeJoint(joint);
        joint->destroyMark = true;
        return;
    }
    // The destructor makes these two calls again if the body pointers are still set, so
    // removeJoint must cope with a joint that is no longer listed.
    joint->bodyA->removeJoint(joint);
    joint->bodyB->removeJoint(joint);
    delete joint;
}

// [SECTION] fixed

PhysicsJointFixed* PhysicsJointFixed::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr) {
    if (!PhysicsValueCheck::finite("PhysicsJointFixed::construct", "anchor", anchr)) return nullptr;
    return make<PhysicsJointFixed>(a, b, anchr);
}

bool PhysicsJointFixed::init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr) {
    // Both nodes move to the anchor: a body without a node has nothing to move.
    if (!a || !b || !a->getNode() || !b->getNode()) return false;
    if (!PhysicsJoint::init(a, b)) return false;
    // The move has to come before the pivot is made: the library converts the world anchor into a
    // local anchor for each body at creation, from where the bodies are at that moment.
    a->getNode()->setPosition(anchr);
    b->getNode()->setPosition(anchr);
    info->add(cpPivotJointNew(jointLibraryBody(a), jointLibraryBody(b), physicsToCp(anchr)));
    // The pivot alone would let the bodies turn about the anchor. A gear of phase 0 and ratio 1
    // keeps their angles equal, so bodies that start at different angles are turned towards each
    // other.
    info->add(cpGearJointNew(jointLibraryBody(a), jointLibraryBody(b), 0, 1));
    // A constraint that is missing from the record fails the init, and make then deletes the
    // joint.
    if (info->getConstraints().size() != 2) return false;
    // Both bodies sit on the same anchor, so contacts between them would push against the pivot.
    setCollisionEnable(false);
    return true;
}

// [SECTION] limit

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2, float min, float max) {
    constexpr const char* call = "PhysicsJointLimit::construct";
    if (!PhysicsValueCheck::finite(call, "anchor 1", anchr1) || !PhysicsValueCheck::finite(call, "anchor 2", anchr2) || !PhysicsValueCheck::finite(call, "min", min) ||
        !PhysicsValueCheck::finite(call, "max", max))
        return nullptr;
    return make<PhysicsJointLimit>(a, b, anchr1, anchr2, min, max);
}

PhysicsJointLimit* PhysicsJointLimit::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                const Vec2& anchr2) {
    // The bodies are used on the next line, before the common init would have refused a null one.
    if (!a || !b) return nullptr;
    // The present distance between the anchors becomes the maximum: world anchors at (0, 0) and
    // (30, 40) give a range of 0 to 50, like a rope that is just taut.
    return construct(a, b, anchr1, anchr2, 0, b->local2World(anchr2).distance(a->local2World(anchr1)));
}

bool PhysicsJointLimit::init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2, float min,
                             float max) {
    if (!PhysicsJoint::init(a, b)) return false;
    // The anchors are in each body's own coordinates, unlike the world anchor of the pin and fixed
    // joints. The distance between them is free from min to max.
    info->add(cpSlideJointNew(jointLibraryBody(a), jointLibraryBody(b), physicsToCp(anchr1), physicsToCp(anchr2), min, max));
    return info->getConstraints().size() == 1;
}

// Defines a getter and a checked setter on the joint's first constraint. The names are also turned
// into text, so a refused value is reported under, for example, "PhysicsJointLimit::setAnchr1".
// front() needs a list that is not empty, which the size check at the end of each init ensures.
#define GE_JOINT_VEC_PROPERTY(Kind, Name, Getter, Setter)                                           \
    Vec2 Kind::get##Name() const { return physicsToVec2(Getter(info->getConstraints().front())); } \
    void Kind::set##Name(const Vec2& value) {                                                       \
        if (!PhysicsValueCheck::finite(#Kind "::set" #Name, #Name, value)) return;                  \
        Setter(info->getConstraints().front(), physicsToCp(value));                                 \
    }
// Separate from the setter so that a property with a stricter check, the gear's ratio, can write
// its own.
#define GE_JOINT_FLOAT_PROPERTY_GETTER(Kind, Name, Getter) \
    float Kind::get##Name() const { return jointNarrow(Getter(info->getConstraints().front())); }
// The float widens to the library's double without loss, so a value that was set reads back
// exactly.
#define GE_JOINT_FLOAT_PROPERTY(Kind, Name, Getter, Setter)                        \
    GE_JOINT_FLOAT_PROPERTY_GETTER(Kind, Name, Getter)                             \
    void Kind::set##Name(float value) {                                            \
        if (!PhysicsValueCheck::finite(#Kind "::set" #Name, #Name, value)) return; \
        Setter(info->getConstraints().front(), value);                             \
    }

// These setters act on the live constraint and also wake its two bodies, so a changed limit
// reaches a sleeping pair.
GE_JOINT_VEC_PROPERTY(PhysicsJointLimit, Anchr1, cpSlideJointGetAnchorA, cpSlideJointSetAnchorA)
GE_JOINT_VEC_PROPERTY(PhysicsJointLimit, Anchr2, cpSlideJointGetAnchorB, cpSlideJointSetAnchorB)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointLimit, Min, cpSlideJointGetMin, cpSlideJointSetMin)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointLimit, Max, cpSlideJointGetMax, cpSlideJointSetMax)

// [SECTION] pin

PhysicsJointPin* PhysicsJointPin::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr) {
    if (!PhysicsValueCheck::finite("PhysicsJointPin::construct", "anchor", anchr)) return nullptr;
    return make<PhysicsJointPin>(a, b, anchr);
}

bool PhysicsJointPin::init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr) {
    if (!PhysicsJoint::init(a, b)) return false;
    // The anchor is a world point, fixed to each body from its position now. The nodes are not
    // moved, and with no gear beside the pivot the bodies turn freely about it.
    info->add(cpPivotJointNew(jointLibraryBody(a), jointLibraryBody(b), physicsToCp(anchr)));
    return info->getConstraints().size() == 1;
}

// [SECTION] distance

PhysicsJointDistance* PhysicsJointDistance::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                      const Vec2& anchr2) {
    constexpr const char* call = "PhysicsJointDistance::construct";
    if (!PhysicsValueCheck::finite(call, "anchor 1", anchr1) || !PhysicsValueCheck::finite(call, "anchor 2", anchr2)) return nullptr;
    return make<PhysicsJointDistance>(a, b, anchr1, anchr2);
}

bool PhysicsJointDistance::init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2) {
    if (!PhysicsJoint::init(a, b)) return false;
    // What the library calls a pin joint is a rigid rod. It takes its length from the anchors'
    // distance at creation, so anchors 50 apart stay 50 apart until setDistance changes it.
    info->add(cpPinJointNew(jointLibraryBody(a), jointLibraryBody(b), physicsToCp(anchr1), physicsToCp(anchr2)));
    return info->getConstraints().size() == 1;
}

GE_JOINT_FLOAT_PROPERTY(PhysicsJointDistance, Distance, cpPinJointGetDist, cpPinJointSetDist)

// [SECTION] spring

PhysicsJointSpring* PhysicsJointSpring::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1,
                                                  const Vec2& anchr2, float stiffness, float damping) {
    constexpr const char* call = "PhysicsJointSpring::construct";
    if (!PhysicsValueCheck::finite(call, "anchor 1", anchr1) || !PhysicsValueCheck::finite(call, "anchor 2", anchr2) || !PhysicsValueCheck::finite(call, "stiffness", stiffness) ||
        !PhysicsValueCheck::finite(call, "damping", damping))
        return nullptr;
    return make<PhysicsJointSpring>(a, b, anchr1, anchr2, stiffness, damping);
}

bool PhysicsJointSpring::init(PhysicsBody* a, PhysicsBody* b, const Vec2& anchr1, const Vec2& anchr2,
                              float stiffness, float damping) {
    if (!PhysicsJoint::init(a, b)) return false;
    // Must follow the common init, which rules out null bodies. With the present distance as rest
    // length, the spring starts without pull: anchors 80 apart give a rest length of 80.
    const float restLength = b->local2World(anchr2).distance(a->local2World(anchr1));
    info->add(cpDampedSpringNew(jointLibraryBody(a), jointLibraryBody(b), physicsToCp(anchr1), physicsToCp(anchr2), restLength,
                                stiffness, damping));
    return info->getConstraints().size() == 1;
}

GE_JOINT_VEC_PROPERTY(PhysicsJointSpring, Anchr1, cpDampedSpringGetAnchorA, cpDampedSpringSetAnchorA)
GE_JOINT_VEC_PROPERTY(PhysicsJointSpring, Anchr2, cpDampedSpringGetAnchorB, cpDampedSpringSetAnchorB)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointSpring, RestLength, cpDampedSpringGetRestLength, cpDampedSpringSetRestLength)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointSpring, Stiffness, cpDampedSpringGetStiffness, cpDampedSpringSetStiffness)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointSpring, Damping, cpDampedSpringGetDamping, cpDampedSpringSetDamping)

// [SECTION] groove

PhysicsJointGroove* PhysicsJointGroove::construct(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA,
                                                  const Vec2& grooveB, const Vec2& anchr2) {
    constexpr const char* call = "PhysicsJointGroove::construct";
    if (!PhysicsValueCheck::finite(call, "groove A", grooveA) || !PhysicsValueCheck::finite(call, "groove B", grooveB) || !PhysicsValueCheck::finite(call, "anchor 2", anchr2))
        return nullptr;
    return make<PhysicsJointGroove>(a, b, grooveA, grooveB, anchr2);
}

bool PhysicsJointGroove::init(PhysicsBody* a, PhysicsBody* b, const Vec2& grooveA, const Vec2& grooveB,
                              const Vec2& anchr2) {
    if (!PhysicsJoint::init(a, b)) return false;
    // The groove ends are in the coordinates of body a and the anchor in those of body b, which
    // slides along the segment between the ends.
    info->add(cpGrooveJointNew(jointLibraryBody(a), jointLibraryBody(b), physicsToCp(grooveA), physicsToCp(grooveB),
                               physicsToCp(anchr2)));
    return info->getConstraints().size() == 1;
}

GE_JOINT_VEC_PROPERTY(PhysicsJointGroove, GrooveA, cpGrooveJointGetGrooveA, cpGrooveJointSetGrooveA)
GE_JOINT_VEC_PROPERTY(PhysicsJointGroove, GrooveB, cpGrooveJointGetGrooveB, cpGrooveJointSetGrooveB)
GE_JOINT_VEC_PROPERTY(PhysicsJointGroove, Anchr2, cpGrooveJointGetAnchorB, cpGrooveJointSetAnchorB)

// [SECTION] rotary spring

PhysicsJointRotarySpring* PhysicsJointRotarySpring::construct(PhysicsBody* a, PhysicsBody* b, float stiffness,
                                                              float damping) {
    constexpr const char* call = "PhysicsJointRotarySpring::construct";
    if (!PhysicsValueCheck::finite(call, "stiffness", stiffness) || !PhysicsValueCheck::finite(call, "damping", damping)) return nullptr;
    return make<PhysicsJointRotarySpring>(a, b, stiffness, damping);
}

bool PhysicsJointRotarySpring::init(PhysicsBody* a, PhysicsBody* b, float stiffness, float damping) {
    if (!PhysicsJoint::init(a, b)) return false;
    // The library measures the rest angle as it measures body angles (radians,
    // counter-clockwise), not in the engine's clockwise degrees.
    const cpFloat restAngle = cpBodyGetAngle(jointLibraryBody(b)) - cpBodyGetAngle(jointLibraryBody(a));
    info->add(cpDampedRotarySpringNew(jointLibraryBody(a), jointLibraryBody(b), restAngle, stiffness, damping));
    return info->getConstraints().size() == 1;
}

// The rest angle passes through unconverted, so callers read and write the library's radians.
GE_JOINT_FLOAT_PROPERTY(PhysicsJointRotarySpring, RestAngle, cpDampedRotarySpringGetRestAngle,
                        cpDampedRotarySpringSetRestAngle)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointRotarySpring, Stiffness, cpDampedRotarySpringGetStiffness,
                        cpDampedRotarySpringSetStiffness)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointRotarySpring, Damping, cpDampedRotarySpringGetDamping,
                        cpDampedRotarySpringSetDamping)

// [SECTION] rotary limit

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b, float min, float max) {
    constexpr const char* call = "PhysicsJointRotaryLimit::construct";
    if (!PhysicsValueCheck::finite(call, "min", min) || !PhysicsValueCheck::finite(call, "max", max)) return nullptr;
    return make<PhysicsJointRotaryLimit>(a, b, min, max);
}

PhysicsJointRotaryLimit* PhysicsJointRotaryLimit::construct(PhysicsBody* a, PhysicsBody* b) {
    // A range of 0 to 0 leaves no room for relative rotation and holds the two angles equal.
    return construct(a, b, 0, 0);
}

bool PhysicsJointRotaryLimit::init(PhysicsBody* a, PhysicsBody* b, float min, float max) {
    if (!PhysicsJoint::init(a, b)) return false;
    // The limits are radians for the angle of b minus that of a: -0.5 and 0.5 let b turn half a
    // radian to either side of a.
    info->add(cpRotaryLimitJointNew(jointLibraryBody(a), jointLibraryBody(b), min, max));
    return info->getConstraints().size() == 1;
}

GE_JOINT_FLOAT_PROPERTY(PhysicsJointRotaryLimit, Min, cpRotaryLimitJointGetMin, cpRotaryLimitJointSetMin)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointRotaryLimit, Max, cpRotaryLimitJointGetMax, cpRotaryLimitJointSetMax)

// [SECTION] ratchet

PhysicsJointRatchet* PhysicsJointRatchet::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet) {
    constexpr const char* call = "PhysicsJointRatchet::construct";
    if (!PhysicsValueCheck::finite(call, "phase", phase) || !PhysicsValueCheck::finite(call, "ratchet", ratchet)) return nullptr;
    return make<PhysicsJointRatchet>(a, b, phase, ratchet);
}

bool PhysicsJointRatchet::init(PhysicsBody* a, PhysicsBody* b, float phase, float ratchet) {
    if (!PhysicsJoint::init(a, b)) return false;
    // ratchet is the angle between two clicks and its sign sets the free direction; phase shifts
    // where the clicks lie. A ratchet of 0.5 catches at every half radian.
    info->add(cpRatchetJointNew(jointLibraryBody(a), jointLibraryBody(b), phase, ratchet));
    return info->getConstraints().size() == 1;
}

// The library moves the angle on as the ratchet clicks, so getAngle can change without a call to
// setAngle.
GE_JOINT_FLOAT_PROPERTY(PhysicsJointRatchet, Angle, cpRatchetJointGetAngle, cpRatchetJointSetAngle)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointRatchet, Phase, cpRatchetJointGetPhase, cpRatchetJointSetPhase)
GE_JOINT_FLOAT_PROPERTY(PhysicsJointRatchet, Ratchet, cpRatchetJointGetRatchet, cpRatchetJointSetRatchet)

// [SECTION] gear

PhysicsJointGear* PhysicsJointGear::construct(PhysicsBody* a, PhysicsBody* b, float phase, float ratio) {
    constexpr const char* call = "PhysicsJointGear::construct";
    // The ratio has a stricter check than the phase, the same one that setRatio applies later.
    if (!PhysicsValueCheck::finite(call, "phase", phase) || !PhysicsValueCheck::finiteNonZero(call, "ratio", ratio)) return nullptr;
    return make<PhysicsJointGear>(a, b, phase, ratio);
}

bool PhysicsJointGear::init(PhysicsBody* a, PhysicsBody* b, float phase, float ratio) {
    if (!PhysicsJoint::init(a, b)) return false;
    // The joint keeps b's angle times the ratio, less a's angle, equal to the phase. With ratio 2
    // and phase 0, b at 1 radian goes with a at 2.
    info->add(cpGearJointNew(jointLibraryBody(a), jointLibraryBody(b), phase, ratio));
    return info->getConstraints().size() == 1;
}

GE_JOINT_FLOAT_PROPERTY(PhysicsJointGear, Phase, cpGearJointGetPhase, cpGearJointSetPhase)
GE_JOINT_FLOAT_PROPERTY_GETTER(PhysicsJointGear, Ratio, cpGearJointGetRatio)

// The library divides by the ratio.
void PhysicsJointGear::setRatio(float value) {
    if (!PhysicsValueCheck::finiteNonZero("PhysicsJointGear::setRatio", "ratio", value)) return;
    cpGearJointSetRatio(info->getConstraints().front(), value);
}

// [SECTION] motor

PhysicsJointMotor* PhysicsJointMotor::construct(PhysicsBody* a, PhysicsBody* b, float rate) {
    if (!PhysicsValueCheck::finite("PhysicsJointMotor::construct", "rate", rate)) return nullptr;
    return make<PhysicsJointMotor>(a, b, rate);
}

bool PhysicsJointMotor::init(PhysicsBody* a, PhysicsBody* b, float rate) {
    if (!PhysicsJoint::init(a, b)) return false;
    // The rate is a relative angular velocity in radians per second. With the default infinite
    // maximum force the motor holds it against any load; setMaxForce makes it yield.
    info->add(cpSimpleMotorNew(jointLibraryBody(a), jointLibraryBody(b), rate));
    return info->getConstraints().size() == 1;
}

// A rate of 0 does not switch the motor off: it then works as a brake against relative rotation.
GE_JOINT_FLOAT_PROPERTY(PhysicsJointMotor, Rate, cpSimpleMotorGetRate, cpSimpleMotorSetRate)

#undef GE_JOINT_VEC_PROPERTY
#undef GE_JOINT_FLOAT_PROPERTY
#undef GE_JOINT_FLOAT_PROPERTY_GETTER

} // namespace ge
