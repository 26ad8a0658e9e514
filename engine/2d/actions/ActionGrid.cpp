// ge::GridAction, ge::Grid3DAction, ge::TiledGrid3DAction, ge::StopGrid and ge::ReuseGrid.
// Main thread only.
#include "2d/actions/ActionGrid.h"

#include <new>

#include "2d/effects/NodeGrid.h"
#include "base/Log.h"

namespace ge {

// [SECTION] GridAction

bool GridAction::initWithDuration(float d, const Size& size) {
    // A duration the base refuses returns before gridSize is touched; the size itself is not
    // judged until startWithTarget asks for a grid.
    if (!ActionInterval::initWithDuration(d)) return false;
    gridSize = size;
    return true;
}

// Hands this same object to ReverseTime rather than a clone, and the const_cast is there because
// the method is const.
ActionInterval* GridAction::reverse() const {
    return ReverseTime::create(const_cast<GridAction*>(this));
}

GridBase* GridAction::targetGrid() const {
    // Once stopped, the node may be gone.
    return target && gridNodeTarget ? gridNodeTarget->getGrid() : nullptr;
}

void GridAction::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // The cast gives null for a node of another kind, and targetGrid then answers null for the
    // whole run.
    gridNodeTarget = dynamic_cast<NodeGrid*>(node);
    if (!gridNodeTarget) return;

    // Made before the reuse check, so when the present grid is kept this new one is simply left to
    // the autorelease pool.
    GridBase* newGrid = getGrid();
    GridBase* current = gridNodeTarget->getGrid();
    // Going on with the old mesh needs a reuse count above 0, an active grid and exactly equal
    // sizes. After a 15 x 10 effect and ReuseGrid(1), a 15 x 10 effect continues from it, while a
    // 16 x 10 one falls through and gets a new grid.
    if (current && current->getReuseGrid() > 0 && current->isActive() &&
        current->getGridSize().width == gridSize.width && current->getGridSize().height == gridSize.height) {
        current->reuse();
        return;
    }
    if (current && current->isActive()) current->setActive(false);
    if (!newGrid) {
        // No grid of this size can be made: the node is drawn plainly and the action moves
        // nothing.
        logWarning("GridAction: no grid of %g x %g", gridSize.width, gridSize.height);
        gridNodeTarget->setGrid(nullptr);
        return;
    }
    gridNodeTarget->setGrid(newGrid);
    newGrid->setActive(true);
}

// [SECTION] Grid3DAction

GridBase* Grid3DAction::getGrid() {
    return Grid3D::create(gridSize);
}

Grid3D* Grid3DAction::grid3D() const {
    // Looked up on each call, since the grid on the node can change during the run. A tiled grid
    // fails the cast and counts as none.
    return dynamic_cast<Grid3D*>(targetGrid());
}

bool Grid3DAction::hasOwnGrid() const {
    // Another grid action on the same node may have put a different size there; walking gridSize
    // over that mesh would address vertices it does not have.
    const Grid3D* grid = grid3D();
    return grid && grid->getGridSize().equals(gridSize);
}

Vec3 Grid3DAction::getVertex(const Vec2& position) const {
    Grid3D* grid = grid3D();
    return grid ? grid->getVertex(position) : Vec3();
}

Vec3 Grid3DAction::getOriginalVertex(const Vec2& position) const {
    Grid3D* grid = grid3D();
    return grid ? grid->getOriginalVertex(position) : Vec3();
}

void Grid3DAction::setVertex(const Vec2& position, const Vec3& vertex) {
    if (Grid3D* grid = grid3D()) grid->setVertex(position, vertex);
}

// [SECTION] TiledGrid3DAction

GridBase* TiledGrid3DAction::getGrid() {
    return TiledGrid3D::create(gridSize);
}

TiledGrid3D* TiledGrid3DAction::tiledGrid() const {
    return dynamic_cast<TiledGrid3D*>(targetGrid());
}

TileQuad TiledGrid3DAction::getTile(const Vec2& position) const {
    TiledGrid3D* grid = tiledGrid();
    return grid ? grid->getTile(position) : TileQuad();
}

TileQuad TiledGrid3DAction::getOriginalTile(const Vec2& position) const {
    TiledGrid3D* grid = tiledGrid();
    return grid ? grid->getOriginalTile(position) : TileQuad();
}

void TiledGrid3DAction::setTile(const Vec2& position, const TileQuad& quad) {
    if (TiledGrid3D* grid = tiledGrid()) grid->setTile(position, quad);
}

// [SECTION] StopGrid

StopGrid* StopGrid::create() {
    auto* action = new (std::nothrow) StopGrid();
    if (action) action->autorelease();
    return action;
}

StopGrid* StopGrid::clone() const {
    return StopGrid::create();
}

StopGrid* StopGrid::reverse() const {
    return clone();
}

void StopGrid::startWithTarget(Node* node) {
    ActionInstant::startWithTarget(node);
    gridNodeTarget = dynamic_cast<NodeGrid*>(node);
    GridBase* grid = gridNodeTarget ? gridNodeTarget->getGrid() : nullptr;
    // The grid stays on the node and is only switched off, so a later grid action still finds it
    // but, as it is inactive, does not reuse it.
    if (grid && grid->isActive()) grid->setActive(false);
}

// [SECTION] ReuseGrid

ReuseGrid* ReuseGrid::create(int times) {
    auto* action = new (std::nothrow) ReuseGrid();
    if (!action) return nullptr;
    action->times = times;
    action->autorelease();
    return action;
}

ReuseGrid* ReuseGrid::clone() const {
    return ReuseGrid::create(times);
}

ReuseGrid* ReuseGrid::reverse() const {
    return clone();
}

void ReuseGrid::startWithTarget(Node* node) {
    ActionInstant::startWithTarget(node);
    gridNodeTarget = dynamic_cast<NodeGrid*>(node);
    GridBase* grid = gridNodeTarget ? gridNodeTarget->getGrid() : nullptr;
    // Counts add up: 1 left over plus times 2 gives 3. An inactive grid is left alone, so this has
    // to run before a StopGrid.
    if (grid && grid->isActive()) grid->setReuseGrid(grid->getReuseGrid() + times);
}

} // namespace ge
