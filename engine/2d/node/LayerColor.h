// ge::LayerColor and ge::LayerGradient: a layer filled with one colour, or with a linear gradient
// between two colours, kept as a four-corner strip. Main thread only.
#pragma once

#include <cstdint>

#include "2d/node/Layer.h"
#include "base/Protocols.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"

namespace ge {

// Keeps the geometry and colours of a filled rectangle as parallel four-element arrays, where an
// index means the same corner in each, and draws them through a custom render command. The create
// functions and the initWithColor overloads set the node up; after that, size and colour changes
// arrive through virtual hooks inherited from the node classes, setContentSize and updateColor.
// The gradient subclass shares the arrays, the command and the blend setting, and overrides
// updateColor so that the same colour changes reach its own version.
class LayerColor : public Layer, public BlendProtocol {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    void changeWidthAndHeight(float w, float h);
    void changeWidth(float w);
    void changeHeight(float h);

    const BlendFunc& getBlendFunc() const override { return blendFunc; }
    void setBlendFunc(const BlendFunc& func) override { blendFunc = func; }

    // Corners in strip order: (0,0), (w,0), (0,h), (w,h).
    const Vec2* getSquareVertices() const { return squareVertices; }
    const Color4F* getSquareColors() const { return squareColors; }
    const Vec3* getTransformedVertices() const { return transformedVertices; }

protected:
    LayerColor() = default;
    ~LayerColor() override = default;
    // Called by the node's updateDisplayedColor and updateDisplayedOpacity after they have stored
    // the new cascaded value, so that value is current when this runs.
    void updateColor() override;
    void onDraw(const Mat4& transform, uint32_t flags);

    // A member rather than a local, because a queued command outlives the draw() call that filled
    // it; the node must therefore stay alive until the queue has run.
    CustomCommand drawCommand;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    Vec2 squareVertices[4];
    Color4F squareColors[4];
    Vec3 transformedVertices[4];
};

class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();
    static LayerGradient* create(const Color4B& start, const Color4B& end);
    static LayerGradient* create(const Color4B& start, const Color4B& end, const Vec2& vector);

    bool init() override;
    virtual bool initWithColor(const Color4B& start, const Color4B& end);
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& vector);
    using LayerColor::initWithColor;
    std::string getDescription() const override;

    const Color3B& getStartColor() const { return getColor(); }
    // Stored as the node's own colour: a plain setColor() call changes the gradient's start as
    // well, while the end colour stays put.
    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getEndColor() const { return endColor; }
    void setEndColor(const Color3B& color);
    uint8_t getStartOpacity() const { return startOpacity; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return endOpacity; }
    void setEndOpacity(uint8_t opacity);
    const Vec2& getVector() const { return vector; }
    void setVector(const Vec2& v);
    bool isCompressedInterpolation() const { return compressedInterpolation; }
    void setCompressedInterpolation(bool compress);

protected:
    LayerGradient() = default;
    ~LayerGradient() override = default;
    void updateColor() override;

    Color3B endColor{0, 0, 0};
    uint8_t startOpacity = 255;
    uint8_t endOpacity = 255;
    Vec2 vector{0.0f, -1.0f};
    bool compressedInterpolation = true;
};

} // namespace ge
