// Motion streak on a real Mesa context: sizing from the fade time, when the head is appended,
// fading and compacting, tinting, the strip it draws, and the streaks that draw nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "2d/effects/MotionStreak.h"
#include "engine/2d/effects/GridTestSupport.h"
#include "engine/base/StdoutCapture.h"

namespace {

// A streak whose inner state the tests read.
class StreakView : public ge::MotionStreak {
public:
    // Builds the derived class through the same init a plain streak has, so tests can read its
    // arrays. Returns null when init refuses the values; otherwise the pool holds the streak.
    static StreakView* make(float fade, float minSeg, float stroke, ge::Texture2D* texture,
                            const ge::Color3B& color = ge::Color3B(255, 255, 255)) {
        auto* streak = new StreakView();
        if (!streak->initWithFadeTime(fade, minSeg, stroke, color, texture)) {
            delete streak;
            return nullptr;
        }
        streak->autorelease();
        return streak;
    }
    using MotionStreak::maxPoints;
    using MotionStreak::minSegmentSquared;
    using MotionStreak::pointCount;
    using MotionStreak::pointPositions;
    using MotionStreak::pointStates;
    using MotionStreak::stripColors;
    using MotionStreak::stripTexCoords;
    using MotionStreak::stripVertices;

    // Each point has two strip vertices of four colour bytes, so point i starts at byte i * 8.
    // Widened to int so that a failing comparison prints numbers and not characters.
    std::vector<int> colorsOf(unsigned int point) const {
        return std::vector<int>(stripColors.get() + point * 8, stripColors.get() + point * 8 + 8);
    }
};

class MotionStreakTest : public gridtest::GridTest {
protected:
    // The limit is static and outlives a test. Zero restores the default, so a test that stops
    // early with a lowered limit cannot affect the next one.
    void TearDown() override {
        ge::MotionStreak::setMaxPoints(0);
        gridtest::GridTest::TearDown();
    }
    // White, so that the drawn colour comes from the strip's vertex colours alone.
    ge::Texture2D* white() { return solidTexture(2, 2, 255, 255, 255); }
};

TEST_F(MotionStreakTest, sizesFollowTheFadeTimeAndStroke) {
    struct Case {
        float fade, minSeg, stroke;
        unsigned int maxPoints;
        float minSegmentSquared;
    };
    // The point counts are fade * 60 + 2: 0.5 s gives 32, 2 s gives 122. A minimum of 3 is kept
    // squared as 9; with -1 and a stroke of 10 the minimum becomes 2, squared 4, and not (-1)
    // squared.
    for (const Case& c : {Case{0.5f, 3, 10, 32, 9}, Case{2, 3, 10, 122, 9}, Case{1, -1, 10, 62, 4}}) {
        StreakView* streak = StreakView::make(c.fade, c.minSeg, c.stroke, white());
        ASSERT_NE(streak, nullptr) << c.fade;
        EXPECT_EQ(streak->maxPoints, c.maxPoints) << c.fade;
        EXPECT_FLOAT_EQ(streak->minSegmentSquared, c.minSegmentSquared) << c.fade;
        EXPECT_TRUE(streak->isFastMode());
        EXPECT_FALSE(streak->isStartingPositionInitialized());
        EXPECT_EQ(streak->getBlendFunc(), ge::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
    // NaN fails every ordered comparison, so it needs a check that does not rely on fade <= 0.
    // 1e12 seconds would need 6e13 points, more than a 32-bit count can hold.
    for (float fade : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e12f}) {
        EXPECT_EQ(ge::MotionStreak::create(fade, 1, 10, ge::Color3B(255, 255, 255), white()), nullptr) << fade;
    }
}

TEST_F(MotionStreakTest, aFadeNeedingMorePointsThanTheLimitIsRefusedWithALogLine) {
    // A fade of a million seconds would keep sixty million points (gigabytes of arrays).
    ge::MotionStreak* streak = nullptr;
    // The log line goes to stderr, so the call runs inside the capture and hands its result out
    // through the reference.
    const std::string logged = getest::captureStderr(
        [&] { streak = ge::MotionStreak::create(1e6f, 1, 10, ge::Color3B(255, 255, 255), white()); });
    EXPECT_EQ(streak, nullptr);
    EXPECT_NE(logged.find("needs 60000002 points, past the 100000 a streak may keep"), std::string::npos) << logged;

    // At the limit a streak is made; the limit can be lowered and restored.
    EXPECT_EQ(ge::MotionStreak::getMaxPoints(), ge::MotionStreak::kDefaultMaxPoints);
    // Exactly the need of a 2 second fade (2 * 60 + 2), so the limit itself is still allowed.
    ge::MotionStreak::setMaxPoints(122);
    StreakView* atLimit = StreakView::make(2, 3, 10, white());
    StreakView* past = nullptr;
    // 2.1 seconds need about 128 points, past 122. The capture only keeps the expected log line
    // out of the test output.
    getest::captureStderr([&] { past = StreakView::make(2.1f, 3, 10, white()); });
    // Restored before the assertions, which may leave the test early.
    ge::MotionStreak::setMaxPoints(0);
    ASSERT_NE(atLimit, nullptr);
    EXPECT_EQ(atLimit->maxPoints, 122u);
    EXPECT_EQ(past, nullptr);
    EXPECT_EQ(ge::MotionStreak::getMaxPoints(), ge::MotionStreak::kDefaultMaxPoints);
}

TEST_F(MotionStreakTest, headIsAppendedOnlyOnceItMovedFarEnough) {
    // A minimum segment of 2 is compared as the squared distance 4; the stroke of 4 puts the
    // strip's edges 2 from the line.
    StreakView* streak = StreakView::make(1, 2, 4, white());
    streak->update(0.1f);
    EXPECT_EQ(streak->pointCount, 0u) << "idle until a position is set";

    streak->setPosition(10, 10);
    EXPECT_TRUE(streak->isStartingPositionInitialized());
    EXPECT_EQ(streak->getPosition(), ge::Vec2(10, 10));
    // The qualified call goes past the streak's own getPosition, which reports the head, to the
    // position the node really has.
    EXPECT_EQ(streak->ge::Node::getPosition(), ge::Vec2::ZERO) << "the node itself stays put";
    // A step of zero time fades nothing, so these updates test the appending alone.
    streak->update(0);
    EXPECT_EQ(streak->pointCount, 1u);
    streak->update(0);
    EXPECT_EQ(streak->pointCount, 1u) << "the newest point's own position";
    streak->setPositionX(11);
    streak->update(0);
    EXPECT_EQ(streak->pointCount, 1u) << "closer than the minimum segment";

    // 2 points from (10, 10), a squared distance of 4: reaching the minimum exactly is enough.
    streak->setPositionX(12);
    streak->update(0);
    ASSERT_EQ(streak->pointCount, 2u);
    // Both points' strip vertices are built, half the stroke across the segment.
    for (unsigned int k = 0; k < 4; ++k) {
        // Vertices 0 and 1 belong to the point at x 10, 2 and 3 to the one at x 12. The segment
        // runs along x, so the stroke spreads in y; fabs leaves open which side comes first.
        const ge::Vec2& v = streak->stripVertices[k];
        EXPECT_FLOAT_EQ(v.x, k < 2 ? 10 : 12) << k;
        EXPECT_FLOAT_EQ(std::fabs(v.y - 10), 2) << k;
    }
    EXPECT_EQ(streak->colorsOf(1), (std::vector<int>{255, 255, 255, 255, 255, 255, 255, 255}));
    // Texture coordinates run along the strip: v = i / count.
    EXPECT_EQ(std::vector<float>(streak->stripTexCoords.get(), streak->stripTexCoords.get() + 8),
              (std::vector<float>{0, 0, 1, 0, 0, 0.5f, 1, 0.5f}));

    // Near the second-newest point (within twice the squared minimum) nothing is appended.
    streak->setPosition(10, 12.5f);
    // The head is 2.5 from the second-newest point (10, 10), squared 6.25 and below 2 * 4,
    // although its squared distance of 10.25 from the newest point (12, 10) would be enough.
    streak->update(0);
    EXPECT_EQ(streak->pointCount, 2u);
    // Now 3 away from (10, 10), squared 9, which passes both distances.
    streak->setPosition(10, 13);
    streak->update(0);
    EXPECT_EQ(streak->pointCount, 3u);
}

TEST_F(MotionStreakTest, pointsFadeAndDieInTheFrameTheyReachZero) {
    StreakView* streak = StreakView::make(1, 1, 4, white(), ge::Color3B(10, 20, 30));
    streak->setPosition(0, 0);
    streak->update(0);
    streak->setPosition(4, 0);
    // Fading comes before appending, so the new point keeps its full state of 1 in the frame that
    // adds it.
    streak->update(0.5f);  // the first point at 0.5, the second just born
    ASSERT_EQ(streak->pointCount, 2u);
    // The head stays on the newest point, so the next updates fade and remove points without
    // adding one.
    streak->setPosition(4, 0);
    streak->update(0.25f);  // 0.25 and 0.75
    // Alpha is the state times 255 with the fraction dropped: 0.25 gives 63 and 0.75 gives 191.
    EXPECT_EQ(streak->colorsOf(0), (std::vector<int>{10, 20, 30, 63, 10, 20, 30, 63}));
    EXPECT_EQ(streak->colorsOf(1), (std::vector<int>{10, 20, 30, 191, 10, 20, 30, 191}));

    // Tinting recolours the points already in the strip, not just those appended later.
    streak->tintWithColor(ge::Color3B(1, 2, 3));
    EXPECT_EQ(streak->colorsOf(1), (std::vector<int>{1, 2, 3, 191, 1, 2, 3, 191})) << "alpha kept";
    // Copied before the first point dies: it is the second point's first vertex, which should turn
    // up at index 0 afterwards.
    const ge::Vec2 secondLeft = streak->stripVertices[2];

    streak->update(0.25f);  // the first point reaches exactly 0
    ASSERT_EQ(streak->pointCount, 1u);
    EXPECT_EQ(streak->pointPositions[0], ge::Vec2(4, 0)) << "the survivor moved to the front";
    EXPECT_FLOAT_EQ(streak->pointStates[0], 0.5f);
    EXPECT_EQ(streak->stripVertices[0], secondLeft);
    // The tint moved along with the point, and 0.5 * 255 is cut to 127.
    EXPECT_EQ(streak->colorsOf(0), (std::vector<int>{1, 2, 3, 127, 1, 2, 3, 127}));

    // Once every point has faded the ribbon starts again from the head alone; with the count
    // unchanged the texture coordinates are not rebuilt.
    for (int k = 0; k < 4; ++k) streak->stripTexCoords[k] = 7.0f;
    // The survivor drops from 0.5 to 0 and dies, then the head is appended at once. The count is 1
    // before and after, so the marker values of 7 stay.
    streak->update(0.5f);
    EXPECT_EQ(streak->pointCount, 1u);
    EXPECT_FLOAT_EQ(streak->pointStates[0], 1.0f);
    EXPECT_EQ(std::vector<float>(streak->stripTexCoords.get(), streak->stripTexCoords.get() + 4),
              std::vector<float>(4, 7.0f));

    // Opacity is not taken over: it reads 0 after being set to 200, and the RGB flag stays false.
    streak->setOpacity(200);
    EXPECT_EQ(streak->getOpacity(), 0);
    streak->setOpacityModifyRGB(true);
    EXPECT_FALSE(streak->isOpacityModifyRGB());
}

TEST_F(MotionStreakTest, drawsTheStripOnceItHasTwoPoints) {
    StreakView* streak = StreakView::make(1, 1, 4, white());
    streak->setPosition(2, 8);
    // A strip needs a segment between two points, so one point leaves nothing to draw.
    streak->update(0);
    draw(streak);
    EXPECT_EQ(rgb(8, 8), kBlack) << "one point draws nothing";

    streak->setPosition(14, 8);
    streak->update(0);
    // The renderer's counter is compared with its value from before the draw, so the test does not
    // depend on whether it was reset.
    const int64_t before = renderer->getDrawnVertexCount();
    draw(streak);
    // The strip runs from x 2 to 14 and, with a stroke of 4, from y 6 to 10, so (8, 8) is inside
    // and (8, 12) is not.
    EXPECT_EQ(rgb(8, 8), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rgb(8, 12), kBlack) << "outside the stroke";
    EXPECT_EQ(renderer->getDrawnVertexCount() - before, 4);

    // Emptied without a new update, so no point is added again before the draw.
    streak->reset();
    EXPECT_EQ(streak->pointCount, 0u);
    draw(streak);
    EXPECT_EQ(rgb(8, 8), kBlack);
}

TEST_F(MotionStreakTest, streakWithoutTextureDrawsNothing) {
    // Two ways to have no texture: a null one and a path that cannot be loaded. In both the streak
    // is still made. The cast gives the list's elements one type.
    for (ge::MotionStreak* streak :
         {static_cast<ge::MotionStreak*>(StreakView::make(1, 1, 4, nullptr)),
          ge::MotionStreak::create(1, 1, 4, ge::Color3B(255, 255, 255), std::string("no/such/streak.png"))}) {
        ASSERT_NE(streak, nullptr);
        EXPECT_EQ(streak->getTexture(), nullptr);
        streak->setPosition(2, 8);
        streak->update(0);
        streak->setPosition(14, 8);
        streak->update(0);
        // The streak has two points by now, enough for a strip, so only the missing texture can
        // hold it back. Counting draw calls also catches a draw that would leave black pixels.
        const int64_t before = renderer->getDrawCallCount();
        draw(streak);
        EXPECT_EQ(rgb(8, 8), kBlack);
        EXPECT_EQ(renderer->getDrawCallCount(), before);
    }
}

} // namespace
