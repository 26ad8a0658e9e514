// ge::Animate: the frames' split times, the frame shown at each step, reverse. Main thread only.
#include "2d/actions/Animate.h"

#include <cmath>
#include <new>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"

namespace ge {

namespace {
// Plays an animation on a sprite by turning the frames' delays into fractions of one loop and
// showing each frame once its fraction is reached. Initialisation sets the duration over all loops
// and builds the split times; a start resets the frame and loop counters, and update moves them
// on. The original frame is saved at the start and put back by stop if the animation asks for it.
constexpr float kAnimateEpsilon = 1.1920929e-7f;
} // namespace

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        logWarning("Animate: no animation to play");
        return nullptr;
    }
    auto* action = new (std::nothrow) Animate();
    if (!action) return nullptr;
    action->initWithAnimation(animation);
    action->autorelease();
    return action;
}

Animate::~Animate() = default;

bool Animate::initWithAnimation(Animation* newAnimation) {
    if (!newAnimation) return false;
    const float single = newAnimation->getDuration();
    float total = single * static_cast<float>(newAnimation->getLoops());
    // A zero or non-finite length is replaced by a tiny positive one, so the interval keeps a
    // usable duration.
    if (total == 0.0f || !std::isfinite(total)) total = kAnimateEpsilon;
    initWithDuration(total);
    nextFrame = 0;
    setAnimation(newAnimation);
    origFrame.reset();
    executedLoops = 0;
    return true;
}

void Animate::setAnimation(Animation* newAnimation) {
    // Setting the same animation again does not rebuild the split times. The duration is not
    // touched here either; initWithAnimation sets it.
    if (newAnimation == animation) return;
    animation = newAnimation;
    computeSplitTimes();
}

void Animate::computeSplitTimes() {
    splitTimes.clear();
    if (!animation) return;
    const float single = animation->getDuration();
    const float units = animation->getTotalDelayUnits();
    // Nothing sensible to place on a loop of no length: such an animation shows no frames.
    if (!(single > 0.0f) || !(units > 0.0f) || !std::isfinite(single) || !std::isfinite(units)) return;
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    splitTimes.reserve(frames.size());
    const float unit = single / units;
    float accumulated = 0.0f;
    for (AnimationFrame* frame : frames) {
        // The delay units before a frame decide when it appears: units of 1, 2 and 1 give split
        // times 0, 0.25 and 0.75, whatever the loop's length.
        splitTimes.push_back(unit * accumulated / single);
        accumulated += frame->getDelayUnits();
    }
}

Animate* Animate::clone() const {
    return animation ? Animate::create(animation->clone()) : nullptr;
}

Animate* Animate::reverse() const {
    if (!animation) return nullptr;
    const Vector<AnimationFrame*>& frames = animation->getFrames();
    Vector<AnimationFrame*> reversed(frames.size());
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        AnimationFrame* copy = *it ? (*it)->clone() : nullptr;
        if (!copy) break;
        reversed.pushBack(copy);
    }
    Animation* backwards = Animation::create(reversed, animation->getDelayPerUnit(), animation->getLoops());
    if (!backwards) return nullptr;
    // Animation::create is not given this flag, so it is carried over separately.
    backwards->setRestoreOriginalFrame(animation->getRestoreOriginalFrame());
    return Animate::create(backwards);
}

void Animate::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // Dropped first, so that a frame saved by an earlier run cannot be restored after this one.
    origFrame.reset();
    if (animation && animation->getRestoreOriginalFrame()) {
        if (auto* sprite = dynamic_cast<Sprite*>(target)) origFrame = sprite->getSpriteFrame();
    }
    nextFrame = 0;
    executedLoops = 0;
}

void Animate::stop() {
    // The frame is put back before the base stop, while target is still at hand.
    if (animation && animation->getRestoreOriginalFrame() && target) {
        auto* sprite = dynamic_cast<Sprite*>(target);
        if (sprite && origFrame) sprite->setSpriteFrame(origFrame);
    }
    ActionInterval::stop();
}

void Animate::update(float t) {
    if (!animation) return;
    // A t of 1 is not wrapped: fmod would turn it into 0, and the last frames of the final loop
    // would not be reached.
    if (t < 1.0f) {
        // With 3 loops, t 0.5 becomes 1.5: loop number 1, halfway through its frames.
        t *= static_cast<float>(animation->getLoops());
        const auto loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > executedLoops) {
            nextFrame = 0;
            ++executedLoops;
        }
        t = std::fmod(t, 1.0f);
    }

    // The copy keeps the frames alive should a listener change the animation.
    const Vector<AnimationFrame*> frames = animation->getFrames();
    // Frames added after the split times were made have no time to be shown at.
    const size_t count = std::min(frames.size(), splitTimes.size());
    // Resuming at nextFrame shows each frame once per loop. A long step can pass several split
    // times; those frames are then all set in order, so their events are still sent.
    for (size_t i = nextFrame < 0 ? 0 : static_cast<size_t>(nextFrame); i < count; ++i) {
        if (splitTimes[i] > t) break;
        auto* sprite = dynamic_cast<Sprite*>(target);
        if (!sprite) break;
        AnimationFrame* frame = frames.at(i);
        sprite->setSpriteFrame(frame->getSpriteFrame());
        if (!frame->getUserInfo().empty()) {
            // The event is created on first need and reused; its info is refilled before each
            // dispatch.
            if (!frameDisplayedEvent)
                frameDisplayedEvent = RefPtr<EventCustom>::adopt(new (std::nothrow) EventCustom(kFrameDisplayedEvent));
            if (frameDisplayedEvent) {
                frameDisplayedEventInfo.target = target;
                frameDisplayedEventInfo.userInfo = &frame->getUserInfo();
                frameDisplayedEvent->setUserData(&frameDisplayedEventInfo);
                Director::getInstance()->getEventDispatcher()->dispatchEvent(frameDisplayedEvent);
            }
        }
        nextFrame = static_cast<int>(i) + 1;
    }
}

} // namespace ge
