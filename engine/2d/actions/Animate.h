// ge::Animate: plays a frame animation on a sprite, each frame at its share of one loop, and
// announces frames carrying user information. Main thread only.
#pragma once

#include <vector>

#include "2d/actions/ActionInterval.h"
#include "2d/sprites/Animation.h"
#include "base/RefPtr.h"

namespace ge {

class EventCustom;
class SpriteFrame;

class Animate : public ActionInterval {
public:
    static constexpr const char* kFrameDisplayedEvent = "GEAnimationFrameDisplayedNotification";

    // Null (with a log line) for a null animation.
    static Animate* create(Animation* animation);
    ~Animate() override;

    bool initWithAnimation(Animation* animation);

    Animation* getAnimation() const { return animation; }
    // Recomputes the split times, so the frames played are always the ones they were made for.
    void setAnimation(Animation* newAnimation);
    const std::vector<float>& getSplitTimes() const { return splitTimes; }

    Animate* clone() const override;
    Animate* reverse() const override;
    // The target must be a sprite; other nodes are left untouched.
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Animate() = default;

    void computeSplitTimes();

    std::vector<float> splitTimes;
    int nextFrame = 0;
    RefPtr<SpriteFrame> origFrame;
    unsigned int executedLoops = 0;
    RefPtr<Animation> animation;
    RefPtr<EventCustom> frameDisplayedEvent;
    AnimationFrame::DisplayedEventInfo frameDisplayedEventInfo;
};

} // namespace ge
