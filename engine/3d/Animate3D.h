// ge::Animate3D: the interval action that plays a skeletal animation, or a slice of it, on a 3D
// sprite's bones. A second animation started on a sprite cross-fades with the running one over
// 0.1 s of action time. Main thread only.
#pragma once

#include <unordered_map>

#include "2d/actions/ActionInterval.h"
#include "3d/Animation3D.h"
#include "base/RefPtr.h"

namespace ge {

class Bone3D;
class Sprite3D;

class Animate3D : public ActionInterval {
public:
    // The whole animation; null without one.
    static Animate3D* create(Animation3D* animation);
    // The slice from fromTime lasting duration seconds, cut at the animation's end.
    static Animate3D* create(Animation3D* animation, float fromTime, float duration);
    // The frames from startFrame to endFrame; null for a frame rate that is not positive.
    static Animate3D* createWithFrames(Animation3D* animation, int startFrame, int endFrame, float frameRate = 30);
    ~Animate3D() override;

    // Negative plays backwards.
    void setSpeed(float speed);
    float getSpeed() const;
    // Stores the magnitude.
    void setWeight(float weight);
    float getWeight() const { return weight; }
    // The cross-fade length in seconds of action time.
    static float getTransitionTime() { return kTransitionTime; }

    Animate3D* clone() const override;
    Animate3D* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    // Steps the interval by dt times the speed.
    void step(float dt) override;
    void update(float t) override;

    enum class State : int32_t { FadeIn = 0, FadeOut = 1, Running = 2 };
    State getState() const { return state; }
    Animation3D* getAnimation() const { return animation; }
    float getStart() const { return start; }
    float getLengthFraction() const { return lengthFraction; }

    // The action fading in, fading out and running on each sprite; null when there is none.
    static Animate3D* findFadingIn(const Sprite3D* sprite);
    static Animate3D* findFadingOut(const Sprite3D* sprite);
    static Animate3D* findRunning(const Sprite3D* sprite);

protected:
    Animate3D() = default;
    bool initWithAnimation(Animation3D* animation);
    // Erases every table entry that names this action.
    void leaveTables();

    static constexpr float kTransitionTime = 0.1f;

    State state = State::Running;
    RefPtr<Animation3D> animation;
    float speed = 1;
    float weight = 1;
    float start = 0;
    float lengthFraction = 1;
    bool playReverse = false;
    float transitionElapsed = 0;
    float lastTime = 0;
    Sprite3D* sprite = nullptr;  // not held: the target as a 3D sprite, cleared when it stops
    std::unordered_map<Bone3D*, Animation3D::BoneCurves*> boneCurves;  // neither owned
};

} // namespace ge
