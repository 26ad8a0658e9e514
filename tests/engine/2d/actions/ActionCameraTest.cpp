// Camera actions: the camera turned into the target's extra transform about its anchor point,
// the orbit over the sphere, NaN values read from the camera at the start, clone and reverse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "2d/actions/ActionCamera.h"
#include "2d/actions/ActionInterval.h"
#include "2d/node/Node.h"
#include "engine/base/StdoutCapture.h"
#include "math/Mat4.h"

namespace {

// Unit of the distances below: a new camera's eye sits this far from the centre, and orbit radii
// are multiples of it. Tests divide by it to compare numbers of ordinary size.
constexpr float kCameraTestEpsilon = 1.1920929e-7f;

// Compares element by element with an absolute tolerance, and a failure names the element that
// differs.
void expectCameraMatrixNear(const ge::Mat4& actual, const ge::Mat4& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << "element " << i;
}

// What the node's transform becomes for a camera at eye looking at the origin, about the anchor.
ge::Mat4 expectedCameraTransform(const ge::Vec3& eye, const ge::Vec2& anchor) {
    ge::Mat4 lookAt;
    ge::Mat4::createLookAt(eye, ge::Vec3(0, 0, 0), ge::Vec3(0, 1, 0), &lookAt);
    ge::Mat4 m;
    ge::Mat4::createTranslation(anchor.x, anchor.y, 0, &m);
    // Read from right to left, the product moves the anchor to the origin, turns the node there
    // and moves it back. With the factors in another order the node would swing about a different
    // point.
    m = m * lookAt;
    ge::Mat4 back;
    ge::Mat4::createTranslation(-anchor.x, -anchor.y, 0, &back);
    return m * back;
}

// Half of a 10 x 20 size puts the anchor at (5, 10), the value the tests pass to
// expectedCameraTransform.
ge::Node* cameraTestNode() {
    ge::Node* node = ge::Node::create();
    node->setContentSize(ge::Size(10, 20));
    node->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    node->ignoreAnchorPointForPosition(true);  // the pose alone gives the identity
    return node;
}

TEST(ActionCameraTest, constructedCameraLooksDownTheZAxisAndTurnsTheNodeOnlyWhenSet) {
    ge::ActionCamera camera;
    EXPECT_EQ(camera.getCenter(), ge::Vec3(0, 0, 0));
    EXPECT_EQ(camera.getEye(), ge::Vec3(0, 0, kCameraTestEpsilon));
    EXPECT_EQ(camera.getUp(), ge::Vec3(0, 1, 0));
    EXPECT_EQ(camera.getDuration(), 0.0f);

    ge::Node* node = cameraTestNode();
    camera.startWithTarget(node);
    EXPECT_TRUE(node->getNodeToParentTransform().isIdentity());  // not applied at the start
    // Once the action has a target, a setter alone changes the node's transform; no update is
    // needed.
    camera.setEye(1, 0, 1);
    expectCameraMatrixNear(node->getNodeToParentTransform(), expectedCameraTransform(ge::Vec3(1, 0, 1), ge::Vec2(5, 10)));

    ge::ActionCamera* copy = camera.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getEye(), ge::Vec3(0, 0, kCameraTestEpsilon));  // nothing copied
    EXPECT_NE(camera.reverse(), nullptr);
}

TEST(ActionCameraTest, anchorAtTheOriginTurnsAboutTheOrigin) {
    ge::ActionCamera camera;
    ge::Node* node = ge::Node::create();
    camera.startWithTarget(node);
    // A node without a content size has its anchor at (0, 0), so both translations drop out and
    // only the look-at matrix is left.
    camera.setEye(0, 1, 1);
    expectCameraMatrixNear(node->getNodeToParentTransform(), expectedCameraTransform(ge::Vec3(0, 1, 1), ge::Vec2(0, 0)));
}

// One orbit and the direction expected at progress t, with angles in degrees. Each expected angle
// is start + delta * t: 270 and 90 at 0.5 give a zenith of 315, and 0 and 180 at 0.5 give an
// azimuth of 90.
struct OrbitCase {
    float angleZ, deltaZ, angleX, deltaX;
    float t;
    float zenithDegrees, azimuthDegrees;  // of the eye at t
};

TEST(ActionCameraTest, orbitMovesTheEyeOverTheSphere) {
    const OrbitCase cases[] = {
        {0, 90, 0, 0, 1, 90, 0},      {270, 90, 0, 0, 0.5f, 315, 0}, {90, -90, 0, 0, 0.5f, 45, 0},
        {0, 90, 90, 0, 1, 90, 90},    {0, 90, 45, 0, 0.5f, 45, 45},  {30, 0, 0, 180, 0.5f, 30, 90},
    };
    for (const OrbitCase& c : cases) {
        ge::OrbitCamera* orbit = ge::OrbitCamera::create(2, 3, 1, c.angleZ, c.deltaZ, c.angleX, c.deltaX);
        ASSERT_NE(orbit, nullptr);
        ge::Node* node = cameraTestNode();
        orbit->startWithTarget(node);
        orbit->update(c.t);
        // The radius grows with progress too: from 3 by 1, so it is 3.5 units at t = 0.5 and 4 at
        // the end.
        const float r = (3 + 1 * c.t) * kCameraTestEpsilon;
        const float za = c.zenithDegrees * 0.017453292f;
        const float xa = c.azimuthDegrees * 0.017453292f;
        const ge::Vec3 eye = orbit->getEye();
        // Zenith is measured from the z axis and azimuth from the x axis within the x-y plane, so
        // 90 and 0 put the eye on the x axis. The raw coordinates are far below 1e-3, and without
        // the division any result near zero would pass.
        EXPECT_NEAR(eye.x / kCameraTestEpsilon, r * std::sin(za) * std::cos(xa) / kCameraTestEpsilon, 1e-3f) << c.angleZ << " " << c.t;
        EXPECT_NEAR(eye.y / kCameraTestEpsilon, r * std::sin(za) * std::sin(xa) / kCameraTestEpsilon, 1e-3f) << c.angleZ << " " << c.t;
        EXPECT_NEAR(eye.z / kCameraTestEpsilon, r * std::cos(za) / kCameraTestEpsilon, 1e-3f) << c.angleZ << " " << c.t;
        // Uses the eye the orbit reports, not the computed one, so this line checks only how the
        // eye is turned into the node's transform.
        expectCameraMatrixNear(node->getNodeToParentTransform(), expectedCameraTransform(eye, ge::Vec2(5, 10)));
    }
}

TEST(ActionCameraTest, notANumberIsReadFromTheCameraAtTheStart) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Radius and both start angles are left open as NaN while the deltas are 0, so the orbit has
    // to stay where the camera already is.
    ge::OrbitCamera* orbit = ge::OrbitCamera::create(1, nan, 0, nan, 0, nan, 0);
    ge::Node* node = cameraTestNode();
    orbit->startWithTarget(node);
    // The constructed eye: one epsilon up the z axis, zenith 0, azimuth 0.
    float radius = 0, zenith = 0, azimuth = 0;
    // The radius comes back in units of kCameraTestEpsilon and the angles in radians.
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(radius, 1);
    EXPECT_FLOAT_EQ(zenith, 0);
    EXPECT_FLOAT_EQ(azimuth, 0);
    orbit->update(0.5f);
    EXPECT_NEAR(orbit->getEye().z / kCameraTestEpsilon, 1, 1e-5f);
    EXPECT_NEAR(orbit->getEye().x, 0, 1e-12f);
}

TEST(ActionCameraTest, sphericalRadiusOfAnEyeBehindTheCentreTakesTheFarSide) {
    ge::OrbitCamera* orbit = ge::OrbitCamera::create(1, 1, 0, 0, 0, 0, 0);
    orbit->startWithTarget(cameraTestNode());
    orbit->setEye(-1, 1, 0);
    float radius = 0, zenith = 0, azimuth = 0;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    // The result is about 11.9 million, a size at which neighbouring floats are a whole 1 apart,
    // hence the wide tolerance.
    EXPECT_NEAR(radius, std::sqrt(2.0f) / kCameraTestEpsilon, 1);
    // The eye has z = 0, so it lies a quarter turn away from the z axis.
    EXPECT_NEAR(zenith, 3.1415927f / 2, 1e-6f);
    // The arcsine of 1 / sqrt(2) is pi / 4 whichever sign x has; subtracting it from pi gives the
    // 3 pi / 4 expected for a negative x.
    EXPECT_NEAR(azimuth, 3.1415927f * 3 / 4, 1e-6f);  // x < 0: pi - asin
}

TEST(ActionCameraTest, orbitCloneCarriesItsValuesAndReversePlaysIt) {
    ge::OrbitCamera* orbit = ge::OrbitCamera::create(2, 1, 0, 270, 90, 45, 0);
    // The clone is taken before the start, so a matching pose can only come from the creation
    // values. At 0.25 both have a zenith of 270 + 90 * 0.25 = 292.5 degrees and an azimuth of 45.
    ge::OrbitCamera* copy = orbit->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDuration(), 2.0f);
    ge::Node* a = cameraTestNode();
    ge::Node* b = cameraTestNode();
    orbit->startWithTarget(a);
    copy->startWithTarget(b);
    orbit->update(0.25f);
    copy->update(0.25f);
    expectCameraMatrixNear(b->getNodeToParentTransform(), a->getNodeToParentTransform());

    // Node a still shows the orbit at 0.25 and serves as the reference for the reversed action.
    ge::ActionInterval* back = orbit->reverse();
    ASSERT_NE(back, nullptr);
    ge::Node* c = cameraTestNode();
    back->startWithTarget(c);
    back->update(0.75f);  // backwards: the orbit at 0.25
    expectCameraMatrixNear(c->getNodeToParentTransform(), a->getNodeToParentTransform());
}

TEST(ActionCameraTest, settersWithoutATargetKeepTheVectorAndTouchNoNode) {
    ge::ActionCamera camera;
    // The setters run inside the capture so that the message about the missing target can be
    // checked, while the values they were given must still be stored.
    const std::string logged = getest::captureStderr([&] {
        camera.setEye(1, 2, 3);
        camera.setCenter(ge::Vec3(4, 5, 6));
        camera.setUp(ge::Vec3(0, 0, 1));
    });
    EXPECT_NE(logged.find("ActionCamera: no target"), std::string::npos) << logged;
    EXPECT_EQ(camera.getEye(), ge::Vec3(1, 2, 3));
    EXPECT_EQ(camera.getCenter(), ge::Vec3(4, 5, 6));
    EXPECT_EQ(camera.getUp(), ge::Vec3(0, 0, 1));
    ge::OrbitCamera* orbit = ge::OrbitCamera::create(1, 1, 0, 0, 90, 0, 0);
    // With no NaN among the creation values nothing has to be read at a start, so the eye can be
    // computed without one: zenith 90 puts it one unit along x.
    orbit->update(1);  // never started
    EXPECT_NEAR(orbit->getEye().x / kCameraTestEpsilon, 1, 1e-5f);
}

TEST(ActionCameraTest, quarterOrbitOfOneEpsilonEndsOnTheXAxis) {
    ge::OrbitCamera* orbit = ge::OrbitCamera::create(1, 1, 0, 0, 90, 0, 0);
    ge::Node* node = cameraTestNode();
    orbit->startWithTarget(node);
    orbit->update(1);
    // The tolerance is absolute, but 1e-12 is still about 100,000 times smaller than the radius,
    // so an eye left on the z axis would fail.
    EXPECT_NEAR(orbit->getEye().x, kCameraTestEpsilon, 1e-12f);
    EXPECT_NEAR(orbit->getEye().y, 0, 1e-12f);
    EXPECT_NEAR(orbit->getEye().z, 0, 1e-12f);
}

} // namespace
