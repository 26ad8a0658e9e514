// Light nodes: orientation from a direction, spot cones, listing in the scene they enter.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/node/Scene.h"
#include "3d/Light.h"
#include "engine/base/DirectorTestSupport.h"

namespace {

using ge::Vec3;

// Checks that a light's direction is held as node rotation, that spot angles and their cosines
// stay in step, and that entering and leaving updates the scene's list of lights. Directions come
// back through rotation arithmetic, so they are compared per component with a tolerance of 1e-5,
// while stored values are compared exactly. The list tests call onEnter and onExit by hand and
// then look at the scene.
void expectLightVecNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

class LightTest : public getest::DirectorTestBase {};

TEST_F(LightTest, aDirectionLightPointsItsMinusZAxisAlongItsDirection) {
    ge::DirectionLight* ahead = ge::DirectionLight::create(Vec3(0, 0, -1), ge::Color3B(10, 20, 30));
    // The -z axis is the direction at rest, so exactly zero rotation is expected here.
    EXPECT_EQ(ahead->getRotation3D(), Vec3(0, 0, 0));
    expectLightVecNear(ahead->getDirection(), Vec3(0, 0, -1), "ahead");
    EXPECT_EQ(ahead->getColor(), ge::Color3B(10, 20, 30));
    EXPECT_EQ(ahead->getLightType(), ge::LightType::DIRECTION_LIGHT);

    // Includes straight down, which leaves no horizontal part to turn towards, and +z, the exact
    // opposite of the rest direction. The last two are not unit length: (1, 2, -3) must come back
    // divided by the square root of 14.
    const Vec3 directions[] = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {1, 2, -3}, {-0.5f, 0.25f, 2}};
    for (const Vec3& d : directions) {
        // The same light is reused, so each call must replace the earlier rotation and not add to
        // it.
        ahead->setDirection(d);
        expectLightVecNear(ahead->getDirection(), d.getNormalized(), "set direction");
    }
}

TEST_F(LightTest, theWorldDirectionCarriesTheParentsRotation) {
    ge::Node* parent = ge::Node::create();
    parent->setRotation3D(Vec3(0, 90, 0));
    ge::DirectionLight* light = ge::DirectionLight::create(Vec3(0, 0, -1), ge::Color3B(255, 255, 255));
    parent->addChild(light);
    expectLightVecNear(light->getDirection(), Vec3(0, 0, -1), "in the parent");
    // A quarter turn about y takes -z to -x.
    expectLightVecNear(light->getDirectionInWorld(), Vec3(-1, 0, 0), "in the world");
}

TEST_F(LightTest, spotLightsKeepEachAngleWithItsCosine) {
    // The angles are in radians, as the cosines below show; the last argument is the range.
    ge::SpotLight* spot = ge::SpotLight::create(Vec3(0, -1, 0), Vec3(1, 2, 3), ge::Color3B(1, 2, 3), 0.5f, 1.0f, 7);
    EXPECT_EQ(spot->getPosition3D(), Vec3(1, 2, 3));
    expectLightVecNear(spot->getDirection(), Vec3(0, -1, 0), "direction");
    EXPECT_FLOAT_EQ(spot->getCosInnerAngle(), std::cos(0.5f));
    EXPECT_FLOAT_EQ(spot->getCosOuterAngle(), std::cos(1.0f));
    EXPECT_EQ(spot->getRange(), 7);
    // Setting an angle must refresh its cosine too. The cosine of 0 is exactly 1, so no tolerance
    // is needed.
    spot->setInnerAngle(0);
    EXPECT_EQ(spot->getInnerAngle(), 0);
    EXPECT_EQ(spot->getCosInnerAngle(), 1);
    spot->setOuterAngle(3.14159265f);
    EXPECT_NEAR(spot->getCosOuterAngle(), -1, 1e-6f);

    ge::PointLight* point = ge::PointLight::create(Vec3(4, 5, 6), ge::Color3B(9, 9, 9), 12);
    EXPECT_EQ(point->getPosition3D(), Vec3(4, 5, 6));
    EXPECT_EQ(point->getRange(), 12);
    EXPECT_EQ(point->getLightType(), ge::LightType::POINT_LIGHT);
    EXPECT_EQ(ge::AmbientLight::create(ge::Color3B(1, 1, 1))->getLightType(), ge::LightType::AMBIENT_LIGHT);
    EXPECT_EQ(point->getIntensity(), 1.0f);
    EXPECT_EQ(point->getLightFlag(), 1u);
    EXPECT_TRUE(point->isEnabled());
}

TEST_F(LightTest, aLightIsListedOnceWhileInItsScene) {
    ge::Scene* scene = ge::Scene::create();
    ge::Node* holder = ge::Node::create();
    scene->addChild(holder);
    ge::AmbientLight* light = ge::AmbientLight::create(ge::Color3B(255, 0, 0));
    ge::PointLight* other = ge::PointLight::create(Vec3(), ge::Color3B(0, 255, 0), 1);
    holder->addChild(light);
    scene->addChild(other);

    // Adding a light to the tree does not list it: the count below is 1 although both lights are
    // already children. This light sits under the holder, so its scene is found through more than
    // one level.
    light->onEnter();
    light->onEnter();
    ASSERT_EQ(scene->getLights().size(), 1u) << "entering twice lists the light once";
    other->onEnter();
    // A disabled light must still be removed on leaving, or the list would keep 2 entries.
    light->setEnabled(false);
    light->onExit();
    ASSERT_EQ(scene->getLights().size(), 1u);
    EXPECT_EQ(scene->getLights()[0], other);
    light->onExit();
    EXPECT_EQ(scene->getLights().size(), 1u) << "leaving again removes nothing else";

    // Outside a scene there is no list to join.
    ge::DirectionLight* loose = ge::DirectionLight::create(Vec3(0, 0, -1), ge::Color3B(0, 0, 0));
    // Both calls must cope with having no scene, and the other scene's list stays as it was.
    loose->onEnter();
    loose->onExit();
    EXPECT_EQ(scene->getLights().size(), 1u);
}

} // namespace
