// ge::PhysicsBodyInfo: the library body of one engine body. The library of this build has no
// infinite masses and no velocity limits, and it clears forces after every step: the record
// turns infinite masses into body types, clamps velocities in the library's velocity update
// and puts the engine's force and torque back before each integration. A body that a step would
// leave with a position, angle or velocity past the engine's floats or not finite (which the
// library stops the process for) is stopped where it stands instead. Main thread only.
#pragma once

#include <chipmunk/chipmunk.h>

namespace ge {

class PhysicsBodyInfo {
public:
    // A dynamic library body of the mass and moment (either may be infinite), or a null body
    // when the library cannot make one (see getBody).
    PhysicsBodyInfo(float mass, float moment);
    ~PhysicsBodyInfo();
    PhysicsBodyInfo(const PhysicsBodyInfo&) = delete;
    PhysicsBodyInfo& operator=(const PhysicsBodyInfo&) = delete;

    cpBody* getBody() const { return body; }

    // Dynamic with a finite mass gives a dynamic library body; dynamic with an infinite mass a
    // kinematic one (immovable by contacts, still moved by its velocity); static a static one.
    void setMotion(bool dynamic, float mass, float moment);
    // Whether setMotion with these values would change the library body's type.
    bool changesType(bool dynamic, float mass) const;
    // The library moment, only for a dynamic library body (infinity allowed).
    void setMoment(float moment);

    // The force and torque the body carries between steps.
    void addForce(const cpVect& force, const cpVect& offset);
    void setTorque(cpFloat torque);
    void resetForces();
    cpVect getForce() const { return force; }
    cpFloat getTorque() const { return torque; }

    void setVelocityLimit(cpFloat limit) { velocityLimit = limit; }
    void setAngularVelocityLimit(cpFloat limit) { angularVelocityLimit = limit; }
    cpFloat getVelocityLimit() const { return velocityLimit; }
    cpFloat getAngularVelocityLimit() const { return angularVelocityLimit; }

private:
    static void updateVelocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt);
    static void updatePosition(cpBody* body, cpFloat dt);
    // Finite values get there too (a stiff spring on a long lever arm, a force on a tiny mass):
    // when runaway, the body's velocities and forces are cleared, with a log line the first time.
    static bool stopRunaway(cpBody* body, bool runaway);

    cpBody* body = nullptr;
    cpVect force = cpvzero;
    cpFloat torque = 0;
    cpFloat velocityLimit = INFINITY;
    cpFloat angularVelocityLimit = INFINITY;
    bool stoppedOnce = false;
};

} // namespace ge
