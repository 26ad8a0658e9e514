// Grid actions: interval actions that run on a ge::NodeGrid, put a fresh grid on it when they
// start and move the grid's vertices as time runs. ge::GridAction is the base, ge::Grid3DAction
// works on a continuous ge::Grid3D, ge::TiledGrid3DAction on the tiles of a ge::TiledGrid3D;
// ge::StopGrid switches the grid off and ge::ReuseGrid lets the next grid actions start from the
// mesh the previous one left. Started on a node that is no grid node they do nothing.
// Main thread only.
#pragma once

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/effects/Grid.h"
#include "math/Size.h"

namespace ge {

class NodeGrid;

class GridAction : public ActionInterval {
public:
    bool initWithDuration(float duration, const Size& gridSize);

    const Size& getGridSize() const { return gridSize; }
    // A new grid of the action's size, autoreleased; null in the base.
    virtual GridBase* getGrid() { return nullptr; }
    NodeGrid* getGridNodeTarget() const { return gridNodeTarget; }

    GridAction* clone() const override { return nullptr; }
    // The action played backwards in time.
    ActionInterval* reverse() const override;
    // Puts a new grid on the grid node and switches it on, or goes on with the grid that is
    // there when a ReuseGrid asked for it and the sizes match.
    void startWithTarget(Node* target) override;

protected:
    GridAction() = default;

    // The grid on the target grid node, null without one.
    GridBase* targetGrid() const;

    Size gridSize;
    NodeGrid* gridNodeTarget = nullptr;  // not held: the target as a grid node, followed only while it runs
};

class Grid3DAction : public GridAction {
public:
    GridBase* getGrid() override;

    // Vertices of the target's grid; without a continuous grid a zero vertex is read and
    // nothing is written.
    Vec3 getVertex(const Vec2& position) const;
    Vec3 getOriginalVertex(const Vec2& position) const;
    void setVertex(const Vec2& position, const Vec3& vertex);

protected:
    Grid3DAction() = default;

    Grid3D* grid3D() const;
    // Whether the target holds this action's grid: without it (a node that is no grid node, or a
    // size no grid can be made for) an update has nothing to move and must not walk the size.
    bool hasOwnGrid() const;
};

class TiledGrid3DAction : public GridAction {
public:
    GridBase* getGrid() override;

    // Tiles of the target's grid; without a tiled grid a zero quad is read and nothing is
    // written.
    TileQuad getTile(const Vec2& position) const;
    TileQuad getOriginalTile(const Vec2& position) const;
    void setTile(const Vec2& position, const TileQuad& quad);

protected:
    TiledGrid3DAction() = default;

    TiledGrid3D* tiledGrid() const;
};

class StopGrid : public ActionInstant {
public:
    static StopGrid* create();

    StopGrid* clone() const override;
    StopGrid* reverse() const override;
    // Switches an active grid off (the director's projection is applied again).
    void startWithTarget(Node* target) override;

protected:
    StopGrid() = default;

    NodeGrid* gridNodeTarget = nullptr;  // not held: the target as a grid node, read within startWithTarget
};

class ReuseGrid : public ActionInstant {
public:
    static ReuseGrid* create(int times);

    int getTimes() const { return times; }

    ReuseGrid* clone() const override;
    ReuseGrid* reverse() const override;
    // Adds times to an active grid's reuse count.
    void startWithTarget(Node* target) override;

protected:
    ReuseGrid() = default;

    NodeGrid* gridNodeTarget = nullptr;  // not held: the target as a grid node, read within startWithTarget
    int times = 0;
};

} // namespace ge
