// ge::Director: the one process-wide object that drives frames. It owns the scheduler, the
// action manager, the event dispatcher, the renderer, the texture cache and the console, holds
// the GL view and keeps the scene stack; ge::DisplayLinkDirector runs one frame per call of
// mainLoop from the frame driver. Main thread only.
// Declared here in base so that every layer may ask the director for its services (forward
// declarations only); the implementation, which drives every layer, is in core/Director.cpp.
#pragma once


#include <cstdint>
#include <deque>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Vector.h"
#include "math/Mat4.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class Director : public Ref {
public:
    enum class Projection : int32_t {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    enum class MatrixStackType : int32_t {
        MATRIX_STACK_MODELVIEW = 0,
        MATRIX_STACK_PROJECTION = 1,
        MATRIX_STACK_TEXTURE = 2,
    };

    static const char* EVENT_PROJECTION_CHANGED;
    static const char* EVENT_AFTER_DRAW;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_AFTER_UPDATE;

    // The single director, made (and initialised) on first use. Code inside init that asks
    // for the director gets the one being initialised. Main thread only: worker threads use
    // MainThreadHandOff instead.
    // Inline because every visited node asks for it.
    static Director* getInstance() { return sharedDirector ? sharedDirector : createSharedDirector(); }

    ~Director() override;

    virtual bool init();

    // [SECTION] Life cycle
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;

    double getAnimationInterval() const { return animationInterval; }
    // The next main-loop iteration purges and destroys the director.
    void end();
    // end() under the name scripts call it by ("end" is a Lua keyword).
    void endToLua() { end(); }
    void pause();
    void resume();
    bool isPaused() const { return paused; }
    void purgeDirector();

    // [SECTION] Scenes
    // Each takes effect at the next drawn frame, after the scheduler's update.
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    void popScene();
    void popToRootScene();
    void popToSceneStackLevel(int level);
    Scene* getRunningScene() const { return runningScene; }
    bool isSendCleanupToScene() const { return sendCleanupToScene; }
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return notificationNode; }
    size_t getSceneStackSize() const { return scenesStack.size(); }

    // [SECTION] Frame
    void drawScene();
    // A node tree drawn once into the view's picture before the first frame (the view's first
    // layout calls drawWarmUp), which that frame then clears. A software rasteriser builds its
    // code for each new draw state at the state's first draw, tens of milliseconds a state: a
    // tree with the draw states the screens use has them built before any screen shows them.
    // Held until drawn; null withdraws it.
    void setWarmUpNode(Node* node);
    Node* getWarmUpNode() const { return warmUpNode.get(); }
    // Draws and drops the warm-up tree, outside any frame; no view, no tree or a frame being
    // drawn: nothing.
    void drawWarmUp();
    float getDeltaTime() const { return deltaTime; }
    void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero = zero; }
    bool isNextDeltaTimeZero() const { return nextDeltaTimeZero; }
    uint32_t getTotalFrames() const { return totalFrames; }

    // [SECTION] View and matrices
    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return openGLView; }
    // The GL view's design size changed: it becomes the window size.
    void updateDesignResolutionSize();
    const Size& getWinSize() const { return winSizeInPoints; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // The window size times the content scale factor.
    Size getWinSizeInPixels() const;
    // The eye distance of the 3D projection: window height / 1.1566.
    float getZEye() const;
    // The GL viewport over the whole window; nothing without a view.
    void setViewport();
    // Alpha blending on, depth test off, the current projection, black clear colour.
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    // Loads the projection and model-view tops for the kind (CUSTOM leaves them to the
    // listeners) and dispatches "director_projection_changed".
    void setProjection(Projection projection);
    Projection getProjection() const { return projection; }
    // A changed factor makes the statistics labels again.
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const { return contentScaleFactor; }
    // View coordinates (design units, y down) to GL coordinates and back, through the
    // projection and model-view tops; unchanged without a GL view.
    Vec2 convertToGL(const Vec2& point) const;
    Vec2 convertToUI(const Vec2& point) const;

    // [SECTION] Statistics
    void setDisplayStats(bool display) { displayStats = display; }
    bool isDisplayStats() const { return displayStats; }
    float getFrameRate() const { return frameRate; }
    float getSecondsPerFrame() const { return secondsPerFrame; }
    // The three labels in the lower left corner, null until a view is set (or when the glyph
    // image does not decode).
    LabelAtlas* getFPSLabel() const { return FPSLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return drawnVerticesLabel; }

    // Kinds other than the three are ignored; getMatrix answers the model-view stack for them.
    void pushMatrix(MatrixStackType type);
    void popMatrix(MatrixStackType type);
    void loadIdentityMatrix(MatrixStackType type);
    void loadMatrix(MatrixStackType type, const Mat4& mat);
    void multiplyMatrix(MatrixStackType type, const Mat4& mat);
    const Mat4& getMatrix(MatrixStackType type) const;
    void resetMatrixStack();
    // Push and load of the model-view stack in one step, and its pop: what every node's visit
    // does around its drawing.
    void pushModelViewMatrix(const Mat4& mat) {
        if (!modelViewMatrixStack.empty()) modelViewMatrixStack.push_back(mat);
    }
    void popModelViewMatrix() {
        if (modelViewMatrixStack.size() > 1) modelViewMatrixStack.pop_back();
    }

    // [SECTION] Services
    // Each setter retains the new object and releases the old one; nothing when they match. A
    // null object is refused with a log line: the director cannot run a frame without it.
    Scheduler* getScheduler() const { return scheduler; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return actionManager; }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return eventDispatcher; }
    void setEventDispatcher(EventDispatcher* dispatcher);
    TextureCache* getTextureCache() const { return textureCache; }
    Renderer* getRenderer() const { return renderer; }
    Console* getConsole() const { return console; }
    // Low memory: drops what the caches can rebuild.
    void purgeCachedData();
    void setDefaultValues();

private:
    static Director* sharedDirector;
    static Director* createSharedDirector();

protected:
    Director();

    void calculateDeltaTime();
    // The frame's own work; drawScene runs it and takes a frame that ran out of memory apart.
    void runFrame();
    void dropFailedFrame(size_t modelViewDepth, size_t projectionDepth, size_t textureDepth);
    // The stacks back to those depths after an interrupted draw.
    void trimMatrixStacks(size_t modelViewDepth, size_t projectionDepth, size_t textureDepth);
    void setNextScene();
    void createStatsLabels();
    void releaseStatsLabels();
    // Before the renderer draws: refreshes and visits the labels.
    void drawStats();
    // After the buffers are swapped: the smoothed time the frame itself took.
    void measureFrameDuration();

    bool purgeRequested = false;
    bool drawingScene = false;  // a frame does not draw another inside itself
    bool lastFrameFailed = false;  // said once for a run of frames out of memory
    RefPtr<Scheduler> scheduler;
    RefPtr<ActionManager> actionManager;
    RefPtr<EventDispatcher> eventDispatcher;
    RefPtr<EventCustom> eventProjectionChanged;
    RefPtr<EventCustom> eventAfterDraw;
    RefPtr<EventCustom> eventAfterVisit;
    RefPtr<EventCustom> eventAfterUpdate;
    float deltaTime = 0.0f;
    RefPtr<GLView> openGLView;
    RefPtr<TextureCache> textureCache;
    double animationInterval = 1.0 / 60.0;
    double oldAnimationInterval = 1.0 / 60.0;
    bool paused = false;
    uint32_t totalFrames = 0;
    RefPtr<Scene> runningScene;
    WeakRef<Scene> nextScene;  // held by the stack
    bool sendCleanupToScene = false;
    Vector<Scene*> scenesStack;
    double lastUpdate = 0;  // clockSeconds() of the last frame
    bool nextDeltaTimeZero = false;
    RefPtr<Node> notificationNode;
    RefPtr<Node> warmUpNode;
    Renderer* renderer = nullptr;      // owned
    RefPtr<Console> console;

    // View, projection, matrices and statistics.
    std::deque<Mat4> modelViewMatrixStack;
    std::deque<Mat4> projectionMatrixStack;
    std::deque<Mat4> textureMatrixStack;
    Projection projection = Projection::DEFAULT;
    Size winSizeInPoints;
    float contentScaleFactor = 1.0f;
    bool displayStats = false;
    float statsElapsed = 0.0f;
    // The counts the statistics labels show; none yet.
    uint64_t statsShownBatches = UINT64_MAX;
    uint64_t statsShownVertices = UINT64_MAX;
    float frameRate = 0.0f;
    float secondsPerFrame = 0.0f;
    double frameWorkStart = 0;  // the process's monotonic seconds, for secondsPerFrame
    RefPtr<LabelAtlas> FPSLabel;
    RefPtr<LabelAtlas> drawnBatchesLabel;
    RefPtr<LabelAtlas> drawnVerticesLabel;
};

// The director the frame driver runs: one frame per mainLoop while the animation runs.
class DisplayLinkDirector : public Director {
public:
    DisplayLinkDirector() = default;

    void mainLoop() override;
    void setAnimationInterval(double interval) override;
    void startAnimation() override;
    void stopAnimation() override;
    bool isAnimationStopped() const { return animationStopped; }

protected:
    bool animationStopped = false;

private:
    void clearFramePool();
};

} // namespace ge
