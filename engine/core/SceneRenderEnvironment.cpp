// The running scene as the renderer sees it.
#include "core/SceneRenderEnvironment.h"

#include "2d/node/Camera.h"
#include "2d/node/Scene.h"
#include "3d/Light.h"
#include "base/Director.h"

namespace ge {

namespace {

// Answers the renderer's questions about the running scene, asking the director for it on each
// call, so no scene or light is kept between calls. The light query walks the scene's light nodes
// and copies them into plain records, with the two helpers below supplying colour and world
// position. The culling query compares the visiting camera with the scene's default one. Both also
// have an answer when no scene runs.
Vec3 sceneLightColor(const BaseLight& light) {
    const Color3B& c = light.getDisplayedColor();
    const float k = light.getIntensity() / 255.0f;
    return Vec3(c.r * k, c.g * k, c.b * k);
}

Vec3 sceneLightPosition(const BaseLight& light) {
    const Mat4 world = light.getNodeToWorldTransform();
    // Elements 12 to 14 hold the translation of a column-major matrix, here the light's origin in
    // world space.
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

} // namespace

SceneRenderEnvironment* SceneRenderEnvironment::getInstance() {
    static SceneRenderEnvironment environment;
    return &environment;
}

bool SceneRenderEnvironment::cullsAgainstWindow() const {
    Scene* scene = Director::getInstance()->getRunningScene();
    // True without a scene or while the default camera is visiting; during another camera's visit
    // it is false.
    return !scene || scene->getDefaultCamera() == Camera::getVisitingCamera();
}

void SceneRenderEnvironment::collectLights(std::vector<RenderLight>& lights) const {
    lights.clear();
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return;
    for (Node* node : scene->getLights()) {
        const auto* light = dynamic_cast<const BaseLight*>(node);
        // A node that is no BaseLight is skipped, while a disabled light is still recorded with
        // enabled false.
        if (!light) continue;
        RenderLight record;
        record.type = light->getLightType();
        record.enabled = light->isEnabled();
        record.flag = light->getLightFlag();
        record.color = sceneLightColor(*light);
        switch (record.type) {
        case LightType::DIRECTION_LIGHT:
            record.direction = static_cast<const DirectionLight*>(light)->getDirectionInWorld().getNormalized();
            break;
        case LightType::POINT_LIGHT:
            record.position = sceneLightPosition(*light);
            record.range = static_cast<const PointLight*>(light)->getRange();
            break;
        case LightType::SPOT_LIGHT: {
            const auto* spot = static_cast<const SpotLight*>(light);
            record.position = sceneLightPosition(*light);
            record.direction = spot->getDirectionInWorld().getNormalized();
            record.range = spot->getRange();
            record.cosInnerAngle = spot->getCosInnerAngle();
            record.cosOuterAngle = spot->getCosOuterAngle();
            break;
        }
        case LightType::AMBIENT_LIGHT: break;
        }
        lights.push_back(record);
    }
}

} // namespace ge
