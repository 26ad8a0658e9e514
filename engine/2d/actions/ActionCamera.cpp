// ge::ActionCamera and ge::OrbitCamera. Main thread only.
#include "2d/actions/ActionCamera.h"

#include <cmath>
#include <new>

#include "2d/node/Node.h"
#include "base/Log.h"
#include "math/Mat4.h"

namespace ge {

namespace {
// Shows a node as if through a camera, by building a look-at matrix from an eye, a centre and an
// up vector and handing it over as the node's additional transform. Each setter stores its vector
// and rebuilds the matrix at once through updateTransform. OrbitCamera drives this from update,
// which computes an eye on a sphere around the centre and passes it to setEye. Its startWithTarget
// has to run before update, since it fills the start angles in radians that update reads.
constexpr float kCameraEpsilon = 1.1920929e-7f;
constexpr float kCameraDegreesToRadians = 0.017453292f;
constexpr float kCameraRadiansToDegrees = 57.29578f;
constexpr float kCameraPi = 3.1415927f;
} // namespace

// [SECTION] ActionCamera

void ActionCamera::setEye(const Vec3& value) {
    eye = value;
    updateTransform();
}

void ActionCamera::setEye(float x, float y, float z) {
    setEye(Vec3(x, y, z));
}

void ActionCamera::setCenter(const Vec3& value) {
    center = value;
    updateTransform();
}

void ActionCamera::setUp(const Vec3& value) {
    up = value;
    updateTransform();
}

void ActionCamera::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
}

ActionCamera* ActionCamera::clone() const {
    auto* action = new (std::nothrow) ActionCamera();
    if (action) action->autorelease();
    return action;
}

ActionInterval* ActionCamera::reverse() const {
    return ReverseTime::create(const_cast<ActionCamera*>(this));
}

void ActionCamera::updateTransform() {
    // The vector is kept; there is no node to turn until the action runs on one.
    if (!target) {
        logWarning("ActionCamera: no target to apply the camera to");
        return;
    }
    Mat4 lookAt;
    Mat4::createLookAt(eye, center, up, &lookAt);
    const Vec2& anchor = target->getAnchorPointInPoints();
    const bool hasAnchor = !anchor.fuzzyEquals(Vec2::ZERO, kCameraEpsilon);
    Mat4 matrix = Mat4::IDENTITY;
    if (hasAnchor) matrix.translate(anchor.x, anchor.y, 0.0f);
    matrix.multiply(lookAt);
    // Together with the shift above, this makes the anchor point the fixed point of the turn. Both
    // shifts depend on the same flag, so they are applied or left out as a pair.
    if (hasAnchor) matrix.translate(-anchor.x, -anchor.y, 0.0f);
    target->setAdditionalTransform(&matrix);
}

// [SECTION] OrbitCamera

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    auto* action = new (std::nothrow) OrbitCamera();
    if (!action) return nullptr;
    action->initWithDuration(duration);
    action->radius = radius;
    action->deltaRadius = deltaRadius;
    action->angleZ = angleZ;
    action->deltaAngleZ = deltaAngleZ;
    action->angleX = angleX;
    action->deltaAngleX = deltaAngleX;
    // The deltas can be converted here, but the start angles wait for startWithTarget, where a NaN
    // angle is resolved.
    action->radDeltaZ = deltaAngleZ * kCameraDegreesToRadians;
    action->radDeltaX = deltaAngleX * kCameraDegreesToRadians;
    action->autorelease();
    return action;
}

OrbitCamera* OrbitCamera::clone() const {
    return create(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
}

void OrbitCamera::sphericalRadius(float* outRadius, float* zenith, float* azimuth) const {
    const float x = eye.x - center.x;
    const float y = eye.y - center.y;
    const float z = eye.z - center.z;
    float r = std::sqrt(x * x + y * y + z * z);
    float s = std::sqrt(x * x + y * y);
    // On the z axis x and y are both 0, and this avoids 0 / 0 in the asin below. The default eye
    // gives radius 1, zenith 0 and azimuth 0.
    if (s == 0.0f) s = kCameraEpsilon;
    if (r == 0.0f) r = kCameraEpsilon;
    if (zenith) *zenith = std::acos(z / r);
    // asin covers only -90 to 90 degrees, so negative x is mirrored: x = -1, y = 0 gives pi.
    if (azimuth) *azimuth = x < 0.0f ? kCameraPi - std::asin(y / s) : std::asin(y / s);
    if (outRadius) *outRadius = r / kCameraEpsilon;
}

void OrbitCamera::startWithTarget(Node* node) {
    ActionCamera::startWithTarget(node);
    float r = 0.0f;
    float zenith = 0.0f;
    float azimuth = 0.0f;
    sphericalRadius(&r, &zenith, &azimuth);
    // The value found replaces the NaN for good, so a later start or clone reuses it.
    if (std::isnan(radius)) radius = r;
    if (std::isnan(angleZ)) angleZ = zenith * kCameraRadiansToDegrees;
    if (std::isnan(angleX)) angleX = azimuth * kCameraRadiansToDegrees;
    radZ = angleZ * kCameraDegreesToRadians;
    radX = angleX * kCameraDegreesToRadians;
}

void OrbitCamera::update(float time) {
    // Turns the radius from epsilon multiples back into a distance, undoing the division in
    // sphericalRadius.
    const float r = (radius + deltaRadius * time) * kCameraEpsilon;
    const float za = radZ + radDeltaZ * time;
    const float xa = radX + radDeltaX * time;
    setEye(center.x + r * std::sin(za) * std::cos(xa), center.y + r * std::sin(za) * std::sin(xa),
           center.z + r * std::cos(za));
}

} // namespace ge
