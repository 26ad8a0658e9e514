// ge::TransitionPageTurn: the two scenes' grids, their draw order and the curl. Main thread only.
#include "2d/transitions/TransitionPageTurn.h"

#include <new>

#include "2d/actions/ActionGrid.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionPageTurn3D.h"
#include "2d/effects/NodeGrid.h"
#include "base/Director.h"

namespace ge {

// Written out because initWithDuration takes the direction as a third argument here. A failed
// initialisation deletes the object before it reaches the autorelease pool.
TransitionPageTurn* TransitionPageTurn::create(float duration, Scene* scene, bool backwards) {
    auto* transition = new (std::nothrow) TransitionPageTurn();
    if (transition && transition->initWithDuration(duration, scene, backwards)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

TransitionPageTurn::TransitionPageTurn() : inSceneProxy(createProxy()), outSceneProxy(createProxy()) {}

TransitionPageTurn::~TransitionPageTurn() = default;

bool TransitionPageTurn::initWithDuration(float seconds, Scene* scene, bool backwards) {
    back = backwards;
    // A transition without an incoming scene could never hand over: it fails as the base does.
    return TransitionScene::initWithDuration(seconds, scene);
}

// Runs inside the base initialiser, so back must already hold its value. The draw method below
// reads the flag.
void TransitionPageTurn::setSceneDrawOrder() {
    isInSceneOnTop_ = back;
}

ActionInterval* TransitionPageTurn::actionWithSize(const Size& gridSize) {
    ActionInterval* turn = PageTurn3D::create(duration, gridSize);
    return back ? ReverseTime::create(turn) : turn;
}

void TransitionPageTurn::onEnter() {
    TransitionScene::onEnter();
    if (!inSceneProxy || !outSceneProxy) return;
    // The proxies are not children of the transition, so nothing enters or leaves them on its
    // behalf: they get their target and onEnter here, and onExit undoes both through detachProxy.
    inSceneProxy->setTarget(inScene);
    outSceneProxy->setTarget(outScene);
    inSceneProxy->onEnter();
    outSceneProxy->onEnter();

    const Size window = Director::getInstance()->getWinSize();
    // The longer side gets 16 cells: a 1024 by 768 window is cut into squares of 64. A square
    // window takes the 12 by 16 grid.
    const Size gridSize = window.width > window.height ? Size(16, 12) : Size(12, 16);
    ActionInterval* turn = actionWithSize(gridSize);
    if (!back) {
        // Finish only schedules the change of scene for a later tick, so StopGrid after it still
        // runs in this sequence.
        outSceneProxy->runAction(
            Sequence::create(turn, makeCall(&TransitionScene::finish), StopGrid::create(), nullptr));
    } else {
        // Shown only once the reversed curl has bent it: its first frame is not the flat page.
        inSceneProxy->setVisible(false);
        inSceneProxy->runAction(Sequence::create(Show::create(), turn, makeCall(&TransitionScene::finish),
                                                 StopGrid::create(), nullptr));
    }
}

void TransitionPageTurn::onExit() {
    // The proxies let go of the scenes before the base passes the exit on to them.
    detachProxy(outSceneProxy);
    detachProxy(inSceneProxy);
    TransitionScene::onExit();
}

void TransitionPageTurn::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Calls Scene's draw and not TransitionScene's, which would also visit both scenes directly
    // and draw them a second time without their grids.
    Scene::draw(renderer, transform, flags);
    NodeGrid* first = isInSceneOnTop_ ? outSceneProxy : inSceneProxy;
    NodeGrid* second = isInSceneOnTop_ ? inSceneProxy : outSceneProxy;
    if (first) first->visit(renderer, transform, flags);
    if (second) second->visit(renderer, transform, flags);
}

} // namespace ge
