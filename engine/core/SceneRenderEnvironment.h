// ge::SceneRenderEnvironment: the renderer's view of the running scene, answered from the node
// tree (its default camera, its light nodes). The director installs it. Main thread only.
#pragma once

#include "renderer/RenderEnvironment.h"

namespace ge {

class SceneRenderEnvironment : public RenderEnvironment {
public:
    // The one instance the director installs.
    static SceneRenderEnvironment* getInstance();

    bool cullsAgainstWindow() const override;
    void collectLights(std::vector<RenderLight>& lights) const override;
};

} // namespace ge
