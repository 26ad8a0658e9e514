// ge::Camera: view and projection matrices, look-at, unprojection and registration with the
// scene at the root of the camera's tree. Main thread only.
#include "2d/node/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "2d/node/Scene.h"
#include "base/Director.h"
#include "math/Quaternion.h"
#include "math/Vec4.h"

namespace ge {

// Builds a camera's projection once, when it is created, and derives the view matrix on demand
// from the node's world transform. The getters chain: the combined matrix first refreshes the
// view, which compares the world transform with the last one seen and sets a shared dirty flag,
// and unprojection inverts the combined result. Entering a scene puts the camera in that scene's
// list, and leaving it or being destroyed takes it out, so the list and the camera's scene pointer
// change together.
const Camera* Camera::s_visitingCamera = nullptr;

Camera::Camera() = default;

Camera::~Camera() {
    // A camera destroyed while visited must not be read afterwards.
    if (s_visitingCamera == this) s_visitingCamera = nullptr;
    // Takes this camera out of its scene's list, which would otherwise keep a pointer to a deleted
    // object.
    setScene(nullptr);
}

Camera* Camera::create() {
    Camera* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->initDefault();
    camera->autorelease();
    return camera;
}

Camera* Camera::createPerspective(float fov, float aspect, float nearP, float farP) {
    Camera* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->fieldOfView = fov;
    camera->aspectRatio = aspect;
    camera->nearPlane = nearP;
    camera->farPlane = farP;
    camera->type = static_cast<int32_t>(Type::PERSPECTIVE);
    Mat4::createPerspective(fov, aspect, nearP, farP, &camera->projection);
    // The view getter raises this flag only when the world transform changes, so code that writes
    // the projection has to raise it itself.
    camera->viewProjectionDirty = true;
    camera->autorelease();
    return camera;
}

Camera* Camera::createOrthographic(float zx, float zy, float nearP, float farP) {
    Camera* camera = new (std::nothrow) Camera();
    if (!camera) return nullptr;
    camera->zoomX = zx;
    camera->zoomY = zy;
    camera->nearPlane = nearP;
    camera->farPlane = farP;
    camera->type = static_cast<int32_t>(Type::ORTHOGRAPHIC);
    Mat4::createOrthographicOffCenter(0, zx, 0, zy, nearP, farP, &camera->projection);
    camera->viewProjectionDirty = true;
    camera->autorelease();
    return camera;
}

bool Camera::initDefault() {
    Director* director = Director::getInstance();
    // Without a director the projection and planes keep their initial values, and the result is
    // still true.
    if (!director) return true;
    const Size size = director->getWinSize();
    const float w = size.width;
    const float h = size.height;
    switch (director->getProjection()) {
    case Director::Projection::_3D: {
        const float zEye = director->getZEye();
        fieldOfView = 60;
        aspectRatio = w / h;
        nearPlane = 10;
        // Puts the far plane half a window height behind the z = 0 plane. With a 960 by 640 window
        // and zEye 550, the aspect is 1.5, the camera stands at (480, 320, 550) and the far plane
        // is 870 away, at z = -320.
        farPlane = zEye + h / 2.0f;
        type = static_cast<int32_t>(Type::PERSPECTIVE);
        Mat4::createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane, &projection);
        viewProjectionDirty = true;
        setPosition3D(Vec3(w / 2.0f, h / 2.0f, zEye));
        // Must follow setPosition3D, because lookAt takes the direction from the current position.
        lookAt(Vec3(w / 2.0f, h / 2.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
        break;
    }
    case Director::Projection::_2D:
        zoomX = w;
        zoomY = h;
        nearPlane = -1024;
        farPlane = 1024;
        type = static_cast<int32_t>(Type::ORTHOGRAPHIC);
        Mat4::createOrthographicOffCenter(0, zoomX, 0, zoomY, nearPlane, farPlane, &projection);
        viewProjectionDirty = true;
        setPosition3D(Vec3(0.0f, 0.0f, 0.0f));
        setRotation3D(Vec3(0.0f, 0.0f, 0.0f));
        break;
    default:
        break;
    }
    return true;
}

void Camera::setPosition3D(const Vec3& pos) {
    Node::setPosition3D(pos);
    markTransformDirty();
}

// Builds an orthonormal basis whose z axis points from the target back to the camera, then
// converts it through a quaternion to Euler degrees for the node. The target must differ from the
// position and up must not be parallel to the line of sight, or an axis has no length.
void Camera::lookAt(const Vec3& target, const Vec3& up) {
    Vec3 u = up;
    u.normalize();
    Vec3 zaxis = getPosition3D() - target;
    zaxis.normalize();
    Vec3 xaxis;
    Vec3::cross(u, zaxis, &xaxis);
    xaxis.normalize();
    Vec3 yaxis;
    Vec3::cross(zaxis, xaxis, &yaxis);
    yaxis.normalize();

    Mat4 rotation;  // identity
    rotation.m[0] = xaxis.x; rotation.m[1] = xaxis.y; rotation.m[2] = xaxis.z; rotation.m[3] = 0;
    rotation.m[4] = yaxis.x; rotation.m[5] = yaxis.y; rotation.m[6] = yaxis.z; rotation.m[7] = 0;
    rotation.m[8] = zaxis.x; rotation.m[9] = zaxis.y; rotation.m[10] = zaxis.z; rotation.m[11] = 0;

    Quaternion q;
    Quaternion::createFromRotationMatrix(rotation, &q);
    const float ax = std::atan2(2.0f * (q.w * q.x + q.y * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    // Rounding can push the sine slightly past 1, for which asin returns NaN, hence the clamp.
    const double sinY = std::clamp(2.0 * (double(q.w) * q.y - double(q.x) * q.z), -1.0, 1.0);
    const double ay = std::asin(sinY);
    const double az = std::atan2(2.0 * (double(q.w) * q.z + double(q.x) * q.y),
                                 1.0 - 2.0 * (double(q.y) * q.y + double(q.z) * q.z));
    setRotation3D(Vec3(ax * 57.29578f, static_cast<float>(ay * 57.29578),
                       static_cast<float>(az * -57.29578)));
}

const Mat4& Camera::getViewMatrix() const {
    const Mat4 world = getNodeToWorldTransform();
    // The inverse is costly, so it is recomputed only when the world matrix differs bytewise from
    // the cached one.
    if (std::memcmp(world.m, viewInv.m, sizeof(world.m)) != 0) {
        viewProjectionDirty = true;
        viewInv = world;
        view = world.getInversed();
    }
    return view;
}

const Mat4& Camera::getViewProjectionMatrix() const {
    // Called for its side effect: it refreshes the view and may set the dirty flag tested next.
    getViewMatrix();
    if (viewProjectionDirty) {
        viewProjectionDirty = false;
        Mat4::multiply(projection, view, &viewProjection);
    }
    return viewProjection;
}

// Maps the point to the -1 to 1 cube, applies the inverse view projection and divides by w. In an
// 800 by 600 viewport, (400, 150, 0.5) becomes (0, 0.5, 0) before the inverse. A null pointer or
// zero viewport side leaves dst untouched.
void Camera::unproject(const Size& viewport, const Vec3* src, Vec3* dst) const {
    if (!src || !dst || viewport.width == 0 || viewport.height == 0) return;
    Vec4 screen(src->x / viewport.width, (viewport.height - src->y) / viewport.height, src->z, 1.0f);
    screen.x = screen.x * 2.0f - 1.0f;
    screen.y = screen.y * 2.0f - 1.0f;
    screen.z = screen.z * 2.0f - 1.0f;
    getViewProjectionMatrix().getInversed().transformVector(&screen);
    if (screen.w != 0.0f) {
        screen.x /= screen.w;
        screen.y /= screen.w;
        screen.z /= screen.w;
    }
    dst->x = screen.x;
    dst->y = screen.y;
    dst->z = screen.z;
}

void Camera::onEnter() {
    // A scene set by hand before entering is kept.
    if (!scene) {
        if (Scene* s = getScene()) setScene(s);
    }
    Node::onEnter();
}

void Camera::onExit() {
    setScene(nullptr);
    Node::onExit();
}

// Leaves the old scene's list before joining the new one, so the camera is listed in one scene at
// a time. Null only unregisters, and the search before push_back prevents a duplicate entry.
void Camera::setScene(Scene* newScene) {
    if (scene == newScene) return;
    if (scene) {
        auto& list = scene->cameras;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end()) list.erase(it);
        scene = nullptr;
    }
    if (newScene) {
        scene = newScene;
        auto& list = newScene->cameras;
        if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    }
}

} // namespace ge
