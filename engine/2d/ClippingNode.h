// ge::ClippingNode: draws its children only where its stencil node draws, through one bit of
// the stencil buffer per nesting level. This form keeps the default settings (alpha threshold
// 1, not inverted): every pixel the stencil's geometry covers counts. Main thread only; the
// stencil steps run inside the renderer's draw.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/StencilState.h"

namespace ge {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    ~ClippingNode() override;

    // Retained; null leaves the children undrawn.
    Node* getStencil() const { return stencil; }
    void setStencil(Node* stencil);
    float getAlphaThreshold() const { return alphaThreshold; }
    bool isInverted() const { return inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    // Nesting levels drawn so far in this frame's draw; for tests.
    static int getActiveLayerCount() { return activeLayers; }

protected:
    ClippingNode() = default;

    void onBeforeVisit();
    void onAfterDrawStencil();
    void onAfterVisit();

    Node* stencil = nullptr;
    float alphaThreshold = 1.0f;
    bool inverted = false;

    GroupCommand groupCommand;
    CustomCommand beforeVisitCommand;
    CustomCommand afterDrawStencilCommand;
    CustomCommand afterVisitCommand;

    // Saved around the node's own stencil use so that nesting restores the outer state.
    int layer = -1;
    StencilState savedStencil;
    bool currentDepthWriteMask = true;

    static int activeLayers;
    static bool warnedNoBits;
};

} // namespace ge
