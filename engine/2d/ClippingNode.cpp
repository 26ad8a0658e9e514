// ge::ClippingNode. Main thread only; the stencil steps run inside the renderer's draw, in the
// order the visit queued them (one render group keeps them together).
#include "2d/ClippingNode.h"

#include <GLES2/gl2.h>

#include <new>

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/Renderer.h"

namespace ge {

// Clips the children by queuing callbacks around the stencil node's and the children's own
// commands. visit only queues; the GL state changes later, when the renderer runs onBeforeVisit,
// onAfterDrawStencil and onAfterVisit in that order. activeLayers is shared by all clipping nodes
// and counts the levels open during the draw, so a nested node takes the next bit, and layer
// remembers which one. The stencil node is not a child, so enter and exit events are forwarded to
// it by hand.
int ClippingNode::activeLayers = 0;
bool ClippingNode::warnedNoBits = false;

ClippingNode* ClippingNode::create() {
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode* ClippingNode::create(Node* stencilNode) {
    ClippingNode* node = create();
    if (node) node->setStencil(stencilNode);
    return node;
}

ClippingNode::~ClippingNode() {
    if (stencil) {
        // The action manager retains its targets, so actions left on the stencil could keep it
        // alive past this release.
        stencil->stopAllActions();
        stencil->release();
    }
}

void ClippingNode::setStencil(Node* node) {
    if (stencil == node) return;
    // Retained before the old stencil is released, in case the old one holds the last reference to
    // the new one.
    if (node) node->retain();
    if (stencil) {
        // A stencil swapped while this node runs has missed the forwarded events, so the old one
        // is exited and the new one entered here.
        if (running) stencil->onExit();
        stencil->release();
    }
    stencil = node;
    if (stencil && running) stencil->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil) stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil) stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil) stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    // Leaving mirrors entering: the stencil goes first, then this node.
    if (stencil) stencil->onExit();
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible) return;
    if (!stencil || !stencil->isVisible()) {
        // Nothing marks the stencil, so nothing of the children would show.
        if (inverted) Node::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (!renderer) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);

    groupCommand.init(globalZOrder);
    renderer->addCommand(&groupCommand);
    renderer->pushGroup(groupCommand.getQueueId());

    beforeVisitCommand.init(globalZOrder);
    // The callbacks capture this and the commands are members, so the node must stay alive until
    // the renderer has run them.
    beforeVisitCommand.func = [this] { onBeforeVisit(); };
    renderer->addCommand(&beforeVisitCommand);

    // Visited with this node's transform as parent, the stencil is placed as a child would be, and
    // its commands land between the two callbacks.
    stencil->visit(renderer, modelViewTransform, flags);

    afterDrawStencilCommand.init(globalZOrder);
    afterDrawStencilCommand.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&afterDrawStencilCommand);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    // The index carries over: children with a negative local z are visited before this node's own
    // draw, the rest after it.
    size_t i = 0;
    if (!children.empty()) {
        sortAllChildren();
        for (; i < children.size(); ++i) {
            Node* child = children.at(i);
            if (child->getLocalZOrder() >= 0) break;
            child->visit(renderer, modelViewTransform, flags);
        }
    }
    if (visibleByCamera) draw(renderer, modelViewTransform, flags);
    for (; i < children.size(); ++i) children.at(i)->visit(renderer, modelViewTransform, flags);

    afterVisitCommand.init(globalZOrder);
    afterVisitCommand.func = [this] { onAfterVisit(); };
    renderer->addCommand(&afterVisitCommand);

    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

void ClippingNode::onBeforeVisit() {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    // The limit of 31 keeps the highest layer at 30, so its bit still fits a positive GLint.
    if (bits <= 0 || activeLayers >= bits || activeLayers >= 31) {
        // No bit left for this level: its children draw unclipped rather than corrupt the
        // outer levels' bits.
        if (!warnedNoBits) {
            warnedNoBits = true;
            log("ClippingNode: no stencil bit left (%d bits): drawing unclipped", static_cast<int>(bits));
        }
        // With -1 the two later callbacks return at once and neither restore a state that was not
        // saved nor lower the count.
        layer = -1;
        return;
    }
    // The outermost node gets layer 0 and bit value 1, a node nested in it layer 1 and bit value
    // 2.
    layer = activeLayers++;
    const GLuint maskLayer = 1u << layer;

    savedStencil = StencilState::current();
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    currentDepthWriteMask = depthMask == GL_TRUE;

    glEnable(GL_STENCIL_TEST);
    // Only this level's bit is cleared and written.
    glStencilMask(maskLayer);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    // The stencil's fragments never reach the colour buffer; each one sets the bit.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterDrawStencil() {
    if (layer < 0) return;
    const GLuint maskLayer = 1u << layer;
    // For layer 2 the bit is 4 and the mask 4 | 3 = 7, which covers levels 0, 1 and 2.
    const GLuint maskLayerLE = maskLayer | (maskLayer - 1);
    glDepthMask(currentDepthWriteMask ? GL_TRUE : GL_FALSE);
    // Children draw where this level's bit and every outer level's bit are set.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(maskLayerLE), maskLayerLE);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::onAfterVisit() {
    if (layer < 0) return;
    savedStencil.restore();
    // Inner levels close before outer ones, so this frees the bit taken last, and a sibling drawn
    // next reuses it.
    --activeLayers;
    layer = -1;
}

} // namespace ge
