// studio::ArmatureAnimation: movement playback, play lists, speed and event delivery. Main
// thread only.
#include "studio/armature/ArmatureAnimation.h"

#include <cmath>

#include "base/Create.h"
#include "base/Log.h"
#include "studio/armature/Armature.h"
#include "studio/armature/Bone.h"
#include "studio/armature/DisplayManager.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/Tween.h"

namespace studio {

// Plays the movements of an armature by running one tween per bone beside its own clock. play
// picks the movement, starts the tweens of the bones that have a track and collects them in
// activeTweens; pause, resume, stop and update act on that list. onProgress handles the end of a
// phase, going from blend-in to the movement proper and then to completion, looping or the next
// play list entry. Events are queued on the way and delivered at the end of update, when the
// tweens have moved. Without an armature, play and gotoAndPlay only log a warning.
ArmatureAnimation* ArmatureAnimation::create(Armature* armature) {
    return ge::createAutoreleased(new (std::nothrow) ArmatureAnimation(),
                                  [armature](ArmatureAnimation* animation) { return animation->init(armature); });
}

ArmatureAnimation::~ArmatureAnimation() = default;

// Also called with null by a dying armature. Clearing activeTweens matters then, as update would
// otherwise go on driving tweens of bones that were let go.
bool ArmatureAnimation::init(Armature* owner) {
    armature = owner;
    activeTweens.clear();
    return true;
}

void ArmatureAnimation::pause() {
    for (Tween* tween : activeTweens) tween->pause();
    ProcessBase::pause();
}

void ArmatureAnimation::resume() {
    for (Tween* tween : activeTweens) tween->resume();
    ProcessBase::resume();
}

void ArmatureAnimation::stop() {
    for (Tween* tween : activeTweens) tween->stop();
    activeTweens.clear();
    ProcessBase::stop();
}

void ArmatureAnimation::setSpeedScale(float speed) {
    // NaN compares unequal even to itself, so it would pass the equality test below and spread
    // into each tween and nested armature.
    if (!std::isfinite(speed)) {
        ge::logError("ArmatureAnimation::setSpeedScale: speed %g is not finite; the speed stays %g",
                     static_cast<double>(speed), static_cast<double>(speedScale));
        return;
    }
    if (speed == speedScale) return;
    speedScale = speed;
    // The movement's own scale multiplies the speed: speed 2 with scale 0.5 gives 1.
    timeScale = movementData ? speed * movementData->scale : speed;
    if (!armature) return;
    for (const auto& entry : armature->getBoneDic()) {
        Bone* bone = entry.second;
        bone->getTween()->setTimeScale(timeScale);
        // The child takes the product as its speed and multiplies it by its own movement's scale,
        // so scales build up through the nesting.
        if (Armature* child = bone->getChildArmature()) child->getAnimation()->setSpeedScale(timeScale);
    }
}

// A durationTo of -1 and a negative loop mean "use the movement's own value". An unknown name
// leaves the current movement running.
void ArmatureAnimation::play(const std::string& name, int durationTo, int loop) {
    MovementData* movement = animationData && armature ? animationData->getMovement(name) : nullptr;
    if (!movement) {
        ge::logWarning("ArmatureAnimation::play: no movement named \"%s\"", name.c_str());
        return;
    }
    movementData = movement;
    durationFrames = movement->duration;
    movementID = name;
    timeScale = speedScale * movement->scale;
    if (durationTo == -1) durationTo = movement->durationTo;
    // A tween length of 0 stands for the movement's own duration: duration 30 with durationTween 0
    // plays over 30 frames.
    const int tweenFrames = movement->durationTween == 0 ? durationFrames : movement->durationTween;
    const int easing = movement->tweenEasing;
    if (loop < 0) loop = movement->loop ? 1 : 0;

    // A direct call to play ends a running play list; playNextInList turns the flag on again after
    // its own call.
    playListActive = false;
    ProcessBase::play(durationTo, tweenFrames, loop, easing);
    // Set after ProcessBase::play so that the choice made here stands. durationTween keeps the
    // movement's length until the blend-in is over, when onProgress makes it the phase length.
    if (durationFrames == 0) {
        loopType = LoopType::SingleFrame;
    } else {
        loopType = loop ? LoopType::LoopBlendIn : LoopType::OnceBlendIn;
        durationTween = tweenFrames;
    }

    activeTweens.clear();
    for (const auto& entry : armature->getBoneDic()) {
        Bone* bone = entry.second;
        MovementBoneData* track = movement->getMovementBoneData(bone->getName());
        Tween* tween = bone->getTween();
        if (track && !track->frameList.empty()) {
            activeTweens.pushBack(tween);
            // Written into the shared data: a track lasts as long as its movement.
            track->duration = static_cast<float>(movement->duration);
            tween->play(track, durationTo, tweenFrames, loop, easing);
            tween->setTimeScale(timeScale);
            if (Armature* child = bone->getChildArmature()) child->getAnimation()->setSpeedScale(timeScale);
        } else if (!bone->isIgnoreMovementBoneData()) {
            bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
            tween->stop();
        }
    }
    // Shows the first pose at once. As this runs the armature's animation too, callbacks for
    // events already queued may be called before play returns.
    armature->update(0.0f);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    if (!animationData || index < 0 || static_cast<size_t>(index) >= animationData->movementNames.size()) {
        ge::logWarning("ArmatureAnimation::playWithIndex: no movement at index %d", index);
        return;
    }
    play(animationData->movementNames[static_cast<size_t>(index)], durationTo, loop);
}

void ArmatureAnimation::playWithNames(const std::vector<std::string>& names, int durationTo, bool loop) {
    // playNextInList reads the entry at index 0 without a size check when looping, so an empty
    // looping list has to be refused here.
    if (loop && names.empty()) {
        ge::logWarning("ArmatureAnimation::playWithNames: a looping list needs a movement");
        return;
    }
    playList = names;
    playListLoop = loop;
    playListDurationTo = durationTo;
    playListActive = true;
    playListIndex = 0;
    playNextInList();
}

// All indexes are turned into names before anything starts, so one bad index leaves the current
// movement and list untouched.
void ArmatureAnimation::playWithIndexes(const std::vector<int>& indexes, int durationTo, bool loop) {
    std::vector<std::string> names;
    for (int index : indexes) {
        if (!animationData || index < 0 || static_cast<size_t>(index) >= animationData->movementNames.size()) {
            ge::logWarning("ArmatureAnimation::playWithIndexes: no movement at index %d", index);
            return;
        }
        names.push_back(animationData->movementNames[static_cast<size_t>(index)]);
    }
    playWithNames(names, durationTo, loop);
}

void ArmatureAnimation::playNextInList() {
    if (!playListActive) return;
    if (playListLoop) {
        // Loop 0 overrides a movement's own looping: only a movement that completes makes
        // onProgress call this method again. With two entries the index goes 0, 1, 0.
        play(playList.at(playListIndex), playListDurationTo, 0);
        if (++playListIndex >= playList.size()) playListIndex = 0;
    } else if (playListIndex < playList.size()) {
        play(playList.at(playListIndex), playListDurationTo, 0);
        ++playListIndex;
    } else {
        playListActive = false;
    }
    // play ended the list; it goes on (an exhausted list plays nothing more).
    playListActive = true;
}

void ArmatureAnimation::gotoAndPlay(int frameIndex) {
    if (!movementData || !armature || frameIndex < 0 || frameIndex >= movementData->duration) {
        ge::logWarning("ArmatureAnimation::gotoAndPlay: frame %d is outside the movement", frameIndex);
        return;
    }
    // The old value is restored at the end instead of false, since the call may come from a frame
    // event callback, during which the flag is already set.
    const bool suppressed = suppressFrameEvents;
    suppressFrameEvents = true;
    playing = true;
    paused = false;
    completed = false;
    gotoFrame(frameIndex);
    // A one-frame movement has no span to divide: it stands at its start.
    currentPercent = movementData->duration > 1 ? static_cast<float>(currentFrameIndex) /
                                                      static_cast<float>(movementData->duration - 1)
                                                : 0.0f;
    // With duration 11 and frame index 5 the percentage is 5/10 = 0.5; a phase of 20 frames then
    // puts currentFrame at 10.
    currentFrame = currentPercent * static_cast<float>(phaseFrames);
    for (Tween* tween : activeTweens) tween->gotoAndPlay(frameIndex);
    armature->update(0.0f);
    suppressFrameEvents = suppressed;
}

void ArmatureAnimation::gotoAndPause(int frameIndex) {
    // The jump comes first because it clears the paused flag.
    gotoAndPlay(frameIndex);
    pause();
}

void ArmatureAnimation::setAnimationData(AnimationData* data) {
    animationData = data;
}

void ArmatureAnimation::setUserObject(ge::Ref* object) {
    userObject = object;
}

std::string ArmatureAnimation::getCurrentMovementID() const { return completed ? std::string() : movementID; }

ssize_t ArmatureAnimation::getMovementCount() const { return animationData ? animationData->getMovementCount() : 0; }

void ArmatureAnimation::onProgress() {
    if (currentPercent < 1.0f) return;
    switch (loopType) {
    case LoopType::OnceBlendIn:
        loopType = LoopType::Once;
        // Carries the overshoot into the movement. A blend-in of 10 frames at 1.2 leaves 2 frames,
        // which is 0.1 of a 20-frame movement. The divisor cannot be 0: play chooses this type
        // only for a non-zero duration, which also replaces a zero tween length.
        currentFrame = (currentPercent - 1.0f) * static_cast<float>(phaseFrames);
        currentPercent = currentFrame / static_cast<float>(durationTween);
        // A blend-in that overshot the whole movement completes it next time, without a start.
        if (currentPercent < 1.0f) {
            phaseFrames = durationTween;
            queueMovementEvent(armature, MovementEventType::Start, movementID);
        }
        break;
    case LoopType::SingleFrame:
    case LoopType::Once:
        currentPercent = 1.0f;
        completed = true;
        playing = false;
        // Queued before the next list entry starts, as play overwrites movementID.
        queueMovementEvent(armature, MovementEventType::Complete, movementID);
        playNextInList();
        break;
    case LoopType::LoopBlendIn:
        loopType = LoopType::Loop;
        currentPercent = std::fmod(currentPercent, 1.0f);
        // Wraps by the blend-in's length, so it has to run before phaseFrames takes the movement's
        // length on the next line.
        currentFrame = phaseFrames != 0 ? std::fmod(currentFrame, static_cast<float>(phaseFrames)) : 0.0f;
        phaseFrames = durationTween > 0 ? durationTween : 1;
        queueMovementEvent(armature, MovementEventType::Start, movementID);
        break;
    default:
        if (phaseFrames > 0) currentFrame = std::fmod(currentFrame, static_cast<float>(phaseFrames));
        queueMovementEvent(armature, MovementEventType::LoopComplete, movementID);
        break;
    }
}

void ArmatureAnimation::queueMovementEvent(Armature* target, MovementEventType type, const std::string& id) {
    // Without a callback nothing is queued, so one set later does not receive earlier events.
    if (!movementEventCallback) return;
    movementEventQueue.push_back(MovementEventRecord{target, type, id});
}

void ArmatureAnimation::queueFrameEvent(Bone* bone, const std::string& eventName, int keyFrameIndex,
                                        int currentFrameIndexValue) {
    if (!frameEventCallback) return;
    frameEventQueue.push_back(FrameEventRecord{bone, eventName, keyFrameIndex, currentFrameIndexValue});
}

void ArmatureAnimation::update(float dt) {
    // An event callback may re-initialise the armature, which drops this animation.
    const ge::RefPtr<ArmatureAnimation> keep(this);
    // The animation's own clock moves before the tweens, and both before any callback, so
    // callbacks see the whole skeleton's tweens at the same time step.
    ProcessBase::update(dt);
    // By index: a tween's key frame may start a nested armature's movement, never this list.
    for (size_t i = 0; i < activeTweens.size(); ++i) activeTweens.at(i)->update(dt);

    if (armature && (!frameEventQueue.empty() || !movementEventQueue.empty())) {
        // A callback may take the armature out of the scene; it lives to the end of the frame.
        armature->retain();
        armature->autorelease();
    }
    // Frame events go out before movement events. Each record is taken off the queue before its
    // callback runs, so the callback may queue more, and the loop delivers those in this same
    // call.
    while (!frameEventQueue.empty()) {
        FrameEventRecord record = std::move(frameEventQueue.front());
        frameEventQueue.pop_front();
        suppressFrameEvents = true;
        if (frameEventCallback) {
            FrameEventCallback callback = frameEventCallback;  // it may replace itself
            callback(record.bone, record.eventName, record.keyFrameIndex, record.currentFrameIndex);
        }
        suppressFrameEvents = false;
    }
    while (!movementEventQueue.empty()) {
        MovementEventRecord record = std::move(movementEventQueue.front());
        movementEventQueue.pop_front();
        if (movementEventCallback) {
            MovementEventCallback callback = movementEventCallback;  // it may replace itself
            callback(record.armature, record.movementType, record.movementID);
        }
    }
}

} // namespace studio
