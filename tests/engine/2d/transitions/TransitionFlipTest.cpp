// Flip transitions: which orbit each scene runs for each orientation (compared with a reference
// scene turned by the expected orbit camera), when each scene shows, and the zoom kinds' scales.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "2d/actions/ActionCamera.h"
#include "2d/transitions/TransitionFlip.h"
#include "engine/2d/transitions/TransitionTestSupport.h"

using namespace getest;

namespace {

// One row of the table: how to build a transition and the orbits expected of it. The outgoing
// scene starts from angle 0, so only the incoming one needs a start angle.
struct FlipCase {
    const char* name;
    std::function<ge::TransitionSceneOriented*(ge::Scene*)> create;
    int32_t orientation;
    // Start angle plus deltaZ is a full turn or none, so the incoming scene ends facing front: 270
    // + 90 = 360, 90 - 90 = 0.
    float inStartZ;
    float deltaZ;
    float inAngleX;
    float outAngleX;
    bool zoom;
};

// The scene's transform against a reference with the same pose turned by the expected orbit.
void expectFlipOrbit(ge::Scene* scene, float startZ, float deltaZ, float angleX, float t, const char* which) {
    ge::Scene* reference = ge::Scene::create();
    // Scale and anchor point also shape the node's matrix, so they are copied first; the
    // comparison then tests the orbit alone, even in the middle of a zoom.
    reference->setScale(scene->getScale());
    reference->setAnchorPoint(scene->getAnchorPoint());
    ge::OrbitCamera* orbit = ge::OrbitCamera::create(0.5f, 1, 0, startZ, deltaZ, angleX, 0);
    orbit->startWithTarget(reference);
    // Here t is the fraction of the orbit done, not seconds: 0.5 with startZ 270 and deltaZ 90
    // poses the reference at 315 degrees.
    orbit->update(t);
    const ge::Mat4& actual = scene->getNodeToParentTransform();
    const ge::Mat4& expected = reference->getNodeToParentTransform();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4f) << which << " element " << i;
}

class TransitionFlipTest : public TransitionTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(TransitionFlipTest, outgoingTurnsAwayThenIncomingTurnsIn) {
    const FlipCase& c = GetParam();
    ge::TransitionSceneOriented* transition = c.create(incoming);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getOrientation(), c.orientation);
    start(transition);
    EXPECT_FALSE(incoming->isVisible());
    EXPECT_EQ(incoming->getScale(), c.zoom ? 0.5f : 1.0f);

    // Each scene turns for half of the one-second transition, so 0.25 s is the middle of the
    // outgoing orbit. A zoom from 1 to 0.5 is then at 0.75.
    advance(0.25f);
    expectFlipOrbit(outgoing, 0, c.deltaZ, c.outAngleX, 0.5f, "outgoing");
    if (c.zoom) {
        EXPECT_EQ(outgoing->getScale(), 0.75f);
    }
    // Stops one step short of the half-second swap, to show that neither scene changes visibility
    // early.
    advance(0.25f - kStep);
    EXPECT_FALSE(incoming->isVisible());
    EXPECT_TRUE(outgoing->isVisible());
    step(kStep);
    EXPECT_TRUE(incoming->isVisible());
    EXPECT_FALSE(outgoing->isVisible());
    if (c.zoom) {
        EXPECT_EQ(outgoing->getScale(), 0.5f);
    }

    // Middle of the incoming orbit; a zoom back from 0.5 to 1 passes 0.75 here.
    advance(0.25f);
    if (c.zoom) {
        EXPECT_EQ(incoming->getScale(), 0.75f);
    }
    expectFlipOrbit(incoming, c.inStartZ, c.deltaZ, c.inAngleX, 0.5f, "incoming");
    runToEnd(0.25f);
    EXPECT_EQ(director()->getRunningScene(), incoming);
    // Both scenes must end without any leftover turn or scale, the hidden outgoing one included.
    EXPECT_TRUE(incoming->getNodeToParentTransform().isIdentity());
    EXPECT_TRUE(outgoing->getNodeToParentTransform().isIdentity());
}

template <class T>
std::function<ge::TransitionSceneOriented*(ge::Scene*)> flipByDefault() {
    return [](ge::Scene* s) -> ge::TransitionSceneOriented* { return T::create(1, s); };
}

// The orientation is captured by value because the returned function is called after this one has
// returned.
template <class T>
std::function<ge::TransitionSceneOriented*(ge::Scene*)> flipOriented(int32_t orientation) {
    return [orientation](ge::Scene* s) -> ge::TransitionSceneOriented* { return T::create(1, s, orientation); };
}

// The X and angular kinds turn from 270 by +90 for orientation 1, the Y kinds for 0. FlipXSeven
// shows that a value other than 0 or 1 is kept as given but turns like 0.
INSTANTIATE_TEST_SUITE_P(
    Orientations, TransitionFlipTest,
    ::testing::Values(
        FlipCase{"FlipXDefault", flipByDefault<ge::TransitionFlipX>(), 1, 270, 90, 0, 0, false},
        FlipCase{"FlipXZero", flipOriented<ge::TransitionFlipX>(0), 0, 90, -90, 0, 0, false},
        FlipCase{"FlipXSeven", flipOriented<ge::TransitionFlipX>(7), 7, 90, -90, 0, 0, false},
        FlipCase{"FlipYDefault", flipByDefault<ge::TransitionFlipY>(), 0, 270, 90, 90, 90, false},
        FlipCase{"FlipYOne", flipOriented<ge::TransitionFlipY>(1), 1, 90, -90, 90, 90, false},
        FlipCase{"FlipAngularDefault", flipByDefault<ge::TransitionFlipAngular>(), 1, 270, 90, -45, 45, false},
        FlipCase{"FlipAngularZero", flipOriented<ge::TransitionFlipAngular>(0), 0, 90, -90, -45, 45, false},
        FlipCase{"ZoomFlipXDefault", flipByDefault<ge::TransitionZoomFlipX>(), 1, 270, 90, 0, 0, true},
        FlipCase{"ZoomFlipYDefault", flipByDefault<ge::TransitionZoomFlipY>(), 0, 270, 90, 90, 90, true},
        FlipCase{"ZoomFlipYOne", flipOriented<ge::TransitionZoomFlipY>(1), 1, 90, -90, 90, 90, true},
        FlipCase{"ZoomFlipAngularDefault", flipByDefault<ge::TransitionZoomFlipAngular>(), 1, 270, 90, -45, 45, true}),
    [](const ::testing::TestParamInfo<FlipCase>& info) { return std::string(info.param.name); });

} // namespace
