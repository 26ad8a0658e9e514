// Camera actions: ge::ActionCamera turns an eye, centre and up vector into its target's extra
// transform (turning the node about its anchor point), and ge::OrbitCamera moves the eye over a
// sphere around the centre during its duration, as the flip transitions do. Main thread only.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "math/Vec3.h"

namespace ge {

class ActionCamera : public ActionInterval {
public:
    ActionCamera() = default;

    // Each setter applies the camera to the target at once; without a target only the vector
    // is stored.
    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    const Vec3& getEye() const { return eye; }
    void setCenter(const Vec3& center);
    const Vec3& getCenter() const { return center; }
    void setUp(const Vec3& up);
    const Vec3& getUp() const { return up; }

    // The camera is not applied at the start.
    void startWithTarget(Node* target) override;
    // A camera in its constructed state: nothing of this one is copied.
    ActionCamera* clone() const override;
    // Plays a clone backwards.
    ActionInterval* reverse() const override;

protected:
    // The look-at matrix about the target's anchor point, as the target's extra transform.
    void updateTransform();

    Vec3 center{0.0f, 0.0f, 0.0f};
    // The float epsilon keeps the eye off the centre.
    Vec3 eye{0.0f, 0.0f, 1.1920929e-7f};
    Vec3 up{0.0f, 1.0f, 0.0f};
};

class OrbitCamera : public ActionCamera {
public:
    // Radii in multiples of the float epsilon, angles in degrees (Z the zenith from the z axis,
    // X the azimuth from the x axis); a NaN radius or angle is read from the camera at the start.
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);

    // The eye around the centre in spherical coordinates: radius (in float epsilons), zenith and
    // azimuth in radians.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

    OrbitCamera* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

protected:
    OrbitCamera() = default;

    float radius = 0.0f;
    float deltaRadius = 0.0f;
    float angleZ = 0.0f;
    float deltaAngleZ = 0.0f;
    float angleX = 0.0f;
    float deltaAngleX = 0.0f;
    float radZ = 0.0f;
    float radDeltaZ = 0.0f;
    float radX = 0.0f;
    float radDeltaX = 0.0f;
};

} // namespace ge
