// Tiled grid actions: they cut a grid node's picture into independent tiles and shake,
// shatter, shuffle, shrink, hide, wave, lift or split them as time runs. The random ones draw
// from the C library's process-wide generator; a seed other than -1 makes every start give the
// same order. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "2d/actions/ActionGrid.h"

namespace ge {

class ShakyTiles3D : public TiledGrid3DAction {
public:
    // A range of 0 or less moves nothing.
    static ShakyTiles3D* create(float duration, const Size& gridSize, int range, bool shakeZ);

    ShakyTiles3D* clone() const override;
    // Every update starts again from the undistorted tiles.
    void update(float time) override;

protected:
    ShakyTiles3D() = default;

    int32_t range = 0;
    bool shakeZ = false;
};

class ShatteredTiles3D : public TiledGrid3DAction {
public:
    // A range of 0 or less moves nothing.
    static ShatteredTiles3D* create(float duration, const Size& gridSize, int range, bool shatterZ);

    ShatteredTiles3D* clone() const override;
    // Shatters once; a restarted action leaves the tiles as its grid holds them, a clone
    // shatters again.
    void update(float time) override;

protected:
    ShatteredTiles3D() = default;

    int32_t range = 0;
    bool once = false;
    bool shatterZ = false;
};

class ShuffleTiles : public TiledGrid3DAction {
public:
    static ShuffleTiles* create(float duration, const Size& gridSize, unsigned int seed);

    ShuffleTiles* clone() const override;
    // Seeds the generator (unless the seed is -1) and shuffles the order anew.
    void startWithTarget(Node* target) override;
    void update(float time) override;

    // The offset in tiles from the tile at pos to its destination; (0, 0) outside the grid or
    // before a start.
    Size getDelta(const Size& pos) const;

protected:
    ShuffleTiles() = default;

    struct Tile {
        Vec2 position;       // the current offset in tiles
        Vec2 startPosition;  // the tile's own grid position
        Size delta;          // the offset in tiles to the destination
    };

    unsigned int seed = 0;
    unsigned int tilesCount = 0;
    std::vector<unsigned int> tilesOrder;
    std::vector<Tile> tiles;
};

class FadeOutTRTiles : public TiledGrid3DAction {
public:
    static FadeOutTRTiles* create(float duration, const Size& gridSize);

    FadeOutTRTiles* clone() const override;
    void update(float time) override;

    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);
    // How much of the tile at pos shows at that time: 0 off, 1 or more (or not a number)
    // whole, in between shrunk toward its centre.
    virtual float testFunc(const Size& pos, float time);
    virtual void transformTile(const Vec2& pos, float distance);

protected:
    FadeOutTRTiles() = default;
};

class FadeOutBLTiles : public FadeOutTRTiles {
public:
    static FadeOutBLTiles* create(float duration, const Size& gridSize);

    FadeOutBLTiles* clone() const override;
    float testFunc(const Size& pos, float time) override;

protected:
    FadeOutBLTiles() = default;
};

class FadeOutUpTiles : public FadeOutTRTiles {
public:
    static FadeOutUpTiles* create(float duration, const Size& gridSize);

    FadeOutUpTiles* clone() const override;
    float testFunc(const Size& pos, float time) override;
    // Shrinks in y only.
    void transformTile(const Vec2& pos, float distance) override;

protected:
    FadeOutUpTiles() = default;
};

class FadeOutDownTiles : public FadeOutUpTiles {
public:
    static FadeOutDownTiles* create(float duration, const Size& gridSize);

    FadeOutDownTiles* clone() const override;
    float testFunc(const Size& pos, float time) override;

protected:
    FadeOutDownTiles() = default;
};

class TurnOffTiles : public TiledGrid3DAction {
public:
    // Seeded with 0.
    static TurnOffTiles* create(float duration, const Size& gridSize);
    static TurnOffTiles* create(float duration, const Size& gridSize, unsigned int seed);

    TurnOffTiles* clone() const override;
    // Seeds the generator (unless the seed is -1) and shuffles the order anew.
    void startWithTarget(Node* target) override;
    // The first time x count tiles of the order are off, the others whole.
    void update(float time) override;

    void turnOnTile(const Vec2& pos);
    void turnOffTile(const Vec2& pos);

protected:
    TurnOffTiles() = default;

    unsigned int seed = 0;
    unsigned int tilesCount = 0;
    std::vector<unsigned int> tilesOrder;
};

class WavesTiles3D : public TiledGrid3DAction {
public:
    static WavesTiles3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float amplitude) { this->amplitude = amplitude; }
    float getAmplitudeRate() const { return amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { this->amplitudeRate = amplitudeRate; }

    WavesTiles3D* clone() const override;
    // Sets every corner's z; x and y stay undistorted.
    void update(float time) override;

protected:
    WavesTiles3D() = default;

    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

class JumpTiles3D : public TiledGrid3DAction {
public:
    static JumpTiles3D* create(float duration, const Size& gridSize, unsigned int numberOfJumps, float amplitude);

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float amplitude) { this->amplitude = amplitude; }
    float getAmplitudeRate() const { return amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) { this->amplitudeRate = amplitudeRate; }

    JumpTiles3D* clone() const override;
    // Neighbouring tiles move in opposite directions.
    void update(float time) override;

protected:
    JumpTiles3D() = default;

    unsigned int jumps = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

class SplitRows : public TiledGrid3DAction {
public:
    // A grid of one column and that many rows.
    static SplitRows* create(float duration, unsigned int rows);

    SplitRows* clone() const override;
    // Takes the window's size in pixels.
    void startWithTarget(Node* target) override;
    // Even rows leave to the left, odd rows to the right.
    void update(float time) override;

protected:
    SplitRows() = default;

    unsigned int rows = 0;
    Size winSize;
};

class SplitCols : public TiledGrid3DAction {
public:
    // A grid of that many columns and one row.
    static SplitCols* create(float duration, unsigned int cols);

    SplitCols* clone() const override;
    // Takes the window's size in pixels.
    void startWithTarget(Node* target) override;
    // Even columns leave downward, odd columns upward.
    void update(float time) override;

protected:
    SplitCols() = default;

    unsigned int cols = 0;
    Size winSize;
};

} // namespace ge
