// ge::TransitionSlideInL and its R, T and B kinds. Main thread only.
#include "2d/transitions/TransitionSlideIn.h"

#include <new>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionTransform.h"
#include "base/Director.h"

namespace ge {

namespace {
// The incoming scene starts half a point inside the window and the outgoing one ends half a
// point short of leaving it.
constexpr float kSlideInset = 0.5f;

Size slideWindowSize() {
    return Director::getInstance()->getWinSize();
}
} // namespace

TransitionSlideInL* TransitionSlideInL::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionSlideInL(), duration, scene);
}

// The base enters first, then the incoming scene is put at its start, then both scenes are set
// moving. initScenePositions, action and the ease are virtual, so the R, T and B kinds reuse this
// method and change only the direction and the draw order.
void TransitionSlideInL::onEnter() {
    TransitionScene::onEnter();
    initScenePositions();
    ActionInterval* in = action();
    ActionInterval* out = action();
    // Each scene gets an action of its own, since a running action keeps the state of one target.
    // Equal offsets under the same ease keep the two scenes abreast all the way.
    runEffect(inScene, easeActionWithAction(in));
    // Only the outgoing scene's sequence carries finish, so the hand-over is asked for once, after
    // its move is complete.
    runEffect(outScene, Sequence::create(easeActionWithAction(out), makeCall(&TransitionScene::finish), nullptr));
}

ActionInterval* TransitionSlideInL::easeActionWithAction(ActionInterval* move) {
    return EaseOut::create(move, 2.0f);
}

ActionInterval* TransitionSlideInL::action() {
    // With a window 960 wide the offset is 959.5: the incoming scene goes from -959.5 to exactly
    // 0, the outgoing one from 0 to 959.5.
    return MoveBy::create(duration, Vec2(slideWindowSize().width - kSlideInset, 0.0f));
}

void TransitionSlideInL::setSceneDrawOrder() {
    isInSceneOnTop_ = false;
}

void TransitionSlideInL::initScenePositions() {
    // This must stay the exact negative of the offset in action(), or the incoming scene would not
    // land on 0; a kind that overrides one has to override the other.
    inScene->setPosition(-(slideWindowSize().width - kSlideInset), 0.0f);
}

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionSlideInR(), duration, scene);
}

ActionInterval* TransitionSlideInR::action() {
    return MoveBy::create(duration, Vec2(-(slideWindowSize().width - kSlideInset), 0.0f));
}

void TransitionSlideInR::setSceneDrawOrder() {
    isInSceneOnTop_ = true;
}

void TransitionSlideInR::initScenePositions() {
    inScene->setPosition(slideWindowSize().width - kSlideInset, 0.0f);
}

TransitionSlideInT* TransitionSlideInT::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionSlideInT(), duration, scene);
}

ActionInterval* TransitionSlideInT::action() {
    // The incoming scene starts above the window, so both scenes move down, towards smaller y.
    return MoveBy::create(duration, Vec2(0.0f, -(slideWindowSize().height - kSlideInset)));
}

void TransitionSlideInT::setSceneDrawOrder() {
    isInSceneOnTop_ = false;
}

void TransitionSlideInT::initScenePositions() {
    inScene->setPosition(0.0f, slideWindowSize().height - kSlideInset);
}

TransitionSlideInB* TransitionSlideInB::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionSlideInB(), duration, scene);
}

ActionInterval* TransitionSlideInB::action() {
    return MoveBy::create(duration, Vec2(0.0f, slideWindowSize().height - kSlideInset));
}

void TransitionSlideInB::setSceneDrawOrder() {
    isInSceneOnTop_ = true;
}

void TransitionSlideInB::initScenePositions() {
    inScene->setPosition(0.0f, -(slideWindowSize().height - kSlideInset));
}

} // namespace ge
