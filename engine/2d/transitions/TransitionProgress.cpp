// ge::TransitionProgress and its six kinds. Main thread only.
#include "2d/transitions/TransitionProgress.h"

#include <new>

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionProgressTimer.h"
#include "2d/effects/ProgressTimer.h"
#include "2d/effects/RenderTexture.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"

namespace ge {

namespace {
// Above both scenes.
constexpr int32_t kProgressNodeZ = 2;

// The field order matters: the macro below fills this struct from its trailing arguments by
// position.
struct ProgressShape {
    ProgressTimer::Type type;
    bool reverse;
    Vec2 midpoint;
    Vec2 barChangeRate;
    float percentage;
};

// A timer of the shape on the snapshot's sprite, laid over the window.
ProgressTimer* progressTimerOn(RenderTexture* texture, const ProgressShape& shape) {
    Sprite* sprite = texture ? texture->getSprite() : nullptr;
    ProgressTimer* timer = ProgressTimer::create(sprite);
    if (!timer) return nullptr;
    // The render texture shows its picture flipped already; the call keeps it so.
    sprite->setFlippedY(true);
    timer->setType(shape.type);
    timer->setReverseDirection(shape.reverse);
    timer->setMidpoint(shape.midpoint);
    timer->setBarChangeRate(shape.barChangeRate);
    // The starting percentage agrees with the kind's from value, 100 for a captured outgoing scene
    // and 0 for an incoming one, so the picture is right before the action's first step.
    timer->setPercentage(shape.percentage);
    // Centre on centre: in an 800 by 600 window the timer sits at (400, 300) with its anchor in
    // its middle.
    const Size size = Director::getInstance()->getWinSize();
    timer->setPosition(size.width / 2, size.height / 2);
    timer->setAnchorPoint(Vec2(0.5f, 0.5f));
    return timer;
}
} // namespace

TransitionProgress* TransitionProgress::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionProgress(), duration, scene);
}

void TransitionProgress::onEnter() {
    TransitionScene::onEnter();
    // Must come before the check below, since it chooses the scene to capture and the span that
    // the action runs through.
    setupProgress();
    RenderTexture* texture = createWindowTexture();
    if (!texture || !sceneToBeModified) {
        finish();
        return;
    }
    // Cleared to opaque black, so places the scene leaves undrawn are black in the snapshot and do
    // not let the live scenes show through.
    texture->beginWithClear(0, 0, 0, 1);
    sceneToBeModified->visit();
    texture->end();
    // From here only the snapshot shows the outgoing picture.
    if (sceneToBeModified == outScene) hideOutShowIn();
    // The kind decides the shape here. The base returns null, which ends in finish and so in a
    // change of scene without an effect.
    ProgressTimer* node = makeProgressTimer(texture);
    if (!node) {
        finish();
        return;
    }
    node->runAction(Sequence::create(ProgressFromTo::create(duration, from, to), makeCall(&TransitionScene::finish), nullptr));
    addChild(node, kProgressNodeZ, kSceneRadial);
}

// Removed with cleanup, so a wipe cut short does not leave its sequence running on the timer node.
void TransitionProgress::onExit() {
    removeChildByTag(kSceneRadial, true);
    TransitionScene::onExit();
}

void TransitionProgress::setSceneDrawOrder() {
    isInSceneOnTop_ = false;
}

ProgressTimer* TransitionProgress::makeProgressTimer(RenderTexture*) {
    return nullptr;
}

// The outgoing picture starts whole at 100 and is gone at 0, uncovering the incoming scene that
// onEnter has already made visible behind it.
void TransitionProgress::setupProgress() {
    sceneToBeModified = outScene;
    from = 100;
    to = 0;
}

// Each use defines a kind's create and its makeProgressTimer; the arguments after the name are the
// ProgressShape fields in order.
#define GE_TRANSITION_PROGRESS_IMPL(Name, ...)                                                \
    Name* Name::create(float duration, Scene* scene) {                                        \
        return createWith(new (std::nothrow) Name(), duration, scene);                        \
    }                                                                                         \
    ProgressTimer* Name::makeProgressTimer(RenderTexture* texture) {                          \
        return progressTimerOn(texture, ProgressShape{__VA_ARGS__});                          \
    }

// For the bars, the midpoint is the point that stays put and the change rate picks the sides that
// shrink: (1, 0) with rate (1, 0) keeps the right edge and changes only the width, while rate (1,
// 1) changes both.
GE_TRANSITION_PROGRESS_IMPL(TransitionProgressRadialCCW, ProgressTimer::Type::RADIAL, false, Vec2(0.5f, 0.5f),
                            Vec2(1, 1), 100)
GE_TRANSITION_PROGRESS_IMPL(TransitionProgressRadialCW, ProgressTimer::Type::RADIAL, true, Vec2(0.5f, 0.5f),
                            Vec2(1, 1), 100)
GE_TRANSITION_PROGRESS_IMPL(TransitionProgressHorizontal, ProgressTimer::Type::BAR, false, Vec2(1, 0), Vec2(1, 0),
                            100)
GE_TRANSITION_PROGRESS_IMPL(TransitionProgressVertical, ProgressTimer::Type::BAR, false, Vec2(0, 0), Vec2(0, 1), 100)
GE_TRANSITION_PROGRESS_IMPL(TransitionProgressOutIn, ProgressTimer::Type::BAR, false, Vec2(0.5f, 0.5f), Vec2(1, 1),
                            100)
GE_TRANSITION_PROGRESS_IMPL(TransitionProgressInOut, ProgressTimer::Type::BAR, false, Vec2(0.5f, 0.5f), Vec2(1, 1), 0)

#undef GE_TRANSITION_PROGRESS_IMPL

void TransitionProgressInOut::setSceneDrawOrder() {
    // The live outgoing scene is drawn last and covers the live incoming one, so the new picture
    // shows only inside the growing timer.
    isInSceneOnTop_ = false;
}

// Here the incoming scene is captured, so onEnter skips hideOutShowIn and the outgoing scene stays
// visible until finish.
void TransitionProgressInOut::setupProgress() {
    sceneToBeModified = inScene;
    from = 0;
    to = 100;
}

} // namespace ge
