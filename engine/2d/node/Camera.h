// ge::Camera: a node that defines a view and a projection; node camera masks are tested against
// its flag, and a scene draws once through every camera registered with it. Main thread only.
#pragma once

#include <cstdint>

#include "2d/node/Node.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

namespace ge {

class Scene;

class Camera : public Node {
public:
    enum class Type : int32_t { PERSPECTIVE = 1, ORTHOGRAPHIC = 2 };

    // The default camera: follows the director's projection (initDefault).
    static Camera* create();
    static Camera* createPerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
    static Camera* createOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

    ~Camera() override;

    void setPosition3D(const Vec3& position) override;
    void onEnter() override;
    void onExit() override;
    // Turns the camera (its position stays) so that it faces the target.
    virtual void lookAt(const Vec3& target, const Vec3& up);

    // Sets the projection from the director's window size and projection; true.
    bool initDefault();

    const Mat4& getProjectionMatrix() const { return projection; }
    const Mat4& getViewMatrix() const;
    const Mat4& getViewProjectionMatrix() const;
    // Viewport point (y down, depth in [0, 1]) to world space.
    void unproject(const Size& viewport, const Vec3* src, Vec3* dst) const;

    uint16_t getCameraFlag() const { return cameraFlag; }
    void setCameraFlag(uint16_t flag) { cameraFlag = flag; }
    int32_t getType() const { return type; }

    Scene* getRegisteredScene() const { return scene; }
    void setScene(Scene* scene);

    // The camera whose view a scene is rendering, or null outside such a render.
    static const Camera* getVisitingCamera() { return s_visitingCamera; }
    static void setVisitingCamera(const Camera* camera) { s_visitingCamera = camera; }

protected:
    friend class Scene;
    Camera();

    static const Camera* s_visitingCamera;
    Scene* scene = nullptr;  // not held: the scene it entered, which clears it on exit and when it dies
    Mat4 projection;
    mutable Mat4 view;
    mutable Mat4 viewInv;
    mutable Mat4 viewProjection;
    mutable bool viewProjectionDirty = true;
    int32_t type = static_cast<int32_t>(Type::PERSPECTIVE);
    float fieldOfView = 0.0f;
    float zoomX = 0.0f;
    float zoomY = 0.0f;
    float aspectRatio = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    uint16_t cameraFlag = 1;
};

} // namespace ge
