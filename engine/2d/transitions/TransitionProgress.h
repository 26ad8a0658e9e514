// Wipe transitions on a progress timer: one scene is captured into a window-sized render
// texture, its sprite wrapped in a progress timer laid over the window whose percentage runs
// over the duration. ge::TransitionProgress holds the shared sequence; the kinds choose the
// timer's shape and which scene is captured. Main thread only.
#pragma once

#include <cstdint>

#include "2d/transitions/TransitionScene.h"

namespace ge {

class ProgressTimer;
class RenderTexture;

// The tag of the progress node above both scenes.
constexpr int32_t kSceneRadial = 0xC001;

class TransitionProgress : public TransitionScene {
public:
    // Has no timer of its own: it changes the scene at once, without an effect.
    static TransitionProgress* create(float duration, Scene* scene);

    void onEnter() override;
    void onExit() override;

protected:
    TransitionProgress() = default;

    // The captured picture goes over both live scenes; the outgoing one draws above the incoming.
    void setSceneDrawOrder() override;
    // The node to animate, made from the snapshot; none in the base.
    virtual ProgressTimer* makeProgressTimer(RenderTexture* texture);
    // The captured scene and the span of the percentage: the outgoing scene from 100 to 0.
    virtual void setupProgress();

    float to = 0.0f;
    float from = 0.0f;
    Scene* sceneToBeModified = nullptr;  // not held: one of the two scenes the base holds
};

#define GE_TRANSITION_PROGRESS_CLASS(Name)                          \
    class Name : public TransitionProgress {                        \
    public:                                                         \
        static Name* create(float duration, Scene* scene);          \
                                                                    \
    protected:                                                      \
        Name() = default;                                           \
        ProgressTimer* makeProgressTimer(RenderTexture* texture) override; \
    };

// The outgoing picture goes behind a hand turning from 12 o'clock: counter-clockwise, clockwise.
GE_TRANSITION_PROGRESS_CLASS(TransitionProgressRadialCCW)
GE_TRANSITION_PROGRESS_CLASS(TransitionProgressRadialCW)
// The outgoing picture narrows towards its right edge, or shortens towards its bottom edge.
GE_TRANSITION_PROGRESS_CLASS(TransitionProgressHorizontal)
GE_TRANSITION_PROGRESS_CLASS(TransitionProgressVertical)
// The outgoing picture shrinks to the centre.
GE_TRANSITION_PROGRESS_CLASS(TransitionProgressOutIn)

#undef GE_TRANSITION_PROGRESS_CLASS

// The incoming picture grows from the centre over the live outgoing scene.
class TransitionProgressInOut : public TransitionProgress {
public:
    static TransitionProgressInOut* create(float duration, Scene* scene);

protected:
    TransitionProgressInOut() = default;
    void setSceneDrawOrder() override;
    ProgressTimer* makeProgressTimer(RenderTexture* texture) override;
    void setupProgress() override;
};

} // namespace ge
