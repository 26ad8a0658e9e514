// ge::Camera. Main thread only.
#include "2d/Camera.h"

#include <new>

namespace ge {

const Camera* Camera::s_visitingCamera = nullptr;

Camera::Camera() = default;

Camera::~Camera() {
    // A camera destroyed while visited must not be read afterwards.
    if (s_visitingCamera == this) s_visitingCamera = nullptr;
}

Camera* Camera::create() {
    Camera* camera = new (std::nothrow) Camera();
    if (camera && camera->init()) {
        camera->autorelease();
        return camera;
    }
    delete camera;
    return nullptr;
}

} // namespace ge
