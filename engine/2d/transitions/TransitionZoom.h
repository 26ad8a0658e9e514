// Transitions that scale the scenes: ge::TransitionRotoZoom (the outgoing scene shrinks away
// turning, the incoming one grows back turning the other way), ge::TransitionJumpZoom (both hop
// sideways at half size) and ge::TransitionShrinkGrow. Main thread only.
#pragma once

#include "2d/transitions/TransitionScene.h"

namespace ge {

class TransitionRotoZoom : public TransitionScene {
public:
    static TransitionRotoZoom* create(float duration, Scene* scene);
    void onEnter() override;

protected:
    TransitionRotoZoom() = default;
};

class TransitionJumpZoom : public TransitionScene {
public:
    static TransitionJumpZoom* create(float duration, Scene* scene);
    void onEnter() override;

protected:
    TransitionJumpZoom() = default;
};

class TransitionShrinkGrow : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionShrinkGrow* create(float duration, Scene* scene);
    void onEnter() override;
    // Ease out, rate 2.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionShrinkGrow() = default;
};

} // namespace ge
