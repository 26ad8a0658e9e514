// studio::timeline::ActionTimeline: the studio editor's animation of a node tree, run on the
// tree's root. Turns elapsed time into a frame number at 60 frames a second and moves every
// timeline there; plays a range once or in a loop, pauses, jumps, and tells its listeners of
// event frames and of the range's end. Never done by itself. Main thread only.
#pragma once

#include <functional>
#include <map>

#include "2d/actions/Action.h"
#include "base/Vector.h"
#include "studio/timeline/Timeline.h"

namespace studio {
namespace timeline {

class ActionTimeline : public ge::Action {
public:
    using FrameEventCallFunc = std::function<void(Frame*)>;
    using LastFrameCallFunc = std::function<void()>;

    static ActionTimeline* create();

    // Scripts construct one bare ("new") and initialise it themselves.
    ActionTimeline() = default;
    ~ActionTimeline() override;

    // Timelines cloned, duration and time speed copied; no listeners, range or play state.
    ActionTimeline* clone() const override;
    ActionTimeline* reverse() const override { return nullptr; }
    bool isDone() const override { return false; }
    // Gives every timeline the node (the target or a descendant) whose action tag it carries.
    void startWithTarget(ge::Node* target) override;
    void step(float delta) override;
    virtual bool init() { return true; }

    // Plays from start to the duration, looping.
    virtual void gotoFrameAndPlay(int startIndex);
    virtual void gotoFrameAndPlay(int startIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, bool loop);
    virtual void gotoFrameAndPlay(int startIndex, int endIndex, int currentFrameIndex, bool loop);
    // Shows frame startIndex and stops there; the end frame and loop stay.
    virtual void gotoFrameAndPause(int startIndex);
    virtual void pause() { playing = false; }
    virtual void resume() { playing = true; }
    virtual bool isPlaying() const { return playing; }

    // A speed that is not finite is refused with a log line.
    virtual void setTimeSpeed(float speed);
    virtual float getTimeSpeed() const { return timeSpeed; }
    // Length in frames; 0 keeps the action from advancing.
    virtual void setDuration(int frames) { duration = frames; }
    virtual int getDuration() const { return duration; }
    virtual int getStartFrame() const { return startFrame; }
    virtual int getEndFrame() const { return endFrame; }
    // Ignored outside the range being played; applied with the next step.
    virtual void setCurrentFrame(int frameIndex);
    virtual int getCurrentFrame() const { return currentFrame; }

    // Once per timeline: adding it again changes nothing.
    virtual void addTimeline(Timeline* timeline);
    virtual void removeTimeline(Timeline* timeline);
    virtual const ge::Vector<Timeline*>& getTimelines() const { return timelineList; }

    // Every timeline to frameIndex; nothing before the action has a target.
    virtual void gotoFrame(int frameIndex);
    virtual void stepToFrame(int frameIndex);
    virtual void emitFrameEvent(Frame* frame);

    void setFrameEventCallFunc(FrameEventCallFunc listener) { frameEventListener = std::move(listener); }
    void clearFrameEventCallFunc() { frameEventListener = nullptr; }
    void setLastFrameCallFunc(LastFrameCallFunc listener) { lastFrameListener = std::move(listener); }
    void clearLastFrameCallFunc() { lastFrameListener = nullptr; }

protected:
    // By the action tag of their node, in ascending tag order.
    std::map<int, ge::Vector<Timeline*>> timelineMap;
    // In the order added.
    ge::Vector<Timeline*> timelineList;
    int duration = 0;
    double time = 0.0; // seconds
    float timeSpeed = 1.0f;
    float frameInterval = 1.0f / 60.0f;
    bool playing = false;
    int currentFrame = 0;
    int startFrame = 0;
    int endFrame = 0;
    bool loop = false;
    FrameEventCallFunc frameEventListener;
    LastFrameCallFunc lastFrameListener;
};

} // namespace timeline
} // namespace studio
