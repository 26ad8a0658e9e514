// ge::TransitionScene: a scene the director runs for a while in place of the next one. It holds
// the outgoing and the incoming scene, gives each its enter and exit notifications once, keeps
// input switched off meanwhile, draws both, and at the end hands the director the incoming
// scene. ge::TransitionSceneOriented adds the orientation of the flips, ge::TransitionEaseScene
// the ease wrapper some kinds put around their movement. The kinds live beside this file.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "2d/node/Scene.h"
#include "base/RefPtr.h"

namespace ge {

class Action;
class ActionInterval;
class CallFunc;
class NodeGrid;
class RenderTexture;

class TransitionScene : public Scene {
public:
    // Null for a null incoming scene or for the scene already running.
    static TransitionScene* create(float duration, Scene* scene);

    ~TransitionScene() override;

    // False for a null incoming scene or for the scene already running.
    bool initWithDuration(float duration, Scene* scene);

    // Resets both scenes and hands over to the incoming one on the next scheduler tick.
    void finish();
    // Incoming scene visible, outgoing scene hidden.
    void hideOutShowIn();
    // The incoming scene draws above the outgoing one by default.
    virtual void setSceneDrawOrder();

    Scene* getInScene() const { return inScene; }
    Scene* getOutScene() const { return outScene; }
    float getDuration() const { return duration; }
    bool isInSceneOnTop() const { return isInSceneOnTop_; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Every kind's drawing of the two scenes runs inside this visit, which a scene that holds
    // the transition does not enter again.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Scene::visit;

protected:
    TransitionScene() = default;

    // The two scenes are links outside the tree: one that holds the transition (a script put
    // it there) would lead its enter, exit and cleanup back into it without end, so it is
    // given none of them (logged).
    bool standsApart(const Scene* scene) const;

    // The create of every kind: the new transition autoreleased once initialised, else null.
    template <class T>
    static T* createWith(T* transition, float duration, Scene* scene) {
        if (transition && transition->initWithDuration(duration, scene)) {
            transition->autorelease();
            return transition;
        }
        delete transition;
        return nullptr;
    }

    // Scheduled by finish: gives the director the incoming scene.
    void replaceWithInScene(float dt);
    // An action calling the method while this transition lives: the scenes may outlive it with
    // the effect's actions still on them when the director leaves it in the middle.
    CallFunc* makeCall(void (TransitionScene::*method)());
    // Runs one of the effect's actions on one of the two scenes. Those still running when the
    // transition exits (the director left it before its end) are stopped there: they would keep
    // the scenes and the action manager holding each other for good.
    static void runEffect(Scene* scene, Action* action);
    // A window-sized render texture centred on the window, for the kinds that show snapshots;
    // null when none can be made.
    static RenderTexture* createWindowTexture();
    // A new grid node the transition draws a scene through; null when none is made.
    static RefPtr<NodeGrid> createProxy();
    // The proxy stops its actions, forgets its scene and exits: an action left on it (the
    // director left the transition before its end) would keep it in the action manager.
    static void detachProxy(NodeGrid* proxy);
    RefPtr<Scene> inScene;
    RefPtr<Scene> outScene;
    float duration = 0.0f;
    bool isInSceneOnTop_ = false;
    bool isSendCleanupToScene = false;
    std::shared_ptr<TransitionScene*> liveHandle = std::make_shared<TransitionScene*>(this);
};

// Kinds whose turn has a direction; the flips read the orientation.
class TransitionSceneOriented : public TransitionScene {
public:
    static TransitionSceneOriented* create(float duration, Scene* scene, int32_t orientation);

    using TransitionScene::initWithDuration;
    bool initWithDuration(float duration, Scene* scene, int32_t orientation);
    int32_t getOrientation() const { return orientation; }

protected:
    TransitionSceneOriented() = default;

    int32_t orientation = 0;
};

// The ease a kind puts around its main movement.
class TransitionEaseScene {
public:
    virtual ~TransitionEaseScene() = default;
    virtual ActionInterval* easeActionWithAction(ActionInterval* action) = 0;
};

} // namespace ge
