// ge::Sprite: a node showing one rectangle of one texture as a textured quad, drawn by itself
// with a quad command or, under a sprite batch node, written into the batch node's atlas.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/node/Node.h"
#include "base/Protocols.h"
#include "base/RefPtr.h"
#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "renderer/QuadCommand.h"
#include "renderer/TexturedQuad.h"

namespace ge {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    // The texture-cache key of the white texture of sprites made without one.
    static const char* const kWhiteTextureKey;

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Sprite() override;

    virtual SpriteBatchNode* getBatchNode() const { return batchNode; }
    virtual void setBatchNode(SpriteBatchNode* spriteBatchNode);
    virtual void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return texture; }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { this->rect = rect; }
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    virtual void setDisplayFrame(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // A new autoreleased frame each call; the sprite keeps none.
    virtual SpriteFrame* getSpriteFrame() const;
    virtual SpriteFrame* getDisplayFrame() const { return getSpriteFrame(); }
    virtual SpriteFrame* displayFrame() const { return getSpriteFrame(); }
    // Unknown animation names and frame indexes leave the sprite as it is.
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);
    virtual bool isDirty() const { return dirty; }
    virtual void setDirty(bool flag) { dirty = flag; }
    void setBlendFunc(const BlendFunc& func) override { blendFunc = func; }
    const BlendFunc& getBlendFunc() const override { return blendFunc; }

    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);
    virtual void setTextureCoords(Rect rect);
    virtual void updateBlendFunc();
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);

    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float z) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchor) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void ignoreAnchorPointForPosition(bool value) override;
    using Node::addChild;
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    void addChild(Node* child, int32_t zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int32_t zOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateTransform() override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB; }
    bool init() override;
    void updateColor() override;

    void setFlippedX(bool flippedX);
    void setFlippedY(bool flippedY);
    bool isFlippedX() const { return flippedX; }
    bool isFlippedY() const { return flippedY; }

    const Rect& getTextureRect() const { return rect; }
    bool isTextureRectRotated() const { return rectRotated; }
    const Vec2& getOffsetPosition() const { return offsetPosition; }
    ssize_t getAtlasIndex() const { return atlasIndex; }
    void setAtlasIndex(ssize_t index) { atlasIndex = index; }
    TextureAtlas* getTextureAtlas() const { return textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas) { textureAtlas = atlas; }
    const TexturedQuad& getQuad() const { return quad; }
    bool isInsideBounds() const { return insideBounds; }

protected:
    Sprite();

    // The four positions of the local rectangle at the offset, z 0.
    void setSelfRenderingVertices();
    void markDirtyAfterTransformChange();
    // The blend the quad is drawn with: none where blending over would give the same pixels.
    const BlendFunc& drawnBlendFunc() const;

    TextureAtlas* textureAtlas = nullptr;    // not held: the batch node's, which re-points it when it changes
    ssize_t atlasIndex = -1;
    SpriteBatchNode* batchNode = nullptr;    // not held: cleared by the batch node when it lets go or dies
    bool dirty = false;
    bool recursiveDirty = false;
    bool shouldBeHidden = false;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    RefPtr<Texture2D> texture;
    QuadCommand quadCommand;
    TexturedQuad quad;
    bool opacityModifyRGB = false;
    bool flippedX = false;
    bool flippedY = false;
    bool insideBounds = true;
    // Not read by a self-rendering sprite's draw: after what is.
    Mat4 transformToBatch;
    Rect rect;
    bool rectRotated = false;
    Vec2 offsetPosition;
    Vec2 unflippedOffsetPositionFromCenter;
};

} // namespace ge
