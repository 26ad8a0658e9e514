// ge::Camera: a node that defines a view; node camera masks are tested against its flag.
// For now the flag and the process-wide visiting camera that the visit reads; the view,
// projection and scene registration come with the scene's own subsystem. Main thread only.
#pragma once

#include <cstdint>

#include "2d/Node.h"

namespace ge {

class Camera : public Node {
public:
    static Camera* create();

    ~Camera() override;

    uint16_t getCameraFlag() const { return cameraFlag; }
    void setCameraFlag(uint16_t flag) { cameraFlag = flag; }

    // The camera whose view a scene is rendering, or null outside such a render.
    static const Camera* getVisitingCamera() { return s_visitingCamera; }
    static void setVisitingCamera(const Camera* camera) { s_visitingCamera = camera; }

protected:
    Camera();

    static const Camera* s_visitingCamera;
    uint16_t cameraFlag = 1;
};

} // namespace ge
