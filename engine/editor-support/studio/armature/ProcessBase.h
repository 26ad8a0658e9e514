// studio::ProcessBase: the clock of an armature movement and of each bone's track. It turns
// elapsed seconds into data frames (always 1/60 s), tracks the progress of the current phase
// (the blend-in from the previous pose, then the movement) and hands each step to onProgress.
// Main thread only.
#pragma once

#include "base/Ref.h"

namespace studio {

// Phase and loop state of a process. A namespace, so the names read LoopType::Once and the int
// field takes them as they are; any value not listed behaves as Loop.
namespace LoopType {
enum Type : int {
    SingleFrame = -4,  // no length: show the first key frame and finish
    OnceBlendIn = -3,
    LoopBlendIn = -2,
    Loop = 0,
    Once = 2,
};
} // namespace LoopType

// Easing type numbers with a meaning of their own; the others name curves of ge::easing.
namespace TweenEasing {
enum Type : int {
    Linear = 0,
    None = 10000,  // the span is not tweened: no pose is written while it lasts
};
} // namespace TweenEasing

class ProcessBase : public ge::Ref {
public:
    ProcessBase() = default;
    ~ProcessBase() override = default;

    // durationTween and loop are for the subclasses.
    virtual void play(int durationTo, int durationTween, int loop, int tweenEasing);
    virtual void pause();
    virtual void resume();
    virtual void stop();
    // A step longer than one second is dropped whole.
    virtual void update(float dt);
    virtual int getCurrentFrameIndex();
    virtual void setTimeScale(float scale) { timeScale = scale; }
    virtual float getTimeScale() const { return timeScale; }
    virtual void setPaused(bool value) { paused = value; }
    virtual bool isPaused() const { return paused; }
    virtual void setCompleted(bool value) { completed = value; }
    virtual bool isCompleted() const { return completed; }
    virtual void setPlaying(bool value) { playing = value; }
    virtual bool isPlaying() const { return playing; }
    virtual float getCurrentPercent() const { return currentPercent; }
    virtual int getDurationFrames() const { return durationFrames; }
    // Skips a pending blend-in.
    virtual void gotoFrame(int frameIndex);
    virtual void onProgress() {}

    int getLoopType() const { return loopType; }
    int getPhaseFrames() const { return phaseFrames; }

protected:
    float timeScale = 1.0f;
    bool paused = true;
    bool completed = true;
    bool playing = false;
    float currentPercent = 0.0f;
    int durationFrames = 0;
    int loopType = 1;
    int tweenEasing = TweenEasing::Linear;
    float frameInterval = 1.0f / 60;  // seconds per data frame, whatever the display rate
    int durationTween = 0;
    float currentFrame = 0.0f;
    int currentFrameIndex = 0;
    int phaseFrames = 0;
};

} // namespace studio
