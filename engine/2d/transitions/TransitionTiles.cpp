// The tile, split and fade-tile transitions. Main thread only.
#include "2d/transitions/TransitionTiles.h"

#include <new>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionGrid.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTiledGrid.h"
#include "2d/effects/NodeGrid.h"
#include "base/Director.h"

namespace ge {

// The columns are cut to a whole number: a 1920 by 1080 window has an aspect of about 1.78, 12
// times that is 21.33, and the grid becomes 21 by 12. At 960 by 640 it is exactly 18 by 12.
Size transitionTileGridSize() {
    const Size window = Director::getInstance()->getWinSize();
    const float aspect = window.width / window.height;
    return Size(static_cast<float>(static_cast<int>(12.0f * aspect)), 12.0f);
}

namespace {
// The proxy shows the scene and plays the effect, then the hand-over, then the grid goes off.
void runThroughProxy(NodeGrid* proxy, Scene* scene, ActionInterval* effect, CallFunc* finish) {
    // The target is set before the proxy is entered and its action starts, so the effect has a
    // scene to show from its first frame. The enter is given by hand here and is matched by the
    // exit in detachProxy.
    proxy->setTarget(scene);
    proxy->onEnter();
    // finish only schedules the hand-over for the next scheduler tick, so the sequence still gets
    // to StopGrid after it.
    proxy->runAction(Sequence::create(effect, finish, StopGrid::create(), nullptr));
}

// What a tile kind draws: the incoming scene, the outgoing scene's tiles above it.
void drawBelowProxy(bool inSceneOnTop, Scene* inScene, NodeGrid* proxy, Renderer* renderer, const Mat4& transform,
                    uint32_t flags) {
    // The one visited later is drawn over the other, so the flag only swaps the order of the two
    // visits.
    if (inSceneOnTop) {
        if (proxy) proxy->visit(renderer, transform, flags);
        if (inScene) inScene->visit(renderer, transform, flags);
    } else {
        if (inScene) inScene->visit(renderer, transform, flags);
        if (proxy) proxy->visit(renderer, transform, flags);
    }
}
} // namespace

// [SECTION] TransitionTurnOffTiles

TransitionTurnOffTiles* TransitionTurnOffTiles::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionTurnOffTiles(), duration, scene);
}

// The proxy is made with the transition, but it gets its scene only in onEnter.
TransitionTurnOffTiles::TransitionTurnOffTiles() : outSceneProxy(createProxy()) {}

// Defined here because the header only forward-declares NodeGrid, while this file sees the whole
// type that releasing the proxy needs.
TransitionTurnOffTiles::~TransitionTurnOffTiles() = default;

void TransitionTurnOffTiles::setSceneDrawOrder() {
    isInSceneOnTop_ = false;
}

ActionInterval* TransitionTurnOffTiles::easeActionWithAction(ActionInterval* action) {
    return action;
}

// The base enters first; then the outgoing scene is shown through the proxy, whose tiles go off
// over the whole duration before finish is called.
void TransitionTurnOffTiles::onEnter() {
    TransitionScene::onEnter();
    if (!outSceneProxy) return;
    ActionInterval* tiles = TurnOffTiles::create(duration, transitionTileGridSize());
    runThroughProxy(outSceneProxy, outScene, easeActionWithAction(tiles), makeCall(&TransitionScene::finish));
}

// The reverse of onEnter: the proxy, set up last, lets go of the outgoing scene before the base
// does its own exit work.
void TransitionTurnOffTiles::onExit() {
    detachProxy(outSceneProxy);
    TransitionScene::onExit();
}

void TransitionTurnOffTiles::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Scene::draw is called rather than TransitionScene::draw, which draws both scenes itself: the
    // outgoing scene would then also appear whole, and the tiles that went off would uncover
    // nothing.
    Scene::draw(renderer, transform, flags);
    drawBelowProxy(isInSceneOnTop_, inScene, outSceneProxy, renderer, transform, flags);
}

// [SECTION] TransitionSplitCols and TransitionSplitRows

TransitionSplitCols* TransitionSplitCols::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionSplitCols(), duration, scene);
}

TransitionSplitCols::TransitionSplitCols() : gridProxy(createProxy()) {}

TransitionSplitCols::~TransitionSplitCols() = default;

// Half the duration, because onEnter plays this action forwards and then reversed: a transition of
// 1 second splits for 0.5 and joins for 0.5.
ActionInterval* TransitionSplitCols::action() {
    return SplitCols::create(duration / 2.0f, 3);
}

ActionInterval* TransitionSplitCols::easeActionWithAction(ActionInterval* action) {
    return EaseInOut::create(action, 3.0f);
}

void TransitionSplitCols::retargetGridToInScene() {
    if (gridProxy) gridProxy->setTarget(inScene);
}

// The proxy starts on the outgoing scene, and a call in the middle of the sequence moves it to the
// incoming one. action() is virtual, so the row kind runs through the same steps.
void TransitionSplitCols::onEnter() {
    TransitionScene::onEnter();
    if (!gridProxy) return;
    ActionInterval* split = action();
    // The scene is swapped between the two halves, when the strips are furthest apart, so the
    // change does not show in a joined picture. The cast is needed because makeCall takes a method
    // of TransitionScene; calling through it is valid since this object is a TransitionSplitCols.
    ActionInterval* seq = Sequence::create(
        split, makeCall(static_cast<void (TransitionScene::*)()>(&TransitionSplitCols::retargetGridToInScene)),
        split->reverse(), nullptr);
    // One ease goes around the whole sequence, so the speed is shaped over split and join together
    // and not anew for each half.
    runThroughProxy(gridProxy, outScene, easeActionWithAction(seq), makeCall(&TransitionScene::finish));
}

void TransitionSplitCols::onExit() {
    detachProxy(gridProxy);
    TransitionScene::onExit();
}

void TransitionSplitCols::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    // Neither scene is visited directly: a whole picture drawn beside the proxy would show through
    // the gaps between the strips.
    if (gridProxy) gridProxy->visit(renderer, transform, flags);
}

TransitionSplitRows* TransitionSplitRows::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionSplitRows(), duration, scene);
}

// This is the only difference from the columns: the inherited onEnter takes both the split and its
// reverse from this action.
ActionInterval* TransitionSplitRows::action() {
    return SplitRows::create(duration / 2.0f, 3);
}

// [SECTION] TransitionFadeTR and its kinds

TransitionFadeTR* TransitionFadeTR::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionFadeTR(), duration, scene);
}

TransitionFadeTR::TransitionFadeTR() : outSceneProxy(createProxy()) {}

TransitionFadeTR::~TransitionFadeTR() = default;

void TransitionFadeTR::setSceneDrawOrder() {
    isInSceneOnTop_ = false;
}

// The BL, Up and Down kinds override only this method; the proxy, the enter and exit steps and the
// drawing are shared.
ActionInterval* TransitionFadeTR::actionWithSize(const Size& gridSize) {
    return FadeOutTRTiles::create(duration, gridSize);
}

ActionInterval* TransitionFadeTR::easeActionWithAction(ActionInterval* action) {
    return action;
}

void TransitionFadeTR::onEnter() {
    TransitionScene::onEnter();
    if (!outSceneProxy) return;
    // The virtual call picks the direction of the sweep, while the grid size is the same for every
    // kind here.
    ActionInterval* fade = actionWithSize(transitionTileGridSize());
    runThroughProxy(outSceneProxy, outScene, easeActionWithAction(fade), makeCall(&TransitionScene::finish));
}

void TransitionFadeTR::onExit() {
    detachProxy(outSceneProxy);
    TransitionScene::onExit();
}

void TransitionFadeTR::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // As with the turn-off tiles, the base transition's own drawing is skipped, so the outgoing
    // scene appears only as tiles.
    Scene::draw(renderer, transform, flags);
    drawBelowProxy(isInSceneOnTop_, inScene, outSceneProxy, renderer, transform, flags);
}

TransitionFadeBL* TransitionFadeBL::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionFadeBL(), duration, scene);
}

ActionInterval* TransitionFadeBL::actionWithSize(const Size& gridSize) {
    return FadeOutBLTiles::create(duration, gridSize);
}

TransitionFadeUp* TransitionFadeUp::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionFadeUp(), duration, scene);
}

ActionInterval* TransitionFadeUp::actionWithSize(const Size& gridSize) {
    return FadeOutUpTiles::create(duration, gridSize);
}

TransitionFadeDown* TransitionFadeDown::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionFadeDown(), duration, scene);
}

ActionInterval* TransitionFadeDown::actionWithSize(const Size& gridSize) {
    return FadeOutDownTiles::create(duration, gridSize);
}

} // namespace ge
