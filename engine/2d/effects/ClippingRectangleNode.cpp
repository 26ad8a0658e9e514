// ge::ClippingRectangleNode. Main thread only; the scissor steps run inside the renderer's draw.
#include "2d/effects/ClippingRectangleNode.h"

#include <GLES2/gl2.h>

#include <new>

#include "base/Director.h"
#include "platform/GLView.h"
#include "renderer/FrameRecord.h"
#include "renderer/Renderer.h"

namespace ge {

// Limits drawing to a rectangle by switching the GL scissor test on before the node's subtree is
// drawn and off after it. visit only queues two commands around the normal visit; their callbacks
// run later, when the renderer draws, and read the region and the enabled flag at that moment. The
// commands are members that the renderer receives by pointer, so the node has to outlive the
// drawing of the frame.
ClippingRectangleNode* ClippingRectangleNode::create() {
    auto* node = new (std::nothrow) ClippingRectangleNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingRectangleNode* ClippingRectangleNode::create(const Rect& region) {
    ClippingRectangleNode* node = create();
    if (node) node->setClippingRegion(region);
    return node;
}

ClippingRectangleNode::~ClippingRectangleNode() = default;

// Multiplies this node's scale by that of each ancestor up to the root, then applies the products
// to the region.
Rect ClippingRectangleNode::scissorRectInPoints() const {
    float sx = scaleX;
    float sy = scaleY;
    for (const Node* n = getParent(); n; n = n->getParent()) {
        sx *= n->getScaleX();
        sy *= n->getScaleY();
    }
    const Vec2 w = convertToWorldSpace(clippingRegion.origin);
    return Rect(w.x * sx, w.y * sy, clippingRegion.size.width * sx, clippingRegion.size.height * sy);
}

void ClippingRectangleNode::onBeforeVisitScissor() {
    if (!clippingEnabled) return;
    glEnable(GL_SCISSOR_TEST);
    const Rect scissor = scissorRectInPoints();
    GLView* view = Director::getInstance()->getOpenGLView();
    if (view) view->setScissorInPoints(scissor.origin.x, scissor.origin.y, scissor.size.width, scissor.size.height);
}

void ClippingRectangleNode::onAfterVisitScissor() {
    if (clippingEnabled) glDisable(GL_SCISSOR_TEST);
}

// The order of the three steps matters: whatever Node::visit queues must lie between the two
// scissor commands.
void ClippingRectangleNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    beforeVisitCommand.init(globalZOrder);
    beforeVisitCommand.func = [this] { onBeforeVisitScissor(); };
    beforeVisitCommand.describe = [this](FrameRecord& record) {
        record.add(clippingEnabled);
        // The rectangle is recorded only while clipping is on, since otherwise it has no effect.
        if (clippingEnabled) record.add(scissorRectInPoints());
    };
    if (renderer) renderer->addCommand(&beforeVisitCommand);

    Node::visit(renderer, parentTransform, parentFlags);

    afterVisitCommand.init(globalZOrder);
    afterVisitCommand.func = [this] { onAfterVisitScissor(); };
    afterVisitCommand.describe = [this](FrameRecord& record) { record.add(clippingEnabled); };
    if (renderer) renderer->addCommand(&afterVisitCommand);
}

} // namespace ge
