// Transitions that break the outgoing scene into tiles: switching tiles off in random order
// (TurnOffTiles), splitting the picture into three columns or rows that slide apart and join
// again on the incoming scene (SplitCols, SplitRows), and fading tiles out in a sweep towards a
// corner or an edge (FadeTR, FadeBL, FadeUp, FadeDown). The animated scene is drawn through a grid
// node the transition owns. Main thread only.
#pragma once

#include "2d/transitions/TransitionScene.h"
#include "math/Size.h"

namespace ge {

class NodeGrid;

// The grid of the turn-off and fade-tile kinds: 12 rows, and as many columns as the window's
// aspect gives (truncated).
Size transitionTileGridSize();

class TransitionTurnOffTiles : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionTurnOffTiles* create(float duration, Scene* scene);
    ~TransitionTurnOffTiles() override;

    // The action itself: the tiles go off at an even pace.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    void onEnter() override;
    void onExit() override;
    // The incoming scene below, the outgoing scene's tiles above.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    NodeGrid* getProxy() const { return outSceneProxy; }

protected:
    TransitionTurnOffTiles();

    void setSceneDrawOrder() override;

    RefPtr<NodeGrid> outSceneProxy;
};

class TransitionSplitCols : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionSplitCols* create(float duration, Scene* scene);
    ~TransitionSplitCols() override;

    // Three columns sliding apart over half the duration.
    virtual ActionInterval* action();
    // Eases in and out (rate 3) over the whole split and join.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    void onEnter() override;
    void onExit() override;
    // Only the proxy: the outgoing scene while splitting, the incoming one while joining.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    NodeGrid* getProxy() const { return gridProxy; }

protected:
    TransitionSplitCols();

    // Between the halves: the proxy shows the incoming scene from now on.
    void retargetGridToInScene();

    RefPtr<NodeGrid> gridProxy;
};

class TransitionSplitRows : public TransitionSplitCols {
public:
    static TransitionSplitRows* create(float duration, Scene* scene);

    // Three rows sliding apart over half the duration.
    ActionInterval* action() override;

protected:
    TransitionSplitRows() = default;
};

class TransitionFadeTR : public TransitionScene, public TransitionEaseScene {
public:
    static TransitionFadeTR* create(float duration, Scene* scene);
    ~TransitionFadeTR() override;

    // Tiles fading out towards the top right, over the whole duration.
    virtual ActionInterval* actionWithSize(const Size& gridSize);
    // The action itself.
    ActionInterval* easeActionWithAction(ActionInterval* action) override;

    void onEnter() override;
    void onExit() override;
    // The incoming scene below, the outgoing scene's tiles above.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    NodeGrid* getProxy() const { return outSceneProxy; }

protected:
    TransitionFadeTR();

    void setSceneDrawOrder() override;

    RefPtr<NodeGrid> outSceneProxy;
};

class TransitionFadeBL : public TransitionFadeTR {
public:
    static TransitionFadeBL* create(float duration, Scene* scene);
    // Towards the bottom left.
    ActionInterval* actionWithSize(const Size& gridSize) override;

protected:
    TransitionFadeBL() = default;
};

class TransitionFadeUp : public TransitionFadeTR {
public:
    static TransitionFadeUp* create(float duration, Scene* scene);
    // Upwards.
    ActionInterval* actionWithSize(const Size& gridSize) override;

protected:
    TransitionFadeUp() = default;
};

class TransitionFadeDown : public TransitionFadeTR {
public:
    static TransitionFadeDown* create(float duration, Scene* scene);
    // Downwards.
    ActionInterval* actionWithSize(const Size& gridSize) override;

protected:
    TransitionFadeDown() = default;
};

} // namespace ge
