// ge::AnimationFrame and ge::Animation. Main thread only.
#include "2d/sprites/Animation.h"

#include <new>

#include "2d/sprites/SpriteFrame.h"
#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

// Builds timed frame sequences: an AnimationFrame pairs a sprite frame with a length in delay
// units and user data, and an Animation keeps a list of them with the seconds per unit and a loop
// count. The static creators allocate without throwing, run the matching init and hand back an
// autoreleased object, or null when the allocation fails. The init and add methods keep a running
// total of delay units beside the list, and the duration is worked out from that total.
AnimationFrame* AnimationFrame::create(SpriteFrame* spriteFrame, float delayUnits, const ValueMap& userInfo) {
    auto* frame = new (std::nothrow) AnimationFrame();
    if (!frame) return nullptr;
    if (!frame->initWithSpriteFrame(spriteFrame, delayUnits, userInfo)) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

AnimationFrame::~AnimationFrame() = default;

bool AnimationFrame::initWithSpriteFrame(SpriteFrame* frame, float units, const ValueMap& info) {
    setSpriteFrame(frame);
    delayUnits = units;
    userInfo = info;
    return true;
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    if (frame == spriteFrame) return;
    spriteFrame = frame;
}

AnimationFrame* AnimationFrame::clone() const {
    auto* copy = new (std::nothrow) AnimationFrame();
    if (!copy) return nullptr;
    // A missing sprite frame stays missing in the copy. The user info is copied by value, so
    // either side can be changed alone.
    copy->initWithSpriteFrame(spriteFrame ? spriteFrame->clone() : nullptr, delayUnits, userInfo);
    copy->autorelease();
    return copy;
}

Animation* Animation::create() {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) return nullptr;
    animation->init();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& spriteFrames, float perUnit,
                                             unsigned int loopCount) {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) return nullptr;
    animation->initWithSpriteFrames(spriteFrames, perUnit, loopCount);
    animation->autorelease();
    return animation;
}

Animation* Animation::create(const Vector<AnimationFrame*>& animationFrames, float perUnit, unsigned int loopCount) {
    auto* animation = new (std::nothrow) Animation();
    if (!animation) return nullptr;
    animation->initWithAnimationFrames(animationFrames, perUnit, loopCount);
    animation->autorelease();
    return animation;
}

// Frames added after this count in units, but the duration stays zero until setDelayPerUnit is
// called.
bool Animation::init() {
    loops = 1;
    delayPerUnit = 0.0f;
    return true;
}

bool Animation::initWithSpriteFrames(const Vector<SpriteFrame*>& spriteFrames, float perUnit,
                                     unsigned int loopCount) {
    delayPerUnit = perUnit;
    loops = loopCount;
    for (SpriteFrame* spriteFrame : spriteFrames) {
        AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap());
        // A frame that could not be created is left out of both the list and the total, which
        // keeps the two in step. Three sprite frames at 0.2 seconds per unit give 3 units and a
        // duration of 0.6 seconds.
        if (!frame) continue;
        frames.pushBack(frame);
        totalDelayUnits += 1.0f;
    }
    return true;
}

bool Animation::initWithAnimationFrames(const Vector<AnimationFrame*>& animationFrames, float perUnit,
                                        unsigned int loopCount) {
    delayPerUnit = perUnit;
    loops = loopCount;
    frames = animationFrames;
    // The sum relies on the zero total of a fresh object. Frames of 1 and 2.5 units at 0.1 seconds
    // per unit give 3.5 units, so 0.35 seconds.
    for (AnimationFrame* frame : frames) totalDelayUnits += frame->getDelayUnits();
    return true;
}

void Animation::addSpriteFrame(SpriteFrame* spriteFrame) {
    AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap());
    if (!frame) return;
    frames.pushBack(frame);
    totalDelayUnits += 1.0f;
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = filename.empty() ? nullptr : Director::getInstance()->getTextureCache()->addImage(filename);
    if (!texture) return;
    // The rectangle starts at the origin and spans the content size, so the whole texture becomes
    // one frame of one unit.
    addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(Vec2(), texture->getContentSize())));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return;
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

Animation* Animation::clone() const {
    auto* copy = new (std::nothrow) Animation();
    if (!copy) return nullptr;
    // The total is summed anew from the shared frames, so it can differ from this animation's
    // after setFrames or a frame's setDelayUnits. The restore flag is no argument of the init and
    // has to be copied on its own.
    copy->initWithAnimationFrames(frames, delayPerUnit, loops);
    copy->setRestoreOriginalFrame(restoreOriginalFrame);
    copy->autorelease();
    return copy;
}

} // namespace ge
