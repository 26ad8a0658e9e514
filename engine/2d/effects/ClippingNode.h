// ge::ClippingNode: draws its children only where its stencil node draws (or, inverted, only
// where it does not), through one bit of the stencil buffer per nesting level, so nested nodes
// clip to the intersection of their shapes. Below an alpha threshold of 1 only the stencil's
// texels more opaque than the threshold count. Main thread only; the stencil steps run inside
// the renderer's draw.
#pragma once

#include <cstdint>

#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/StencilState.h"

namespace ge {

class GLProgram;

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    ~ClippingNode() override;

    bool init() override;

    // Retained; the swap runs no enter or exit callback of either stencil.
    Node* getStencil() const { return stencil; }
    void setStencil(Node* stencil);
    float getAlphaThreshold() const { return alphaThreshold; }
    void setAlphaThreshold(float threshold) { alphaThreshold = threshold; }
    bool isInverted() const { return inverted; }
    void setInverted(bool inverted) { this->inverted = inverted; }
    // At least one child.
    virtual bool hasContent() const;
    // Whether the stencil is neither this node, one above it, nor one holding it.
    bool stencilStandsApart() const;
    // Retains the stencil (none is allowed), threshold 1, not inverted.
    virtual bool init(Node* stencil);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    ClippingNode() = default;

    // The three steps the queued commands run: before the stencil, after it, after the children.
    void prepareStencil();
    void applyStencil();
    void restoreStencil();
    // The shared program that discards texels at or below the threshold; null when missing.
    static GLProgram* alphaTestProgram();

    RefPtr<Node> stencil;
    // Set while a life-cycle call is passed on to the stencil: stencils that are each other's
    // (or lead back here through theirs) pass it round once, not without end.
    bool passingToStencil = false;
    float alphaThreshold = 1.0f;
    bool inverted = false;

    // Saved when this node's drawing begins, put back when it ends, so enclosing and later
    // nodes carry on unaffected.
    StencilState savedStencil;
    bool savedDepthWriteMask = true;
    bool savedColorWriteMask[4] = {true, true, true, true};
    uint32_t stencilMaskUpToLayer = 0;
    // Nested deeper than the stencil has bits: the children draw clipped only by the outer levels.
    bool layerSkipped = false;

    GroupCommand stencilGroupCommand;
    CustomCommand prepareStencilCommand;
    CustomCommand applyStencilCommand;
    CustomCommand restoreStencilCommand;

    // The layer of the innermost clipping node being drawn; -1 when none is.
    static int stencilLayer;
    static bool layerDepthLogged;
};

} // namespace ge
