// Grid actions on grid nodes: the grid a start puts on the node, replacing or reusing the grid
// that is there, StopGrid and ReuseGrid, reversing, and targets that are no grid node.
#include <gtest/gtest.h>

#include <string>

#include "2d/actions/ActionGrid.h"
#include "2d/sprites/Sprite.h"
#include "engine/2d/effects/GridTestSupport.h"

using gridtest::GridTest;

namespace {

// Lifts vertex (1, 1) (or tile (0, 0)) by t, from the unmoved mesh.
template <class Base>
class LiftAction : public Base {
public:
    // The new action is handed to the autorelease pool, so the caller owns no reference and has to
    // retain it to keep it beyond the pool's next clearing.
    static LiftAction* create(float duration, const ge::Size& size) {
        auto* action = new LiftAction();
        action->initWithDuration(duration, size);
        action->autorelease();
        return action;
    }
    // Base is a template parameter, so its members are only found through "this". The copy is what
    // a reversed action runs.
    LiftAction* clone() const override { return create(this->duration, this->gridSize); }
    // The lift is added to the original position and not the current one, so updates do not pile
    // up: 0.25 followed by 0.5 gives 0.5, not 0.75.
    void update(float t) override {
        // Only the branch that fits Base is compiled; the other uses vertex or tile calls that
        // belong to the other kind of action.
        if constexpr (std::is_same_v<Base, ge::Grid3DAction>) {
            ge::Vec3 v = this->getOriginalVertex(ge::Vec2(1, 1));
            v.z += t;
            this->setVertex(ge::Vec2(1, 1), v);
        } else {
            // The top right corner of tile (0, 0) sits where a continuous grid has vertex (1, 1),
            // so liftedZ can read both kinds alike.
            ge::TileQuad quad = this->getOriginalTile(ge::Vec2(0, 0));
            quad.tr.z += t;
            this->setTile(ge::Vec2(0, 0), quad);
        }
    }
};
using Lift3D = LiftAction<ge::Grid3DAction>;
using LiftTiles = LiftAction<ge::TiledGrid3DAction>;

// A grid that is not continuous is taken to be tiled without a check, so the node must hold one of
// the two.
float liftedZ(ge::NodeGrid* node) {
    if (auto* grid = dynamic_cast<ge::Grid3D*>(node->getGrid())) return grid->getVertex(ge::Vec2(1, 1)).z;
    return dynamic_cast<ge::TiledGrid3D*>(node->getGrid())->getTile(ge::Vec2(0, 0)).tr.z;
}

TEST_F(GridTest, startPutsAnActiveGridOfTheActionsKindAndSize) {
    for (bool tiled : {false, true}) {
        ge::NodeGrid* node = ge::NodeGrid::create();
        // Width and height differ so that a start which swapped them would fail the size check
        // below. The casts give both arms of the choice one common type.
        ge::GridAction* action = tiled ? static_cast<ge::GridAction*>(LiftTiles::create(1, ge::Size(3, 2)))
                                       : static_cast<ge::GridAction*>(Lift3D::create(1, ge::Size(3, 2)));
        action->startWithTarget(node);
        ge::GridBase* grid = node->getGrid();
        ASSERT_NE(grid, nullptr) << tiled;
        EXPECT_EQ(action->getGridNodeTarget(), node);
        EXPECT_TRUE(grid->isActive());
        EXPECT_EQ(dynamic_cast<ge::TiledGrid3D*>(grid) != nullptr, tiled);
        EXPECT_EQ(grid->getGridSize(), ge::Size(3, 2));
        action->update(0.25f);
        EXPECT_FLOAT_EQ(liftedZ(node), 0.25f) << tiled;
        action->update(0.5f);
        EXPECT_FLOAT_EQ(liftedZ(node), 0.5f) << "every update starts from the unmoved mesh";
    }
}

// A reuseTimes of 0 means that no ReuseGrid runs at all. The second action's size varies because
// it is one of the conditions for keeping a grid.
struct SecondStartCase {
    const char* name;
    int reuseTimes;
    bool switchedOffBefore;
    ge::Size secondSize;
    bool sameGrid;
};

class GridReplaceTest : public GridTest, public ::testing::WithParamInterface<SecondStartCase> {};

TEST_P(GridReplaceTest, secondActionReplacesTheGridUnlessReused) {
    const SecondStartCase& c = GetParam();
    ge::NodeGrid* node = ge::NodeGrid::create();
    Lift3D* first = Lift3D::create(1, ge::Size(2, 2));
    first->startWithTarget(node);
    first->update(1);
    ge::GridBase* old = node->getGrid();
    // The node lets go of the old grid when it is replaced, yet the test still reads it
    // afterwards. This reference keeps it alive until the release at the end.
    old->retain();
    if (c.reuseTimes) ge::ReuseGrid::create(c.reuseTimes)->startWithTarget(node);
    // The switch-off must follow the ReuseGrid, which ignores an inactive grid. In this order the
    // count is 1 and the start still has to refuse the grid, because it is inactive.
    if (c.switchedOffBefore) old->setActive(false);

    Lift3D* second = Lift3D::create(1, c.secondSize);
    second->startWithTarget(node);
    ge::GridBase* now = node->getGrid();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->isActive());
    EXPECT_EQ(now == old, c.sameGrid);
    if (c.sameGrid) {
        // Each start that keeps the grid uses up one reuse: 2 becomes 1, and 1 becomes 0.
        EXPECT_EQ(now->getReuseGrid(), c.reuseTimes - 1);
        second->update(0.5f);
        // Reusing turns the current mesh into the new original. The first action left z at 1, and
        // the second adds its 0.5 to that.
        EXPECT_FLOAT_EQ(liftedZ(node), 1.5f) << "goes on from where the first one left the mesh";
    } else {
        EXPECT_FALSE(old->isActive()) << "the old grid is switched off";
        EXPECT_FLOAT_EQ(liftedZ(node), 0.0f);
    }
    old->release();
}

// A grid is kept only if a reuse is left, it is active and the sizes agree. Each of the last two
// refused cases breaks exactly one of these conditions.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridReplaceTest,
    ::testing::Values(SecondStartCase{"NoReuse", 0, false, ge::Size(2, 2), false},
                      SecondStartCase{"ReusedOnce", 1, false, ge::Size(2, 2), true},
                      SecondStartCase{"ReusedTwice", 2, false, ge::Size(2, 2), true},
                      SecondStartCase{"ReusedButOtherSize", 1, false, ge::Size(2, 3), false},
                      SecondStartCase{"ReusedButSwitchedOff", 1, true, ge::Size(2, 2), false}),
    [](const ::testing::TestParamInfo<SecondStartCase>& info) { return std::string(info.param.name); });

TEST_F(GridTest, stopGridSwitchesOffAndReuseGridNeedsAnActiveGrid) {
    ge::NodeGrid* node = ge::NodeGrid::create();
    // Neither does anything on a node without a grid.
    ge::StopGrid::create()->startWithTarget(node);
    ge::ReuseGrid::create(1)->startWithTarget(node);
    EXPECT_EQ(node->getGrid(), nullptr);

    Lift3D::create(1, ge::Size(2, 2))->startWithTarget(node);
    ge::GridBase* grid = node->getGrid();
    ge::ReuseGrid::create(2)->startWithTarget(node);
    EXPECT_EQ(grid->getReuseGrid(), 2);
    ge::StopGrid::create()->startWithTarget(node);
    EXPECT_FALSE(grid->isActive());
    // The count must stay at the earlier 2; a 3 here would mean that the action had written to the
    // switched-off grid.
    ge::ReuseGrid::create(3)->startWithTarget(node);
    EXPECT_EQ(grid->getReuseGrid(), 2) << "an inactive grid is not reused";

    ge::ReuseGrid* reuse = ge::ReuseGrid::create(4);
    EXPECT_EQ(reuse->clone()->getTimes(), 4);
    EXPECT_EQ(reuse->reverse()->getTimes(), 4);
    // The action counts as done even though it was not started, as it has no time to run.
    EXPECT_TRUE(reuse->isDone());
}

TEST_F(GridTest, reversedGridActionRunsItsCopyBackwards) {
    ge::NodeGrid* node = ge::NodeGrid::create();
    Lift3D* action = Lift3D::create(2, ge::Size(2, 2));
    ge::ActionInterval* reversed = action->reverse();
    ASSERT_NE(dynamic_cast<ge::ReverseTime*>(reversed), nullptr);
    EXPECT_FLOAT_EQ(reversed->getDuration(), 2.0f);
    // The start is passed on to the copy inside, which puts its grid on the node.
    reversed->startWithTarget(node);
    ASSERT_NE(node->getGrid(), nullptr);
    reversed->update(0.25f);
    // Time runs as 1 - t, so 0.25 reaches the copy as 0.75.
    EXPECT_FLOAT_EQ(liftedZ(node), 0.75f);
}

TEST_F(GridTest, gridActionsOnOtherNodesMoveNothing) {
    ge::Node* plain = ge::Node::create();
    Lift3D* lift = Lift3D::create(1, ge::Size(2, 2));
    lift->startWithTarget(plain);
    EXPECT_EQ(lift->getGridNodeTarget(), nullptr);
    lift->update(0.5f);
    // Without a grid to read, the call answers with a zero vector, so the update above had nothing
    // real to lift.
    EXPECT_EQ(lift->getOriginalVertex(ge::Vec2(1, 1)), ge::Vec3());
    LiftTiles* tiles = LiftTiles::create(1, ge::Size(2, 2));
    tiles->startWithTarget(plain);
    tiles->update(0.5f);
    ge::StopGrid::create()->startWithTarget(plain);
    ge::ReuseGrid::create(1)->startWithTarget(plain);

    // A continuous action on a tiled grid (reused) reads and writes nothing.
    ge::NodeGrid* node = ge::NodeGrid::create();
    // The grid is active, has a reuse left and is of the same size, so the continuous action keeps
    // it although it is of the other kind. Its vertex calls must then cope with a tiled grid.
    LiftTiles::create(1, ge::Size(2, 2))->startWithTarget(node);
    node->getGrid()->setReuseGrid(1);
    Lift3D* mismatched = Lift3D::create(1, ge::Size(2, 2));
    mismatched->startWithTarget(node);
    mismatched->update(1);
    EXPECT_EQ(mismatched->getOriginalVertex(ge::Vec2(1, 1)), ge::Vec3());
}

TEST_F(GridTest, actionWhoseGridCannotBeMadeLeavesTheNodePlain) {
    ge::NodeGrid* node = ge::NodeGrid::create();
    Lift3D::create(1, ge::Size(2, 2))->startWithTarget(node);
    ge::GridBase* old = node->getGrid();
    // Keeps the first grid readable after the node has dropped it.
    old->retain();
    Lift3D* tooLarge = Lift3D::create(1, ge::Size(300, 300));
    tooLarge->startWithTarget(node);
    // The old grid is switched off and removed even though nothing can take its place, so the node
    // ends with no grid and not with a leftover one.
    EXPECT_EQ(node->getGrid(), nullptr);
    EXPECT_FALSE(old->isActive());
    // An update after such a start must simply return.
    tooLarge->update(1);
    old->release();
}

} // namespace
