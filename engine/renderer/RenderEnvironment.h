// ge::RenderEnvironment: what the renderer needs to know of the scene it draws, asked through
// this one door so that the renderer stays below the node tree: whether culling is against the
// window, and the running scene's lights as plain records. The director installs the scene's
// side. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "math/Vec3.h"

namespace ge {

enum class LightType : int {
    DIRECTION_LIGHT = 0,
    POINT_LIGHT = 1,
    SPOT_LIGHT = 2,
    AMBIENT_LIGHT = 3,
};

// One light of the running scene, in world space.
struct RenderLight {
    LightType type = LightType::AMBIENT_LIGHT;
    bool enabled = true;
    uint32_t flag = 1;           // matched against a mesh's light mask
    Vec3 color;                  // the light's colour times its intensity, 0 to 1 per channel
    Vec3 position;               // point and spot lights
    Vec3 direction;              // direction and spot lights, normalised
    float range = 0;             // point and spot lights; 0 means no fall-off
    float cosInnerAngle = 1;     // spot lights
    float cosOuterAngle = 1;
};

class RenderEnvironment {
public:
    virtual ~RenderEnvironment() = default;

    // False while a camera other than the running scene's default one is visiting: its view is
    // not the window's, so nothing is culled.
    virtual bool cullsAgainstWindow() const = 0;
    // Replaces lights with the running scene's lights, in the order they entered the scene.
    virtual void collectLights(std::vector<RenderLight>& lights) const = 0;

    // The installed environment; without one everything is culled against the window and no
    // light shines.
    static RenderEnvironment* getCurrent();
    // Not owned; null uninstalls.
    static void setCurrent(RenderEnvironment* environment);
};

} // namespace ge
