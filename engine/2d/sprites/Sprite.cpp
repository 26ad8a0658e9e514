// ge::Sprite: geometry, texture coordinates, the two drawing modes and the batched bookkeeping.
// Main thread only.
// Sections: Factories and initialisers; Texture and blending; Geometry; Sprite frames; Batched
// mode; Drawing and colour; Transform setters mark the quad dirty; Children while batched.
#include "2d/sprites/Sprite.h"

#include <new>

#include "2d/sprites/Animation.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "base/Log.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"

namespace ge {

// Shows a rectangle of a texture as one quad whose corners carry position, texture coordinates and
// colour. The initialisers lead to the three-argument initWithTexture, which resets the state and
// then sets texture and rectangle; setTextureRect derives size, offset and coordinates from them.
// Without a batch node the quad stays in local space and draw queues it together with the node's
// transform. Under a batch node, changes set dirty flags, and updateTransform later writes corners
// already in the batch node's space into the atlas slot named by atlasIndex. Parents must be
// updated before their children, which build on the parent's transformToBatch.
const char* const Sprite::kWhiteTextureKey = "/ge_2x2_white_image";

namespace {

// Ends every factory: a sprite whose initialiser failed is deleted here, and one that succeeded is
// handed to the autorelease pool, so the caller has to retain it to keep it.
Sprite* spriteAutoreleased(Sprite* sprite, bool ok) {
    if (!sprite) return nullptr;
    if (!ok) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

float spriteContentScale() {
    const float f = Director::getInstance()->getContentScaleFactor();
    // A factor of zero or less would collapse or mirror the texture coordinates that are
    // multiplied by it, so 1 stands in.
    return f > 0.0f ? f : 1.0f;
}

TextureCache* spriteTextureCache() { return Director::getInstance()->getTextureCache(); }

} // namespace

// [SECTION] Factories and initialisers

namespace {
// Factories run the initialiser through the object, so overrides of it take part.
template <typename Init>
Sprite* makeSprite(Sprite* sprite, Init&& init) {
    // The nothrow new gives null when memory runs out, and the initialiser is called through this
    // pointer.
    if (!sprite) return nullptr;
    return spriteAutoreleased(sprite, init(sprite));
}
} // namespace

Sprite* Sprite::create() {
    return makeSprite(new (std::nothrow) Sprite(), [](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) {
        // Most often a frame looked up under a name the cache does not hold.
        logWarning("Sprite: createWithSpriteFrame of no frame (nil): no sprite is made");
        return nullptr;
    }
    return makeSprite(new (std::nothrow) Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(spriteFrame); });
}

namespace {

// The cache's frame of that name; a name it does not hold is said, since the sprite stays blank
// (an empty name asks for no picture).
SpriteFrame* namedFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame && !name.empty()) logWarning("Sprite: no sprite frame named \"%s\" in the frame cache", name.c_str());
    return frame;
}

} // namespace

Sprite* Sprite::createWithSpriteFrameName(const std::string& spriteFrameName) {
    SpriteFrame* frame = namedFrame(spriteFrameName);
    // A missing name was already logged by namedFrame; returning here keeps createWithSpriteFrame
    // from logging a second warning.
    return frame ? createWithSpriteFrame(frame) : nullptr;
}

Sprite::Sprite() = default;

Sprite::~Sprite() = default;

// The null texture becomes the shared white one in setTexture, and the empty rectangle gives the
// sprite zero size until a rectangle or frame is set.
bool Sprite::init() { return initWithTexture(nullptr, Rect()); }

bool Sprite::initWithTexture(Texture2D* newTexture) {
    // With no texture there is no size to show: a sprite of the white texture would hide the error.
    if (!newTexture) return false;
    return initWithTexture(newTexture, Rect(Vec2(), newTexture->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* newTexture, const Rect& newRect) {
    return initWithTexture(newTexture, newRect, false);
}

bool Sprite::initWithTexture(Texture2D* newTexture, const Rect& newRect, bool rotated) {
    bool result = Node::init();
    if (result) {
        // Cleared before anything else: with a batch node still set, setTexture would ignore the
        // new texture and setTextureRect would leave the vertices to updateTransform.
        batchNode = nullptr;
        recursiveDirty = false;
        setDirty(false);
        opacityModifyRGB = true;
        blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        flippedX = flippedY = false;
        setAnchorPoint(Vec2(0.5f, 0.5f));
        offsetPosition = Vec2();
        quad = TexturedQuad();
        const Color4B white(255, 255, 255, 255);
        quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = white;
        setGLProgramState(
            GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
        // Texture before rectangle, since setTextureCoords divides by the pixel size of the
        // current texture.
        setTexture(newTexture);
        setTextureRect(newRect, rotated, newRect.size);
        setBatchNode(nullptr);
        result = true;
    }
    // The setters above and setBatchNode change these flags on the way, so they are set last. The
    // sprite starts out dirty, and its first updateTransform computes the quad.
    recursiveDirty = true;
    setDirty(true);
    return result;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* spriteFrame) {
    if (!spriteFrame) return false;
    // This first pass uses the frame's rectangle as if it were untrimmed and unrotated.
    // setSpriteFrame then puts in the frame's offset, rotation and original size.
    const bool result = initWithTexture(spriteFrame->getTexture(), spriteFrame->getRect());
    setSpriteFrame(spriteFrame);
    return result;
}

bool Sprite::initWithSpriteFrameName(const std::string& spriteFrameName) {
    // An unknown name arrives as null, which initWithSpriteFrame turns into false.
    return initWithSpriteFrame(namedFrame(spriteFrameName));
}

bool Sprite::initWithFile(const std::string& filename) {
    if (filename.empty()) return false;
    Texture2D* loaded = spriteTextureCache()->addImage(filename);
    if (!loaded) return false;  // the cache said why
    return initWithTexture(loaded, Rect(Vec2(), loaded->getContentSize()));
}

bool Sprite::initWithFile(const std::string& filename, const Rect& newRect) {
    if (filename.empty()) return false;
    Texture2D* loaded = spriteTextureCache()->addImage(filename);
    if (!loaded) return false;  // the cache said why
    return initWithTexture(loaded, newRect);
}

// [SECTION] Texture and blending

void Sprite::setTexture(const std::string& filename) {
    Texture2D* loaded = filename.empty() ? nullptr : spriteTextureCache()->addImage(filename);
    // With no file or a failed load, the sprite falls back to the white texture, and the empty
    // rectangle below leaves nothing of it to see.
    setTexture(loaded);
    setTextureRect(loaded ? Rect(Vec2(), loaded->getContentSize()) : Rect());
}

void Sprite::setTexture(Texture2D* newTexture) {
    if (!newTexture) {
        TextureCache* cache = spriteTextureCache();
        // The white texture is built once and kept in the cache under its key, so later sprites
        // without a texture share it as long as the cache holds it.
        newTexture = cache->getTextureForKey(kWhiteTextureKey);
        if (!newTexture) {
            // Two by two pixels of four bytes each make the 16 bytes; 0xFF in every byte is opaque
            // white.
            unsigned char pixels[16];
            for (unsigned char& b : pixels) b = 0xFF;
            auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
            if (image && image->initWithRawData(pixels, sizeof(pixels), 2, 2, 8, false))
                newTexture = cache->addImage(image, kWhiteTextureKey);
        }
    }
    // A batched sprite is drawn from the batch node's atlas, so its own texture is left alone.
    // Setting the same texture again also keeps the current blend function.
    if (!batchNode && texture != newTexture) {
        texture = newTexture;
        updateBlendFunc();
    }
}

void Sprite::updateBlendFunc() {
    // Runs when setTexture changes the texture, and so replaces a blend function set by hand; a
    // custom one has to be set again after the change. Colours are scaled by opacity exactly when
    // the texture's pixels are premultiplied, to match the blend chosen here.
    if (!texture || !texture->hasPremultipliedAlpha()) {
        blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
        setOpacityModifyRGB(false);
    } else {
        blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
        setOpacityModifyRGB(true);
    }
}

void Sprite::setOpacityModifyRGB(bool modify) {
    if (opacityModifyRGB == modify) return;
    opacityModifyRGB = modify;
    // The corner colours already have the old choice worked in, so they are computed again from
    // the displayed colour.
    updateColor();
}

// [SECTION] Geometry

void Sprite::setTextureRect(const Rect& newRect) { setTextureRect(newRect, false, newRect.size); }

void Sprite::setTextureRect(const Rect& newRect, bool rotated, const Size& untrimmedSize) {
    // The order matters: setTextureCoords reads rectRotated, and the offset below reads both
    // contentSize and rect, so these are stored first. untrimmedSize is the size of the whole
    // picture, newRect the part of it that is kept in the texture.
    rectRotated = rotated;
    setContentSize(untrimmedSize);
    setVertexRect(newRect);
    setTextureCoords(newRect);

    // The stored offset runs from the centre of the whole picture to the centre of the trimmed
    // part, so a flip is just a change of sign.
    Vec2 relativeOffset = unflippedOffsetPositionFromCenter;
    if (flippedX) relativeOffset.x = -relativeOffset.x;
    if (flippedY) relativeOffset.y = -relativeOffset.y;
    // Turns the centre offset into the lower left corner of the trimmed part. For a 100 x 80
    // picture trimmed to 60 x 40 with offset (5, -3), x is 5 + (100 - 60) / 2 = 25 and y is -3 +
    // (80 - 40) / 2 = 17. Flipped in x, it is -5 + 20 = 15.
    offsetPosition.x = relativeOffset.x + (contentSize.width - rect.size.width) / 2;
    offsetPosition.y = relativeOffset.y + (contentSize.height - rect.size.height) / 2;

    // Batched corners need the transform as well, so updateTransform works them out later from the
    // new offset and rectangle.
    if (batchNode) {
        setDirty(true);
        return;
    }
    setSelfRenderingVertices();
}

void Sprite::setSelfRenderingVertices() {
    const float x1 = offsetPosition.x;
    const float y1 = offsetPosition.y;
    const float x2 = x1 + rect.size.width;
    const float y2 = y1 + rect.size.height;
    quad.bl.vertices = Vec3(x1, y1, 0);
    quad.br.vertices = Vec3(x2, y1, 0);
    quad.tl.vertices = Vec3(x1, y2, 0);
    quad.tr.vertices = Vec3(x2, y2, 0);
}

void Sprite::setTextureCoords(Rect r) {
    const float f = spriteContentScale();
    // The rectangle comes in points, while the texture is measured in pixels below.
    r = Rect(r.origin.x * f, r.origin.y * f, r.size.width * f, r.size.height * f);

    // A batched sprite samples the atlas's texture, which need not be the object it holds itself.
    Texture2D* tex = batchNode && textureAtlas ? textureAtlas->getTexture() : texture.get();
    if (!tex) return;
    const float atlasWidth = static_cast<float>(tex->getPixelsWide());
    const float atlasHeight = static_cast<float>(tex->getPixelsHigh());
    // Dividing by a zero size would give unusable coordinates; the quad keeps its earlier ones
    // instead.
    if (!(atlasWidth > 0) || !(atlasHeight > 0)) return;

    float left, right, top, bottom;
    // A rotated frame lies on its side in the texture, but the rectangle's size is that of the
    // upright picture, so width and height trade places. At scale 1, origin (10, 20) and size 60 x
    // 40 in a 200 x 100 texture give left 0.05, right (10 + 40) / 200 = 0.25, top 0.2 and bottom
    // (20 + 60) / 100 = 0.8.
    if (rectRotated) {
        left = r.origin.x / atlasWidth;
        right = (r.origin.x + r.size.height) / atlasWidth;
        top = r.origin.y / atlasHeight;
        bottom = (r.origin.y + r.size.width) / atlasHeight;
        // The sprite's horizontal axis runs along the texture's vertical one here, so a flip in x
        // swaps top and bottom.
        if (flippedX) std::swap(top, bottom);
        if (flippedY) std::swap(left, right);
        // The sprite's bottom edge, from bl to br, runs down the left side of the area in the
        // texture, which turns the picture upright again.
        quad.bl.texCoords = {left, top};
        quad.br.texCoords = {left, bottom};
        quad.tl.texCoords = {right, top};
        quad.tr.texCoords = {right, bottom};
    } else {
        left = r.origin.x / atlasWidth;
        right = (r.origin.x + r.size.width) / atlasWidth;
        top = r.origin.y / atlasHeight;
        bottom = (r.origin.y + r.size.height) / atlasHeight;
        if (flippedX) std::swap(left, right);
        if (flippedY) std::swap(top, bottom);
        // Texture rows are counted from the top while the node's y axis points up, so the lower
        // corners take the larger vertical coordinate.
        quad.bl.texCoords = {left, bottom};
        quad.br.texCoords = {right, bottom};
        quad.tl.texCoords = {left, top};
        quad.tr.texCoords = {right, top};
    }
}

void Sprite::setFlippedX(bool flag) {
    if (flippedX == flag) return;
    flippedX = flag;
    // Same rectangle, rotation and size as before: the call is made to derive the mirrored offset
    // and texture coordinates, both of which read the flags.
    setTextureRect(rect, rectRotated, contentSize);
}

void Sprite::setFlippedY(bool flag) {
    if (flippedY == flag) return;
    flippedY = flag;
    setTextureRect(rect, rectRotated, contentSize);
}

// [SECTION] Sprite frames

void Sprite::setSpriteFrame(const std::string& spriteFrameName) {
    // A name that is not found leaves the sprite with the picture it has.
    if (SpriteFrame* frame = namedFrame(spriteFrameName)) setSpriteFrame(frame);
}

void Sprite::setSpriteFrame(SpriteFrame* newFrame) {
    if (!newFrame) {
        logWarning("Sprite: setSpriteFrame of no frame (nil): the sprite keeps its picture");
        return;
    }
    // Stored ahead of setTextureRect, which computes offsetPosition from it.
    unflippedOffsetPositionFromCenter = newFrame->getOffset();
    Texture2D* frameTexture = newFrame->getTexture();
    // The texture has to change before the rectangle does, or the coordinates would be divided by
    // the old texture's size.
    if (frameTexture != texture) setTexture(frameTexture);
    rectRotated = newFrame->isRotated();
    setTextureRect(newFrame->getRect(), rectRotated, newFrame->getOriginalSize());
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    Texture2D* frameTexture = frame->getTexture();
    const uint32_t frameName = frameTexture ? frameTexture->getName() : 0;
    const uint32_t ownName = texture ? texture->getName() : 0;
    // Textures are compared by their renderer name, with 0 for none, so two objects of one name
    // match. Rotation and original size are not compared.
    return frame->getRect().equals(rect) && frameName == ownName &&
           frame->getOffset().equals(unflippedOffsetPositionFromCenter);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    const float f = spriteContentScale();
    // The sprite keeps its geometry in points and the frame is made from pixels: at a content
    // scale of 2, a rectangle 50 points wide is passed as 100.
    const Rect pixels(rect.origin.x * f, rect.origin.y * f, rect.size.width * f, rect.size.height * f);
    const Vec2 offset(unflippedOffsetPositionFromCenter.x * f, unflippedOffsetPositionFromCenter.y * f);
    const Size original(contentSize.width * f, contentSize.height * f);
    return SpriteFrame::createWithTexture(texture, pixels, rectRotated, offset, original);
}

void Sprite::setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex) {
    Animation* animation = AnimationCache::getInstance()->getAnimation(animationName);
    if (!animation) {
        logWarning("Sprite: no animation named %s", animationName.c_str());
        return;
    }
    const auto& frames = animation->getFrames();
    // The signed index is checked for negative values first, because the cast to size_t below
    // would turn -1 into a huge index.
    if (frameIndex < 0 || frameIndex >= static_cast<ssize_t>(frames.size())) {
        logWarning("Sprite: animation %s has no frame %zd", animationName.c_str(), frameIndex);
        return;
    }
    AnimationFrame* frame = frames.at(static_cast<size_t>(frameIndex));
    if (frame && frame->getSpriteFrame()) setSpriteFrame(frame->getSpriteFrame());
}

// [SECTION] Batched mode

void Sprite::setBatchNode(SpriteBatchNode* node) {
    batchNode = node;
    if (node) {
        // Joining sets neither atlasIndex nor the dirty flags; a slot has to be given through
        // setAtlasIndex before updateTransform or updateColor can write to the atlas.
        transformToBatch = Mat4::IDENTITY;
        textureAtlas = node->getTextureAtlas();
        return;
    }
    atlasIndex = -1;
    textureAtlas = nullptr;
    recursiveDirty = false;
    setDirty(false);
    // Under the batch node the corners were in its space. A sprite that draws itself needs them in
    // local space, because draw passes the transform separately.
    setSelfRenderingVertices();
}

void Sprite::setDirtyRecursively(bool value) {
    recursiveDirty = value;
    setDirty(value);
    for (Node* child : children) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setDirtyRecursively(true);
    }
}

void Sprite::markDirtyAfterTransformChange() {
    // A flag that is already set means the marking has been done, so a run of setter calls in one
    // frame walks the children once. updateTransform clears it again.
    if (recursiveDirty) return;
    recursiveDirty = true;
    setDirty(true);
    if (!children.empty()) setDirtyRecursively(true);
}

void Sprite::setReorderChildDirtyRecursively() {
    if (reorderChildDirty) return;
    reorderChildDirty = true;
    // sortAllChildren skips a sprite whose flag is clear, so a change deep in the tree is reached
    // from the top only if the sprites above it are flagged too. The walk ends at the batch node
    // or at the first ancestor that is not a sprite.
    for (Node* node = parent; node && node != batchNode; node = node->getParent()) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        if (!sprite) break;
        sprite->setReorderChildDirtyRecursively();
    }
}

void Sprite::updateTransform() {
    if (isDirty()) {
        auto* parentSprite = dynamic_cast<Sprite*>(parent);
        const bool parentIsRoot = !parent || parent == static_cast<Node*>(batchNode);
        // Being hidden passes down through shouldBeHidden, so a visible child of a hidden sprite
        // is hidden as well.
        if (!visible || (!parentIsRoot && parentSprite && parentSprite->shouldBeHidden)) {
            // The atlas slot stays taken. With its four corners on one point the quad has no area
            // and draws nothing.
            quad.br.vertices = quad.tl.vertices = quad.tr.vertices = quad.bl.vertices = Vec3(0, 0, 0);
            shouldBeHidden = true;
        } else {
            shouldBeHidden = false;
            if (parentIsRoot || !parentSprite) {
                transformToBatch = getNodeToParentTransform();
            } else {
                // Composes the parent's accumulated transform with this sprite's own. The parent's
                // value must already be up to date, which is why parents are updated before
                // children.
                transformToBatch = parentSprite->transformToBatch * getNodeToParentTransform();
            }
            const float x1 = offsetPosition.x;
            const float y1 = offsetPosition.y;
            const float x2 = x1 + rect.size.width;
            const float y2 = y1 + rect.size.height;
            const float* m = transformToBatch.m;
            const float z = positionZ;
            // Applies a column-major matrix to a flat point. With scale 2 and translation (100,
            // 50), the corner (25, 17) becomes (150, 84). The depth is the sprite's own positionZ,
            // not a result of the matrix.
            auto corner = [m, z](float px, float py) {
                return Vec3(m[0] * px + m[4] * py + m[12], m[1] * px + m[5] * py + m[13], z);
            };
            quad.bl.vertices = corner(x1, y1);
            quad.br.vertices = corner(x2, y1);
            quad.tl.vertices = corner(x1, y2);
            quad.tr.vertices = corner(x2, y2);
        }
        // An index of -1 means the sprite has no slot, so there is nothing to write.
        if (textureAtlas && atlasIndex >= 0) textureAtlas->updateQuad(quad, atlasIndex);
        recursiveDirty = false;
        setDirty(false);
    }
    Node::updateTransform();
}

// [SECTION] Drawing and colour

void Sprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    // Visibility is tested again only when the transform has changed; in other frames the last
    // answer in insideBounds holds.
    if (flags & kFlagTransformDirty) insideBounds = renderer->isVisibleOnScreen(transform, contentSize);
    if (!insideBounds) return;
    // The command gets the address of the member quad, and the renderer the address of the member
    // command, so the sprite has to stay alive until the queue has been drawn.
    quadCommand.init(globalZOrder, texture ? texture->getName() : 0, getGLProgramState(), drawnBlendFunc(), &quad, 1,
                     transform);
    renderer->addCommand(&quadCommand);
}

// An opaque texture times opaque vertex colours through the engine's own program gives
// fragments of alpha 1, which either "over" blend writes unchanged; the rasteriser fills
// without blending much faster.
const BlendFunc& Sprite::drawnBlendFunc() const {
    if (!texture || !texture->isOpaque()) return blendFunc;
    // Other blend functions, such as an additive one, may use what is already on the screen even
    // where the source is opaque, so they are kept.
    if (blendFunc != BlendFunc::ALPHA_PREMULTIPLIED && blendFunc != BlendFunc::ALPHA_NON_PREMULTIPLIED) return blendFunc;
    // The bitwise and is 0xFF only if all four alphas are 255; a single 254 makes it 254.
    if ((quad.tl.colors.a & quad.bl.colors.a & quad.tr.colors.a & quad.br.colors.a) != 0xFF) return blendFunc;
    GLProgramState* state = getGLProgramState();
    GLProgram* program = state ? state->getGLProgram() : nullptr;
    // A custom program could write a lower alpha than texture times colour would, so blending
    // stays on for it.
    return program && program->drawsTextureTimesColour() ? BlendFunc::DISABLE : blendFunc;
}

void Sprite::updateColor() {
    Color4B colour(displayedColor.r, displayedColor.g, displayedColor.b, displayedOpacity);
    if (opacityModifyRGB) {
        const float a = displayedOpacity / 255.0f;
        // Scales the colour to suit premultiplied blending: red 200 at opacity 128 becomes 200 *
        // 128 / 255, about 100.4, stored as 100. Without opacityModifyRGB the opacity goes into
        // alpha alone.
        colour.r = static_cast<uint8_t>(colour.r * a);
        colour.g = static_cast<uint8_t>(colour.g * a);
        colour.b = static_cast<uint8_t>(colour.b * a);
    }
    quad.bl.colors = quad.br.colors = quad.tl.colors = quad.tr.colors = colour;
    if (batchNode) {
        // With a slot, the new colours go to the atlas at once, along with the corners from the
        // last update. Without one, the dirty flag leaves the writing to updateTransform.
        if (atlasIndex != -1 && textureAtlas) {
            textureAtlas->updateQuad(quad, atlasIndex);
        } else {
            setDirty(true);
        }
    }
}

std::string Sprite::getDescription() const {
    uint32_t textureId = 0;
    if (batchNode && textureAtlas && textureAtlas->getTexture()) {
        textureId = textureAtlas->getTexture()->getName();
    } else if (texture) {
        textureId = texture->getName();
    }
    return formatString("<Sprite | Tag = %d, TextureID = %d>", tag, static_cast<int>(textureId));
}

// [SECTION] Transform setters mark the quad dirty

void Sprite::setScaleX(float value) {
    Node::setScaleX(value);
    // Batched corners have the transform worked into them, so each setter that changes it has to
    // mark the quad for updateTransform. The setters below follow the same pattern.
    markDirtyAfterTransformChange();
}
void Sprite::setScaleY(float value) {
    Node::setScaleY(value);
    markDirtyAfterTransformChange();
}
void Sprite::setScale(float value) {
    Node::setScale(value);
    markDirtyAfterTransformChange();
}
void Sprite::setScale(float sx, float sy) {
    Node::setScale(sx, sy);
    markDirtyAfterTransformChange();
}
void Sprite::setPosition(const Vec2& value) {
    Node::setPosition(value);
    markDirtyAfterTransformChange();
}
void Sprite::setPosition(float x, float y) {
    Node::setPosition(x, y);
    markDirtyAfterTransformChange();
}
void Sprite::setPositionZ(float z) {
    Node::setPositionZ(z);
    markDirtyAfterTransformChange();
}
void Sprite::setSkewX(float value) {
    Node::setSkewX(value);
    markDirtyAfterTransformChange();
}
void Sprite::setSkewY(float value) {
    Node::setSkewY(value);
    markDirtyAfterTransformChange();
}
void Sprite::setAnchorPoint(const Vec2& anchor) {
    Node::setAnchorPoint(anchor);
    markDirtyAfterTransformChange();
}
void Sprite::setVisible(bool value) {
    Node::setVisible(value);
    // Visibility counts as a transform change because updateTransform is what collapses or
    // restores the corners in the atlas.
    markDirtyAfterTransformChange();
}
void Sprite::setRotation(float value) {
    Node::setRotation(value);
    markDirtyAfterTransformChange();
}
void Sprite::setRotationSkewX(float value) {
    Node::setRotationSkewX(value);
    markDirtyAfterTransformChange();
}
void Sprite::setRotationSkewY(float value) {
    Node::setRotationSkewY(value);
    markDirtyAfterTransformChange();
}
void Sprite::ignoreAnchorPointForPosition(bool value) { Node::ignoreAnchorPointForPosition(value); }

// [SECTION] Children while batched

namespace {
// Batched children must be sprites of the batch node's texture; anything else cannot live in
// the atlas and is refused rather than left with a slot that names another sprite's quad.
bool spriteAcceptsBatchedChild(SpriteBatchNode* batchNode, Node* child) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!sprite) {
        logWarning("Sprite: a batched sprite only takes sprites as children");
        return false;
    }
    // Textures are compared by renderer name, not by pointer. If either side has no texture yet,
    // the child is accepted.
    if (batchNode->getTexture() && sprite->getTexture() &&
        sprite->getTexture()->getName() != batchNode->getTexture()->getName()) {
        logWarning("Sprite: a batched child must use the batch node's texture");
        return false;
    }
    return true;
}
} // namespace

void Sprite::addChild(Node* child, int32_t zOrder, int32_t childTag) {
    if (!child) return;
    if (batchNode) {
        // Both checks come before appendChild, so a refused child never reaches the batch node.
        // The first one also proves that the child is a Sprite, which the static_cast below relies
        // on.
        if (!spriteAcceptsBatchedChild(batchNode, child) || !canAdoptChild(child)) return;
        batchNode->appendChild(static_cast<Sprite*>(child));
        if (!reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, childTag);
}

void Sprite::addChild(Node* child, int32_t zOrder, const std::string& childName) {
    if (!child) return;
    if (batchNode) {
        // Same order as in the overload that takes a tag: check, append to the batch node, mark
        // for sorting, then add to the tree.
        if (!spriteAcceptsBatchedChild(batchNode, child) || !canAdoptChild(child)) return;
        batchNode->appendChild(static_cast<Sprite*>(child));
        if (!reorderChildDirty) setReorderChildDirtyRecursively();
    }
    Node::addChild(child, zOrder, childName);
}

void Sprite::reorderChild(Node* child, int32_t zOrder) {
    if (!child) return;
    // The first reorder since the last sort marks the sprites above and tells the batch node;
    // further ones find the flag set and just change the order below.
    if (batchNode && !reorderChildDirty) {
        setReorderChildDirtyRecursively();
        batchNode->reorderBatch(true);
    }
    Node::reorderChild(child, zOrder);
}

void Sprite::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // The parent check keeps a node that belongs elsewhere from losing its atlas slot. The atlas
    // is dealt with first, and the child is not used here after Node::removeChild.
    if (batchNode && child->getParent() == this) {
        if (auto* sprite = dynamic_cast<Sprite*>(child)) batchNode->removeSpriteFromAtlas(sprite);
    }
    Node::removeChild(child, cleanup);
}

void Sprite::removeAllChildrenWithCleanup(bool cleanup) {
    if (batchNode) {
        // Has to run before the base call, which empties the list that this loop walks.
        for (Node* child : children) {
            if (auto* sprite = dynamic_cast<Sprite*>(child)) batchNode->removeSpriteFromAtlas(sprite);
        }
    }
    Node::removeAllChildrenWithCleanup(cleanup);
}

void Sprite::sortAllChildren() {
    if (!reorderChildDirty) return;
    Node::sortAllChildren();  // z order, then order of arrival; clears the flag
    if (batchNode) {
        // Atlas order follows the whole tree, so sorting goes on down the levels; a child sprite
        // whose flag is clear returns at once.
        for (Node* child : children) child->sortAllChildren();
    }
    reorderChildDirty = false;
}

} // namespace ge
