// ge::TransitionScene and ge::TransitionSceneOriented. Main thread only.
#include "2d/transitions/TransitionScene.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <new>

#include "2d/actions/Action.h"
#include "2d/actions/ActionInstant.h"
#include "2d/effects/NodeGrid.h"
#include "2d/effects/RenderTexture.h"
#include "2d/node/NodeSubtree.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"

namespace ge {

namespace {
// Marks the actions a transition runs on its scenes.
constexpr int32_t kTransitionEffectTag = static_cast<int32_t>(0x7E5CE4E5);

// The switch acts on the director's one dispatcher, not on a single scene: onEnter turns it off
// and onExit must turn it on again, or input would stay dead after the transition.
void transitionSetInputEnabled(bool on) {
    Director* director = Director::getInstance();
    if (director && director->getEventDispatcher()) director->getEventDispatcher()->setEnabled(on);
}

// Back to the plain pose the scene had before the effect moved, scaled, turned or tilted it.
void transitionResetPose(Scene* scene, bool visible) {
    if (!scene) return;
    scene->setVisible(visible);
    scene->setPosition(0.0f, 0.0f);
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    scene->setAdditionalTransform(nullptr);
}
} // namespace

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createWith(new (std::nothrow) TransitionScene(), duration, scene);
}

TransitionScene::~TransitionScene() = default;

bool TransitionScene::initWithDuration(float seconds, Scene* scene) {
    Director* director = Director::getInstance();
    Scene* running = director ? director->getRunningScene() : nullptr;
    // A transition retains its incoming scene and hands it to the director: it must be one,
    // and not the scene it leaves.
    if (!scene || scene == running) return false;
    if (!Scene::init()) return false;
    duration = seconds;
    inScene = scene;
    // With no scene running yet, an empty one stands for the outgoing scene, so the effects have
    // two scenes to work on.
    outScene = running ? running : Scene::create();
    if (!outScene) {
        inScene = nullptr;
        return false;
    }
    // A virtual call in the middle of initialisation: an override can rely only on state set
    // before the base initialiser, as TransitionPageTurn does with its direction.
    setSceneDrawOrder();
    return true;
}

void TransitionScene::setSceneDrawOrder() {
    isInSceneOnTop_ = true;
}

// Guards the passing on of scene events. If the scene is this transition, lies above it or holds
// it in its subtree, an event sent to that scene could come back here, so the callers skip it.
bool TransitionScene::standsApart(const Scene* scene) const {
    if (!scene) return false;
    if (isSelfOrAncestor(scene) || nodeSubtreeHolds(scene, this)) {
        log("TransitionScene: a scene it shows holds the transition; its enter and exit are not passed on");
        return false;
    }
    return true;
}

// The incoming scene is entered fully now, so it is live during the effect. The outgoing one is
// only told that its exit begins; its own onExit waits for the transition's. Subclasses call this
// before they pose the scenes or run actions.
void TransitionScene::onEnter() {
    Scene::onEnter();
    transitionSetInputEnabled(false);
    if (standsApart(outScene)) outScene->onExitTransitionDidStart();
    if (standsApart(inScene)) inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    transitionSetInputEnabled(true);
    // Stops only actions started through runEffect; those the scenes run themselves go on. The
    // incoming scene outlives the transition, and an effect left on it would keep moving it.
    for (Scene* scene : {inScene.get(), outScene.get()}) {
        if (scene) scene->stopAllActionsByTag(kTransitionEffectTag);
    }
    // The outgoing scene leaves before the incoming one hears that the transition is over.
    if (standsApart(outScene)) outScene->onExit();
    if (standsApart(inScene)) inScene->onEnterTransitionDidFinish();
}

void TransitionScene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A visit that arrives while one is under way, as when a shown scene contains this transition,
    // is dropped instead of recursing.
    const VisitGuard guard(*this);
    if (guard.entered()) Scene::visit(renderer, parentTransform, parentFlags);
}

void TransitionScene::runEffect(Scene* scene, Action* action) {
    if (!scene || !action) return;
    action->setTag(kTransitionEffectTag);
    scene->runAction(action);
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // The flag is copied from the director in replaceWithInScene, so the outgoing scene is cleaned
    // up only if the director asked for that at the hand-over.
    if (isSendCleanupToScene && standsApart(outScene)) outScene->cleanup();
}

void TransitionScene::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Scene::draw(renderer, transform, flags);
    // The scene visited second lies on top. An incoming scene on top is the default;
    // setSceneDrawOrder changes it.
    Scene* first = isInSceneOnTop_ ? outScene : inScene;
    Scene* second = isInSceneOnTop_ ? inScene : outScene;
    if (first) first->visit(renderer, transform, flags);
    if (second) second->visit(renderer, transform, flags);
}

// May be called at any point of an effect, also when one could not start: both poses are reset, so
// the incoming scene does not keep a half-done position or scale.
void TransitionScene::finish() {
    transitionResetPose(inScene, true);
    transitionResetPose(outScene, false);
    // The hand-over waits for the next tick: finish runs inside an action of this transition.
    schedule(GE_SCHEDULE_SELECTOR(TransitionScene::replaceWithInScene), 0.0f);
}

void TransitionScene::replaceWithInScene(float) {
    // An interval of 0 fires on every tick, so the callback removes itself first and the
    // replacement happens once.
    unschedule(GE_SCHEDULE_SELECTOR(TransitionScene::replaceWithInScene));
    Director* director = Director::getInstance();
    if (!director || !inScene) return;
    // Read before replaceScene, because the cleanup that uses it can follow from that call.
    isSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(inScene);
    // Undoes the hiding done by finish, so an outgoing scene that someone still keeps can be shown
    // again.
    if (outScene) outScene->setVisible(true);
}

// The callback holds a weak handle, not the transition: an action on a scene cannot keep the
// transition alive, and a call that comes after the handle has expired does nothing.
CallFunc* TransitionScene::makeCall(void (TransitionScene::*method)()) {
    std::weak_ptr<TransitionScene*> handle = liveHandle;
    return CallFunc::create([handle, method] {
        if (std::shared_ptr<TransitionScene*> live = handle.lock()) ((*live)->*method)();
    });
}

// The texture is as large as the window and centred on it, so a snapshot covers the scene it was
// taken from. It carries depth and stencil as well as colour; callers must handle null.
RenderTexture* TransitionScene::createWindowTexture() {
    const Size size = Director::getInstance()->getWinSize();
    RenderTexture* texture = RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height),
                                                   Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES);
    if (!texture) return nullptr;
    texture->getSprite()->setAnchorPoint(Vec2(0.5f, 0.5f));
    texture->setPosition(size.width / 2, size.height / 2);
    texture->setAnchorPoint(Vec2(0.5f, 0.5f));
    return texture;
}

RefPtr<NodeGrid> TransitionScene::createProxy() {
    return NodeGrid::create();
}

void TransitionScene::detachProxy(NodeGrid* proxy) {
    if (!proxy) return;
    // Actions stop first, while the proxy still has its target; then the scene is released and the
    // proxy leaves.
    proxy->stopAllActions();
    proxy->setTarget(nullptr);
    proxy->onExit();
}

// The swap in mid-effect. Unlike finish it changes only visibility: poses stay as they are and no
// hand-over is scheduled.
void TransitionScene::hideOutShowIn() {
    if (inScene) inScene->setVisible(true);
    if (outScene) outScene->setVisible(false);
}

// [SECTION] TransitionSceneOriented

TransitionSceneOriented* TransitionSceneOriented::create(float duration, Scene* scene, int32_t orientation) {
    auto* transition = new (std::nothrow) TransitionSceneOriented();
    if (transition && transition->initWithDuration(duration, scene, orientation)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

// The orientation is stored after the base has succeeded, so a setSceneDrawOrder override could
// not read it yet; onEnter can.
bool TransitionSceneOriented::initWithDuration(float seconds, Scene* scene, int32_t value) {
    if (!TransitionScene::initWithDuration(seconds, scene)) return false;
    orientation = value;
    return true;
}

} // namespace ge
