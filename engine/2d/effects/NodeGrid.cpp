// ge::NodeGrid. Main thread only; the capture steps run inside the renderer's draw.
#include "2d/effects/NodeGrid.h"

#include <new>

#include "2d/effects/Grid.h"
#include "base/Log.h"
#include "renderer/Renderer.h"

namespace ge {

// Queues, on each visit, a begin command, the target, the children with the node's own draw, and
// an end command into one render group. The visit only records; when the renderer runs the group,
// the begin and end callbacks ask the grid again whether it is active and let it act around the
// content. Group, matrix and projection are changed before the content and put back after it, in
// matching pairs.
NodeGrid* NodeGrid::create() {
    auto* node = new (std::nothrow) NodeGrid();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

NodeGrid::~NodeGrid() = default;

void NodeGrid::setTarget(Node* target) {
    // The target is drawn inside this node: the node itself or one above it would never end.
    if (target && isSelfOrAncestor(target)) {
        logWarning("NodeGrid: the target cannot be the node itself or one of its ancestors");
        return;
    }
    // A null target passes the check and clears the previous one.
    gridTarget = target;
}

void NodeGrid::setGrid(GridBase* grid) {
    nodeGrid = grid;
}

void NodeGrid::onGridBeginDraw() {
    if (nodeGrid && nodeGrid->isActive()) nodeGrid->beforeDraw();
}

void NodeGrid::onGridEndDraw() {
    if (nodeGrid && nodeGrid->isActive()) nodeGrid->afterDraw(this);
}

void NodeGrid::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const VisitGuard guard(*this);
    if (!guard.entered()) return;
    // Both early returns come before the first push, so the group and matrix stacks stay balanced.
    if (!visible || !renderer) return;

    // Everything below is one group, so the grid's begin and end enclose exactly its commands.
    groupCommand.init(globalZOrder);
    renderer->addCommand(&groupCommand);
    renderer->pushGroup(groupCommand.getQueueId());

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);

    const bool gridActive = nodeGrid && nodeGrid->isActive();
    Director::Projection beforeProjection = director->getProjection();
    if (gridActive) nodeGrid->set2DProjection();

    gridBeginCommand.init(globalZOrder);
    // The lambda keeps only this, so the callback uses whichever grid the node holds when the
    // command runs, not when it was queued.
    gridBeginCommand.func = [this] { onGridBeginDraw(); };
    renderer->addCommand(&gridBeginCommand);

    if (gridTarget) gridTarget->visit(renderer, modelViewTransform, flags);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!children.empty()) sortAllChildren();
    walkInDrawingOrder(
        children, [&](Node* child, size_t) { child->visit(renderer, modelViewTransform, flags); },
        [&] {
            // Camera visibility gates just the node's own draw; the children are visited either
            // way.
            if (visibleByCamera) draw(renderer, modelViewTransform, flags);
        });

    if (gridActive) director->setProjection(beforeProjection);

    gridEndCommand.init(globalZOrder);
    gridEndCommand.func = [this] { onGridEndDraw(); };
    renderer->addCommand(&gridEndCommand);

    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

} // namespace ge
