// ge::NodeGrid: a node that draws its target node and its children through its grid while the
// grid is active (captured into the grid's texture, drawn back as the grid's mesh), and plainly
// otherwise. The grid actions put the grid on it; the tile, split and page-turn transitions wrap
// scenes in one. Main thread only.
#pragma once

#include <cstdint>

#include "2d/node/Node.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"

namespace ge {

class GridBase;

class NodeGrid : public Node {
public:
    static NodeGrid* create();
    ~NodeGrid() override;

    // The node drawn first, before the children; retained, may be null.
    void setTarget(Node* target);
    Node* getTarget() const { return gridTarget; }
    GridBase* getGrid() const { return nodeGrid; }
    // Retains the new grid and releases the old.
    void setGrid(GridBase* grid);

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    NodeGrid() = default;

    void onGridBeginDraw();
    void onGridEndDraw();

    RefPtr<Node> gridTarget;
    RefPtr<GridBase> nodeGrid;
    GroupCommand groupCommand;
    CustomCommand gridBeginCommand;
    CustomCommand gridEndCommand;
};

} // namespace ge
