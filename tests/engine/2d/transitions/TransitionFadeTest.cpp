// Fade transitions: the colour layer above both scenes, opaque at the middle where the scenes
// swap and transparent at the end, in the colour asked for, and gone afterwards.
#include <gtest/gtest.h>

#include "2d/node/LayerColor.h"
#include "2d/transitions/TransitionFade.h"
#include "engine/2d/transitions/TransitionTestSupport.h"

using namespace getest;

namespace {

class TransitionFadeTest : public TransitionTest {};

TEST_F(TransitionFadeTest, fadeTagIsTheSignedFadeFade) {
    EXPECT_EQ(ge::kSceneFade, -86050082);
}

TEST_F(TransitionFadeTest, layerFadesInOverTheOutgoingSceneAndOutOverTheIncomingOne) {
    ge::TransitionFade* transition = ge::TransitionFade::create(1, incoming, ge::Color3B(255, 255, 255));
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getFadeColor(), ge::Color4B(255, 255, 255, 0));
    transition->retain();
    start(transition);
    auto* layer = dynamic_cast<ge::LayerColor*>(transition->getChildByTag(ge::kSceneFade));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 2);
    EXPECT_EQ(layer->getColor(), ge::Color3B(255, 255, 255));
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_FALSE(incoming->isVisible());

    advance(0.5f - kStep);
    EXPECT_LT(layer->getOpacity(), 255);
    EXPECT_FALSE(incoming->isVisible());
    step(kStep);
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_TRUE(incoming->isVisible());
    EXPECT_FALSE(outgoing->isVisible());
    runFrame();
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 255, 255, 255}));

    advance(0.25f);
    runFrame();
    const auto halfWay = pixel(8, 8);  // white over the blue incoming scene, half faded
    EXPECT_NEAR(halfWay[0], 128, 3);
    EXPECT_EQ(halfWay[2], 255);
    advance(0.25f);
    EXPECT_EQ(layer->getOpacity(), 0);
    step(kStep);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(transition->getChildByTag(ge::kSceneFade), nullptr);
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{0, 0, 255, 255}));
    transition->release();
}

TEST_F(TransitionFadeTest, fadeIsThroughBlackByDefault) {
    ge::TransitionFade* transition = ge::TransitionFade::create(1, incoming);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getFadeColor(), ge::Color4B(0, 0, 0, 0));
    start(transition);
    advance(0.5f);
    runFrame();
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{0, 0, 0, 255}));
}

TEST_F(TransitionFadeTest, crossFadeFadesAStillSnapshotOfTheOutgoingSceneOverOneOfTheIncoming) {
    ge::TransitionCrossFade* transition = ge::TransitionCrossFade::create(1, incoming);
    ASSERT_NE(transition, nullptr);
    transition->retain();
    start(transition);
    ge::Node* layer = transition->getChildByTag(ge::kSceneFade);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getLocalZOrder(), 2);
    EXPECT_EQ(layer->getChildrenCount(), 2);  // the two render textures
    runFrame();
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 0, 0, 255}));

    // The live scenes change, the snapshots do not.
    auto* paint = dynamic_cast<ge::LayerColor*>(outgoing->getChildren().back());
    ASSERT_NE(paint, nullptr);
    paint->setColor(ge::Color3B(0, 255, 0));
    advance(0.5f);
    runFrame();
    const auto halfWay = pixel(8, 8);
    // Half the red snapshot over the blue one, and none of the green the live scene has now.
    EXPECT_NEAR(halfWay[0], 128, 3);
    EXPECT_EQ(halfWay[1], 0);
    EXPECT_NEAR(halfWay[2], 128, 3);

    runToEnd(0.5f);
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(transition->getChildByTag(ge::kSceneFade), nullptr);
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{0, 0, 255, 255}));
    transition->release();
}

TEST_F(TransitionFadeTest, crossFadeWithoutARenderTextureChangesTheSceneAtOnce) {
    // A content scale that leaves the window no pixel: no render texture can be made.
    ge::Director::getInstance()->setContentScaleFactor(0.01f);
    ge::TransitionCrossFade* transition = ge::TransitionCrossFade::create(1, incoming);
    start(transition);
    EXPECT_EQ(transition->getChildByTag(ge::kSceneFade), nullptr);
    step(kStep);
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    ge::Director::getInstance()->setContentScaleFactor(1.0f);
}

} // namespace
