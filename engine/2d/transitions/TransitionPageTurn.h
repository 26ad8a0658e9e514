// ge::TransitionPageTurn: the outgoing scene turns away like the page of a book, uncovering the
// incoming scene; backwards, the incoming scene turns in over the outgoing one. Each scene is
// drawn through its own grid node; the curl is a page-turn grid action on one of them.
// Main thread only.
#pragma once

#include "2d/transitions/TransitionScene.h"
#include "math/Size.h"

namespace ge {

class NodeGrid;

class TransitionPageTurn : public TransitionScene {
public:
    // Null for a null incoming scene or for the scene already running.
    static TransitionPageTurn* create(float duration, Scene* scene, bool backwards);
    ~TransitionPageTurn() override;

    // Stores the direction first: the base initialiser asks for the draw order.
    bool initWithDuration(float duration, Scene* scene, bool backwards);
    // The curl over the transition's duration; played from its end when backwards.
    ActionInterval* actionWithSize(const Size& gridSize);
    bool isBackwards() const { return back; }

    void onEnter() override;
    void onExit() override;
    // The flat page below, the turning one above.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    NodeGrid* getInProxy() const { return inSceneProxy; }
    NodeGrid* getOutProxy() const { return outSceneProxy; }

protected:
    TransitionPageTurn();

    // The incoming scene is on top when it is the one turning (backwards).
    void setSceneDrawOrder() override;

    RefPtr<NodeGrid> inSceneProxy;
    RefPtr<NodeGrid> outSceneProxy;
    bool back = false;
};

} // namespace ge
