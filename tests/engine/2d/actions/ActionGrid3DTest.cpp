// The effects on a continuous grid: which vertices each one moves and by how much, the lens
// computed once, the flips' corners, shaking ranges, clones, and a flip seen on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "2d/actions/ActionGrid3D.h"
#include "2d/actions/ActionPageTurn3D.h"
#include "2d/sprites/Sprite.h"
#include "engine/2d/effects/GridTestSupport.h"

using gridtest::GridTest;

namespace {

// Expected positions are worked out in float with this constant, so values that come from a sine
// or cosine are compared with a tolerance and not for equality.
constexpr float kPi = 3.1415927f;

// The grid node's current vertices against its unmoved ones.
int movedVertices(ge::NodeGrid* node) {
    // The cast result is used unchecked: the node must already hold a continuous grid, because a
    // tiled grid or no grid at all gives null here.
    auto* grid = dynamic_cast<ge::Grid3D*>(node->getGrid());
    int moved = 0;
    const int w = static_cast<int>(grid->getGridSize().width);
    const int h = static_cast<int>(grid->getGridSize().height);
    // A grid of w x h cells has (w + 1) * (h + 1) vertices, hence the inclusive bounds. A 4 x 4
    // grid gives 25, the count a case expects when every vertex moves.
    for (int i = 0; i <= w; ++i) {
        for (int j = 0; j <= h; ++j) {
            const ge::Vec2 at(static_cast<float>(i), static_cast<float>(j));
            if (grid->getVertex(at) != grid->getOriginalVertex(at)) ++moved;
        }
    }
    return moved;
}

// Both grid nodes' meshes hold the same vertices.
bool sameMesh(ge::NodeGrid* a, ge::NodeGrid* b) {
    auto* one = dynamic_cast<ge::Grid3D*>(a->getGrid());
    auto* two = dynamic_cast<ge::Grid3D*>(b->getGrid());
    // Three coordinates for each vertex: a 2 x 2 grid gives 3 * 3 * 3 = 27 values to compare. The
    // count comes from the first grid alone, so the second must be at least as large.
    const size_t count = static_cast<size_t>(one->getGridSize().width + 1) * static_cast<size_t>(one->getGridSize().height + 1) * 3;
    return std::equal(one->getVertices(), one->getVertices() + count, two->getVertices());
}

// Indices count vertices, not points: on a 16 point picture cut into 2 x 2 cells, (1, 2) is the
// vertex at (8, 16). The node must hold a continuous grid.
ge::Vec3 vertexAt(ge::NodeGrid* node, float i, float j) {
    return dynamic_cast<ge::Grid3D*>(node->getGrid())->getVertex(ge::Vec2(i, j));
}

// Starts the effect on a new grid node and updates it once.
ge::NodeGrid* run(ge::Grid3DAction* effect, float t) {
    ge::NodeGrid* node = ge::NodeGrid::create();
    // The start has to come before the update, since it puts on the node the grid that the update
    // writes to. If no grid of that size can be made, the node comes back without one.
    effect->startWithTarget(node);
    effect->update(t);
    return node;
}

// The effect is held as a function and not as a finished object, so that it is created inside the
// running test, after the fixture's set-up, and not while the cases are being registered.
struct StillCase {
    const char* name;
    std::function<ge::Grid3DAction*()> make;
    int moved;  // vertices that move at t = 0.3
};

// The fixture comes from GridTest and the case from the parameter interface, so each case runs as
// a test of its own with a fresh fixture.
class EffectStillTest : public GridTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(EffectStillTest, movesOnlyWhatItShould) {
    const StillCase& c = GetParam();
    ge::Grid3DAction* effect = c.make();
    ASSERT_NE(effect, nullptr);
    // The mesh has had a single update since its start, so the count shows what one step of the
    // effect moves.
    EXPECT_EQ(movedVertices(run(effect, 0.3f)), c.moved);
}

// The rate is set afterwards because create takes none. It scales the amplitude, so a zero in
// either factor must leave all vertices where they were.
ge::Waves3D* waves3D(float amplitude, float rate) {
    ge::Waves3D* e = ge::Waves3D::create(1, ge::Size(4, 4), 2, amplitude);
    e->setAmplitudeRate(rate);
    return e;
}

// The Liquid cases show that vertices on the border stay put: 3 x 3 cells leave 2 * 2 = 4 inner
// vertices, while 1 x 1 and 2 x 1 cells have none. A shaking range of zero or below must move
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectStillTest,
    ::testing::Values(StillCase{"Waves3DAmplitudeZero", [] { return waves3D(0, 1); }, 0},
                      StillCase{"Waves3DRateZero", [] { return waves3D(5, 0); }, 0},
                      StillCase{"Waves3DMovesAll", [] { return waves3D(5, 1); }, 25},
                      StillCase{"LiquidOneByOne", [] { return ge::Liquid::create(1, ge::Size(1, 1), 2, 5); }, 0},
                      StillCase{"LiquidTwoByOne", [] { return ge::Liquid::create(1, ge::Size(2, 1), 2, 5); }, 0},
                      StillCase{"LiquidInnerOnly", [] { return ge::Liquid::create(1, ge::Size(3, 3), 2, 5); }, 4},
                      StillCase{"ShakyRangeZero", [] { return ge::Shaky3D::create(1, ge::Size(2, 2), 0, true); }, 0},
                      StillCase{"ShakyRangeNegative", [] { return ge::Shaky3D::create(1, ge::Size(2, 2), -3, true); }, 0},
                      // Radius 8 around the middle of a 2 x 2 grid: only the middle vertex is
                      // inside; the edge midpoints lie exactly on the radius.
                      StillCase{"RippleInsideOnly",
                                [] { return ge::Ripple3D::create(1, ge::Size(2, 2), ge::Vec2(8, 8), 8, 1, 3); }, 1}),
    [](const ::testing::TestParamInfo<StillCase>& info) { return std::string(info.param.name); });

TEST_F(GridTest, rippleLiftsTheCentreBySineTimesAmplitude) {
    ge::Ripple3D* ripple = ge::Ripple3D::create(1, ge::Size(2, 2), ge::Vec2(8, 8), 8, 1, 3);
    // Half the rate halves the lift, so the test fails if the effect leaves the rate out.
    ripple->setAmplitudeRate(0.5f);
    ge::NodeGrid* node = run(ripple, 0.1f);
    // Vertex (1, 1) lies on the ripple's centre, so the full radius of 8 enters the phase: 0.628 +
    // 0.8 = 1.428. Its sine is 0.990, and times 3 and 0.5 that gives a lift of about 1.485.
    EXPECT_NEAR(vertexAt(node, 1, 1).z, std::sin(kPi * 0.1f * 2 + 8 * 0.1f) * 3 * 0.5f, 1e-5f);
    EXPECT_EQ(vertexAt(node, 1, 0), ge::Vec3(8, 0, 0)) << "exactly at the radius";
}

TEST_F(GridTest, wavesMoveAcrossTheChosenAxes) {
    struct Case {
        bool horizontal, vertical;
        float dx, dy;
    };
    // Vertex (1, 2) of a 2 x 2 grid is at (8, 16); t = 0.25 with one wave: phase pi / 2.
    const float phase = kPi * 0.25f * 2;
    // The x offset depends on the vertex's y: sin(pi / 2 + 0.16) * 4 is about 3.949.
    const float dx = std::sin(phase + 16 * 0.01f) * 4;
    // With both axes on, x moves first and the y offset is taken from the moved x: 8 + 3.949 =
    // 11.949 gives about 3.972. With y alone it is taken from the plain 8 and gives about 3.987.
    // Swapping the two steps in the effect would change the result.
    const float dy = std::sin(phase + (8 + dx) * 0.01f) * 4;
    // The flags work crosswise: vertical alone shifts x, and horizontal alone shifts y.
    for (const Case& c : {Case{false, true, dx, 0}, Case{true, false, 0, std::sin(phase + 8 * 0.01f) * 4},
                          Case{true, true, dx, dy}}) {
        ge::NodeGrid* node = run(ge::Waves::create(1, ge::Size(2, 2), 1, 4, c.horizontal, c.vertical), 0.25f);
        const ge::Vec3 v = vertexAt(node, 1, 2);
        EXPECT_NEAR(v.x, 8 + c.dx, 1e-4f) << c.horizontal << c.vertical;
        EXPECT_NEAR(v.y, 16 + c.dy, 1e-4f) << c.horizontal << c.vertical;
        EXPECT_EQ(v.z, 0.0f);
    }
}

TEST_F(GridTest, twirlTurnsByTheCellDistanceFromTheMiddle) {
    // At t = 0.25 with one twirl the cosine is -1: vertex (0, 0) of a 2 x 2 grid is sqrt(2) cells
    // from the middle and turns by -sqrt(2) * 0.1 * amplitude about the position.
    ge::NodeGrid* node = run(ge::Twirl::create(1, ge::Size(2, 2), ge::Vec2(8, 8), 1, 2), 0.25f);
    // The angle is about -0.283 radians: the farther a vertex is from the middle, the more it
    // turns.
    const float a = -std::sqrt(2.0f) * 0.1f * 2;
    const ge::Vec3 v = vertexAt(node, 0, 0);
    // Both offsets from the position are -8. With a sine of -0.279 and a cosine of 0.960 the
    // vertex lands near (2.55, -1.91).
    EXPECT_NEAR(v.x, 8 + std::sin(a) * -8 + std::cos(a) * -8, 1e-4f);
    EXPECT_NEAR(v.y, 8 + std::cos(a) * -8 - std::sin(a) * -8, 1e-4f);
    EXPECT_EQ(vertexAt(node, 1, 1), ge::Vec3(8, 8, 0)) << "the middle vertex does not turn";
}

TEST_F(GridTest, lensIsComputedOnlyAfterItsPositionChanges) {
    ge::Lens3D* lens = ge::Lens3D::create(1, ge::Size(4, 4), ge::Vec2(8, 8), 6);
    ge::NodeGrid* node = run(lens, 0);
    auto* grid = dynamic_cast<ge::Grid3D*>(node->getGrid());
    // Vertex (2, 1) at (8, 4) is 4 from the centre: new r = 6 * (2/6)^0.7.
    const float expected = 6 * std::exp(std::log(2.0f / 6) * 0.7f) * 0.7f;
    // The new r is about 2.781, and times 0.7 the lift comes to about 1.947.
    EXPECT_NEAR(vertexAt(node, 2, 1).z, expected, 1e-5f);
    // At distance zero the same formula would give its largest lift, 6 * 0.7 = 4.2, so the centre
    // has to be a case of its own.
    EXPECT_EQ(vertexAt(node, 2, 2).z, 0.0f) << "no lift at the centre itself";

    // The radius of 6 allows a lift of 4.2 at most, so a z of 99 can't come from the lens. As long
    // as it is there, the vertex has not been written again.
    const auto marked = [&] { return grid->getVertex(ge::Vec2(2, 1)).z == 99.0f; };
    grid->setVertex(ge::Vec2(2, 1), ge::Vec3(8, 4, 99));
    lens->update(0.5f);
    EXPECT_TRUE(marked()) << "a second update writes nothing";
    // Setting an equal position does not ask for a new computation, and neither do the effect and
    // the concave flag. Both are stored and stay without result until the position really changes.
    lens->setPosition(ge::Vec2(8, 8));
    lens->setLensEffect(0.2f);
    lens->setConcave(true);
    lens->update(0.6f);
    EXPECT_TRUE(marked()) << "the same position and a new effect do not recompute";
    // Half a point is enough of a change. The next update computes the mesh again and picks up the
    // effect and the concave flag set earlier, which is why z turns negative.
    lens->setPosition(ge::Vec2(8, 8.5f));
    lens->update(0.7f);
    EXPECT_FALSE(marked());
    EXPECT_LT(vertexAt(node, 2, 1).z, 0.0f) << "concave now";
}

// One x is given for each column because both corners of a column move together. The left column
// gets dz and the right one its negative, so the picture tilts about its middle.
struct FlipCase {
    const char* name;
    float t;
    float width;  // of the grid's picture, in points
    float leftX;  // where corners (0, 0) and (0, 1) go
    float rightX;  // where corners (1, 0) and (1, 1) go
    float dz;
};

class FlipX3DTest : public GridTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipX3DTest, cornersFoldAboutTheVerticalAxis) {
    const FlipCase& c = GetParam();
    // A grid over a picture of the case's width, handed to the flip through a reuse.
    ge::NodeGrid* node = ge::NodeGrid::create();
    ge::Grid3D* grid = ge::Grid3D::create(ge::Size(1, 1), solidTexture(static_cast<int>(c.width), 2, 255, 0, 0), false);
    ASSERT_NE(grid, nullptr);
    node->setGrid(grid);
    // A start keeps a grid only if it is active, has a reuse left and has the action's size, so
    // all of this must be in place before the flip starts. Otherwise the flip would work on a new
    // grid, not on this picture's width.
    grid->setActive(true);
    grid->setReuseGrid(1);
    ge::FlipX3D* flip = ge::FlipX3D::create(1);
    flip->startWithTarget(node);
    ASSERT_EQ(node->getGrid(), grid);
    flip->update(c.t);
    for (float j : {0.0f, 1.0f}) {
        EXPECT_NEAR(grid->getVertex(ge::Vec2(0, j)).x, c.leftX, 1e-3f) << j;
        EXPECT_NEAR(grid->getVertex(ge::Vec2(1, j)).x, c.rightX, 1e-3f) << j;
        EXPECT_EQ(grid->getVertex(ge::Vec2(0, j)).z, c.dz);
        EXPECT_EQ(grid->getVertex(ge::Vec2(1, j)).z, -c.dz);
        EXPECT_EQ(grid->getVertex(ge::Vec2(0, j)).y, grid->getOriginalVertex(ge::Vec2(0, j)).y);
    }
}

// Half way on 480 points the cosine is 0.7071, so the right corners go to about 339.4 and the left
// ones to about 140.6. The depth of 120 is a quarter of the width.
INSTANTIATE_TEST_SUITE_P(
    Times, FlipX3DTest,
    ::testing::Values(FlipCase{"Start", 0, 16, 0, 16, 0},
                      // sin of the single-precision pi is just below 0: its floor is -1.
                      FlipCase{"EndMirrors", 1, 16, 16, 0, 1},
                      FlipCase{"HalfOn480", 0.5f, 480, 480 - 480 * std::cos(kPi / 4), 480 * std::cos(kPi / 4), 120}),
    [](const ::testing::TestParamInfo<FlipCase>& info) { return std::string(info.param.name); });

TEST_F(GridTest, secondFlipOnTheMirroredMeshTurnsItBack) {
    for (bool vertical : {true, false}) {
        ge::NodeGrid* node = ge::NodeGrid::create();
        // FlipY3D is handled through a FlipX3D pointer, so one loop body covers both axes.
        ge::FlipX3D* first = vertical ? ge::FlipX3D::create(1) : ge::FlipY3D::create(1);
        first->startWithTarget(node);
        first->update(1);
        // This lets the second flip start from the mesh the first one left. Without it the second
        // would get a new, unmoved grid and end mirrored, with corner (0, 0) at 16 instead of 0.
        ge::ReuseGrid::create(1)->startWithTarget(node);
        ge::FlipX3D* second = vertical ? ge::FlipX3D::create(1) : ge::FlipY3D::create(1);
        second->startWithTarget(node);
        second->update(1);
        for (float i : {0.0f, 1.0f}) {
            for (float j : {0.0f, 1.0f}) {
                const ge::Vec3 v = vertexAt(node, i, j);
                EXPECT_NEAR(v.x, 16 * i, 1e-3f) << vertical << i << j;
                EXPECT_NEAR(v.y, 16 * j, 1e-3f) << vertical << i << j;
                // A single full flip leaves depths of 1 and -1; the second must cancel them
                // exactly.
                EXPECT_EQ(v.z, 0.0f) << vertical << i << j;
            }
        }
    }
}

TEST_F(GridTest, flipYFoldsAboutTheHorizontalAxis) {
    // Rows now do what columns do in FlipX3D: row 0 goes to the far edge with depth 1, row 1 to
    // the near edge with depth -1.
    ge::NodeGrid* node = run(ge::FlipY3D::create(1), 1);
    for (float i : {0.0f, 1.0f}) {
        EXPECT_NEAR(vertexAt(node, i, 0).y, 16, 1e-3f);
        EXPECT_NEAR(vertexAt(node, i, 1).y, 0, 1e-3f);
        EXPECT_EQ(vertexAt(node, i, 0).z, 1.0f);
        EXPECT_EQ(vertexAt(node, i, 1).z, -1.0f);
    }
}

TEST_F(GridTest, flipsOnlyTakeAOneByOneGrid) {
    ge::FlipX3D* flip = ge::FlipX3D::create(2);
    ASSERT_NE(flip, nullptr);
    EXPECT_EQ(flip->getGridSize(), ge::Size(1, 1));
    // create takes only a duration and fixes the size itself, so initWithSize is where another
    // size can be asked for, and it answers false.
    EXPECT_FALSE(flip->initWithSize(ge::Size(2, 1), 1));
    EXPECT_TRUE(flip->initWithSize(ge::Size(1, 1), 1));
    // The assignment compiles only if clone returns the FlipY3D type itself and not that of its
    // base.
    ge::FlipY3D* clone = ge::FlipY3D::create(3)->clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->getDuration(), 3.0f);
}

TEST_F(GridTest, shakyMovesEachCoordinateWithinTheRange) {
    for (bool shakeZ : {false, true}) {
        // A fixed seed makes std::rand repeat its sequence, so both loop rounds start from the
        // same state and a failure can be repeated.
        std::srand(7);
        ge::NodeGrid* node = run(ge::Shaky3D::create(1, ge::Size(3, 3), 1, shakeZ), 0.5f);
        std::set<float> offsets;
        for (int i = 0; i <= 3; ++i) {
            for (int j = 0; j <= 3; ++j) {
                const ge::Vec3 v = vertexAt(node, static_cast<float>(i), static_cast<float>(j));
                const ge::Vec3 o = dynamic_cast<ge::Grid3D*>(node->getGrid())->getOriginalVertex(
                    ge::Vec2(static_cast<float>(i), static_cast<float>(j)));
                for (float d : {v.x - o.x, v.y - o.y}) offsets.insert(d);
                if (shakeZ) offsets.insert(v.z);
                else EXPECT_EQ(v.z, 0.0f);
            }
        }
        // The set drops duplicates from 16 vertices, 32 offsets without z and 48 with it. Range 1
        // has to give both -1 and 0 and nothing else, so the upper end, +1, is excluded.
        EXPECT_EQ(offsets, (std::set<float>{-1.0f, 0.0f})) << shakeZ;
    }
}

TEST_F(GridTest, clonesKeepTheirArgumentsAndStartAtDefaultRates) {
    ge::Waves3D* waves = ge::Waves3D::create(2, ge::Size(3, 4), 5, 6);
    // The rate is moved away from its default so that the copy's 1 shows it was not carried over.
    // The lens effect below is tested in the same way.
    waves->setAmplitudeRate(0.25f);
    ge::Waves3D* copy = waves->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 2.0f);
    EXPECT_EQ(copy->getGridSize(), ge::Size(3, 4));
    EXPECT_FLOAT_EQ(copy->getAmplitude(), 6.0f);
    EXPECT_FLOAT_EQ(copy->getAmplitudeRate(), 1.0f);

    ge::Lens3D* lens = ge::Lens3D::create(1, ge::Size(2, 2), ge::Vec2(3, 4), 5);
    lens->setLensEffect(0.1f);
    ge::Lens3D* lensCopy = lens->clone();
    EXPECT_EQ(lensCopy->getPosition(), ge::Vec2(3, 4));
    EXPECT_FLOAT_EQ(lensCopy->getLensEffect(), 0.7f);

    // Each clone moves the mesh as its original does.
    for (ge::Grid3DAction* effect :
         {static_cast<ge::Grid3DAction*>(ge::Twirl::create(1, ge::Size(2, 2), ge::Vec2(4, 4), 2, 3)),
          static_cast<ge::Grid3DAction*>(ge::Ripple3D::create(1, ge::Size(2, 2), ge::Vec2(4, 4), 9, 2, 3)),
          static_cast<ge::Grid3DAction*>(ge::Liquid::create(1, ge::Size(3, 3), 2, 3)),
          static_cast<ge::Grid3DAction*>(ge::Waves::create(1, ge::Size(2, 2), 2, 3, true, true))}) {
        ge::NodeGrid* a = run(effect, 0.3f);
        // The clone is taken after the original has already run, so it also shows that a used
        // effect copies its arguments unchanged.
        ge::NodeGrid* b = run(static_cast<ge::Grid3DAction*>(effect->clone()), 0.3f);
        EXPECT_TRUE(sameMesh(a, b));
        // Two meshes that both stood still would be equal as well; this rules that out.
        EXPECT_GT(movedVertices(a), 0);
    }
}

TEST_F(GridTest, flipAtTheEndShowsThePictureMirrored) {
    ge::NodeGrid* node = redBlueGridNode();
    ge::FlipX3D* flip = ge::FlipX3D::create(1);
    flip->startWithTarget(node);
    flip->update(0);
    draw(node);
    // In 16 columns, counted from 0, columns 3 and 12 mirror each other (15 - 3 = 12), so the same
    // two pixels must swap colours after the flip.
    EXPECT_EQ(rgb(3, 8), kRed);
    EXPECT_EQ(rgb(12, 8), kBlue);
    flip->update(1);
    draw(node);
    EXPECT_EQ(rgb(3, 8), kBlue);
    EXPECT_EQ(rgb(12, 8), kRed);
}

} // namespace

namespace {

// Sizes no grid can be made for, on a grid node and on a node that is none: the effect has no
// mesh to move and must not walk the cells of its size.
TEST_F(GridTest, withoutAGridOfTheirOwnTheEffectsDoNothing) {
    // That is 10,000,000,000 cells: an effect that walked them without a grid would stall the
    // test.
    const ge::Size huge(100000, 100000);
    const std::function<ge::Grid3DAction*()> makers[] = {
        [&] { return ge::Waves3D::create(1, huge, 1, 1); },
        [&] { return ge::Lens3D::create(1, huge, ge::Vec2(1, 1), 4); },
        [&] { return ge::Ripple3D::create(1, huge, ge::Vec2(1, 1), 4, 1, 1); },
        [&] { return ge::Shaky3D::create(1, huge, 2, true); },
        [&] { return ge::Liquid::create(1, huge, 1, 1); },
        [&] { return ge::Waves::create(1, huge, 1, 1, true, true); },
        [&] { return ge::Twirl::create(1, huge, ge::Vec2(1, 1), 1, 1); },
        [&] { return ge::PageTurn3D::create(1, huge); },
    };
    for (size_t k = 0; k < sizeof(makers) / sizeof(makers[0]); ++k) {
        // A failure names the maker by its index, so 7 stands for PageTurn3D.
        SCOPED_TRACE(k);
        ge::Grid3DAction* effect = makers[k]();
        ASSERT_NE(effect, nullptr);
        ge::NodeGrid* node = run(effect, 0.5f);
        EXPECT_EQ(node->getGrid(), nullptr);
        effect->update(1.0f);
        ge::Sprite* sprite = ge::Sprite::create();
        // The same effect is started again, now on a node that can't hold a grid. Nothing is
        // asserted afterwards: the check is that start and update return.
        effect->startWithTarget(sprite);
        effect->update(0.5f);
    }
}

} // namespace
