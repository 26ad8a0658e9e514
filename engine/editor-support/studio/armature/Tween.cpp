// studio::Tween: key-frame search, easing and the pose written into the bone. Main thread only.
#include "studio/armature/Tween.h"

#include <algorithm>
#include <cmath>

#include "2d/actions/Easing.h"
#include "base/Create.h"
#include "base/Log.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ArmatureAnimation.h"
#include "studio/armature/Bone.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/BoneTransformMath.h"
#include "studio/armature/DataReaderHelper.h"
#include "studio/armature/DisplayManager.h"
#include "studio/armature/MovementData.h"

namespace studio {

Tween* Tween::create(Bone* bone) {
    return ge::createAutoreleased(new (std::nothrow) Tween(), [bone](Tween* tween) { return tween->init(bone); });
}

Tween::~Tween() = default;

bool Tween::init(Bone* owner) {
    from = ge::RefPtr<FrameData>::adopt(new FrameData());
    between = ge::RefPtr<FrameData>::adopt(new FrameData());
    bone = owner;
    tweenData = bone ? bone->getTweenData() : nullptr;
    // A negative index means no display. setTweenRange relies on that sign, and play replaces the
    // value with that of the track's first key frame.
    if (tweenData) tweenData->displayIndex = -1;
    animation = bone && bone->getArmature() ? bone->getArmature()->getAnimation() : nullptr;
    return true;
}

void Tween::setMovementBoneData(MovementBoneData* data) { movementBoneData = data; }

void Tween::setAnimation(ArmatureAnimation* value) { animation = value; }

// An empty span at 0 makes the range test in updateKeyFrames succeed for every position from 0 up,
// and toIndex 0 makes its walk start at the first key frame.
void Tween::resetSpan() {
    spanStart = 0;
    spanFrames = 0;
    fromIndex = 0;
    toIndex = 0;
}

void Tween::play(MovementBoneData* track, int durationTo, int durationTweenFrames, int loop, int easing) {
    if (!track || track->frameList.empty()) {
        ge::logWarning("Tween::play: a track without key frames is not played");
        return;
    }
    // The base call stores the blend-in length as phaseFrames and restarts the clock, but ignores
    // the tween length and loop flag; those are handled below.
    ProcessBase::play(durationTo, durationTweenFrames, loop, easing);
    loopType = loop ? LoopType::LoopBlendIn : LoopType::OnceBlendIn;
    resetSpan();

    // This must be compared before setMovementBoneData replaces the old track.
    const bool trackChanged = track != movementBoneData;
    setMovementBoneData(track);
    durationFrames = DataReaderHelper::clampToInt(track->duration);

    FrameData* first = track->frameList.at(0);
    // Taking over the first key frame's display index keeps a blend-in starting from the bone's
    // present pose. If it stayed negative while the key frame's was not, setTweenRange would start
    // from the key frame and the pose would jump.
    tweenData->displayIndex = first->displayIndex;

    const Armature* armature = bone->getArmature();
    if (armature && armature->getArmatureData() && armature->getArmatureData()->dataVersion >= kVersionCombined) {
        // The pose in the form of such data's key frames: relative to the rest pose, scale 1 at rest.
        BoneTransformMath::subtractNodeTransform(*tweenData, *bone->getBoneData());
        tweenData->scaleX += 1.0f;
        tweenData->scaleY += 1.0f;
    }

    if (durationFrames == 0) {
        loopType = LoopType::SingleFrame;
        if (durationTo == 0) {
            // The same frame at both ends leaves nothing to blend, so the pose stands at the first
            // key frame.
            setTweenRange(first, first, true);
        } else {
            setTweenRange(tweenData, first, true);
        }
        frameTweenEasing = TweenEasing::Linear;
    } else if (track->frameList.size() > 1) {
        // The track's scale stretches or shortens its playing time: 30 frames at scale 0.5 run in
        // 15.
        durationTween = DataReaderHelper::clampToInt(static_cast<double>(durationTweenFrames) * track->scale);
        if (loop && track->delay != 0.0f) {
            // A delayed loop starts part-way through, so the blend-in must aim at that pose and
            // not at the first key frame: a delay of 0.25 samples the track at 0.75. applyTween
            // writes the sampled pose over between, which then serves as the end of the range.
            applyTween(updateKeyFrames(1.0f - track->delay), between.get());
            setTweenRange(tweenData, between.get(), true);
        } else if (durationTo != 0 && trackChanged) {
            // Only a track different from the previous one is blended into; playing the same track
            // again starts straight from its first key frame.
            setTweenRange(tweenData, first, true);
        } else {
            setTweenRange(first, first, true);
        }
    }
    // Writes the starting pose at once, so the bone does not wait for the next update.
    applyTween(0.0f);
}

void Tween::gotoAndPlay(int frameIndex) {
    // gotoFrame also turns a pending blend-in into plain playing and sets phaseFrames to the
    // movement's length, which the currentFrame computation below needs. The pose itself is
    // written by the next update.
    gotoFrame(frameIndex);
    resetSpan();
    playing = true;
    paused = false;
    completed = false;
    // A one-frame track has no span to divide: it stands at its start.
    currentPercent =
        durationFrames > 1 ? static_cast<float>(currentFrameIndex) / static_cast<float>(durationFrames - 1) : 0.0f;
    // Keeps the clock in step with the percent: frame 15 of a 31-frame track gives 0.5, and with
    // 60 phase frames the clock stands at 30.
    currentFrame = currentPercent * static_cast<float>(phaseFrames);
}

void Tween::gotoAndPause(int frameIndex) {
    gotoAndPlay(frameIndex);
    // Has to follow gotoAndPlay, which clears the paused flag.
    pause();
}

// Runs after ProcessBase::update has moved the clock. It first settles a phase that has ended,
// then turns the percent into the fraction given to applyTween. A blend-in that ends here changes
// loopType, so the movement's first key-frame search happens in the same step.
void Tween::onProgress() {
    const float delay = movementBoneData ? movementBoneData->delay : 0.0f;
    if (currentPercent >= 1.0f) {
        switch (loopType) {
        case LoopType::SingleFrame:
        case LoopType::Once:
            currentPercent = 1.0f;
            completed = true;
            playing = false;
            break;
        case LoopType::OnceBlendIn:
            loopType = LoopType::Once;
            if (durationTween <= 0) {
                currentPercent = 1.0f;
                completed = true;
                playing = false;
                break;
            }
            // The overshoot of the blend-in is carried into the movement.
            currentPercent = (currentPercent - 1.0f) * static_cast<float>(phaseFrames) /
                             static_cast<float>(durationTween);
            if (currentPercent >= 1.0f) {
                currentPercent = 1.0f;
                completed = true;
                playing = false;
                break;
            }
            phaseFrames = durationTween;
            currentFrame = currentPercent * static_cast<float>(durationTween);
            resetSpan();
            break;
        case LoopType::LoopBlendIn:
            loopType = LoopType::Loop;
            // At least one frame keeps the divisions by phaseFrames valid and keeps update out of
            // its branch for empty phases.
            phaseFrames = durationTween > 0 ? durationTween : 1;
            if (delay != 0.0f) {
                // Starts the loop where the blend-in was aimed: a delay of 0.25 over 40 frames
                // sets the clock to 30 and the percent to 0.75.
                currentFrame = (1.0f - delay) * static_cast<float>(phaseFrames);
                currentPercent = currentFrame / static_cast<float>(phaseFrames);
            } else {
                currentFrame = 0.0f;
                currentPercent = 0.0f;
            }
            resetSpan();
            break;
        default:
            // Only the clock is wrapped. The percent stays at or above 1 for this step, so
            // updateKeyFrames can still reach the last key frame and queue its event.
            if (phaseFrames > 0) currentFrame = std::fmod(currentFrame, static_cast<float>(phaseFrames));
            break;
        }
    }

    float applied = currentPercent;
    // Negative loop types still use the range that play set up, so no key frames are searched.
    // Halfway through, the sine gives about 0.71.
    if (currentPercent < 1.0f && loopType < 0) {
        // The blend-in eases out along a quarter sine.
        currentPercent = static_cast<float>(std::sin(static_cast<double>(currentPercent) * 1.5707963267948966));
        applied = currentPercent;
    } else if (loopType >= 0) {
        applied = updateKeyFrames(currentPercent);
    }
    if (frameTweenEasing != TweenEasing::None) applyTween(applied);
}

namespace {

// The parameters of a frame's easing, at least as many as the custom curve reads (eight): a
// file may store fewer, and the missing ones are 0.
class TweenEasingParams {
public:
    explicit TweenEasingParams(const FrameData* frame) : given(frame->easingParams.get()) {
        // Three stored values become those three followed by five zeros, and a negative count
        // copies nothing. Null stays null, and eight or more values are passed on uncopied. The
        // pointer from get() may refer to padded, so it must not outlive this object.
        if (given && frame->easingParamCount < kSlots) {
            std::copy(given, given + std::max(0, frame->easingParamCount), padded);
            given = padded;
        }
    }
    const float* get() const { return given; }

private:
    static constexpr int kSlots = 8;
    const float* given;
    float padded[kSlots] = {};
};

} // namespace

float Tween::updateKeyFrames(float percent) {
    if (!movementBoneData || movementBoneData->frameList.empty()) return currentPercent;
    const ge::Vector<FrameData*>& frames = movementBoneData->frameList;
    const int count = static_cast<int>(frames.size());

    if (percent > 1.0f && movementBoneData->delay != 0.0f) percent = std::fmod(percent, 1.0f);
    // Positions run from 0 to durationFrames - 1: in a 31-frame track, 0.5 is frame 15 and 1.0 is
    // frame 30.
    const float playedTime = percent * static_cast<float>(durationFrames - 1);

    // While the position stays inside the current span, the range found earlier is reused, and
    // neither events nor key-frame changes are repeated.
    if (playedTime < static_cast<float>(spanStart) || playedTime >= static_cast<float>(spanStart + spanFrames)) {
        FrameData* first = frames.front();
        FrameData* last = frames.back();
        if (playedTime < static_cast<float>(first->frameIndex)) {
            setTweenRange(first, first, true);
            return currentPercent;
        }
        if (playedTime >= static_cast<float>(last->frameIndex)) {
            // The first step past the last key frame still goes through the walk, so that key
            // frame's event is queued; later steps just hold its pose.
            if (pastLastFrame) {
                setTweenRange(last, last, true);
                return currentPercent;
            }
            pastLastFrame = true;
        } else {
            pastLastFrame = false;
        }

        FrameData* fromFrame = nullptr;
        FrameData* toFrame = nullptr;
        // Every key frame passed fires its event, so a long step loses none. The walk visits
        // each key frame at most once more than the list holds: key frames out of order in a
        // file end it instead of spinning.
        for (int steps = 0; steps <= count; ++steps) {
            // The walk resumes at the end of the previous span and wraps to the first key frame
            // after the last. With key frames at 0, 10 and 20 and a position of 12, it passes 0
            // and stops on the span from 10 to 20.
            fromIndex = toIndex;
            fromFrame = frames.at(static_cast<size_t>(fromIndex));
            spanStart = fromFrame->frameIndex;
            toIndex = fromIndex + 1 >= count ? 0 : fromIndex + 1;
            toFrame = frames.at(static_cast<size_t>(toIndex));

            if (!fromFrame->eventName.empty() && animation && !animation->isSuppressingFrameEvents()) {
                animation->queueFrameEvent(bone, fromFrame->eventName, fromFrame->frameIndex,
                                           static_cast<int>(playedTime));
            }
            if (playedTime == static_cast<float>(fromFrame->frameIndex) || (pastLastFrame && fromIndex == count - 1))
                break;
            if (static_cast<float>(fromFrame->frameIndex) <= playedTime &&
                playedTime < static_cast<float>(toFrame->frameIndex))
                break;
        }
        // After the wrap from the last key frame to the first this can be negative. The range test
        // then fails to match the span, and the next step searches again.
        spanFrames = toFrame->frameIndex - fromFrame->frameIndex;
        frameTweenEasing = fromFrame->tweenEasing;
        setTweenRange(fromFrame, toFrame, false);
    }

    // Position 12 in a span from 10 to 20 gives 0.2; an empty span gives 0 instead of dividing by
    // zero.
    float fraction =
        spanFrames == 0 ? 0.0f : (playedTime - static_cast<float>(spanStart)) / static_cast<float>(spanFrames);
    // The key frame's own easing wins, and the one passed to play applies only where the key frame
    // is linear.
    const int easing = frameTweenEasing != TweenEasing::Linear ? frameTweenEasing : tweenEasing;
    if (easing != TweenEasing::Linear && easing != TweenEasing::None && !pastLastFrame) {
        fraction = ge::easing::byType(fraction, easing, TweenEasingParams(from.get()).get());
    }
    return fraction;
}

void Tween::setTweenRange(FrameData* fromFrame, FrameData* toFrame, bool limit) {
    if (!fromFrame || !toFrame) return;
    // When just one end has a display, from takes that end's pose and between is computed from a
    // single frame, so the visible pose does not drift towards the values of a hidden key frame.
    if (fromFrame->displayIndex < 0 && toFrame->displayIndex >= 0) {
        from->copy(toFrame);
        between->subtract(toFrame, toFrame, limit);
    } else if (toFrame->displayIndex < 0 && fromFrame->displayIndex >= 0) {
        from->copy(fromFrame);
        between->subtract(toFrame, toFrame, limit);
    } else {
        from->copy(fromFrame);
        between->subtract(fromFrame, toFrame, limit);
    }
    if (!fromFrame->tweenFrame) {
        // A key frame that holds: its pose stands until the next one.
        tweenData->copy(fromFrame);
        // tweenData can itself be the start of a later blend-in. With the flag left false,
        // applyTween would pin that blend-in to its start.
        tweenData->tweenFrame = true;
    }
    enterKeyFrame(fromFrame);
}

FrameData* Tween::applyTween(float percent, FrameData* node) {
    if (!node) node = tweenData;
    // A start frame that holds ignores progress: percent 0 yields exactly its values.
    if (!from->tweenFrame) percent = 0.0f;
    node->x = from->x + percent * between->x;
    node->y = from->y + percent * between->y;
    node->skewX = from->skewX + percent * between->skewX;
    node->skewY = from->skewY + percent * between->skewY;
    node->scaleX = from->scaleX + percent * between->scaleX;
    node->scaleY = from->scaleY + percent * between->scaleY;
    bone->setTransformDirty(true);
    if (between->hasColor) applyColorTween(percent, node);
    return node;
}

void Tween::applyColorTween(float percent, FrameData* node) {
    // Each channel is truncated to a whole number: from 0 with a change of 255, half-way gives
    // 127.
    node->a = static_cast<int>(static_cast<float>(from->a) + percent * static_cast<float>(between->a));
    node->r = static_cast<int>(static_cast<float>(from->r) + percent * static_cast<float>(between->r));
    node->g = static_cast<int>(static_cast<float>(from->g) + percent * static_cast<float>(between->g));
    node->b = static_cast<int>(static_cast<float>(from->b) + percent * static_cast<float>(between->b));
    bone->updateColor();
}

void Tween::enterKeyFrame(FrameData* keyFrame) {
    if (!keyFrame) return;
    // While a display is forced on the bone, key frames may not switch it; draw order, blending
    // and the child's movement still follow them.
    if (!bone->getDisplayManager()->isForceChangeDisplay()) bone->changeDisplayWithIndex(keyFrame->displayIndex, false);
    tweenData->zOrder = keyFrame->zOrder;
    bone->updateZOrder();
    bone->setBlendFunc(keyFrame->blendFunc);
    Armature* child = bone->getChildArmature();
    // A nested armature starts the named movement whenever this key frame is entered.
    if (child && !keyFrame->movementName.empty()) child->getAnimation()->play(keyFrame->movementName, -1, -1);
}

} // namespace studio
