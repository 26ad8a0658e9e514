// studio::ActionFrame and its five kinds: one key frame of a legacy UI action (move, scale,
// rotation, tint, fade), turned into the interval action that reaches it, wrapped in the
// easing action its easing type names. Main thread only.
#pragma once

#include <vector>

#include "base/Ref.h"
#include "math/Color.h"
#include "math/Vec2.h"

namespace ge {
class Action;
class ActionInterval;
} // namespace ge

namespace studio {

// Frame types, which are also the indexes of an action node's frame lists.
enum ActionFrameType : int {
    kKeyframeMove = 0,
    kKeyframeScale = 1,
    kKeyframeRotate = 2,
    kKeyframeTint = 3,
    kKeyframeFade = 4,
    kKeyframeMax = 5,
};

class ActionFrame : public ge::Ref {
public:
    ActionFrame() = default;
    ~ActionFrame() override = default;

    // The action that reaches this frame over duration seconds, or null; autoreleased.
    virtual ge::ActionInterval* getAction(float duration);
    // The same, starting from the source frame (null: none); the kinds use the one-argument form.
    virtual ge::ActionInterval* getAction(float duration, ActionFrame* source);
    virtual void setEasingParameter(const std::vector<float>& parameters);
    // The action wrapped in the easing action of this frame's easing type; null stays null.
    virtual ge::ActionInterval* wrapWithEasing(ge::ActionInterval* action);

    void setFrameType(int type) { frameType = type; }
    int getFrameType() const { return frameType; }
    void setFrameIndex(int index) { frameIndex = index; }
    int getFrameIndex() const { return frameIndex; }
    // Carried for scripts only.
    void setFrameTime(float time) { frameTime = time; }
    float getFrameTime() const { return frameTime; }
    void setEasingType(int type) { easingType = type; }
    int getEasingType() const { return easingType; }
    const std::vector<float>& getEasingParameters() const { return easingParameters; }

protected:
    int frameType = 0;
    int frameIndex = 0;  // position on the timeline, in frames
    float frameTime = 0.0f;
    int easingType = 0;
    std::vector<float> easingParameters;
};

class ActionMoveFrame : public ActionFrame {
public:
    ActionMoveFrame() { frameType = kKeyframeMove; }
    ge::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;
    void setPosition(const ge::Vec2& value) { position = value; }
    ge::Vec2 getPosition() const { return position; }

private:
    ge::Vec2 position;
};

class ActionScaleFrame : public ActionFrame {
public:
    ActionScaleFrame() { frameType = kKeyframeScale; }
    ge::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;
    void setScaleX(float value) { scaleX = value; }
    float getScaleX() const { return scaleX; }
    void setScaleY(float value) { scaleY = value; }
    float getScaleY() const { return scaleY; }

private:
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

class ActionRotationFrame : public ActionFrame {
public:
    ActionRotationFrame() { frameType = kKeyframeRotate; }
    ge::ActionInterval* getAction(float duration) override;
    // From a rotation frame: by the difference, so a seek turns from where the target stands.
    ge::ActionInterval* getAction(float duration, ActionFrame* source) override;
    void setRotation(float value) { rotation = value; }
    float getRotation() const { return rotation; }

private:
    float rotation = 0.0f;
};

class ActionTintFrame : public ActionFrame {
public:
    ActionTintFrame() { frameType = kKeyframeTint; }
    ge::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;
    void setColor(const ge::Color3B& value) { color = value; }
    ge::Color3B getColor() const { return color; }

private:
    ge::Color3B color{255, 255, 255};
};

class ActionFadeFrame : public ActionFrame {
public:
    ActionFadeFrame() { frameType = kKeyframeFade; }
    ge::ActionInterval* getAction(float duration) override;
    using ActionFrame::getAction;
    void setOpacity(int value) { opacity = static_cast<float>(value); }
    int getOpacity() const { return static_cast<int>(opacity); }

private:
    float opacity = 255.0f;  // a whole number
};

} // namespace studio
