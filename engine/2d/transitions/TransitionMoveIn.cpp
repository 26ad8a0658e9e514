// ge::TransitionMoveInL and its R, T and B kinds. Main thread only.
#include "2d/transitions/TransitionMoveIn.h"

#include <new>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionTransform.h"
#include "base/Director.h"

namespace ge {

TransitionMoveInL* TransitionMoveInL::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionMoveInL(), duration, scene);
}

// The scene is put off screen before the move runs, as the move is given just its end point.
// Finish follows the eased move in the same sequence, so it comes when the scene is in place.
void TransitionMoveInL::onEnter() {
    TransitionScene::onEnter();
    initScenePositions();
    ActionInterval* move = action();
    runEffect(inScene, Sequence::create(easeActionWithAction(move), makeCall(&TransitionScene::finish), nullptr));
}

// The target is the origin whichever edge the scene comes from, which is why the R, T and B kinds
// override only initScenePositions.
ActionInterval* TransitionMoveInL::action() {
    return MoveTo::create(duration, Vec2(0.0f, 0.0f));
}

ActionInterval* TransitionMoveInL::easeActionWithAction(ActionInterval* move) {
    return EaseOut::create(move, 2.0f);
}

void TransitionMoveInL::initScenePositions() {
    // One full window width to the left: in a window 800 wide the scene starts at x = -800 and
    // travels 800 to the right.
    inScene->setPosition(-Director::getInstance()->getWinSize().width, 0.0f);
}

TransitionMoveInR* TransitionMoveInR::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionMoveInR(), duration, scene);
}

void TransitionMoveInR::initScenePositions() {
    inScene->setPosition(Director::getInstance()->getWinSize().width, 0.0f);
}

TransitionMoveInT* TransitionMoveInT::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionMoveInT(), duration, scene);
}

void TransitionMoveInT::initScenePositions() {
    // The y axis points up, so a positive height lies above the top edge and a negative one below
    // the bottom.
    inScene->setPosition(0.0f, Director::getInstance()->getWinSize().height);
}

TransitionMoveInB* TransitionMoveInB::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionMoveInB(), duration, scene);
}

void TransitionMoveInB::initScenePositions() {
    inScene->setPosition(0.0f, -Director::getInstance()->getWinSize().height);
}

} // namespace ge
