// studio::ArmatureAnimation: plays the movements of one armature (by name, by index, or a list
// of them in turn) with the movement's own clock, drives the bones' tweens, and delivers the
// frame and movement events they raise to the installed callbacks at the end of each update.
// Each armature owns one. Main thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/RefPtr.h"
#include "base/Vector.h"
#include "studio/armature/ProcessBase.h"
#include "studio/armature/Tween.h"  // the active tweens are held in a retaining vector

namespace studio {

class AnimationData;
class Armature;
class Bone;
class MovementData;

enum class MovementEventType : int {
    Start = 0,
    Complete = 1,
    LoopComplete = 2,
};

class ArmatureAnimation : public ProcessBase {
public:
    using MovementEventCallback = std::function<void(Armature*, MovementEventType, const std::string&)>;
    using FrameEventCallback = std::function<void(Bone*, const std::string&, int, int)>;

    static ArmatureAnimation* create(Armature* armature);

    ArmatureAnimation() = default;
    ~ArmatureAnimation() override;

    virtual bool init(Armature* armature);
    virtual void setPlaybackScale(float scale) { setSpeedScale(scale); }
    virtual float getPlaybackScale() const { return getSpeedScale(); }
    // Multiplies down through nested armatures; a speed that is not finite is refused with a
    // log line.
    virtual void setSpeedScale(float speed);
    virtual float getSpeedScale() const { return speedScale; }
    virtual void setFrameInterval(float) {}
    // An unknown name (or no animation data) is ignored and logged.
    virtual void play(const std::string& name, int durationTo = -1, int loop = -1);
    virtual void playAtIndex(int index, int durationTo = -1, int loop = -1) { playWithIndex(index, durationTo, loop); }
    // An index outside the movement names is ignored and logged.
    virtual void playWithIndex(int index, int durationTo = -1, int loop = -1);
    // Each movement once, the list itself looping or not; a looping empty list is ignored.
    virtual void playWithNames(const std::vector<std::string>& names, int durationTo = -1, bool loop = true);
    // The whole call is ignored (logged) when an index is outside the movement names.
    virtual void playWithIndexes(const std::vector<int>& indexes, int durationTo = -1, bool loop = true);
    // Raises no frame events for the frames it jumps over.
    virtual void gotoAndPlay(int frameIndex);
    virtual void gotoAndPause(int frameIndex);
    virtual void setAnimationData(AnimationData* data);
    virtual AnimationData* getAnimationData() const { return animationData; }
    virtual const ge::Ref* getUserObject() const { return userObject; }
    virtual ge::Ref* getUserObject() { return userObject; }
    virtual void setUserObject(ge::Ref* object);

    void pause() override;
    void resume() override;
    void stop() override;
    void update(float dt) override;
    void onProgress() override;

    using ProcessBase::play;

    // Empty once the movement completed.
    std::string getCurrentMovementID() const;
    ssize_t getMovementCount() const;
    void setMovementEventCallFunc(MovementEventCallback callback) { movementEventCallback = std::move(callback); }
    void setFrameEventCallFunc(FrameEventCallback callback) { frameEventCallback = std::move(callback); }
    // Nothing is queued while the matching callback is unset.
    void queueMovementEvent(Armature* armature, MovementEventType type, const std::string& movementID);
    void queueFrameEvent(Bone* bone, const std::string& eventName, int keyFrameIndex, int currentFrameIndex);
    bool isSuppressingFrameEvents() const { return suppressFrameEvents; }
    const ge::Vector<Tween*>& getActiveTweens() const { return activeTweens; }
    // A bone that goes takes its tween off the list.
    void removeTween(Tween* tween) { activeTweens.eraseObject(tween); }

private:
    struct MovementEventRecord {
        Armature* armature;  // not held: queued and delivered within one update, which keeps the armature
        MovementEventType movementType;
        std::string movementID;
    };
    struct FrameEventRecord {
        ge::RefPtr<Bone> bone;  // held: a play queues events that the next update delivers
        std::string eventName;
        int keyFrameIndex;
        int currentFrameIndex;
    };

    void playNextInList();

    ge::RefPtr<AnimationData> animationData;
    float speedScale = 1.0f;
    ge::RefPtr<MovementData> movementData;  // held: new animation data frees the old movements
    Armature* armature = nullptr;  // not held: the armature that owns this animation clears it when it dies
    std::string movementID;
    ge::Vector<Tween*> activeTweens;
    bool suppressFrameEvents = false;
    std::deque<FrameEventRecord> frameEventQueue;
    std::deque<MovementEventRecord> movementEventQueue;
    std::vector<std::string> playList;
    bool playListActive = false;
    bool playListLoop = false;
    unsigned int playListIndex = 0;
    int playListDurationTo = -1;
    ge::RefPtr<ge::Ref> userObject;
    MovementEventCallback movementEventCallback;
    FrameEventCallback frameEventCallback;
};

} // namespace studio
