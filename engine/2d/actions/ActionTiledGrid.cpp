// The tiled grid actions. Main thread only.
// Sections: Shaky and shattered; Shuffle; Fade-out kinds; Turn off; Waves and jumps; Split rows and
// columns.
#include "2d/actions/ActionTiledGrid.h"
#include "base/Create.h"
#include "math/MathBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "2d/effects/Grid.h"
#include "base/Director.h"

namespace ge {

namespace {

// The conversion gives the largest unsigned value, so that one number cannot serve as a real seed.
constexpr unsigned int kUnseeded = static_cast<unsigned int>(-1);

// The grid action's initialisation; the action autoreleased, or released and null.
template <class T>
T* initTiledAction(T* action, float duration, const Size& gridSize) {
    // Only the shared grid setup happens here. The create methods fill in their own fields
    // afterwards, and only on a result that is not null.
    return createAutoreleased(action, [&](T* a) { return a->initWithDuration(duration, gridSize); });
}

// An offset in [-range, range - 1]. A range of 0 or less (a remainder modulo nothing) moves
// nothing and draws nothing from the generator.
int randomOffset(int32_t range) {
    if (range <= 0) return 0;
    // For a range of 3, rand() % 6 gives 0 to 5, and subtracting 3 gives -3 to 2. The 64-bit
    // product keeps doubling a large range from overflowing.
    return static_cast<int>(std::rand() % (2 * static_cast<int64_t>(range)) - range);
}

// The shaking actions' displacement: x of the four corners, then y, then z when asked.
void shakeTile(TileQuad& quad, int32_t range, bool withZ) {
    if (range <= 0) return;
    Vec3* corners[] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
    // Separate loops fix the order of the draws: four for x, four for y, then four for z if asked.
    // Merging them would give other pictures for the same generator state.
    for (Vec3* c : corners) c->x += randomOffset(range);
    for (Vec3* c : corners) c->y += randomOffset(range);
    if (withZ)
        for (Vec3* c : corners) c->z += randomOffset(range);
}

// Whether the target shows the action's own tiled grid. Without it the actions do nothing:
// a size no grid could be made for must not turn into a loop over its tiles.
bool ownGrid(const GridBase* grid, const Size& gridSize) {
    return grid && grid->getGridSize().equals(gridSize);
}

// Visits the tiles column by column, as every tiled action does.
template <class F>
void forEachTile(const Size& gridSize, F&& visit) {
    // The order is relied on: tile (i, j) is visited as number i * height + j, the numbering that
    // the shuffled order and ShuffleTiles::tiles share.
    for (int i = 0; i < gridSize.width; ++i)
        for (int j = 0; j < gridSize.height; ++j) visit(i, j);
}

// The shuffled tile order of a start: seeded unless the seed is -1; empty without the
// action's grid or without a whole row.
std::vector<unsigned int> shuffledOrder(unsigned int seed, const Size& gridSize, bool hasGrid) {
    // Seeding comes before the grid check, so a start without a usable grid still resets the
    // generator for the whole process.
    if (seed != kUnseeded) std::srand(seed);
    const float cells = gridSize.width * gridSize.height;
    // The height is tested after truncation because callers divide by the truncated value. A grid
    // of 4 by 0.5 has 2 cells but a truncated height of 0, so it counts as unusable.
    const bool usable = hasGrid && cells > 0 && static_cast<unsigned int>(gridSize.height) > 0;
    const unsigned int count = usable ? static_cast<unsigned int>(cells) : 0;
    std::vector<unsigned int> order(count);
    for (unsigned int k = 0; k < count; ++k) order[k] = k;
    // A Fisher-Yates shuffle from the last slot down: slot i swaps with one of the slots 0 to i,
    // so every tile number stays in the list exactly once. The signed index lets an empty order
    // start at -1 and skip the loop.
    for (int i = static_cast<int>(count) - 1; i >= 0; --i) {
        const int j = std::rand() % (i + 1);
        std::swap(order[i], order[j]);
    }
    return order;
}

// All corners get the same default value, so the tile has no area and shows nothing.
TileQuad offTile() { return TileQuad{}; }

} // namespace

// [SECTION] Shaky and shattered

ShakyTiles3D* ShakyTiles3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
    ShakyTiles3D* action = initTiledAction(new (std::nothrow) ShakyTiles3D(), duration, gridSize);
    if (action) {
        action->range = range;
        action->shakeZ = shakeZ;
    }
    return action;
}

ShakyTiles3D* ShakyTiles3D::clone() const { return create(duration, gridSize, range, shakeZ); }

void ShakyTiles3D::update(float /*time*/) {
    if (!ownGrid(tiledGrid(), gridSize)) return;
    forEachTile(gridSize, [this](int i, int j) {
        const Vec2 pos(i, j);
        // Starting from the original tile keeps offsets from adding up over the frames: a corner
        // never strays further than range from its place.
        TileQuad quad = getOriginalTile(pos);
        shakeTile(quad, range, shakeZ);
        setTile(pos, quad);
    });
}

ShatteredTiles3D* ShatteredTiles3D::create(float duration, const Size& gridSize, int range, bool shatterZ) {
    ShatteredTiles3D* action = initTiledAction(new (std::nothrow) ShatteredTiles3D(), duration, gridSize);
    if (action) {
        action->range = range;
        action->shatterZ = shatterZ;
        action->once = false;
    }
    return action;
}

ShatteredTiles3D* ShatteredTiles3D::clone() const { return create(duration, gridSize, range, shatterZ); }

void ShatteredTiles3D::update(float /*time*/) {
    if (!ownGrid(tiledGrid(), gridSize)) return;
    if (once) return;
    forEachTile(gridSize, [this](int i, int j) {
        const Vec2 pos(i, j);
        TileQuad quad = getOriginalTile(pos);
        shakeTile(quad, range, shatterZ);
        setTile(pos, quad);
    });
    // Set only after the tiles were really written. An update that found no grid of its own leaves
    // it false, so a later one can still shatter.
    once = true;
}

// [SECTION] Shuffle

ShuffleTiles* ShuffleTiles::create(float duration, const Size& gridSize, unsigned int seed) {
    ShuffleTiles* action = initTiledAction(new (std::nothrow) ShuffleTiles(), duration, gridSize);
    if (action) action->seed = seed;
    return action;
}

ShuffleTiles* ShuffleTiles::clone() const { return create(duration, gridSize, seed); }

void ShuffleTiles::startWithTarget(Node* target) {
    // The base start must run first, since the next line asks for the target's grid and builds an
    // empty order without a matching one.
    TiledGrid3DAction::startWithTarget(target);
    tilesOrder = shuffledOrder(seed, gridSize, ownGrid(tiledGrid(), gridSize));
    tilesCount = static_cast<unsigned int>(tilesOrder.size());
    // Old entries go before the early return, so a restart without a grid leaves nothing for
    // update to move.
    tiles.clear();
    if (tilesCount == 0) return;
    tiles.reserve(tilesCount);
    forEachTile(gridSize, [this](int i, int j) {
        const Vec2 pos(i, j);
        // getDelta reads tilesOrder and tilesCount, so both must be set before this loop. The
        // position given here is replaced by an offset at the first update.
        tiles.push_back(Tile{pos, pos, getDelta(Size(i, j))});
    });
}

// Turns pos into its slot and reads the destination's number from the order. In a 4 by 3 grid, (1,
// 2) is slot 1 * 3 + 2 = 5; if that slot holds 10, the destination is column 10 / 3 = 3, row 10 %
// 3 = 1, and the result is (2, -1).
Size ShuffleTiles::getDelta(const Size& pos) const {
    const float at = pos.width * gridSize.height + pos.height;
    // The negated comparison also turns away not-a-number, which must not reach the conversion to
    // an index.
    if (!(at >= 0) || at >= static_cast<float>(tilesCount)) return Size(0, 0);
    const unsigned int t = tilesOrder[static_cast<unsigned int>(at)];
    const unsigned int h = static_cast<unsigned int>(gridSize.height);  // not 0 with tiles
    const unsigned int column = t / h;
    const unsigned int row = t % h;
    // The subtraction is done in float, because pos holds floats; an unsigned one would wrap for
    // destinations to the left or below.
    return Size(static_cast<float>(static_cast<int>(column - pos.width)),
                static_cast<float>(static_cast<int>(row - pos.height)));
}

void ShuffleTiles::update(float time) {
    if (tiles.empty() || !ownGrid(tiledGrid(), gridSize)) return;
    const Vec2 step = tiledGrid()->getStep();
    // k advances with the visit, so tiles must have been filled in the same column-by-column
    // order, as startWithTarget does.
    size_t k = 0;
    forEachTile(gridSize, [&](int i, int j) {
        if (k >= tiles.size()) return;
        Tile& tile = tiles[k++];
        tile.position = Vec2(tile.delta.width, tile.delta.height) * time;
        const Vec2 pos(i, j);
        TileQuad quad = getOriginalTile(pos);
        // Offsets are cut to whole units toward zero: a delta of 3 tiles at time 0.25 with a step
        // of 30 is 22.5, so 22. All corners get the same offset, so the tile keeps its shape.
        const float dx = static_cast<float>(static_cast<int>(tile.position.x * step.x));
        const float dy = static_cast<float>(static_cast<int>(tile.position.y * step.y));
        for (Vec3* c : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
            c->x += dx;
            c->y += dy;
        }
        setTile(pos, quad);
    });
}

// [SECTION] Fade-out kinds

FadeOutTRTiles* FadeOutTRTiles::create(float duration, const Size& gridSize) {
    return initTiledAction(new (std::nothrow) FadeOutTRTiles(), duration, gridSize);
}

FadeOutTRTiles* FadeOutTRTiles::clone() const { return create(duration, gridSize); }

// The subclasses reuse this loop and change only testFunc, which picks the tiles, and
// transformTile, which shrinks them.
void FadeOutTRTiles::update(float time) {
    if (!ownGrid(tiledGrid(), gridSize)) return;
    forEachTile(gridSize, [&](int i, int j) {
        const float distance = testFunc(Size(i, j), time);
        if (distance == 0) turnOffTile(Vec2(i, j));
        else if (distance > 0 && distance < 1) transformTile(Vec2(i, j), distance);
        else turnOnTile(Vec2(i, j));  // 1 and above, and not a number
    });
}

void FadeOutTRTiles::turnOnTile(const Vec2& pos) { setTile(pos, getOriginalTile(pos)); }

void FadeOutTRTiles::turnOffTile(const Vec2& pos) { setTile(pos, offTile()); }

// The fade runs from tile (0, 0) along the diagonal. In a 10 by 10 grid at time 0.5 the divisor is
// 10: tile (2, 3) gets 0.5 to the sixth, about 0.016, and (6, 6) gets about 3 and stays whole. At
// time 0 the divisor is 0, hence the early 1.
float FadeOutTRTiles::testFunc(const Size& pos, float time) {
    const Vec2 n = Vec2(gridSize.width, gridSize.height) * time;
    if (n.x + n.y == 0.0f) return 1.0f;
    return std::pow((pos.width + pos.height) / (n.x + n.y), 6.0f);
}

void FadeOutTRTiles::transformTile(const Vec2& pos, float distance) {
    TileQuad quad = getOriginalTile(pos);
    const Vec2 step = tiledGrid() ? tiledGrid()->getStep() : Vec2::ZERO;
    // distance is the share of the size that is left: with a step of 20 and a distance of 0.5,
    // each side moves in by 5 and the width drops from 20 to 10.
    const float dx = step.x / 2 * (1.0f - distance);
    const float dy = step.y / 2 * (1.0f - distance);
    quad.bl.x += dx;
    quad.bl.y += dy;
    quad.br.x -= dx;
    quad.br.y += dy;
    quad.tl.x += dx;
    quad.tl.y -= dy;
    quad.tr.x -= dx;
    quad.tr.y -= dy;
    setTile(pos, quad);
}

FadeOutBLTiles* FadeOutBLTiles::create(float duration, const Size& gridSize) {
    return initTiledAction(new (std::nothrow) FadeOutBLTiles(), duration, gridSize);
}

FadeOutBLTiles* FadeOutBLTiles::clone() const { return create(duration, gridSize); }

// The base's ratio turned over, so the fade starts at the far corner. In a 10 by 10 grid at time
// 0.5, tile (6, 6) gets (10 / 12) to the sixth, about 0.33, while (2, 3) gets 64 and stays whole.
// Tile (0, 0) would divide by 0 and answers 1 instead.
float FadeOutBLTiles::testFunc(const Size& pos, float time) {
    const Vec2 n = Vec2(gridSize.width, gridSize.height) * (1.0f - time);
    if (pos.width + pos.height == 0.0f) return 1.0f;
    return std::pow((n.x + n.y) / (pos.width + pos.height), 6.0f);
}

FadeOutUpTiles* FadeOutUpTiles::create(float duration, const Size& gridSize) {
    return initTiledAction(new (std::nothrow) FadeOutUpTiles(), duration, gridSize);
}

FadeOutUpTiles* FadeOutUpTiles::clone() const { return create(duration, gridSize); }

// Only the row counts, so whole rows fade together from row 0 upward. With 8 rows at time 0.5, n
// is 4: row 2 gets about 0.016, row 4 gets 1 and is whole.
float FadeOutUpTiles::testFunc(const Size& pos, float time) {
    const float n = gridSize.height * time;
    if (n == 0.0f) return 1.0f;
    return std::pow(pos.height / n, 6.0f);
}

void FadeOutUpTiles::transformTile(const Vec2& pos, float distance) {
    TileQuad quad = getOriginalTile(pos);
    const Vec2 step = tiledGrid() ? tiledGrid()->getStep() : Vec2::ZERO;
    const float dy = step.y / 2 * (1.0f - distance);
    quad.bl.y += dy;
    quad.br.y += dy;
    quad.tl.y -= dy;
    quad.tr.y -= dy;
    setTile(pos, quad);
}

FadeOutDownTiles* FadeOutDownTiles::create(float duration, const Size& gridSize) {
    return initTiledAction(new (std::nothrow) FadeOutDownTiles(), duration, gridSize);
}

FadeOutDownTiles* FadeOutDownTiles::clone() const { return create(duration, gridSize); }

// Fades from the last row down: with 8 rows at time 0.5, row 5 gets (4 / 5) to the sixth, about
// 0.26, and row 2 gets 64. The shrinking in y is inherited.
float FadeOutDownTiles::testFunc(const Size& pos, float time) {
    const float n = gridSize.height * (1.0f - time);
    if (pos.height == 0.0f) return 1.0f;
    return std::pow(n / pos.height, 6.0f);
}

// [SECTION] Turn off

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize) { return create(duration, gridSize, 0); }

TurnOffTiles* TurnOffTiles::create(float duration, const Size& gridSize, unsigned int seed) {
    TurnOffTiles* action = initTiledAction(new (std::nothrow) TurnOffTiles(), duration, gridSize);
    if (action) action->seed = seed;
    return action;
}

TurnOffTiles* TurnOffTiles::clone() const { return create(duration, gridSize, seed); }

void TurnOffTiles::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    // Needs the grid from the base start. A count of 0 makes update return before it divides by
    // the height.
    tilesOrder = shuffledOrder(seed, gridSize, ownGrid(tiledGrid(), gridSize));
    tilesCount = static_cast<unsigned int>(tilesOrder.size());
}

void TurnOffTiles::update(float time) {
    if (tilesCount == 0 || !ownGrid(tiledGrid(), gridSize)) return;
    // An ease that overshoots may hand in a time below 0.
    const float off = time * static_cast<float>(tilesCount);
    // Clamped before the conversion, as a float outside the unsigned range has no defined result.
    // With 12 tiles, time 0.3 gives 3.6, so 3 tiles are off; a time above 1 stops at 12.
    const unsigned int limit = off > 0 ? static_cast<unsigned int>(std::min(off, static_cast<float>(tilesCount))) : 0;
    const unsigned int h = static_cast<unsigned int>(gridSize.height);
    // Every tile is written each time, so when time runs backwards, tiles that were off come back.
    for (unsigned int k = 0; k < tilesCount; ++k) {
        const unsigned int t = tilesOrder[k];
        const Vec2 pos(static_cast<float>(static_cast<unsigned int>(t / gridSize.height)), static_cast<float>(t % h));
        if (k < limit) turnOffTile(pos);
        else turnOnTile(pos);
    }
}

void TurnOffTiles::turnOnTile(const Vec2& pos) { setTile(pos, getOriginalTile(pos)); }

void TurnOffTiles::turnOffTile(const Vec2& pos) { setTile(pos, offTile()); }

// [SECTION] Waves and jumps

WavesTiles3D* WavesTiles3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    WavesTiles3D* action = initTiledAction(new (std::nothrow) WavesTiles3D(), duration, gridSize);
    if (action) {
        action->waves = waves;
        action->amplitude = amplitude;
        // A clone passes through here too, so it starts at a rate of 1 whatever was set on its
        // source.
        action->amplitudeRate = 1.0f;
    }
    return action;
}

WavesTiles3D* WavesTiles3D::clone() const { return create(duration, gridSize, waves, amplitude); }

void WavesTiles3D::update(float time) {
    if (!ownGrid(tiledGrid(), gridSize)) return;
    forEachTile(gridSize, [&](int i, int j) {
        const Vec2 pos(i, j);
        TileQuad quad = getOriginalTile(pos);
        // Time 0 to 1 runs through as many full sine cycles as waves says. The tile's undistorted
        // position shifts the phase, by 1 radian for each 100 units of x + y, so the wave travels
        // diagonally. One z for all corners keeps each tile flat.
        const float z = std::sin((time * kPi) * waves * 2 + (quad.bl.y + quad.bl.x) * 0.01f) * amplitude * amplitudeRate;
        quad.bl.z = z;
        quad.br.z = z;
        quad.tl.z = z;
        quad.tr.z = z;
        setTile(pos, quad);
    });
}

JumpTiles3D* JumpTiles3D::create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude) {
    JumpTiles3D* action = initTiledAction(new (std::nothrow) JumpTiles3D(), duration, gridSize);
    if (action) {
        action->jumps = numberOfJumps;
        action->amplitude = amplitude;
        action->amplitudeRate = 1.0f;
    }
    return action;
}

JumpTiles3D* JumpTiles3D::clone() const { return create(duration, gridSize, jumps, amplitude); }

void JumpTiles3D::update(float time) {
    if (!ownGrid(tiledGrid(), gridSize)) return;
    const float sinz = std::sin((time * kPi) * jumps * 2) * amplitude * amplitudeRate;
    // Adding 1 inside the brackets shifts the phase by half a cycle, which makes this the negative
    // of sinz. With one jump at time 0.25, sinz is the full amplitude and sinz2 its negative.
    const float sinz2 = std::sin(kPi * (jumps * time * 2 + 1)) * amplitude * amplitudeRate;
    forEachTile(gridSize, [&](int i, int j) {
        const Vec2 pos(i, j);
        TileQuad quad = getOriginalTile(pos);
        // The parity of i + j gives a chequerboard, so tiles that share an edge get opposite
        // signs.
        const float dz = (i + j) % 2 == 0 ? sinz : sinz2;
        quad.bl.z += dz;
        quad.br.z += dz;
        quad.tl.z += dz;
        quad.tr.z += dz;
        setTile(pos, quad);
    });
}

// [SECTION] Split rows and columns

SplitRows* SplitRows::create(float duration, unsigned int rows) {
    SplitRows* action = initTiledAction(new (std::nothrow) SplitRows(), duration, Size(1, static_cast<float>(rows)));
    if (action) action->rows = rows;
    return action;
}

SplitRows* SplitRows::clone() const { return create(duration, rows); }

void SplitRows::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    // Read once per start, so a window resized during the run does not change how far the rows
    // travel.
    winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitRows::update(float time) {
    if (!ownGrid(tiledGrid(), gridSize)) return;
    for (int j = 0; j < gridSize.height; ++j) {
        const Vec2 pos(0, j);
        TileQuad quad = getOriginalTile(pos);
        const float direction = j % 2 == 0 ? -1.0f : 1.0f;
        // With a window 800 wide, at time 0.5 row 0 has moved by -400 and row 1 by 400; at time 1
        // each is a full window width from its place.
        const float dx = direction * winSize.width * time;
        quad.bl.x += dx;
        quad.br.x += dx;
        quad.tl.x += dx;
        quad.tr.x += dx;
        setTile(pos, quad);
    }
}

SplitCols* SplitCols::create(float duration, unsigned int cols) {
    SplitCols* action = initTiledAction(new (std::nothrow) SplitCols(), duration, Size(static_cast<float>(cols), 1));
    if (action) action->cols = cols;
    return action;
}

SplitCols* SplitCols::clone() const { return create(duration, cols); }

void SplitCols::startWithTarget(Node* target) {
    TiledGrid3DAction::startWithTarget(target);
    winSize = Director::getInstance()->getWinSizeInPixels();
}

void SplitCols::update(float time) {
    if (!ownGrid(tiledGrid(), gridSize)) return;
    for (int i = 0; i < gridSize.width; ++i) {
        const Vec2 pos(i, 0);
        TileQuad quad = getOriginalTile(pos);
        const float direction = i % 2 == 0 ? -1.0f : 1.0f;
        // The distance is the window's height: at 600 and time 0.5, column 0 has moved by -300 and
        // column 1 by 300. Each update starts from the original tile, so time 0 puts the columns
        // back.
        const float dy = direction * winSize.height * time;
        quad.bl.y += dy;
        quad.br.y += dy;
        quad.tl.y += dy;
        quad.tr.y += dy;
        setTile(pos, quad);
    }
}

} // namespace ge
