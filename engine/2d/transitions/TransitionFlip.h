// Transitions that turn the outgoing scene away like a card over the first half and the
// incoming scene in over the second, with an orbit camera on each: about the vertical axis
// (X), the horizontal axis (Y) or at a slant (angular); the zoom kinds also shrink the outgoing
// scene to half size and grow the incoming one from it. The orientation's positive code turns
// by +90 degrees, any other value by -90. Main thread only.
#pragma once

#include "2d/transitions/TransitionScene.h"

namespace ge {

#define GE_TRANSITION_FLIP_CLASS(Name)                                                      \
    class Name : public TransitionSceneOriented {                                           \
    public:                                                                                 \
        static Name* create(float duration, Scene* scene, int32_t orientation);             \
        /* With the kind's default orientation. */                                          \
        static Name* create(float duration, Scene* scene);                                  \
        void onEnter() override;                                                            \
                                                                                            \
    protected:                                                                              \
        Name() = default;                                                                   \
    };

GE_TRANSITION_FLIP_CLASS(TransitionFlipX)
GE_TRANSITION_FLIP_CLASS(TransitionFlipY)
GE_TRANSITION_FLIP_CLASS(TransitionFlipAngular)
GE_TRANSITION_FLIP_CLASS(TransitionZoomFlipX)
GE_TRANSITION_FLIP_CLASS(TransitionZoomFlipY)
GE_TRANSITION_FLIP_CLASS(TransitionZoomFlipAngular)

#undef GE_TRANSITION_FLIP_CLASS

} // namespace ge
