// The builder timeline's own actions: three rotations that tween one angle without wrapping it,
// an instant sprite-frame change, an instant sound effect, and an ease that jumps to the end.
// They run like any other action. Main thread only.
#pragma once

#include <string>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"

namespace ge {
class SpriteFrame;
}

namespace builder {

// The shared body of the three rotations; Self supplies the angle it reads and writes. No angle
// is reduced to a range and no shorter way is chosen: 350 to 10 turns through -340 degrees.
template <class Self>
class GEBAngleTween : public ge::ActionInterval {
public:
    // A zero duration becomes the float epsilon, as for every interval action.
    static Self* create(float duration, float angle) {
        auto* action = new Self();
        action->initWithDuration(duration);
        action->destinationAngle = angle;
        action->autorelease();
        return action;
    }
    ge::ActionInterval* clone() const override { return create(duration, destinationAngle); }
    // A builder rotation cannot be reversed.
    ge::ActionInterval* reverse() const override { return nullptr; }
    void startWithTarget(ge::Node* node) override {
        ge::ActionInterval::startWithTarget(node);
        startAngle = Self::readAngle(node);
        difference = destinationAngle - startAngle;
    }
    void update(float time) override {
        if (target) Self::writeAngle(target, startAngle + difference * time);
    }

protected:
    GEBAngleTween() = default;

    float startAngle = 0.0f;
    float destinationAngle = 0.0f;
    float difference = 0.0f;
};

class GEBRotateTo : public GEBAngleTween<GEBRotateTo> {
public:
    static float readAngle(const ge::Node* node);
    static void writeAngle(ge::Node* node, float angle);
};

class GEBRotateXTo : public GEBAngleTween<GEBRotateXTo> {
public:
    static float readAngle(const ge::Node* node);
    static void writeAngle(ge::Node* node, float angle);
};

class GEBRotateYTo : public GEBAngleTween<GEBRotateYTo> {
public:
    static float readAngle(const ge::Node* node);
    static void writeAngle(ge::Node* node, float angle);
};

// Shows a sprite frame on its target, which must be a sprite.
class GEBSetSpriteFrame : public ge::ActionInstant {
public:
    // Retains the frame; null is held as null.
    static GEBSetSpriteFrame* create(ge::SpriteFrame* frame);
    ~GEBSetSpriteFrame() override;

    GEBSetSpriteFrame* clone() const override;
    GEBSetSpriteFrame* reverse() const override { return clone(); }
    // A null frame or a target that is not a sprite changes nothing.
    void update(float time) override;

protected:
    GEBSetSpriteFrame() = default;

    ge::RefPtr<ge::SpriteFrame> spriteFrame;
};

// Plays a sound file once through the simple audio engine, always at pitch 1, pan 0 and gain 1.
class GEBSoundEffect : public ge::ActionInstant {
public:
    static GEBSoundEffect* create(const std::string& file);
    ~GEBSoundEffect() override = default;

    GEBSoundEffect* clone() const override { return create(soundFile); }
    GEBSoundEffect* reverse() const override { return clone(); }
    void update(float time) override;

protected:
    GEBSoundEffect() = default;

    std::string soundFile;
};

// Shows the inner action's end state from its first step and holds it for the inner duration.
class GEBEaseInstant : public ge::ActionEase {
public:
    // Null when the inner action is null.
    static GEBEaseInstant* create(ge::ActionInterval* action);
    ~GEBEaseInstant() override = default;

    // The clone shares the inner action (retained again) instead of copying it.
    GEBEaseInstant* clone() const override;
    // Null when the inner action has no reverse.
    GEBEaseInstant* reverse() const override;
    void update(float time) override;

protected:
    GEBEaseInstant() = default;
};

} // namespace builder
