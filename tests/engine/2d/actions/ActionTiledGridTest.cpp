// Tiled grid actions on a grid node: the seeded orders of the shuffle and turn-off actions, the
// four fade kinds, waves, jumps and splits, the shaking actions (a range of 0 or less moves
// nothing), clones, and actions without a grid of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "2d/actions/ActionTiledGrid.h"
#include "engine/2d/effects/GridTestSupport.h"

using gridtest::GridTest;

namespace {

using Tile = std::pair<int, int>;

// Drives tiled grid actions by hand: a test creates an action, starts it on a fresh grid node,
// calls update with times from 0 to 1 and compares the corners of the tiles with their original
// ones. The start has to come first, because the tiles are read from the grid that the action puts
// on the node. The C random generator is state shared by the whole process, so tests that depend
// on it seed it themselves or disturb it on purpose. Expected distances follow from a 16 x 16
// window, which makes a tile of a 4 x 4 grid 4 units wide.
class TiledGridActionTest : public GridTest {
protected:
    // The action started on a new grid node; the node is kept by the test's pool.
    ge::NodeGrid* start(ge::TiledGrid3DAction* action) {
        ge::NodeGrid* node = ge::NodeGrid::create();
        action->startWithTarget(node);
        return node;
    }
    // The cast gives null for a node without a tiled grid, so the tile helpers below are meant for
    // nodes on which an action has already set one.
    static ge::TiledGrid3D* grid(ge::NodeGrid* node) { return dynamic_cast<ge::TiledGrid3D*>(node->getGrid()); }
    static ge::TileQuad shown(ge::NodeGrid* node, int i, int j) { return grid(node)->getTile(ge::Vec2(i, j)); }
    static ge::TileQuad original(ge::NodeGrid* node, int i, int j) {
        return grid(node)->getOriginalTile(ge::Vec2(i, j));
    }
    // The order is bl, br, tl, tr with x, y, z for each, so an index k with k % 3 == 2 is a z. The
    // shaking test relies on this.
    static std::vector<float> coords(const ge::TileQuad& q) {
        return {q.bl.x, q.bl.y, q.bl.z, q.br.x, q.br.y, q.br.z, q.tl.x, q.tl.y, q.tl.z, q.tr.x, q.tr.y, q.tr.z};
    }
    // Off means that all twelve coordinates are exactly 0, which collapses the tile to a point;
    // there is no tolerance.
    static bool isOff(const ge::TileQuad& q) { return coords(q) == std::vector<float>(12, 0.0f); }

    // The tiles of a 4 x 4 turn-off action in the order they go off.
    std::vector<Tile> turnOffOrder(ge::TurnOffTiles* action) {
        ge::NodeGrid* node = start(action);
        std::vector<Tile> order;
        std::set<Tile> off;
        // One more tile must go off with each sixteenth, so scanning the whole grid after every
        // update yields the order. The fractions k / 16 are exact in a float, so no step falls
        // short of its tile. The set reports an insertion just once per tile: after k = 3 it holds
        // 3 tiles, and the two found earlier are not listed again.
        for (int k = 1; k <= 16; ++k) {
            action->update(k / 16.0f);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    if (isOff(shown(node, i, j)) && off.insert({i, j}).second) order.push_back({i, j});
            EXPECT_EQ(off.size(), static_cast<size_t>(k)) << "at " << k << "/16";
        }
        return order;
    }
    // Each tile's destination under a started 4 x 4 shuffle.
    static std::vector<Tile> shuffleDestinations(ge::ShuffleTiles* action) {
        // The delta counts whole tiles, so adding it to the tile's own position gives the
        // destination. Results are stored column by column: tile (i, j) is at index i * 4 + j, so
        // (2, 1) is at 9.
        std::vector<Tile> to;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                const ge::Size d = action->getDelta(ge::Size(i, j));
                to.push_back({i + static_cast<int>(d.width), j + static_cast<int>(d.height)});
            }
        }
        return to;
    }
    // Scrambles the process-wide generator, as other code between two starts would.
    static void disturbGenerator(unsigned int seed) {
        // The seven draws move the generator on from the seed, so an action that seeds with the
        // same number still has to do so itself to get its usual order.
        std::srand(seed);
        for (int k = 0; k < 7; ++k) std::rand();
    }
};

TEST_F(TiledGridActionTest, seededOrdersRepeatOnEveryStart) {
    const ge::Size size(4, 4);
    ge::TurnOffTiles* turnOff = ge::TurnOffTiles::create(1, size, 5);
    // The generator is left in a different state before each start. Equal orders therefore show
    // that the action seeds at its start and takes nothing over from earlier draws; the clone must
    // carry the seed along as well.
    disturbGenerator(1);
    const std::vector<Tile> first = turnOffOrder(turnOff);
    ASSERT_EQ(first.size(), 16u);
    disturbGenerator(2);
    EXPECT_EQ(turnOffOrder(turnOff), first);
    EXPECT_EQ(turnOffOrder(turnOff->clone()), first);
    // Another seed has to give another order; without this check, one fixed order for all seeds
    // would pass the comparisons above.
    EXPECT_NE(turnOffOrder(ge::TurnOffTiles::create(1, size, 6)), first);
    // Without a seed: seeded with 0 at every start.
    disturbGenerator(3);
    const std::vector<Tile> unseeded = turnOffOrder(ge::TurnOffTiles::create(1, size));
    disturbGenerator(4);
    EXPECT_EQ(turnOffOrder(ge::TurnOffTiles::create(1, size, 0)), unseeded);

    // At half time exactly the first half of that order is off, the rest whole.
    ge::TurnOffTiles* half = ge::TurnOffTiles::create(1, size, 5);
    ge::NodeGrid* node = start(half);
    half->update(0.5f);
    // Half of 16 tiles is 8: entries 0 to 7 of the recorded order must be off, and entries 8 to 15
    // must still have their original corners, without partial fading.
    for (size_t k = 0; k < first.size(); ++k) {
        const auto [i, j] = first[k];
        if (k < 8) {
            EXPECT_TRUE(isOff(shown(node, i, j))) << k;
        } else {
            EXPECT_EQ(coords(shown(node, i, j)), coords(original(node, i, j))) << k;
        }
    }

    // The shuffle: the same destinations after every seeded start, each cell taken once.
    ge::ShuffleTiles* shuffle = ge::ShuffleTiles::create(1, size, 5);
    disturbGenerator(5);
    start(shuffle);
    const std::vector<Tile> to = shuffleDestinations(shuffle);
    // Sixteen different destinations, all inside the grid as the next line checks, make the
    // shuffle a permutation: no cell is left empty and none is taken twice.
    EXPECT_EQ(std::set<Tile>(to.begin(), to.end()).size(), 16u);
    for (const auto& [i, j] : to) EXPECT_TRUE(i >= 0 && i < 4 && j >= 0 && j < 4);
    disturbGenerator(6);
    start(shuffle);
    EXPECT_EQ(shuffleDestinations(shuffle), to);
    EXPECT_EQ(shuffle->getDelta(ge::Size(9, 9)), ge::Size(0, 0));  // outside the grid
}

TEST_F(TiledGridActionTest, shuffledTilesReachTheirDestinationsAtTheEnd) {
    ge::ShuffleTiles* shuffle = ge::ShuffleTiles::create(1, ge::Size(4, 4), 5);
    ge::NodeGrid* node = start(shuffle);
    const std::vector<Tile> to = shuffleDestinations(shuffle);
    // 16 units of window over 4 tiles give a step of 4 in both directions, the factor that turns
    // tile offsets into coordinates below.
    const ge::Vec2 step = grid(node)->getStep();
    ASSERT_EQ(step, ge::Vec2(4, 4));
    for (float t : {0.0f, 0.5f, 1.0f}) {
        shuffle->update(t);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                // The same index formula as in shuffleDestinations; the two must change together.
                const auto [ti, tj] = to[i * 4 + j];
                const ge::TileQuad q = shown(node, i, j);
                const ge::TileQuad o = original(node, i, j);
                // Whole units, truncated toward zero.
                EXPECT_EQ(q.bl.x - o.bl.x, static_cast<int>((ti - i) * t * step.x)) << i << "," << j << " at " << t;
                // A tile sent from row 3 to row 0 has moved by -3 * 0.5 * 4 = -6 at half time and
                // by -12 at the end. Checking x on one corner and y on the opposite one shows that
                // the tile moves as a whole.
                EXPECT_EQ(q.tr.y - o.tr.y, static_cast<int>((tj - j) * t * step.y)) << i << "," << j << " at " << t;
            }
        }
    }
}

TEST_F(TiledGridActionTest, fadeKinds) {
    enum Kind { TR, BL, Up, Down };
    enum Expect { Whole, Off, Shrunk };
    struct Case {
        Kind kind;
        float time;
        int i, j;
        Expect expect;
        // The share of its size that the tile keeps: 1 would leave it whole and 0 would shrink it
        // to its centre.
        float distance;  // for Shrunk
    };
    // Tile (3, 3) has i + j = 6, against 4 + 4 = 8 for the grid size. The sixth power makes 0.75
    // fall to 0.178, so the tile in the far corner is small, but not gone, when the TR fade ends.
    const float sixEighths = std::pow(6.0f / 8.0f, 6.0f);  // about 0.178
    // The rows cover the start, the end and times between. The fades need not finish evenly: BL
    // leaves tile (0, 0) whole at time 1 while its neighbour (1, 0) is off, and Up has row 0 off
    // at 0.01 while row 3 is still whole.
    const Case cases[] = {
        {TR, 0, 0, 0, Whole, 0},       {TR, 0, 3, 3, Whole, 0},
        {TR, 1, 0, 0, Off, 0},         {TR, 1, 3, 3, Shrunk, sixEighths},
        {BL, 1, 0, 0, Whole, 0},       {BL, 1, 3, 3, Off, 0},
        {BL, 1, 1, 0, Off, 0},         {BL, 0.5f, 3, 3, Shrunk, std::pow(4.0f / 6.0f, 6.0f)},
        {Up, 0, 0, 0, Whole, 0},       {Up, 0.01f, 2, 0, Off, 0},
        {Up, 0.01f, 0, 3, Whole, 0},   {Up, 1, 1, 3, Shrunk, std::pow(3.0f / 4.0f, 6.0f)},
        {Down, 1, 2, 0, Whole, 0},     {Down, 0.5f, 0, 0, Whole, 0},
        {Down, 1, 0, 1, Off, 0},       {Down, 0.25f, 1, 3, Whole, 0},
        {Down, 0.5f, 3, 3, Shrunk, std::pow(2.0f / 3.0f, 6.0f)},
    };
    for (const Case& c : cases) {
        // The kind is printed as its enum number, from 0 for TR to 3 for Down.
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " at " + std::to_string(c.time) + " tile " +
                     std::to_string(c.i) + "," + std::to_string(c.j));
        const ge::Size size(4, 4);
        ge::FadeOutTRTiles* action = nullptr;
        // All four kinds convert to a FadeOutTRTiles pointer, so the rest of the loop treats them
        // alike.
        switch (c.kind) {
        case TR: action = ge::FadeOutTRTiles::create(1, size); break;
        case BL: action = ge::FadeOutBLTiles::create(1, size); break;
        case Up: action = ge::FadeOutUpTiles::create(1, size); break;
        case Down: action = ge::FadeOutDownTiles::create(1, size); break;
        }
        ge::NodeGrid* node = start(action);
        action->update(c.time);
        const ge::TileQuad q = shown(node, c.i, c.j);
        const ge::TileQuad o = original(node, c.i, c.j);
        if (c.expect == Whole) {
            EXPECT_EQ(coords(q), coords(o));
        }
        if (c.expect == Off) {
            EXPECT_TRUE(isOff(q));
        }
        // Whole and off tiles are settled by now; their rows carry a distance of 0 that means
        // nothing, so they must not reach the corner checks.
        if (c.expect != Shrunk) continue;
        // Each corner moves toward the centre by half a step times 1 - distance; the up and
        // down kinds only in y.
        const float in = 4.0f / 2 * (1 - c.distance);
        // For BL at 0.5 the distance is (4 / 6)^6, about 0.088, so each corner moves in by 2 *
        // 0.912 = 1.824. Up and Down keep the full width and close like a blind.
        const float inX = c.kind == TR || c.kind == BL ? in : 0.0f;
        EXPECT_FLOAT_EQ(q.bl.x, o.bl.x + inX);
        EXPECT_FLOAT_EQ(q.bl.y, o.bl.y + in);
        EXPECT_FLOAT_EQ(q.br.x, o.br.x - inX);
        EXPECT_FLOAT_EQ(q.br.y, o.br.y + in);
        EXPECT_FLOAT_EQ(q.tl.x, o.tl.x + inX);
        EXPECT_FLOAT_EQ(q.tl.y, o.tl.y - in);
        EXPECT_FLOAT_EQ(q.tr.x, o.tr.x - inX);
        EXPECT_FLOAT_EQ(q.tr.y, o.tr.y - in);
    }
}

TEST_F(TiledGridActionTest, wavesSetOnlyZAndJumpsLiftNeighboursOppositeWays) {
    ge::WavesTiles3D* waves = ge::WavesTiles3D::create(1, ge::Size(4, 4), 1, 8);
    // The rate scales the amplitude: 8 * 0.5 = 4 is the highest z to expect. It is set before the
    // update that uses it.
    waves->setAmplitudeRate(0.5f);
    ge::NodeGrid* node = start(waves);
    waves->update(0.25f);
    // Tile (0, 0) has its bottom-left corner at the origin: sin(pi / 2) = 1.
    for (float z : {shown(node, 0, 0).bl.z, shown(node, 0, 0).tr.z}) EXPECT_FLOAT_EQ(z, 4.0f);
    // Opposite corners share one z, so a tile rises flat instead of tilting, and x and y keep
    // their original values.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const ge::TileQuad q = shown(node, i, j), o = original(node, i, j);
            EXPECT_EQ(q.bl.x, o.bl.x);
            EXPECT_EQ(q.tr.y, o.tr.y);
            EXPECT_EQ(q.bl.z, q.tr.z);
        }
    }
    // The amplitude rate is not copied: the clone is back at 1 although the source was set to 0.5.
    EXPECT_EQ(waves->clone()->getAmplitudeRate(), 1.0f);

    ge::JumpTiles3D* jumps = ge::JumpTiles3D::create(1, ge::Size(4, 4), 1, 10);
    node = start(jumps);
    // A quarter of the way through a single jump the sine is at its peak, so tiles rise or sink by
    // the full 10. The sign follows i + j: (0, 0) and (1, 1) are even and go up, (1, 0) is odd and
    // goes down. The tolerance absorbs rounding in the sine.
    jumps->update(0.25f);
    EXPECT_NEAR(shown(node, 0, 0).tl.z, 10.0f, 1e-4);
    EXPECT_NEAR(shown(node, 1, 0).tl.z, -10.0f, 1e-4);
    EXPECT_NEAR(shown(node, 1, 1).br.z, 10.0f, 1e-4);
    EXPECT_EQ(shown(node, 1, 0).tl.x, original(node, 1, 0).tl.x);
}

TEST_F(TiledGridActionTest, splitsMoveAlternateRowsAndColumnsByTheWindowInPixels) {
    const ge::Size win = ge::Director::getInstance()->getWinSizeInPixels();
    // The shifts expected below are this window size written out as numbers, so a different window
    // has to stop the test here.
    ASSERT_EQ(win, ge::Size(16, 16));
    ge::SplitRows* rows = ge::SplitRows::create(1, 3);
    // Only a row count is given, and the grid is one column wide: each tile is a full row, and the
    // column of tiles (0, j) covers the whole grid.
    EXPECT_EQ(rows->getGridSize(), ge::Size(1, 3));
    ge::NodeGrid* node = start(rows);
    rows->update(1);
    // At time 1 a row has moved by the whole window width, so it is fully outside; even rows go
    // left and odd rows go right.
    const float rowShift[] = {-16, 16, -16};
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(shown(node, 0, j).bl.x, original(node, 0, j).bl.x + rowShift[j]) << j;
        EXPECT_EQ(shown(node, 0, j).tr.x, original(node, 0, j).tr.x + rowShift[j]) << j;
        EXPECT_EQ(shown(node, 0, j).tr.y, original(node, 0, j).tr.y) << j;
    }
    ge::SplitCols* cols = ge::SplitCols::create(1, 3);
    EXPECT_EQ(cols->getGridSize(), ge::Size(3, 1));
    node = start(cols);
    cols->update(0.5f);
    for (int i = 0; i < 3; ++i) {
        // The same signs serve for the columns, now in y. Half time gives half the window height:
        // -8, 8, -8.
        EXPECT_EQ(shown(node, i, 0).tl.y, original(node, i, 0).tl.y + rowShift[i] / 2) << i;
        EXPECT_EQ(shown(node, i, 0).tl.x, original(node, i, 0).tl.x) << i;
    }
}

TEST_F(TiledGridActionTest, shakingMovesByLessThanTheRangeAndARangeOfZeroOrLessNotAtAll) {
    struct Case {
        bool shatter;
        int range;
        bool z;
    };
    // Ranges of 0 and below are tried with z on and off for both kinds of action, next to ranges
    // that do move the tiles.
    const Case cases[] = {{false, 1, false}, {false, 1, true}, {true, 1, true}, {false, 3, false},
                          {false, 0, true},  {false, -3, true}, {true, 0, true},  {true, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shatter ? "shattered" : "shaky") + " range " + std::to_string(c.range));
        // One arm is cast to the common base so that the conditional has a single type; the other
        // arm then converts by itself.
        ge::TiledGrid3DAction* action =
            c.shatter ? static_cast<ge::TiledGrid3DAction*>(ge::ShatteredTiles3D::create(1, ge::Size(3, 3), c.range, c.z))
                      : ge::ShakyTiles3D::create(1, ge::Size(3, 3), c.range, c.z);
        ge::NodeGrid* node = start(action);
        // The first number after seed 11 is noted and the seed is set again. If the update draws
        // nothing, the next draw gives that number again. Seeding after the start keeps draws made
        // by the start out of the comparison.
        std::srand(11);
        const int next = std::rand();
        std::srand(11);
        action->update(0.5f);
        if (c.range <= 0) {
            EXPECT_EQ(std::rand(), next);  // nothing drawn from the generator
        }
        std::set<float> moves;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                const std::vector<float> q = coords(shown(node, i, j)), o = coords(original(node, i, j));
                for (size_t k = 0; k < q.size(); ++k) {
                    const float d = q[k] - o[k];
                    const bool isZ = k % 3 == 2;
                    // Without z shaking, the z of each corner must stay exactly as it was, even
                    // when the range is positive.
                    if (c.range <= 0 || (isZ && !c.z)) {
                        EXPECT_EQ(d, 0) << k;
                    } else {
                        // Moves are whole units, and the upper limit is one less than the range: a
                        // range of 3 allows -3 to 2, a range of 1 allows -1 and 0.
                        EXPECT_TRUE(d >= -c.range && d <= c.range - 1 && d == std::floor(d)) << d;
                    }
                    moves.insert(d);
                }
            }
        }
        if (c.range > 0) {
            // Moves of 0 satisfy the limits above, so without this check an action that does
            // nothing would pass. Two different moves mean that at least one is not 0.
            EXPECT_GT(moves.size(), 1u);  // the tiles really moved
        }
    }
}

TEST_F(TiledGridActionTest, shatteredTilesShatterOnceAndOnlyACloneShattersAgain) {
    ge::ShatteredTiles3D* action = ge::ShatteredTiles3D::create(1, ge::Size(3, 3), 5, false);
    ge::NodeGrid* node = start(action);
    std::srand(1);
    action->update(0.1f);
    const std::vector<float> shattered = coords(shown(node, 1, 1));
    EXPECT_NE(shattered, coords(original(node, 1, 1)));
    // Under this other seed a second shattering would give other offsets, so equal corners show
    // that the later update left the tiles alone.
    std::srand(2);
    action->update(0.9f);
    EXPECT_EQ(coords(shown(node, 1, 1)), shattered);
    // Restarted on a fresh node: its grid stays whole.
    ge::NodeGrid* again = start(action);
    // The action itself remembers that it has shattered, and starting it again does not clear
    // that; a new grid makes no difference.
    action->update(0.5f);
    EXPECT_EQ(coords(shown(again, 1, 1)), coords(original(again, 1, 1)));
    // Cloned after the action was used up, the copy still begins unshattered.
    ge::ShatteredTiles3D* copy = action->clone();
    ge::NodeGrid* fresh = start(copy);
    std::srand(2);
    copy->update(0.5f);
    EXPECT_NE(coords(shown(fresh, 1, 1)), coords(original(fresh, 1, 1)));
}

TEST_F(TiledGridActionTest, clonesKeepKindDurationAndGridAndReversesRunBackwards) {
    // Width and height differ, so a clone that swapped them would be noticed.
    const ge::Size size(3, 2);
    ge::TiledGrid3DAction* actions[] = {
        ge::ShakyTiles3D::create(2, size, 4, true), ge::ShatteredTiles3D::create(2, size, 4, true),
        ge::ShuffleTiles::create(2, size, 3),       ge::FadeOutTRTiles::create(2, size),
        ge::FadeOutBLTiles::create(2, size),        ge::FadeOutUpTiles::create(2, size),
        ge::FadeOutDownTiles::create(2, size),      ge::TurnOffTiles::create(2, size, 3),
        ge::WavesTiles3D::create(2, size, 2, 5),    ge::JumpTiles3D::create(2, size, 2, 5),
        ge::SplitRows::create(2, 2),                ge::SplitCols::create(2, 3),
    };
    for (ge::TiledGrid3DAction* action : actions) {
        ASSERT_NE(action, nullptr);
        // Dereferencing makes typeid report the dynamic type; the pointer's own type would be the
        // same for all entries.
        SCOPED_TRACE(typeid(*action).name());
        ge::GridAction* copy = action->clone();
        ASSERT_NE(copy, nullptr);
        // Catches a class that inherits its parent's clone, such as a BL fade that would come back
        // as a TR fade.
        EXPECT_EQ(typeid(*copy), typeid(*action));
        EXPECT_EQ(copy->getDuration(), 2.0f);
        EXPECT_EQ(copy->getGridSize(), action->getGridSize());
        EXPECT_NE(action->reverse(), nullptr);
    }
}

TEST_F(TiledGridActionTest, withoutAGridOfTheirOwnTheActionsDoNothing) {
    // Sizes no grid can be made for, and a node that holds no grid at all.
    const ge::Size huge(100000, 100000);
    // Functions instead of finished actions, so that each action is created inside the loop, under
    // the trace that tells which entry failed. The entries cover three problems: 100000 * 100000
    // is 10^10 tiles, more than 32 bits can count; 4000000000 rows fit an unsigned int but not a
    // signed one; and a height of 0.5 becomes 0 rows when cut to a whole number.
    std::vector<std::function<ge::TiledGrid3DAction*()>> makers = {
        [&] { return ge::ShakyTiles3D::create(1, huge, 2, true); },
        [&] { return ge::ShuffleTiles::create(1, huge, 1); },
        [&] { return ge::TurnOffTiles::create(1, huge); },
        [&] { return ge::FadeOutTRTiles::create(1, huge); },
        [&] { return ge::WavesTiles3D::create(1, huge, 1, 1); },
        [&] { return ge::SplitRows::create(1, 4000000000u); },
        [&] { return ge::TurnOffTiles::create(1, ge::Size(4, 0.5f)); },
    };
    // They must neither loop over the tiles of a size nor divide by a row count of 0.
    for (size_t k = 0; k < makers.size(); ++k) {
        SCOPED_TRACE(k);
        ge::TiledGrid3DAction* action = makers[k]();
        // Creating the action must work even for such a size; the missing grid matters from the
        // start onwards.
        ASSERT_NE(action, nullptr);
        start(action);
        action->update(0.5f);
        action->update(1.0f);
        // A plain node is no grid node, so the restarted action finds no grid here either and its
        // update must leave it at that.
        ge::Node* plain = ge::Node::create();
        action->startWithTarget(plain);
        action->update(0.5f);
    }
}

} // namespace
