// ge::DrawNode: collects filled 2D shapes in node space and draws them all every frame, one GL
// draw from a custom render command, until clear. Main thread only.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "renderer/CustomCommand.h"
#include "renderer/TexturedQuad.h"

namespace ge {

class DrawNode : public Node {
public:
    static DrawNode* create();
    ~DrawNode() override;

    bool init() override;

    // A fan around the first vertex (concave polygons are not split), plus a mitred band
    // borderWidth wide on each side of every edge when the width and the border alpha are
    // above zero. Fewer than 2 vertices add nothing; 2 add only the border.
    void drawPolygon(const Vec2* vertices, int32_t count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    // Drops every shape; the grown vertex memory stays for the next ones.
    void clear();

    void setBlendFunc(const BlendFunc& func) { blendFunc = func; }
    const BlendFunc& getBlendFunc() const { return blendFunc; }

    // Queues the triangle pass when there is anything to draw.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onDraw(const Mat4& transform, uint32_t flags);

    int32_t getTriangleVertexCount() const { return bufferCount; }
    int32_t getTriangleVertexCapacity() const { return bufferCapacity; }
    const TexturedVertex2D* getTriangleVertices() const { return buffer; }

protected:
    DrawNode() = default;

    // False (and nothing reserved) when the memory cannot be had.
    bool ensureCapacity(int32_t count);

    int32_t bufferCapacity = 0;
    int32_t bufferCount = 0;
    TexturedVertex2D* buffer = nullptr;  // owned, malloc'd
    uint32_t vbo = 0;                    // made at the first draw, when a context is sure to exist
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand customCommand;
    bool dirty = false;
};

} // namespace ge
