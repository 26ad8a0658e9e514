// Transitions that move the incoming scene in from one edge over the outgoing scene, which
// stays still: ge::TransitionMoveInL (from the left) and its R, T and B kinds. Main thread only.
#pragma once

#include "2d/transitions/TransitionScene.h"

namespace ge {

class TransitionMoveInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionMoveInL* create(float duration, Scene* scene);
    void onEnter() override;
    // The incoming scene's movement into place.
    virtual ActionInterval* action();
    // Ease out, rate 2.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

protected:
    TransitionMoveInL() = default;
    // Puts the incoming scene off screen beside its edge.
    virtual void initScenePositions();
};

class TransitionMoveInR : public TransitionMoveInL {
public:
    static TransitionMoveInR* create(float duration, Scene* scene);

protected:
    TransitionMoveInR() = default;
    void initScenePositions() override;
};

class TransitionMoveInT : public TransitionMoveInL {
public:
    static TransitionMoveInT* create(float duration, Scene* scene);

protected:
    TransitionMoveInT() = default;
    void initScenePositions() override;
};

class TransitionMoveInB : public TransitionMoveInL {
public:
    static TransitionMoveInB* create(float duration, Scene* scene);

protected:
    TransitionMoveInB() = default;
    void initScenePositions() override;
};

} // namespace ge
