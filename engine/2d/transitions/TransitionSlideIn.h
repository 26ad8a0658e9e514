// Transitions that slide both scenes by the window size less half a point, the incoming scene in
// from one edge and the outgoing scene off the other: ge::TransitionSlideInL (from the left)
// and its R, T and B kinds. Main thread only.
#pragma once

#include "2d/transitions/TransitionScene.h"

namespace ge {

class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);
    void onEnter() override;
    // Ease out, rate 2.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    // The movement of one scene; each call makes a new action.
    virtual ActionInterval* action();

protected:
    TransitionSlideInL() = default;
    // The outgoing scene draws above.
    void setSceneDrawOrder() override;
    virtual void initScenePositions();
};

class TransitionSlideInR : public TransitionSlideInL {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);
    ActionInterval* action() override;

protected:
    TransitionSlideInR() = default;
    void setSceneDrawOrder() override;
    void initScenePositions() override;
};

class TransitionSlideInT : public TransitionSlideInL {
public:
    static TransitionSlideInT* create(float duration, Scene* scene);
    ActionInterval* action() override;

protected:
    TransitionSlideInT() = default;
    void setSceneDrawOrder() override;
    void initScenePositions() override;
};

class TransitionSlideInB : public TransitionSlideInL {
public:
    static TransitionSlideInB* create(float duration, Scene* scene);
    ActionInterval* action() override;

protected:
    TransitionSlideInB() = default;
    void setSceneDrawOrder() override;
    void initScenePositions() override;
};

} // namespace ge
