// ge::ProgressTimer on a real Mesa context: radial and bar geometry in the sprite's unit square,
// the setters' clamping and when they drop or keep the geometry, rotated frames, and the pixels
// and draw calls the timer's command produces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "2d/effects/ProgressTimer.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Director.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCache.h"

namespace {

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;
using TimerType = ge::ProgressTimer::Type;

// Has to match the 4 x 4 texture in makeTimer: timerUnitVertices divides by it and drawFrame
// scales by it.
constexpr float kTimerSide = 4.0f;  // the sprite's size in points

// The vertices as points of the unit square (positions divided by the sprite's size).
std::vector<ge::Vec2> timerUnitVertices(const ge::ProgressTimer* timer) {
    std::vector<ge::Vec2> points;
    // A timer without geometry has a null vertex array, so the count must stop the loop before the
    // array is read.
    for (int i = 0; i < timer->getVertexCount(); ++i) {
        const ge::TexturedVertex2D& v = timer->getVertices()[i];
        points.emplace_back(v.x / kTimerSide, v.y / kTimerSide);
    }
    return points;
}

void expectTimerVertices(const ge::ProgressTimer* timer, const std::vector<ge::Vec2>& expected) {
    const std::vector<ge::Vec2> actual = timerUnitVertices(timer);
    // A fatal failure here leaves only this helper, which is enough to keep the loop below from
    // indexing past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-5f) << "vertex " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-5f) << "vertex " << i;
    }
}

class ProgressTimerTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it is checked
        // here before the renderer is set up on a context that may not exist.
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
    }
    void TearDown() override {
        // The cache is emptied while the base fixture's GL context is still up, and no texture
        // carries over into the next test.
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }

    ge::ProgressTimer* makeTimer(unsigned char r = 255, unsigned char g = 0, unsigned char b = 0) {
        ge::Sprite* sprite = ge::Sprite::createWithTexture(solidTexture(4, 4, r, g, b));
        // EXPECT rather than ASSERT, because gtest's fatal assertions cannot be used in a function
        // that returns a value.
        EXPECT_NE(sprite, nullptr);
        return ge::ProgressTimer::create(sprite);
    }
    // The renderer's projection is the identity here: the timer's 4 x 4 points are mapped onto
    // the whole of clip space, so a pixel's colour tells which part of the square it drew.
    void drawFrame(ge::ProgressTimer* timer) {
        // The product applies the scale first: a coordinate of 0 goes to 0 * 0.5 - 1 = -1 and 4
        // goes to 4 * 0.5 - 1 = 1. The draw call only queues the timer's command; the pixels and
        // logged GL calls exist after render().
        ge::Mat4 toClip;
        ge::Mat4::createTranslation(-1, -1, 0, &toClip);
        ge::Mat4 scale;
        ge::Mat4::createScale(ge::Vec3(2 / kTimerSide, 2 / kTimerSide, 1), &scale);
        timer->draw(renderer, toClip * scale, 0);
        renderer->render();
    }
    // Looks at alpha alone, so it works for a sprite of any opaque colour, provided untouched
    // pixels still have alpha 0.
    bool drawnAt(int x, int y) const { return pixel(x, y)[3] != 0; }

    ge::Renderer* renderer = nullptr;
};

TEST_F(ProgressTimerTest, newTimerIsRadialAroundTheCentreAndDrawsNothing) {
    ge::ProgressTimer* timer = makeTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getType(), TimerType::RADIAL);
    EXPECT_EQ(timer->getMidpoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_EQ(timer->getBarChangeRate(), ge::Vec2(1, 1));
    EXPECT_EQ(timer->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_EQ(timer->getContentSize(), ge::Size(kTimerSide, kTimerSide));
    EXPECT_EQ(timer->getVertexCount(), 0);

    // Opened after the timer is built, so only GL calls made by the frame itself are counted.
    ScopedGLCallLog log;
    renderer->resetDrawCounters();
    drawFrame(timer);
    EXPECT_EQ(GLCallLog::drawCount(), 0);
    EXPECT_FALSE(drawnAt(8, 8));
}

// One row of the radial table: the inputs and the whole fan expected from them, in unit-square
// coordinates.
struct RadialCase {
    const char* name;
    bool reverse;
    float percentage;
    std::vector<ge::Vec2> vertices;  // pivot, 12 o'clock, the corners passed, the hit
};

class ProgressTimerRadialTest : public ProgressTimerTest, public ::testing::WithParamInterface<RadialCase> {};

TEST_P(ProgressTimerRadialTest, fanRunsFromTwelveOClockOverThePassedCorners) {
    const RadialCase& c = GetParam();
    ge::ProgressTimer* timer = makeTimer();
    // The direction goes first because changing it drops the geometry; the percentage then builds
    // the fan that is compared.
    timer->setReverseDirection(c.reverse);
    timer->setPercentage(c.percentage);
    expectTimerVertices(timer, c.vertices);
}

// These two points open every fan in the table below; the sweep starts on the line between them.
const ge::Vec2 kTimerCentre(0.5f, 0.5f);
const ge::Vec2 kTimerTop(0.5f, 1);

// A percentage is a share of the full turn. At 75 the sweep covers 270 degrees clockwise, passes
// (1, 1), (1, 0) and (0, 0), and hits the left edge at (0, 0.5). At 100 it passes all four corners
// and closes on the 12 o'clock point again, giving seven vertices. The reverse rows mirror x, so
// 25 ends at (0, 0.5) instead of (1, 0.5). The row names become test names, so they must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Sweeps, ProgressTimerRadialTest,
    ::testing::Values(
        RadialCase{"quarter", false, 25, {kTimerCentre, kTimerTop, {1, 1}, {1, 0.5f}}},
        RadialCase{"half", false, 50, {kTimerCentre, kTimerTop, {1, 1}, {1, 0}, {0.5f, 0}}},
        RadialCase{"threeQuarters", false, 75, {kTimerCentre, kTimerTop, {1, 1}, {1, 0}, {0, 0}, {0, 0.5f}}},
        RadialCase{"whole", false, 100, {kTimerCentre, kTimerTop, {1, 1}, {1, 0}, {0, 0}, {0, 1}, kTimerTop}},
        RadialCase{"reverseQuarter", true, 25, {kTimerCentre, kTimerTop, {0, 1}, {0, 0.5f}}},
        RadialCase{"reverseHalf", true, 50, {kTimerCentre, kTimerTop, {0, 1}, {0, 0}, {0.5f, 0}}}),
    [](const ::testing::TestParamInfo<RadialCase>& info) { return std::string(info.param.name); });

TEST_F(ProgressTimerTest, radialBackToZeroLeavesAnEmptyFan) {
    ge::ProgressTimer* timer = makeTimer();
    // A new timer already stands at 0, and setting the same value builds nothing, so the
    // percentage has to move away first. The fan that comes back has three vertices but no area,
    // since the hit falls on the 12 o'clock point; a new timer has no vertices at all.
    timer->setPercentage(60);
    timer->setPercentage(0);
    expectTimerVertices(timer, {kTimerCentre, kTimerTop, kTimerTop});
}

TEST_F(ProgressTimerTest, radialWithThePivotOnTheTopEdgeHitsThePivot) {
    // The 12 o'clock point is the pivot itself: the sweep meets no edge.
    ge::ProgressTimer* timer = makeTimer();
    // Set before the percentage, because a midpoint takes effect only when the geometry is next
    // built.
    timer->setMidpoint(ge::Vec2(0.5f, 1));
    timer->setPercentage(50);
    expectTimerVertices(timer, {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}});
}

TEST_F(ProgressTimerTest, percentageIsClampedAndANonNumberIsFull) {
    struct {
        float given;
        float stored;
    } cases[] = {{-5, 0}, {150, 100}, {std::numeric_limits<float>::quiet_NaN(), 100}, {42.5f, 42.5f}};
    for (const auto& c : cases) {
        // A new timer for each row, so no result depends on the value stored by the row before.
        ge::ProgressTimer* timer = makeTimer();
        timer->setPercentage(c.given);
        // An exact comparison is fine: 0, 100 and 42.5 all have exact float values.
        EXPECT_EQ(timer->getPercentage(), c.stored) << c.given;
    }
}

TEST_F(ProgressTimerTest, settingTheSamePercentageAgainDoesNotRebuild) {
    ge::ProgressTimer* timer = makeTimer();
    // Changing the type drops the geometry, so it comes before the percentage that builds the bar.
    timer->setType(TimerType::BAR);
    timer->setPercentage(50);
    const std::vector<ge::Vec2> before = timerUnitVertices(timer);
    // A new midpoint shows only at the next rebuild.
    timer->setMidpoint(ge::Vec2(0, 0));
    timer->setPercentage(50);
    expectTimerVertices(timer, before);
    timer->setPercentage(51);
    // Vertex 1 is the bar's lower left corner. With the midpoint at 0.5 and 50 percent it stood at
    // x = 0.25; the rebuild at 51 picks up the new midpoint and moves it to 0.
    EXPECT_NEAR(timerUnitVertices(timer)[1].x, 0.0f, 1e-6f);
}

TEST_F(ProgressTimerTest, midpointIsClampedToTheUnitSquare) {
    ge::ProgressTimer* timer = makeTimer();
    // Each axis is clamped on its own: 2 becomes 1 and -1 becomes 0.
    timer->setMidpoint(ge::Vec2(2, -1));
    EXPECT_EQ(timer->getMidpoint(), ge::Vec2(1, 0));
    timer->setBarChangeRate(ge::Vec2(3, -2));  // not clamped
    EXPECT_EQ(timer->getBarChangeRate(), ge::Vec2(3, -2));
}

// One row of the bar table. A rate of 1 on an axis makes the bar grow along it, and 0 keeps it at
// full length there; min and max are the expected corners in the unit square.
struct BarCase {
    const char* name;
    ge::Vec2 rate;
    ge::Vec2 midpoint;
    float percentage;
    ge::Vec2 min;
    ge::Vec2 max;
};

class ProgressTimerBarTest : public ProgressTimerTest, public ::testing::WithParamInterface<BarCase> {};

TEST_P(ProgressTimerBarTest, barIsTheRectangleSlidIntoTheSquare) {
    const BarCase& c = GetParam();
    ge::ProgressTimer* timer = makeTimer();
    timer->setType(TimerType::BAR);
    // Rate and midpoint are read when the geometry is built, so both are in place before the
    // percentage changes.
    timer->setBarChangeRate(c.rate);
    timer->setMidpoint(c.midpoint);
    // The empty row asks for 0, which a new timer already holds; without the detour it would build
    // no vertices to compare.
    timer->setPercentage(77);  // the geometry is built on a change
    timer->setPercentage(c.percentage);
    // Top left, bottom left, top right, bottom right: the zigzag order a triangle strip needs to
    // fill the rectangle.
    expectTimerVertices(timer, {{c.min.x, c.max.y}, {c.min.x, c.min.y}, {c.max.x, c.max.y}, {c.max.x, c.min.y}});
}

// The bar is centred on the midpoint and then pushed back inside. For 30 percent at x = 0 it would
// span -0.15 to 0.15 and slides to 0 to 0.3. For 40 percent at y = 1 it would span 0.8 to 1.2 and
// slides down to 0.6 to 1.
INSTANTIATE_TEST_SUITE_P(
    Bars, ProgressTimerBarTest,
    ::testing::Values(BarCase{"leftThirtyPercent", {1, 0}, {0, 0}, 30, {0, 0}, {0.3f, 1}},
                      BarCase{"emptyAtTheCentre", {1, 1}, {0.5f, 0.5f}, 0, {0.5f, 0.5f}, {0.5f, 0.5f}},
                      BarCase{"fullFromTheCentre", {1, 1}, {0.5f, 0.5f}, 100, {0, 0}, {1, 1}},
                      BarCase{"slidDownFromTheTop", {0, 1}, {0, 1}, 40, {0, 0.6f}, {1, 1}}),
    [](const ::testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

TEST_F(ProgressTimerTest, reverseBarDrawsTheTwoBandsBesideTheBarAsTwoStrips) {
    ge::ProgressTimer* timer = makeTimer();
    timer->setType(TimerType::BAR);
    timer->setReverseDirection(true);
    timer->setBarChangeRate(ge::Vec2(1, 0));
    timer->setPercentage(50);
    // At 50 percent around the centre the bar itself covers x from 0.25 to 0.75, so the bands
    // cover 0 to 0.25 and 0.75 to 1.
    expectTimerVertices(timer, {{0, 1}, {0, 0}, {0.25f, 1}, {0.25f, 0}, {0.75f, 1}, {0.75f, 0}, {1, 1}, {1, 0}});

    ScopedGLCallLog log;
    renderer->resetDrawCounters();
    drawFrame(timer);
    // The arguments are mode, first vertex and count, with 5 for GL_TRIANGLE_STRIP. One strip over
    // all eight vertices would also fill the gap between the bands.
    EXPECT_EQ(GLCallLog::callsOf("glDrawArrays"),
              (std::vector<std::string>{"glDrawArrays(5, 0, 4)", "glDrawArrays(5, 4, 4)"}));
    EXPECT_EQ(renderer->getDrawCallCount(), 2);
    EXPECT_EQ(renderer->getDrawnVertexCount(), 8);
    EXPECT_TRUE(drawnAt(1, 8));    // left band
    EXPECT_FALSE(drawnAt(8, 8));   // the bar itself
    EXPECT_TRUE(drawnAt(14, 8));   // right band
}

TEST_F(ProgressTimerTest, radialHalfDrawsTheRightHalfOfTheSpriteAsOneFan) {
    ge::ProgressTimer* timer = makeTimer(0, 255, 0);
    timer->setPercentage(50);
    ScopedGLCallLog log;
    renderer->resetDrawCounters();
    drawFrame(timer);
    // Mode 6 is GL_TRIANGLE_FAN. The five vertices are the centre, 12 o'clock, the two right
    // corners and the hit at 6 o'clock.
    EXPECT_EQ(GLCallLog::callsOf("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(6, 0, 5)"}));
    EXPECT_EQ(renderer->getDrawCallCount(), 1);
    EXPECT_EQ(renderer->getDrawnVertexCount(), 5);
    // Pixels at x = 12 lie right of the middle and those at x = 3 left of it; each side is sampled
    // in its lower and upper half.
    EXPECT_EQ(pixel(12, 4), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(12, 12), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_FALSE(drawnAt(3, 4));
    EXPECT_FALSE(drawnAt(3, 12));
}

TEST_F(ProgressTimerTest, typeDirectionAndSpriteChangesBlankTheTimerUntilTheNextPercentage) {
    struct Change {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*apply)(ge::ProgressTimer*);
    } changes[] = {
        {"type", [](ge::ProgressTimer* t) { t->setType(TimerType::BAR); }},
        {"direction", [](ge::ProgressTimer* t) { t->setReverseDirection(true); }},
        {"sprite", [](ge::ProgressTimer* t) { t->setSprite(ge::Sprite::createWithTexture(solidTexture(4, 4, 1, 2, 3))); }},
    };
    for (const Change& change : changes) {
        ge::ProgressTimer* timer = makeTimer();
        timer->setPercentage(50);
        // Makes sure there was geometry to lose; otherwise the zero count below would prove
        // nothing.
        ASSERT_GT(timer->getVertexCount(), 0);
        change.apply(timer);
        EXPECT_EQ(timer->getVertexCount(), 0) << change.name;
        EXPECT_EQ(timer->getVertices(), nullptr) << change.name;
        timer->setPercentage(60);
        EXPECT_GT(timer->getVertexCount(), 0) << change.name;
    }
}

TEST_F(ProgressTimerTest, unchangedSettersKeepTheGeometry) {
    ge::ProgressTimer* timer = makeTimer();
    timer->setPercentage(50);
    timer->setType(TimerType::RADIAL);
    timer->setReverseDirection(false);
    timer->setSprite(timer->getSprite());
    // A setter that dropped the fan would leave 0 here, because only a percentage change builds it
    // again. Five is the vertex count of the half sweep.
    EXPECT_EQ(timer->getVertexCount(), 5);
}

TEST_F(ProgressTimerTest, rotatedFrameSwapsTextureAxesButNotPositions) {
    ge::Texture2D* texture = solidTexture(16, 16, 255, 255, 255);
    // An 8 x 4 image lying turned in the texture at (2, 6).
    ge::SpriteFrame* frame =
        ge::SpriteFrame::createWithTexture(texture, ge::Rect(2, 6, 8, 4), true, ge::Vec2(), ge::Size(8, 4));
    ge::Sprite* sprite = ge::Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(sprite->isTextureRectRotated());
    ge::ProgressTimer* timer = ge::ProgressTimer::create(sprite);
    timer->setType(TimerType::BAR);
    // A full bar covers the whole square, so its four vertices are the sprite's corners.
    timer->setPercentage(100);
    const ge::TexturedQuad& quad = sprite->getQuad();
    // Vertex 0 is the square's top-left corner (0, 1): its position is unswapped, its texture
    // coordinate is read at (1, 0).
    const ge::TexturedVertex2D& topLeft = timer->getVertices()[0];
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 4);
    // The point (1, 0) takes u from the quad's right side, hence tr, and v from its bottom, hence
    // bl.
    EXPECT_FLOAT_EQ(topLeft.texCoords.u, quad.tr.texCoords.u);
    EXPECT_FLOAT_EQ(topLeft.texCoords.v, quad.bl.texCoords.v);
    const ge::TexturedVertex2D& bottomRight = timer->getVertices()[3];
    EXPECT_FLOAT_EQ(bottomRight.x, 8);
    EXPECT_FLOAT_EQ(bottomRight.y, 0);
    // The same swap for corner (1, 0), whose texture coordinate is read at (0, 1): u from the left
    // side and v from the top.
    EXPECT_FLOAT_EQ(bottomRight.texCoords.u, quad.bl.texCoords.u);
    EXPECT_FLOAT_EQ(bottomRight.texCoords.v, quad.tr.texCoords.v);
}

TEST_F(ProgressTimerTest, colourAndOpacityAreTheSpritesAndReachEveryVertex) {
    ge::ProgressTimer* timer = makeTimer();
    // The vertices exist before the colour changes, so the setters have to update geometry that is
    // already built.
    timer->setPercentage(100);
    timer->setColor(ge::Color3B(10, 20, 30));
    timer->setOpacity(40);
    EXPECT_EQ(timer->getSprite()->getColor(), ge::Color3B(10, 20, 30));
    EXPECT_EQ(timer->getOpacity(), 40);
    // Taken from the sprite's quad rather than written out, so the test holds however the sprite
    // combines colour and opacity; only the alpha is pinned to 40.
    const ge::Color4B expected = timer->getSprite()->getQuad().tl.colors;
    for (int i = 0; i < timer->getVertexCount(); ++i) {
        const ge::Color4B c = timer->getVertices()[i].colors;
        EXPECT_EQ(c, expected) << i;
    }
    EXPECT_EQ(expected.a, 40);
}

TEST_F(ProgressTimerTest, nullSpriteIsRefusedByCreateAndClearsTheTimer) {
    EXPECT_EQ(ge::ProgressTimer::create(nullptr), nullptr);
    ge::ProgressTimer* timer = makeTimer();
    // Builds geometry first, so that removing the sprite has something to clear.
    timer->setPercentage(50);
    timer->setSprite(nullptr);
    EXPECT_EQ(timer->getSprite(), nullptr);
    EXPECT_EQ(timer->getVertexCount(), 0);
    EXPECT_EQ(timer->getContentSize(), ge::Size::ZERO);
    timer->setPercentage(70);  // nothing to build from
    EXPECT_EQ(timer->getVertexCount(), 0);
    ScopedGLCallLog log;
    // Drawing a timer without a sprite must be harmless and issue no draw call.
    drawFrame(timer);
    EXPECT_EQ(GLCallLog::drawCount(), 0);
}

} // namespace
