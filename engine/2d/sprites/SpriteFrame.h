// ge::SpriteFrame: one image inside a texture (its rect, the 90-degree turn, the trim offset and
// untrimmed size), kept in points and in pixels; holds its texture or only its file name.
// Main thread only.
#pragma once

#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

class Texture2D;

class SpriteFrame : public Ref, public Clonable {
public:
    // Rect in points; not rotated, no offset, original size = the rect's size.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    // Every value in pixels.
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);

    SpriteFrame() = default;
    ~SpriteFrame() override;

    // Pixel values; the point values are them divided by the content scale factor.
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    bool initWithTextureFile(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                             const Size& originalSize);

    // Equal values, the same texture object.
    SpriteFrame* clone() const override;

    void setTexture(Texture2D* texture);
    // The texture held, else the texture cache's texture of the file name (not stored), else none.
    Texture2D* getTexture();
    const std::string& getTextureFilename() const { return textureFilename; }

    const Rect& getRect() const { return rect; }
    void setRect(const Rect& rectInPoints);
    const Rect& getRectInPixels() const { return rectInPixels; }
    void setRectInPixels(const Rect& pixels);
    bool isRotated() const { return rotated; }
    void setRotated(bool value) { rotated = value; }
    const Vec2& getOffset() const { return offset; }
    void setOffset(const Vec2& offsetInPoints);
    const Vec2& getOffsetInPixels() const { return offsetInPixels; }
    void setOffsetInPixels(const Vec2& pixels);
    const Size& getOriginalSize() const { return originalSize; }
    void setOriginalSize(const Size& size) { originalSize = size; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels; }
    void setOriginalSizeInPixels(const Size& size) { originalSizeInPixels = size; }

private:
    Vec2 offset;
    Size originalSize;
    Rect rectInPixels;
    bool rotated = false;
    Rect rect;
    Vec2 offsetInPixels;
    Size originalSizeInPixels;
    RefPtr<Texture2D> texture;
    std::string textureFilename;
};

} // namespace ge
