// ge::ClippingNode. Main thread only; the stencil steps run inside the renderer's draw, in the
// order the visit queued them (one render group keeps them together).
#include "2d/effects/ClippingNode.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <new>

#include "2d/node/NodeSubtree.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/ScriptSupport.h"
#include "renderer/FrameRecord.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

namespace ge {

int ClippingNode::stencilLayer = -1;
bool ClippingNode::layerDepthLogged = false;

namespace {

// The stencil keeps the program afterwards, as do all its descendants.
void setGLProgramOnTree(Node* node, GLProgram* program) {
    node->setGLProgram(program);
    for (Node* child : node->getChildren()) setGLProgramOnTree(child, program);
}

} // namespace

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
    auto* node = new (std::nothrow) ClippingNode();
    if (node && node->init(stencilNode)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ClippingNode::~ClippingNode() {
    if (stencil) stencil->stopAllActions();
}

bool ClippingNode::init() { return init(nullptr); }

bool ClippingNode::init(Node* stencilNode) {
    if (!Node::init()) return false;
    stencil = stencilNode;
    alphaThreshold = 1.0f;
    inverted = false;
    return true;
}

void ClippingNode::setStencil(Node* node) {
    // The stencil is drawn inside this node: the node itself or one above it would never end.
    if (node && isSelfOrAncestor(node)) {
        logWarning("ClippingNode: the stencil cannot be the node itself or one of its ancestors");
        return;
    }
    stencil = node;
}

bool ClippingNode::hasContent() const { return !children.empty(); }

bool ClippingNode::stencilStandsApart() const {
    // Set apart, the stencil may have been given this node as a child later: its life cycle
    // would then lead back here without end (its visit is refused by the visit guard).
    if (!stencil) return false;
    if (stencil == this || isSelfOrAncestor(stencil) || nodeSubtreeHolds(stencil, this)) {
        logWarning("ClippingNode: the stencil holds the clipping node; its enter and exit are not passed on");
        return false;
    }
    return true;
}

namespace {

// Passes one life-cycle call on to the stencil, marked as under way while it runs.
template <class Call>
void passToStencil(bool& passing, Node* stencil, Call call) {
    passing = true;
    call(stencil);
    passing = false;
}

} // namespace

void ClippingNode::onEnter() {
    // Come back round through a stencil's own stencil: this node is entered already.
    if (passingToStencil) return;
    if (scriptKind == kScriptKindObjectTracking && ScriptEngineManager::sendNodeEventToScriptFromOverride(this, kNodeOnEnter)) return;
    Node::onEnter();
    if (stencilStandsApart()) passToStencil(passingToStencil, stencil.get(), [](Node* n) { n->onEnter(); });
}

void ClippingNode::onEnterTransitionDidFinish() {
    if (passingToStencil) return;
    Node::onEnterTransitionDidFinish();
    if (stencilStandsApart())
        passToStencil(passingToStencil, stencil.get(), [](Node* n) { n->onEnterTransitionDidFinish(); });
}

void ClippingNode::onExitTransitionDidStart() {
    if (passingToStencil) return;
    if (stencilStandsApart())
        passToStencil(passingToStencil, stencil.get(), [](Node* n) { n->onExitTransitionDidStart(); });
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (passingToStencil) return;
    if (stencilStandsApart()) passToStencil(passingToStencil, stencil.get(), [](Node* n) { n->onExit(); });
    Node::onExit();
}

void ClippingNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const VisitGuard guard(*this);
    if (!guard.entered()) return;
    if (!visible || !hasContent() || !renderer) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);

    stencilGroupCommand.init(globalZOrder);
    renderer->addCommand(&stencilGroupCommand);
    renderer->pushGroup(stencilGroupCommand.getQueueId());

    prepareStencilCommand.init(globalZOrder);
    prepareStencilCommand.func = [this] { prepareStencil(); };
    prepareStencilCommand.describe = [this](FrameRecord& record) {
        record.add(alphaThreshold);
        record.add(inverted);
    };
    renderer->addCommand(&prepareStencilCommand);

    if (stencil) {
        if (alphaThreshold < 1.0f) {
            // Texels at or below the threshold are discarded, so they mark no stencil bit. The
            // program is shared: its threshold is set when this node's stencil is drawn.
            if (GLProgram* program = alphaTestProgram()) setGLProgramOnTree(stencil, program);
        }
        stencil->visit(renderer, modelViewTransform, flags);
    }

    applyStencilCommand.init(globalZOrder);
    applyStencilCommand.func = [this] { applyStencil(); };
    applyStencilCommand.describe = [this](FrameRecord& record) { record.add(inverted); };
    renderer->addCommand(&applyStencilCommand);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!children.empty()) sortAllChildren();
    walkInDrawingOrder(
        children, [&](Node* child, size_t) { child->visit(renderer, modelViewTransform, flags); },
        [&] {
            if (visibleByCamera) draw(renderer, modelViewTransform, flags);
        });

    restoreStencilCommand.init(globalZOrder);
    restoreStencilCommand.func = [this] { restoreStencil(); };
    restoreStencilCommand.describe = [](FrameRecord&) {};
    renderer->addCommand(&restoreStencilCommand);

    renderer->popGroup();
    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

GLProgram* ClippingNode::alphaTestProgram() {
    return GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV);
}

void ClippingNode::prepareStencil() {
    // Every clipping node shares the alpha-test program; set at visit time, the threshold
    // of the last node visited would serve them all.
    if (stencil && alphaThreshold < 1.0f) {
        if (GLProgram* program = alphaTestProgram()) {
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocation("GE_alpha_value"), alphaThreshold);
        }
    }
    ++stencilLayer;
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    savedDepthWriteMask = depthMask != GL_FALSE;

    // Past the buffer's bits a layer would overwrite nothing it owns (and the shift stops
    // being defined at 32): this level leaves the buffer alone and its shape reaches no buffer.
    layerSkipped = stencilLayer >= std::min<GLint>(stencilBits, 32);
    if (layerSkipped) {
        if (!layerDepthLogged) {
            layerDepthLogged = true;
            logWarning("ClippingNode: nested %d deep past the %d stencil bits; deeper nodes draw their children unclipped",
                stencilLayer + 1, static_cast<int>(stencilBits));
        }
        GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        for (int k = 0; k < 4; ++k) savedColorWriteMask[k] = colorMask[k] != GL_FALSE;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        return;
    }

    const GLuint maskLayer = 1u << stencilLayer;
    stencilMaskUpToLayer = maskLayer | (maskLayer - 1);
    savedStencil = StencilState::current();

    glEnable(GL_STENCIL_TEST);
    glStencilMask(maskLayer);
    glDepthMask(GL_FALSE);

    // Every fragment fails, so the layer's bit becomes 0 everywhere (1 when inverted) and no
    // colour is written.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
    StencilState::fillScreenQuad();

    // The stencil's fragments fail too and write the bit inside the shape (clear it when inverted).
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
}

void ClippingNode::applyStencil() {
    glDepthMask(savedDepthWriteMask ? GL_TRUE : GL_FALSE);
    if (layerSkipped) {
        glColorMask(savedColorWriteMask[0], savedColorWriteMask[1], savedColorWriteMask[2], savedColorWriteMask[3]);
        return;
    }
    // The children draw where this layer's bit and those of all enclosing layers are set.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(stencilMaskUpToLayer), stencilMaskUpToLayer);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void ClippingNode::restoreStencil() {
    if (!layerSkipped) savedStencil.restore();
    layerSkipped = false;
    --stencilLayer;
}

} // namespace ge
