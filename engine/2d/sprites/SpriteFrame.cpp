// ge::SpriteFrame: a frame's making, its rects in points and pixels, its texture. Main thread only.
#include "2d/sprites/SpriteFrame.h"

#include <new>

#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {

// Builds sprite frames and keeps their rect and offset in points and pixels at once, tied by the
// director's content scale factor. The factories end in initWithTexture, directly or through
// initWithTextureFile, which takes pixels and derives the points. The factor is read at each
// conversion and not stored, so a later change of it leaves existing values as they were. Without
// a director, or with a factor that is not positive, 1 is used, which keeps the divisions defined.
// A frame made from a file name holds no texture and asks the texture cache when one is wanted.
float spriteFrameScale() {
    Director* director = Director::getInstance();
    const float f = director ? director->getContentScaleFactor() : 1.0f;
    return f > 0.0f ? f : 1.0f;
}

Rect spriteFrameScaled(const Rect& r, float factor) {
    return Rect(r.origin.x * factor, r.origin.y * factor, r.size.width * factor, r.size.height * factor);
}

// Shared tail of the factories: the frame is returned autoreleased, so a caller that keeps it must
// retain it. The initialiser's result is not looked at; both initialisers return true in all
// cases.
template <class Init>
SpriteFrame* spriteFrameMake(Init init) {
    SpriteFrame* frame = new (std::nothrow) SpriteFrame();
    if (!frame) return nullptr;
    init(frame);
    frame->autorelease();
    return frame;
}

} // namespace

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    // The initialiser expects pixels, so the points are scaled up first: at factor 2 a 50x20 rect
    // is passed as 100x40 and comes back as 50x20 points.
    const Rect pixels = spriteFrameScaled(rect, spriteFrameScale());
    return spriteFrameMake(
        [&](SpriteFrame* f) { f->initWithTextureFile(filename, pixels, false, Vec2::ZERO, pixels.size); });
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    return spriteFrameMake(
        [&](SpriteFrame* f) { f->initWithTextureFile(filename, rect, rotated, offset, originalSize); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    const Rect pixels = spriteFrameScaled(rect, spriteFrameScale());
    return spriteFrameMake(
        [&](SpriteFrame* f) { f->initWithTexture(texture, pixels, false, Vec2::ZERO, pixels.size); });
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& originalSize) {
    return spriteFrameMake(
        [&](SpriteFrame* f) { f->initWithTexture(texture, rect, rotated, offset, originalSize); });
}

SpriteFrame::~SpriteFrame() = default;

// Stores the pixel values as given and divides them for the points: at factor 2 a 64x32 pixel rect
// becomes 32x16 points.
bool SpriteFrame::initWithTexture(Texture2D* newTexture, const Rect& pixels, bool isRotated, const Vec2& offsetPx,
                                  const Size& originalPx) {
    setTexture(newTexture);
    const float f = spriteFrameScale();
    rectInPixels = pixels;
    rect = spriteFrameScaled(pixels, 1.0f / f);
    offsetInPixels = offsetPx;
    offset = offsetPx / f;
    originalSizeInPixels = originalPx;
    originalSize = originalPx / f;
    rotated = isRotated;
    return true;
}

bool SpriteFrame::initWithTextureFile(const std::string& filename, const Rect& pixels, bool isRotated,
                                      const Vec2& offsetPx, const Size& originalPx) {
    // Passing no texture drops one held before, so getTexture goes by the file name from then on.
    initWithTexture(nullptr, pixels, isRotated, offsetPx, originalPx);
    textureFilename = filename;
    return true;
}

SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* copy = new (std::nothrow) SpriteFrame();
    if (!copy) return nullptr;
    copy->initWithTextureFile(textureFilename, rectInPixels, rotated, offsetInPixels, originalSizeInPixels);
    // Has to follow the initialiser above, which clears the texture. The copy thus carries both
    // the file name and the texture.
    copy->setTexture(texture);
    copy->autorelease();
    return copy;
}

void SpriteFrame::setTexture(Texture2D* newTexture) {
    if (texture == newTexture) return;
    texture = newTexture;
}

Texture2D* SpriteFrame::getTexture() {
    if (texture) return texture;
    if (textureFilename.empty()) return nullptr;
    Director* director = Director::getInstance();
    // Without a director there is no cache to ask, and the frame reports no texture.
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    return cache ? cache->addImage(textureFilename) : nullptr;
}

// Writes both forms, as the other rect and offset setters do; changing one alone would let points
// and pixels drift apart.
void SpriteFrame::setRect(const Rect& rectInPoints) {
    rect = rectInPoints;
    rectInPixels = spriteFrameScaled(rectInPoints, spriteFrameScale());
}

void SpriteFrame::setRectInPixels(const Rect& pixels) {
    rectInPixels = pixels;
    rect = spriteFrameScaled(pixels, 1.0f / spriteFrameScale());
}

void SpriteFrame::setOffset(const Vec2& offsetInPoints) {
    offset = offsetInPoints;
    offsetInPixels = offsetInPoints * spriteFrameScale();
}

void SpriteFrame::setOffsetInPixels(const Vec2& pixels) {
    offsetInPixels = pixels;
    offset = pixels / spriteFrameScale();
}

} // namespace ge
