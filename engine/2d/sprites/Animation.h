// ge::AnimationFrame and ge::Animation: a sequence of sprite frames with delay units, the seconds
// per unit, a loop count and the restore flag, played by the animate action. Main thread only.
#pragma once

#include <string>

#include "base/Clonable.h"
#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Rect.h"

namespace ge {

class Node;
class SpriteFrame;
class Texture2D;

class AnimationFrame : public Ref, public Clonable {
public:
    // User data of the frame-displayed event; valid while the animate action lives, overwritten
    // at the next frame shown.
    struct DisplayedEventInfo {
        Node* target = nullptr;  // not held: read during the one dispatch of the event
        const ValueMap* userInfo = nullptr;
    };

    static AnimationFrame* create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    AnimationFrame() = default;
    ~AnimationFrame() override;

    bool initWithSpriteFrame(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo);

    SpriteFrame* getSpriteFrame() const { return spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return delayUnits; }
    void setDelayUnits(float units) { delayUnits = units; }
    const ValueMap& getUserInfo() const { return userInfo; }
    ValueMap& getUserInfo() { return userInfo; }
    void setUserInfo(const ValueMap& info) { userInfo = info; }

    // Holds a copy of the sprite frame, unlike Animation::clone.
    AnimationFrame* clone() const override;

private:
    RefPtr<SpriteFrame> spriteFrame;
    float delayUnits = 0.0f;
    ValueMap userInfo;
};

class Animation : public Ref, public Clonable {
public:
    // Scripts try the overloads in this order and report the last one's count (0) when none fits.
    static Animation* create(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops = 1);
    static Animation* create();
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit = 0.0f,
                                             unsigned int loops = 1);

    Animation() = default;
    ~Animation() override = default;

    bool init();
    bool initWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit = 0.0f, unsigned int loops = 1);
    bool initWithAnimationFrames(const Vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops);

    void addSpriteFrame(SpriteFrame* frame);
    // Files that cannot be loaded add nothing.
    void addSpriteFrameWithFile(const std::string& filename);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    float getTotalDelayUnits() const { return totalDelayUnits; }
    float getDelayPerUnit() const { return delayPerUnit; }
    void setDelayPerUnit(float seconds) { delayPerUnit = seconds; }
    // Seconds.
    float getDuration() const { return totalDelayUnits * delayPerUnit; }
    const Vector<AnimationFrame*>& getFrames() const { return frames; }
    // The total delay units stay as they were.
    void setFrames(const Vector<AnimationFrame*>& newFrames) { frames = newFrames; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame = restore; }
    unsigned int getLoops() const { return loops; }
    void setLoops(unsigned int count) { loops = count; }

    // Shares the animation frames with this animation.
    Animation* clone() const override;

private:
    float totalDelayUnits = 0.0f;
    float delayPerUnit = 0.0f;
    Vector<AnimationFrame*> frames;
    bool restoreOriginalFrame = false;
    unsigned int loops = 0;
};

} // namespace ge
