// ge::BaseLight and its kinds. Main thread only.
#include "3d/Light.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "2d/node/Scene.h"
#include "math/Mat4.h"

namespace ge {

namespace {
// Creates the light nodes and keeps the scene's light list in step with them. Each create function
// goes through this helper, which deletes a light whose init fails and hands a good one to
// autorelease, and then sets the light's own values. Entering a scene adds the light to the list
// and leaving removes it. Direction is not stored separately: it is written as a node rotation and
// read back from the node's transform.
template <typename T>
T* lightMake() {
    auto* light = new (std::nothrow) T();
    if (!light) return nullptr;
    if (!light->init()) {
        delete light;
        return nullptr;
    }
    light->autorelease();
    return light;
}
} // namespace

void BaseLight::onEnter() {
    if (Scene* scene = getScene()) {
        std::vector<Node*>& lights = scene->getLights();
        // The search keeps a light from being listed twice, which matters because onExit erases
        // only one entry.
        if (std::find(lights.begin(), lights.end(), this) == lights.end()) lights.push_back(this);
    }
    Node::onEnter();
}

void BaseLight::onExit() {
    if (Scene* scene = getScene()) {
        std::vector<Node*>& lights = scene->getLights();
        auto it = std::find(lights.begin(), lights.end(), this);
        if (it != lights.end()) lights.erase(it);
    }
    Node::onExit();
}

// Yaw turns about y and pitch tilts from the horizontal length p, so the direction needs no
// normalising. For example, (-1, 0, 0) gives yaw 90 and pitch 0 degrees, and (0, -1, -1) gives an
// x rotation of -45.
void BaseLight::orientAlong(const Vec3& d) {
    const float p = std::sqrt(d.x * d.x + d.z * d.z);
    const float yaw = std::atan2(-d.x, -d.z);
    const float pitch = std::atan2(-d.y, p);
    setRotation3D(Vec3(-pitch * 57.29578f, yaw * 57.29578f, 0));
}

Vec3 BaseLight::directionInParent() const {
    const Mat4& local = getNodeToParentTransform();
    // Elements 8 to 10 are the z column of the column-major matrix. Any scale in it stays in the
    // result, so the length need not be 1.
    return Vec3(-local.m[8], -local.m[9], -local.m[10]);
}

Vec3 BaseLight::directionInWorld() const {
    const Mat4 world = getNodeToWorldTransform();
    return Vec3(-world.m[8], -world.m[9], -world.m[10]);
}

DirectionLight* DirectionLight::create(const Vec3& direction, const Color3B& color) {
    DirectionLight* light = lightMake<DirectionLight>();
    if (!light) return nullptr;
    light->orientAlong(direction);
    light->setColor(color);
    return light;
}

PointLight* PointLight::create(const Vec3& position, const Color3B& color, float range) {
    PointLight* light = lightMake<PointLight>();
    if (!light) return nullptr;
    light->setPosition3D(position);
    light->setColor(color);
    light->range = range;
    return light;
}

SpotLight* SpotLight::create(const Vec3& direction, const Vec3& position, const Color3B& color, float innerAngle,
                             float outerAngle, float range) {
    SpotLight* light = lightMake<SpotLight>();
    if (!light) return nullptr;
    light->orientAlong(direction);
    light->setPosition3D(position);
    light->setColor(color);
    light->setInnerAngle(innerAngle);
    light->setOuterAngle(outerAngle);
    light->range = range;
    return light;
}

// The cosine is cached with the angle, so both must change together through this setter.
void SpotLight::setInnerAngle(float angle) {
    innerAngle = angle;
    cosInnerAngle = std::cos(angle);
}

void SpotLight::setOuterAngle(float angle) {
    outerAngle = angle;
    cosOuterAngle = std::cos(angle);
}

AmbientLight* AmbientLight::create(const Color3B& color) {
    AmbientLight* light = lightMake<AmbientLight>();
    if (!light) return nullptr;
    light->setColor(color);
    return light;
}

} // namespace ge
