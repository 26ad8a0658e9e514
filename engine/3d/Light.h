// ge::BaseLight and its kinds (direction, point, spot, ambient): light nodes that list
// themselves in their scene while they are in it, read by the mesh draw command; colour is the
// node's colour, position and orientation the node's. Main thread only.
#pragma once

#include <cstdint>

#include "2d/node/Node.h"
#include "math/Vec3.h"
#include "renderer/RenderEnvironment.h"  // LightType

namespace ge {

class BaseLight : public Node {
public:
    virtual LightType getLightType() const = 0;

    void setIntensity(float value) { intensity = value; }
    float getIntensity() const { return intensity; }
    // Matched against a mesh's light mask.
    void setLightFlag(uint32_t flag) { lightFlag = flag; }
    uint32_t getLightFlag() const { return lightFlag; }
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    void onEnter() override;
    void onExit() override;

    // Turns the node so that its -z axis points along the direction.
    void orientAlong(const Vec3& direction);

protected:
    BaseLight() = default;
    // The node's -z axis in its parent's space and in world space.
    Vec3 directionInParent() const;
    Vec3 directionInWorld() const;

    float intensity = 1.0f;
    uint32_t lightFlag = 1;
    bool enabled = true;
};

class DirectionLight : public BaseLight {
public:
    static DirectionLight* create(const Vec3& direction, const Color3B& color);
    LightType getLightType() const override { return LightType::DIRECTION_LIGHT; }
    void setDirection(const Vec3& direction) { orientAlong(direction); }
    Vec3 getDirection() const { return directionInParent(); }
    Vec3 getDirectionInWorld() const { return directionInWorld(); }
};

class PointLight : public BaseLight {
public:
    static PointLight* create(const Vec3& position, const Color3B& color, float range);
    LightType getLightType() const override { return LightType::POINT_LIGHT; }
    float getRange() const { return range; }
    void setRange(float value) { range = value; }

protected:
    float range = 0;
};

class SpotLight : public BaseLight {
public:
    // Angles in radians.
    static SpotLight* create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range);
    LightType getLightType() const override { return LightType::SPOT_LIGHT; }
    void setDirection(const Vec3& direction) { orientAlong(direction); }
    Vec3 getDirection() const { return directionInParent(); }
    Vec3 getDirectionInWorld() const { return directionInWorld(); }
    void setInnerAngle(float angle);
    void setOuterAngle(float angle);
    float getInnerAngle() const { return innerAngle; }
    float getOuterAngle() const { return outerAngle; }
    float getCosInnerAngle() const { return cosInnerAngle; }
    float getCosOuterAngle() const { return cosOuterAngle; }
    float getRange() const { return range; }
    void setRange(float value) { range = value; }

protected:
    float range = 0;
    float innerAngle = 0;
    float cosInnerAngle = 1;
    float outerAngle = 0;
    float cosOuterAngle = 1;
};

class AmbientLight : public BaseLight {
public:
    static AmbientLight* create(const Color3B& color);
    LightType getLightType() const override { return LightType::AMBIENT_LIGHT; }
};

} // namespace ge
