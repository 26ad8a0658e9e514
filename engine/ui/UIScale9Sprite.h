// ge::ui::Scale9Sprite: one image cut by cap insets into up to nine slices that stretch to any
// size while the corners keep theirs; with slicing off the whole image is drawn instead.
// The slices are private children the node visits itself. Main thread only.
#pragma once

#include <string>

#include "2d/node/Node.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

class Sprite;
class SpriteBatchNode;
class SpriteFrame;

namespace ui {

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    // Logs "Could not allocate Scale9Sprite()" when the frame is unknown.
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name);

    ~Scale9Sprite() override;

    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& name, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& name);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    // True whenever it ran, even when the update itself failed: an empty node is usable.
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated,
                                   const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    // Rebuilds the slices from scratch; false when there is no sprite or it has no frame.
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets = Rect::ZERO);
    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return flippedX; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return flippedY; }
    virtual void sortAllProtectedChildren();

    // A new node on the same source sprite (shared) with other insets; null on failure.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;

    // Keeps the content size the node had.
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return capInsets; }
    void setInsetLeft(float value);
    void setInsetTop(float value);
    void setInsetRight(float value);
    void setInsetBottom(float value);
    float getInsetLeft() const { return insetLeft; }
    float getInsetTop() const { return insetTop; }
    float getInsetRight() const { return insetRight; }
    float getInsetBottom() const { return insetBottom; }
    void setPreferredSize(const Size& size);
    const Size& getPreferredSize() const { return preferredSize; }
    const Size& getOriginalSize() const { return originalSize; }
    Sprite* getSprite() const { return scale9Image; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9Enabled; }

    // Slices by place, null where the inset left no pixels; for inspection.
    enum class Slice { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
    Sprite* getSlice(Slice slice) const;
    const Vector<Node*>& getProtectedChildren() const { return protectedChildren; }

    // Flipping lives in the sign of the stored scale; the getters hide it.
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    float getScale() const override;
    void setScale(float scaleX, float scaleY) override;
    void setAnchorPoint(const Vec2& point) override;
    void setContentSize(const Size& size) override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    bool init() override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

    // Public for scripts' new; create() is the usual way in.
    Scale9Sprite();

protected:
    void createSlicedSprites();
    void cleanupSlicedSprites();
    void updatePositions();
    void adjustScale9ImagePosition();
    // The margins as the caller's insets express them.
    void updateCapInsetMargins(const Rect& insets);
    // Insets rebuilt from the four margins (the zero rect when all are zero), then applied.
    void applyInsetMargins();

    bool spritesGenerated = false;
    Rect spriteRect;
    bool spriteFrameRotated = false;
    Rect capInsetsInternal;
    bool positionsAreDirty = true;
    RefPtr<Sprite> scale9Image;
    // The slices are owned by protectedChildren; these name them by place.
    Sprite* topLeftSprite = nullptr;
    Sprite* topSprite = nullptr;
    Sprite* topRightSprite = nullptr;
    Sprite* leftSprite = nullptr;
    Sprite* centerSprite = nullptr;
    Sprite* rightSprite = nullptr;
    Sprite* bottomLeftSprite = nullptr;
    Sprite* bottomSprite = nullptr;
    Sprite* bottomRightSprite = nullptr;
    bool scale9Enabled = true;
    Size topLeftSize;
    Size centerSize;
    Size bottomRightSize;
    Vec2 centerOffset;
    Size originalSize;
    Vec2 offset;
    Size preferredSize;
    Rect capInsets;
    float insetLeft = 0.0f;
    float insetTop = 0.0f;
    float insetRight = 0.0f;
    float insetBottom = 0.0f;
    Vector<Node*> protectedChildren;
    bool reorderProtectedChildDirty = false;
    bool flippedX = false;
    bool flippedY = false;
};

} // namespace ui
} // namespace ge
