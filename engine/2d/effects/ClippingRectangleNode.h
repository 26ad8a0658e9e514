// ge::ClippingRectangleNode: clips what it and its children draw to an axis-aligned rectangle
// in its own coordinates, with the GL scissor test around its visit. Main thread only.
#pragma once

#include <cstdint>

#include "2d/node/Node.h"
#include "math/Rect.h"
#include "renderer/CustomCommand.h"

namespace ge {

class ClippingRectangleNode : public Node {
public:
    static ClippingRectangleNode* create();
    static ClippingRectangleNode* create(const Rect& clippingRegion);

    ~ClippingRectangleNode() override;

    const Rect& getClippingRegion() const { return clippingRegion; }
    void setClippingRegion(const Rect& region) { clippingRegion = region; }
    // Read when the frame is drawn, so a change after the visit still counts for that frame.
    bool isClippingEnabled() const { return clippingEnabled; }
    void setClippingEnabled(bool enabled) { clippingEnabled = enabled; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    ClippingRectangleNode() = default;

    // The clipping region in the window's points, scaled as the node and its parents are.
    Rect scissorRectInPoints() const;
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    Rect clippingRegion;
    bool clippingEnabled = true;
    CustomCommand beforeVisitCommand;
    CustomCommand afterVisitCommand;
};

} // namespace ge
