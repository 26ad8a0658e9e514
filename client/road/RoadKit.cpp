// RoadKit: finding, checking and tapping the nodes of the running scene. Main thread.
#include "client/road/RoadKit.h"

#include <cstdint>

#include "2d/node/Node.h"
#include "2d/node/Scene.h"
#include "base/Director.h"
#include "platform/GLView.h"

// Looks nodes up in the running scene's tree, depth first, and turns a found node into a touch on
// the GL view. A tap is refused for a null node or one hidden by itself or a parent, so a caller
// learns from the result that no finger went down.
ge::Node* RoadKit::RunningScene() { return ge::Director::getInstance()->getRunningScene(); }

bool RoadKit::IsShown(ge::Node* node) {
    for (; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

ge::Node* RoadKit::FindNode(ge::Node* root, const std::function<bool(ge::Node*)>& test) {
    if (!root) return nullptr;
    if (test(root)) return root;
    for (ge::Node* child : root->getChildren()) {
        if (ge::Node* found = FindNode(child, test)) return found;
    }
    return nullptr;
}

bool RoadKit::TapNode(ge::Node* node) {
    ge::Director* director = ge::Director::getInstance();
    ge::GLView* view = director->getOpenGLView();
    if (!node || !view || !IsShown(node)) return false;
    const ge::Size size = node->getContentSize();
    const ge::Vec2 world = node->convertToWorldSpace(ge::Vec2(size.width / 2, size.height / 2));
    // Design points (top-left origin) to the frame's pixels, as a finger on the device gives them.
    const ge::Vec2 ui = director->convertToUI(world);
    const ge::Rect& viewPort = view->getViewPortRect();
    // The viewport origin is added after scaling, being in pixels already: with scale 0.5 and
    // origin 10, x 200 lands on pixel 110.
    const float x = ui.x * view->getScaleX() + viewPort.origin.x;
    const float y = ui.y * view->getScaleY() + viewPort.origin.y;
    // Each tap takes a new finger id, so several taps in one frame stay separate touches.
    static intptr_t nextFinger = 1;
    const intptr_t id[1] = {nextFinger++};
    const float xs[1] = {x};
    const float ys[1] = {y};
    view->handleTouchesBegin(1, id, xs, ys);
    view->handleTouchesEnd(1, id, xs, ys);
    return true;
}
