// studio::timeline::Frame and its kinds: the key frames of a timeline. Each sets one property of
// the timeline's node when the timeline enters it and, with tween on, interpolates linearly
// towards the next key frame. Main thread only, from the action's step.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "math/Color.h"
#include "math/Vec2.h"

namespace ge {
class Node;
class Sprite;
} // namespace ge

namespace studio {
namespace timeline {

class Timeline;

class Frame : public ge::Ref {
public:
    ~Frame() override = default;

    virtual void setFrameIndex(unsigned int index) { frameIndex = index; }
    virtual unsigned int getFrameIndex() const { return frameIndex; }
    // The owning timeline; not retained.
    virtual void setTimeline(Timeline* owner) { timeline = owner; }
    virtual Timeline* getTimeline() const { return timeline; }
    // The node the timeline animates, watched: it may leave the tree while the action plays.
    virtual void setNode(ge::Node* target);
    virtual ge::Node* getNode() const { return node; }
    virtual void setTween(bool on) { tween = on; }
    virtual bool isTween() const { return tween; }
    // Entered even when a step jumps over it.
    virtual bool isEnterWhenPassed() const { return enterWhenPassed; }

    // This frame became the timeline's current key frame. nextFrame follows it on the timeline
    // (the frame itself at the end); currentFrameIndex is the frame number the timeline is at.
    virtual void enterFrame(Frame* nextFrame, int currentFrameIndex) = 0;
    // The value between this key frame (0) and the next (1).
    virtual void apply(float) {}
    // A new autoreleased frame of the same kind with the same stored values.
    virtual Frame* clone() = 0;
    // Hands this frame to the listener of the action the timeline belongs to.
    virtual void raiseEvent();
    // Frame index and tween only.
    virtual void copyBaseProperties(Frame* other);

protected:
    Frame() = default;

    unsigned int frameIndex = 0;
    bool tween = true;
    bool enterWhenPassed = false;
    Timeline* timeline = nullptr;  // not held: the timeline listing this frame clears it on letting go
    ge::WeakRef<ge::Node> node;
};

class VisibleFrame : public Frame {
public:
    static VisibleFrame* create();

    bool isVisible() const { return visible; }
    void setVisible(bool value) { visible = value; }

    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    bool visible = true;
};

// The texture name is a sprite-frame name when the cache knows it, an image file otherwise.
class TextureFrame : public Frame {
public:
    static TextureFrame* create();
    TextureFrame() = default;

    const std::string& getTextureName() const { return textureName; }
    void setTextureName(const std::string& name) { textureName = name; }

    // Also remembers the node as a sprite when it is one.
    void setNode(ge::Node* target) override;
    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    std::string textureName;
    ge::WeakRef<ge::Sprite> sprite;  // the node, when it is a sprite
};

class RotationFrame : public Frame {
public:
    static RotationFrame* create();

    float getRotation() const { return rotation; }
    void setRotation(float value) { rotation = value; }

    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    float rotation = 0.0f;
    float betweenRotation = 0.0f;
};

class SkewFrame : public Frame {
public:
    static SkewFrame* create();

    float getSkewX() const { return skewX; }
    void setSkewX(float value) { skewX = value; }
    float getSkewY() const { return skewY; }
    void setSkewY(float value) { skewY = value; }

    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    // Where the value goes: skew here, rotation skew in the subclass.
    virtual void applySkew(float x, float y);

    float skewX = 0.0f;
    float skewY = 0.0f;
    float betweenSkewX = 0.0f;
    float betweenSkewY = 0.0f;
};

// The skew values are rotation skews.
class RotationSkewFrame : public SkewFrame {
public:
    static RotationSkewFrame* create();

    Frame* clone() override;

protected:
    void applySkew(float x, float y) override;
};

class PositionFrame : public Frame {
public:
    static PositionFrame* create();

    const ge::Vec2& getPosition() const { return position; }
    void setPosition(const ge::Vec2& value) { position = value; }
    float getX() const { return position.x; }
    void setX(float x) { position.x = x; }
    float getY() const { return position.y; }
    void setY(float y) { position.y = y; }

    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    ge::Vec2 position;
    float betweenX = 0.0f;
    float betweenY = 0.0f;
};

class ScaleFrame : public Frame {
public:
    static ScaleFrame* create();

    float getScaleX() const { return scaleX; }
    void setScaleX(float value) { scaleX = value; }
    float getScaleY() const { return scaleY; }
    void setScaleY(float value) { scaleY = value; }
    void setScale(float value) { scaleX = scaleY = value; }

    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float betweenScaleX = 0.0f;
    float betweenScaleY = 0.0f;
};

class AnchorPointFrame : public Frame {
public:
    static AnchorPointFrame* create();

    const ge::Vec2& getAnchorPoint() const { return anchorPoint; }
    void setAnchorPoint(const ge::Vec2& value) { anchorPoint = value; }

    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    ge::Vec2 anchorPoint{0.5f, 0.5f};
};

// Carried for the editor; playing it does nothing.
class InnerActionFrame : public Frame {
public:
    static InnerActionFrame* create();

    int getInnerActionType() const { return innerActionType; }
    void setInnerActionType(int type) { innerActionType = type; }
    int getStartFrameIndex() const { return startFrameIndex; }
    void setStartFrameIndex(int index) { startFrameIndex = index; }

    void enterFrame(Frame*, int) override {}
    Frame* clone() override;

protected:
    int innerActionType = 0;
    int startFrameIndex = 0;
};

class ColorFrame : public Frame {
public:
    static ColorFrame* create();

    uint8_t getAlpha() const { return alpha; }
    void setAlpha(uint8_t value) { alpha = value; }
    const ge::Color3B& getColor() const { return color; }
    void setColor(const ge::Color3B& value) { color = value; }

    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    void apply(float percent) override;
    Frame* clone() override;

protected:
    uint8_t alpha = 255;
    ge::Color3B color{255, 255, 255};
    int betweenAlpha = 0;
    int betweenRed = 0;
    int betweenGreen = 0;
    int betweenBlue = 0;
};

// Sends its event once the timeline has reached its frame index, also when a step passes it.
class EventFrame : public Frame {
public:
    static EventFrame* create();
    bool init();

    const std::string& getEvent() const { return event; }
    void setEvent(const std::string& value) { event = value; }

    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    std::string event;
};

class ZOrderFrame : public Frame {
public:
    static ZOrderFrame* create();

    int getZOrder() const { return zOrder; }
    void setZOrder(int value) { zOrder = value; }

    void enterFrame(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

protected:
    int zOrder = 0;
};

} // namespace timeline
} // namespace studio
