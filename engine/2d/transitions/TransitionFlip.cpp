// The six flip transitions. Main thread only.
#include "2d/transitions/TransitionFlip.h"

#include <new>

#include "2d/actions/ActionCamera.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "base/Create.h"

namespace ge {

namespace {
// One row of settings per flip class, read by flipActions. The two X angles go to the orbit
// cameras as a start angle with a change of 0, so the tilt of a scene stays fixed while it turns.
struct FlipKind {
    int32_t positiveOrientation;  // also the default
    float inAngleX;
    float outAngleX;
    bool zoom;
};

constexpr FlipKind kFlipX{1, 0.0f, 0.0f, false};
constexpr FlipKind kFlipY{0, 90.0f, 90.0f, false};
constexpr FlipKind kFlipAngular{1, -45.0f, 45.0f, false};
constexpr FlipKind kZoomFlipX{1, 0.0f, 0.0f, true};
constexpr FlipKind kZoomFlipY{0, 90.0f, 90.0f, true};
constexpr FlipKind kZoomFlipAngular{1, -45.0f, 45.0f, true};

// The two halves of one effect, one for each scene. Both sequences last the full duration, but
// only the incoming one ends with the finish call, so the hand-over is asked for once.
struct FlipActions {
    Action* in;
    Action* out;
};

// Called after the base onEnter; finish is the transition's own call action. The incoming
// scene's sequence starts first.
FlipActions flipActions(const FlipKind& kind, int32_t orientation, float duration, Scene* inScene, CallFunc* finish) {
    // Hidden while the outgoing scene turns away; the Show in its sequence brings it back at half
    // time.
    inScene->setVisible(false);
    // With the positive code the outgoing scene turns from 0 to 90 and the incoming one from 270
    // to 360, which is face on again. Any other code gives 0 to -90 and 90 to 0.
    const bool positive = orientation == kind.positiveOrientation;
    const float inAngleZ = positive ? 270.0f : 90.0f;
    const float deltaZ = positive ? 90.0f : -90.0f;
    const float half = duration / 2;
    OrbitCamera* inOrbit = OrbitCamera::create(half, 1, 0, inAngleZ, deltaZ, kind.inAngleX, 0);
    OrbitCamera* outOrbit = OrbitCamera::create(half, 1, 0, 0, deltaZ, kind.outAngleX, 0);
    if (!kind.zoom) {
        // For a duration of 1 the incoming scene waits 0.5, appears, turns for 0.5 and calls
        // finish at 1. The outgoing scene turns for 0.5 and hides, then a delay fills the rest.
        return {Sequence::create(DelayTime::create(half), Show::create(), inOrbit, finish, nullptr),
                Sequence::create(outOrbit, Hide::create(), DelayTime::create(half), nullptr)};
    }
    // ScaleTo is given just its end value of 1, so the half-size start has to be set here.
    inScene->setScale(0.5f);
    return {Sequence::create(DelayTime::create(half),
                             Spawn::create(inOrbit, ScaleTo::create(half, 1.0f), Show::create(), nullptr), finish,
                             nullptr),
            Sequence::create(Spawn::create(outOrbit, ScaleTo::create(half, 0.5f), nullptr), Hide::create(),
                             DelayTime::create(half), nullptr)};
}
} // namespace

// The base onEnter must come first: it enters the incoming scene, which flipActions then hides and
// poses. Both sequences go through runEffect, whose tag lets the base onExit stop them.
#define GE_TRANSITION_FLIP_IMPL(Name, kind)                                                              \
    Name* Name::create(float duration, Scene* scene, int32_t orientation) {                             \
        return createAutoreleased(new (std::nothrow) Name(), [&](Name* transition) {                     \
            return transition->initWithDuration(duration, scene, orientation);                           \
        });                                                                                              \
    }                                                                                                    \
    Name* Name::create(float duration, Scene* scene) { return create(duration, scene, kind.positiveOrientation); } \
    void Name::onEnter() {                                                                               \
        TransitionSceneOriented::onEnter();                                                              \
        const FlipActions actions = flipActions(kind, orientation, duration, inScene,                    \
                                                makeCall(&TransitionScene::finish));                     \
        runEffect(inScene, actions.in);                                                                  \
        runEffect(outScene, actions.out);                                                                \
    }

GE_TRANSITION_FLIP_IMPL(TransitionFlipX, kFlipX)
GE_TRANSITION_FLIP_IMPL(TransitionFlipY, kFlipY)
GE_TRANSITION_FLIP_IMPL(TransitionFlipAngular, kFlipAngular)
GE_TRANSITION_FLIP_IMPL(TransitionZoomFlipX, kZoomFlipX)
GE_TRANSITION_FLIP_IMPL(TransitionZoomFlipY, kZoomFlipY)
GE_TRANSITION_FLIP_IMPL(TransitionZoomFlipAngular, kZoomFlipAngular)

#undef GE_TRANSITION_FLIP_IMPL

} // namespace ge
