// ge::TransitionRotoZoom, ge::TransitionJumpZoom and ge::TransitionShrinkGrow. Main thread only.
#include "2d/transitions/TransitionZoom.h"

#include <new>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionTransform.h"
#include "base/Director.h"

namespace ge {

TransitionRotoZoom* TransitionRotoZoom::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionRotoZoom(), duration, scene);
}

// With a duration of 2 seconds the outgoing scene shrinks and turns during the first second and
// then waits; the incoming one waits for the first second, grows during the next, and finish
// follows at 2.
void TransitionRotoZoom::onEnter() {
    TransitionScene::onEnter();
    // Tiny but not zero, because the growth is a multiplication: the reversed ScaleBy has a factor
    // of 1000, which brings 0.001 back to 1. From zero it could never grow.
    inScene->setScale(0.001f);
    outScene->setScale(1.0f);
    // Both scenes scale and turn about their middle.
    inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    outScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    const float half = duration / 2;
    ActionInterval* rotozoom = Sequence::create(
        Spawn::create(ScaleBy::create(half, 0.001f), RotateBy::create(half, 720.0f), nullptr), DelayTime::create(half),
        nullptr);
    runEffect(outScene, rotozoom);
    // The reverse is a separate action with the steps in opposite order, so the wait comes first
    // and the two turns of 720 degrees run backwards.
    runEffect(inScene, Sequence::create(rotozoom->reverse(), makeCall(&TransitionScene::finish), nullptr));
}

TransitionJumpZoom* TransitionJumpZoom::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionJumpZoom(), duration, scene);
}

// Four equal quarters: the outgoing scene shrinks to half size, then hops out to the left; the
// incoming one waits for both, hops in from the right, then grows to full size. With 4 seconds,
// its hop runs from 2 to 3 and its growth from 3 to 4.
void TransitionJumpZoom::onEnter() {
    TransitionScene::onEnter();
    const Size size = Director::getInstance()->getWinSize();
    inScene->setScale(0.5f);
    inScene->setPosition(size.width, 0.0f);
    inScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    outScene->setAnchorPoint(Vec2(0.5f, 0.5f));
    const float quarter = duration / 4;
    // For a window 960 wide this is two hops of 480 each, 240 high. The incoming scene starts at x
    // 960 and so lands on 0, while the outgoing one ends at -960.
    ActionInterval* jump = JumpBy::create(quarter, Vec2(-size.width, 0.0f), size.width / 4, 2);
    ActionInterval* scaleIn = ScaleTo::create(quarter, 1.0f);
    ActionInterval* scaleOut = ScaleTo::create(quarter, 0.5f);
    runEffect(outScene, Sequence::create(scaleOut, jump, nullptr));
    // The incoming scene hops with its own copy: the two uses follow one another, and a shared
    // object would hand its target over within the frame both reach the middle.
    runEffect(inScene, Sequence::create(DelayTime::create(duration / 2), Sequence::create(jump->clone(), scaleIn, nullptr),
                                        makeCall(&TransitionScene::finish), nullptr));
}

TransitionShrinkGrow* TransitionShrinkGrow::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionShrinkGrow(), duration, scene);
}

// Both scenes scale at the same time over the whole duration and under the same ease, so either
// could carry finish; the outgoing one does.
void TransitionShrinkGrow::onEnter() {
    TransitionScene::onEnter();
    inScene->setScale(0.001f);
    outScene->setScale(1.0f);
    // The scenes scale about different points: in a window 960 wide the incoming one grows around
    // x 640 and the outgoing one shrinks towards x 320. The float divisor keeps 2 / 3 from
    // becoming integer zero.
    inScene->setAnchorPoint(Vec2(2 / 3.0f, 0.5f));
    outScene->setAnchorPoint(Vec2(1 / 3.0f, 0.5f));
    runEffect(inScene, easeActionWithAction(ScaleTo::create(duration, 1.0f)));
    runEffect(outScene, Sequence::create(easeActionWithAction(ScaleTo::create(duration, 0.01f)),
                                         makeCall(&TransitionScene::finish), nullptr));
}

ActionInterval* TransitionShrinkGrow::easeActionWithAction(ActionInterval* action) {
    return EaseOut::create(action, 2.0f);
}

} // namespace ge
