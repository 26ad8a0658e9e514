// ge::PageTurn3D: bends a grid node's picture around a cone whose apex slides down as time
// runs, like a page being turned from its bottom-right corner. Its grid is depth-tested when
// drawn. Main thread only.
#pragma once

#include "2d/actions/ActionGrid.h"

namespace ge {

class PageTurn3D : public Grid3DAction {
public:
    static PageTurn3D* create(float duration, const Size& gridSize);

    PageTurn3D* clone() const override;
    GridBase* getGrid() override;
    void update(float time) override;

protected:
    PageTurn3D() = default;
};

} // namespace ge
