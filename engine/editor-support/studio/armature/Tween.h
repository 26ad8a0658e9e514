// studio::Tween: plays one bone's track of a movement. Each step it finds the key frames around
// the play position, queues the frame events of the key frames it passes, eases the fraction
// between them and writes the pose into the bone's tween data. Each bone owns one. Main thread.
#pragma once

#include "studio/armature/ProcessBase.h"
#include "base/RefPtr.h"

namespace studio {

class ArmatureAnimation;
class Bone;
class FrameData;
class MovementBoneData;

class Tween : public ProcessBase {
public:
    static Tween* create(Bone* bone);

    Tween() = default;
    ~Tween() override;

    virtual bool init(Bone* bone);
    // A track without key frames is refused (logged): the tween stays as it was.
    virtual void play(MovementBoneData* movementBoneData, int durationTo, int durationTween, int loop,
                      int tweenEasing);
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    virtual void setMovementBoneData(MovementBoneData* data);
    virtual const MovementBoneData* getMovementBoneData() const { return movementBoneData; }
    // The eased fraction of the current span at percent of the track; finds the span again (and
    // queues the events of the key frames passed) when the position left it.
    virtual float updateKeyFrames(float percent);
    virtual void setTweenRange(FrameData* fromFrame, FrameData* toFrame, bool limit);
    // Writes the pose at percent of the current range into node (the bone's tween data when null).
    virtual FrameData* applyTween(float percent, FrameData* node = nullptr);
    virtual void applyColorTween(float percent, FrameData* node);
    virtual void enterKeyFrame(FrameData* keyFrame);

    using ProcessBase::play;
    void onProgress() override;

    ArmatureAnimation* getAnimation() const { return animation; }
    void setAnimation(ArmatureAnimation* value);
    const FrameData* getFrom() const { return from.get(); }
    const FrameData* getBetween() const { return between.get(); }

private:
    void resetSpan();

    ge::RefPtr<MovementBoneData> movementBoneData;  // held: new animation data frees the old tracks
    FrameData* tweenData = nullptr;  // not held: the bone's, and the bone owns this tween
    ge::RefPtr<FrameData> from;  // start values of the current span
    ge::RefPtr<FrameData> between;  // change over the current span
    Bone* bone = nullptr;  // not held: the bone owns this tween and takes it off the animation when it goes
    int frameTweenEasing = TweenEasing::Linear;
    int spanFrames = 0;
    int spanStart = 0;
    int fromIndex = 0;
    int toIndex = 0;
    ge::WeakRef<ArmatureAnimation> animation;  // the animation playing this tween
    bool pastLastFrame = false;
};

} // namespace studio
