// ge::ProgressTimer: shows part of a sprite by a percentage, as a radial sweep around a pivot or
// as a bar growing from it. It builds its own small vertex array from the sprite's quad and
// draws it with one custom command; the geometry is rebuilt only when the percentage changes.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"
#include "renderer/CustomCommand.h"
#include "renderer/TexturedQuad.h"

namespace ge {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type : int32_t {
        RADIAL = 0,
        BAR = 1,
    };

    // Null for a null sprite.
    static ProgressTimer* create(Sprite* sprite);

    ~ProgressTimer() override;

    // Back to a radial, forward timer at 0 % around the centre showing the sprite; true.
    bool setupWithSprite(Sprite* sprite);

    Sprite* getSprite() const { return sprite; }
    // A null sprite clears the sprite and the geometry.
    void setSprite(Sprite* sprite);
    Type getType() const { return type; }
    // Drops the geometry when the type changes; the next percentage change builds it again.
    void setType(Type type);
    float getPercentage() const { return percentage; }
    // Clamped to 0..100, a value that is not a number taken as 100; rebuilds on a change only.
    void setPercentage(float percentage);
    const Vec2& getMidpoint() const { return midpoint; }
    // Each component clamped to 0..1; the change shows at the next percentage change.
    void setMidpoint(const Vec2& point);
    const Vec2& getBarChangeRate() const { return barChangeRate; }
    void setBarChangeRate(const Vec2& rate) { barChangeRate = rate; }
    bool isReverseDirection() const { return reverseDirection; }
    // Drops the geometry when the flag changes.
    void setReverseDirection(bool reverse);

    // The cached geometry, for inspection: null and 0 when there is none.
    const TexturedVertex2D* getVertices() const { return vertices.get(); }
    int32_t getVertexCount() const { return vertexCount; }

    void setAnchorPoint(const Vec2& point) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Colour and opacity are the sprite's.
    uint8_t getOpacity() const override;
    void setOpacity(uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void updateColor() override;

protected:
    ProgressTimer() = default;

    void refreshGeometry();
    void buildRadialGeometry();
    void buildBarGeometry();
    void freeGeometry();
    // False (and no geometry) when the array cannot be had.
    bool allocateGeometry(int32_t count);
    Vec2 edgeCorner(int index) const;
    Vec2 vertexForAlpha(const Vec2& alpha) const;
    Tex2F texCoordForAlpha(const Vec2& alpha) const;
    void setVertex(int32_t index, const Vec2& alpha);
    void renderVertices(const Mat4& transform);

    Type type = Type::RADIAL;
    Vec2 midpoint;
    Vec2 barChangeRate;
    float percentage = 0.0f;
    RefPtr<Sprite> sprite;
    int32_t vertexCount = 0;
    std::unique_ptr<TexturedVertex2D[]> vertices;
    CustomCommand customCommand;
    bool reverseDirection = false;
};

} // namespace ge
