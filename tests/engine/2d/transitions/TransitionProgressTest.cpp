// Progress transitions: which scene each kind captures, the timer it lays over the window and the
// span its percentage runs, the wipe as it shows on screen, and the plain change of scene when
// there is no timer or no render texture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/effects/ProgressTimer.h"
#include "2d/sprites/Sprite.h"
#include "2d/transitions/TransitionProgress.h"
#include "engine/2d/transitions/TransitionTestSupport.h"

using namespace getest;

namespace {

using WipeType = ge::ProgressTimer::Type;

struct ProgressCase {
    const char* name;
    std::function<ge::TransitionScene*(ge::Scene*)> create;
    WipeType type;
    bool reverse;
    ge::Vec2 midpoint;
    ge::Vec2 barChangeRate;
    float from;
    float to;
    bool capturesIncoming;
};

template <class T>
std::function<ge::TransitionScene*(ge::Scene*)> wipeKindOf() {
    return [](ge::Scene* s) -> ge::TransitionScene* { return T::create(1, s); };
}

class TransitionProgressTest : public TransitionTest {
protected:
    ge::ProgressTimer* progressNode(ge::TransitionScene* transition) {
        return dynamic_cast<ge::ProgressTimer*>(transition->getChildByTag(ge::kSceneRadial));
    }
    // The outgoing picture: red below, green in the top half, so a flipped snapshot shows.
    void paintOutgoingTopGreen() {
        ge::LayerColor* top = ge::LayerColor::create(ge::Color4B(0, 255, 0, 255), kWidth, kHeight / 2);
        top->setPosition(0, kHeight / 2);
        outgoing->addChild(top);
    }
};

class TransitionProgressKindTest : public TransitionProgressTest,
                                   public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(TransitionProgressKindTest, capturedSceneRunsThroughItsTimerAboveBothScenes) {
    const ProgressCase& c = GetParam();
    ge::TransitionScene* transition = c.create(incoming);
    ASSERT_NE(transition, nullptr);
    EXPECT_FALSE(transition->isInSceneOnTop());
    transition->retain();
    start(transition);
    ge::ProgressTimer* timer = progressNode(transition);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getLocalZOrder(), 2);
    EXPECT_EQ(timer->getType(), c.type);
    EXPECT_EQ(timer->isReverseDirection(), c.reverse);
    EXPECT_EQ(timer->getMidpoint(), c.midpoint);
    EXPECT_EQ(timer->getBarChangeRate(), c.barChangeRate);
    EXPECT_EQ(timer->getPosition(), ge::Vec2(kWidth / 2, kHeight / 2));
    EXPECT_EQ(timer->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(timer->getSprite()->isFlippedY());
    EXPECT_EQ(timer->getPercentage(), c.from);
    // Only the snapshot shows the captured outgoing scene; the in-out kind keeps it live.
    EXPECT_EQ(outgoing->isVisible(), c.capturesIncoming);
    EXPECT_TRUE(incoming->isVisible());

    advance(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), (c.from + c.to) / 2);
    runToEnd(0.5f);
    EXPECT_EQ(director()->getRunningScene(), incoming);
    EXPECT_EQ(transition->getChildByTag(ge::kSceneRadial), nullptr);
    EXPECT_TRUE(outgoing->isVisible());
    transition->release();
}

const ge::Vec2 kWipeCentre(0.5f, 0.5f);

INSTANTIATE_TEST_SUITE_P(
    Kinds, TransitionProgressKindTest,
    ::testing::Values(
        ProgressCase{"RadialCCW", wipeKindOf<ge::TransitionProgressRadialCCW>(), WipeType::RADIAL, false, kWipeCentre, {1, 1}, 100, 0, false},
        ProgressCase{"RadialCW", wipeKindOf<ge::TransitionProgressRadialCW>(), WipeType::RADIAL, true, kWipeCentre, {1, 1}, 100, 0, false},
        ProgressCase{"Horizontal", wipeKindOf<ge::TransitionProgressHorizontal>(), WipeType::BAR, false, {1, 0}, {1, 0}, 100, 0, false},
        ProgressCase{"Vertical", wipeKindOf<ge::TransitionProgressVertical>(), WipeType::BAR, false, {0, 0}, {0, 1}, 100, 0, false},
        ProgressCase{"InOut", wipeKindOf<ge::TransitionProgressInOut>(), WipeType::BAR, false, kWipeCentre, {1, 1}, 0, 100, true},
        ProgressCase{"OutIn", wipeKindOf<ge::TransitionProgressOutIn>(), WipeType::BAR, false, kWipeCentre, {1, 1}, 100, 0, false}),
    [](const ::testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

const std::array<int, 4> kWipeRed{255, 0, 0, 255};
const std::array<int, 4> kWipeGreen{0, 255, 0, 255};
const std::array<int, 4> kWipeBlue{0, 0, 255, 255};

struct WipePixel {
    int x, y;
    std::array<int, 4> colour;
};

struct WipeCase {
    const char* name;
    std::function<ge::TransitionScene*(ge::Scene*)> create;
    std::vector<WipePixel> atStart;
    std::vector<WipePixel> atHalfTime;
};

class TransitionWipeTest : public TransitionProgressTest, public ::testing::WithParamInterface<WipeCase> {};

TEST_P(TransitionWipeTest, wipeShowsTheSnapshotTheRightWayUpAndTheLiveSceneBeside) {
    const WipeCase& c = GetParam();
    paintOutgoingTopGreen();
    start(c.create(incoming));
    for (const auto* pixels : {&c.atStart, &c.atHalfTime}) {
        if (pixels == &c.atHalfTime) advance(0.5f);
        runFrame();
        for (const WipePixel& p : *pixels) {
            EXPECT_EQ(pixel(p.x, p.y), p.colour) << (pixels == &c.atStart ? "start " : "half time ") << p.x << ","
                                                 << p.y;
        }
    }
}

// The outgoing picture is red with a green top half; the incoming scene blue.
INSTANTIATE_TEST_SUITE_P(
    Wipes, TransitionWipeTest,
    ::testing::Values(
        // 12 o'clock to 6 o'clock clockwise is still the outgoing picture at half time.
        WipeCase{"RadialCCW", wipeKindOf<ge::TransitionProgressRadialCCW>(),
                 {{3, 3, kWipeRed}, {12, 3, kWipeRed}, {3, 12, kWipeGreen}, {12, 12, kWipeGreen}},
                 {{12, 3, kWipeRed}, {12, 12, kWipeGreen}, {3, 3, kWipeBlue}, {3, 12, kWipeBlue}}},
        // The picture shortens towards its bottom edge: its lower half stays where it was.
        WipeCase{"Vertical", wipeKindOf<ge::TransitionProgressVertical>(),
                 {{8, 3, kWipeRed}, {8, 12, kWipeGreen}},
                 {{8, 3, kWipeRed}, {8, 12, kWipeBlue}}},
        // The incoming picture grows from a zero-size rectangle at the centre over the live
        // outgoing scene.
        WipeCase{"InOut", wipeKindOf<ge::TransitionProgressInOut>(),
                 {{8, 8, kWipeGreen}, {7, 7, kWipeRed}},
                 {{8, 8, kWipeBlue}, {7, 7, kWipeBlue}, {1, 1, kWipeRed}, {14, 14, kWipeGreen}}}),
    [](const ::testing::TestParamInfo<WipeCase>& info) { return std::string(info.param.name); });

TEST_F(TransitionProgressTest, withoutATimerOrARenderTextureTheSceneChangesAtOnce) {
    struct {
        const char* name;
        float scale;  // a content scale that leaves the window no pixel refuses the texture
        std::function<ge::TransitionScene*(ge::Scene*)> create;
    } cases[] = {
        {"plain", 1.0f, wipeKindOf<ge::TransitionProgress>()},
        {"no texture", 0.01f, wipeKindOf<ge::TransitionProgressRadialCCW>()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ge::Director::getInstance()->setContentScaleFactor(c.scale);
        RecordingScene* next = colouredScene("N", ge::Color4B(1, 2, 3, 255));
        ge::TransitionScene* transition = c.create(next);
        ASSERT_NE(transition, nullptr);
        start(transition);
        EXPECT_EQ(transition->getChildByTag(ge::kSceneRadial), nullptr);
        step(kStep);
        runFrame();
        EXPECT_EQ(director()->getRunningScene(), next);
        EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
    }
}

} // namespace
