// ge::PhysicsShape and ge::PhysicsMaterial: what scripts and the conversions see of a body's
// shape; the geometry and the solver belong to the physics subsystem. Main thread only.
#pragma once

#include "base/Ref.h"

namespace ge {

class PhysicsBody;

struct PhysicsMaterial {
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;

    PhysicsMaterial() = default;
    PhysicsMaterial(float aDensity, float aRestitution, float aFriction)
        : density(aDensity), restitution(aRestitution), friction(aFriction) {}
};

class PhysicsShape : public Ref {
public:
    ~PhysicsShape() override = default;

    PhysicsBody* getBody() const { return body; }
    const PhysicsMaterial& getMaterial() const { return material; }
    virtual void setMaterial(const PhysicsMaterial& value) { material = value; }

protected:
    PhysicsShape() = default;

    PhysicsBody* body = nullptr;  // not retained
    PhysicsMaterial material;
};

} // namespace ge
