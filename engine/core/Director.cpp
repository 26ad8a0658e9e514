// ge::Director and ge::DisplayLinkDirector: life, frame and scene stack. Main thread only.
// Sections: Life; Frame; Scene stack; View and matrices; Statistics; Services; DisplayLinkDirector.
#include "base/Director.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <new>
#include <utility>

#include "2d/actions/ActionManager.h"
#include "2d/node/Camera.h"
#include "2d/node/Scene.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/effects/DrawPrimitives.h"
#include "2d/labels/FontAtlasCache.h"
#include "2d/labels/FontFNT.h"
#include "2d/labels/FontFreeType.h"
#include "2d/labels/LabelAtlas.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "2d/transitions/TransitionScene.h"
#include "base/AutoreleasePool.h"
#include "base/Clock.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/FileUtils.h"
#include "base/FrameSerial.h"
#include "base/Log.h"
#include "base/MainThreadHandOff.h"
#include "base/NumberUtils.h"
#include "base/RefHold.h"
#include "base/Scheduler.h"
#include "base/StatsGlyphImage.h"
#include "base/UserDefault.h"
#include "base/Utils.h"
#include "base/Value.h"
#include "core/SceneRenderEnvironment.h"
#include "math/Vec4.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

Director* Director::sharedDirector = nullptr;

namespace {
// What a frame costs the machine is measured in real time, whatever clock the frames run on.
double realSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
constexpr int kDirectorDefaultFps = 60;
constexpr float kDirectorFloatEpsilon = 1.1920929e-7f;
constexpr double kDirectorPausedInterval = 0.25;
constexpr float kDirectorZEyeDivisor = 1.1566f;
const char* const kDirectorStatsTextureKey = "/ge_fps_images";

// Carried from frame to frame by the statistics, for the whole process.
float g_statsPreviousDeltaTime = 0.016f;
float g_statsPreviousSecondsPerFrame = 0.0f;

// Set while a frame (or the warm-up) draws: a frame asked for from inside one is refused.
struct DrawingFlag {
    bool& flag;
    explicit DrawingFlag(bool& f) : flag(f) { flag = true; }
    ~DrawingFlag() { flag = false; }
};
}

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";

// [SECTION] Life

Director* Director::createSharedDirector() {
    DisplayLinkDirector* director = new (std::nothrow) DisplayLinkDirector();
    if (!director) {
        logError("Director: cannot allocate the director");
        return nullptr;
    }
    // Published before init, so code run by init that asks for the director gets this one.
    sharedDirector = director;
    director->init();
    return sharedDirector;
}

Director::Director() = default;

bool Director::init() {
    setDefaultValues();

    runningScene = nullptr;
    nextScene = nullptr;
    notificationNode = nullptr;
    warmUpNode = nullptr;
    statsElapsed = 0.0f;
    frameRate = 0.0f;
    totalFrames = 0;
    paused = false;
    purgeRequested = false;
    scenesStack.reserve(15);
    lastUpdate = clockSeconds();
    winSizeInPoints = Size::ZERO;
    openGLView = nullptr;
    contentScaleFactor = 1.0f;

    scheduler = RefPtr<Scheduler>::adopt(new Scheduler());
    actionManager = RefPtr<ActionManager>::adopt(new ActionManager());
    scheduler->scheduleUpdate(actionManager.get(), Scheduler::kSystemPriority, false);

    eventDispatcher = RefPtr<EventDispatcher>::adopt(new EventDispatcher());
    eventAfterDraw = RefPtr<EventCustom>::adopt(new EventCustom(EVENT_AFTER_DRAW));
    eventAfterDraw->setUserData(this);
    eventAfterVisit = RefPtr<EventCustom>::adopt(new EventCustom(EVENT_AFTER_VISIT));
    eventAfterVisit->setUserData(this);
    eventAfterUpdate = RefPtr<EventCustom>::adopt(new EventCustom(EVENT_AFTER_UPDATE));
    eventAfterUpdate->setUserData(this);
    eventProjectionChanged = RefPtr<EventCustom>::adopt(new EventCustom(EVENT_PROJECTION_CHANGED));
    eventProjectionChanged->setUserData(this);

    textureCache = RefPtr<TextureCache>::adopt(new TextureCache());
    resetMatrixStack();

    renderer = new Renderer();
    // The renderer asks the scene about culling and lights through this door.
    RenderEnvironment::setCurrent(SceneRenderEnvironment::getInstance());
    console = RefPtr<Console>::adopt(new Console());
    MainThreadHandOff::publish(scheduler, console);
    return true;
}

Director::~Director() {
    // A purge withdraws the hand-off first; a director destroyed any other way does it here.
    MainThreadHandOff::withdraw();
    // The order matters: scenes before the services their nodes leave, the renderer before the
    // view its context lives in.
    releaseStatsLabels();
    runningScene.reset();
    notificationNode.reset();
    warmUpNode.reset();
    scheduler.reset();
    actionManager.reset();
    eventAfterUpdate.reset();
    eventAfterVisit.reset();
    eventAfterDraw.reset();
    eventProjectionChanged.reset();
    delete renderer;
    if (RenderEnvironment::getCurrent() == SceneRenderEnvironment::getInstance()) RenderEnvironment::setCurrent(nullptr);
    console.reset();
    eventDispatcher.reset();
    textureCache.reset();
    openGLView.reset();
    Configuration::destroyInstance();
    if (sharedDirector == this) sharedDirector = nullptr;
}

void Director::setDefaultValues() {
    Configuration* conf = Configuration::getInstance();

    double fps = conf->getValue("ge.fps", Value(kDirectorDefaultFps)).asDouble();
    if (!(fps > 0.0)) {
        logWarning("Director: ge.fps must be above 0; using %d", kDirectorDefaultFps);
        fps = kDirectorDefaultFps;
    }
    oldAnimationInterval = animationInterval = 1.0 / fps;

    displayStats = conf->getValue("ge.display_fps", Value(false)).asBool();

    const std::string projectionName = conf->getValue("ge.gl.projection", Value("3d")).asString();
    if (projectionName == "3d") {
        projection = Projection::_3D;
    } else if (projectionName == "2d") {
        projection = Projection::_2D;
    } else if (projectionName == "custom") {
        projection = Projection::CUSTOM;
    }
    const std::string pixelFormat = conf->getValue("ge.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA8888);
    } else if (pixelFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);
    } else if (pixelFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGB5A1);
    }

    Image::setPVRImagesHavePremultipliedAlpha(
        conf->getValue("ge.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool());
}

void Director::end() {
    purgeRequested = true;
}

void Director::purgeDirector() {
    scheduler->unscheduleAll();
    // Workers that hand work over from now on are dropped.
    MainThreadHandOff::withdraw();
    eventDispatcher->setEnabled(false);

    if (runningScene) {
        runningScene->onExit();
        runningScene->cleanup();
    }
    runningScene.reset();
    nextScene.reset();
    scenesStack.clear();
    // Before the fonts and programs its nodes hold go.
    warmUpNode.reset();
    // An action holds its target and the target holds the manager: a node outside the scene
    // whose actions were never stopped would keep both alive for good.
    actionManager->removeAllActions();

    stopAnimation();
    releaseStatsLabels();

    FontFNT::purgeCachedData();
    FontFreeType::shutdownFreeType();
    DrawPrimitives::releaseShader();

    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    GLStateCache::invalidateStateCache();

    if (textureCache) {
        textureCache->waitForQuit();
        textureCache.reset();
    }

    // The view's end releases it, which balances the retain of setOpenGLView.
    if (openGLView) {
        openGLView.detach()->end();
    }

    release();
}

void Director::purgeCachedData() {
    FontFNT::purgeCachedData();
    FontAtlasCache::purgeCachedData();
    if (openGLView) {
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        textureCache->removeUnusedTextures();
        log("%s\n", textureCache->getCachedTextureInfo().c_str());
    }
    if (FileUtils* files = FileUtils::getInstance()) files->purgeCachedEntries();
}

void Director::pause() {
    if (paused) return;
    oldAnimationInterval = animationInterval;
    setAnimationInterval(kDirectorPausedInterval);
    paused = true;
}

void Director::resume() {
    if (!paused) return;
    setAnimationInterval(oldAnimationInterval);
    paused = false;
    deltaTime = 0.0f;
    setNextDeltaTimeZero(true);
}

// [SECTION] Frame

void Director::calculateDeltaTime() {
    const double now = clockSeconds();
    if (nextDeltaTimeZero) {
        deltaTime = 0.0f;
        nextDeltaTimeZero = false;
    } else {
        deltaTime = static_cast<float>(now - lastUpdate);
        if (!(deltaTime > 0.0f)) deltaTime = 0.0f;
    }
    lastUpdate = now;
    frameWorkStart = realSeconds();
}

void Director::drawScene() {
    // A callback of this frame (a call-func, a draw handler) that asks for a frame: the frame
    // in progress holds what the nested one would free.
    if (drawingScene) {
        logWarning("Director: a frame asked for from inside a frame; ignored");
        return;
    }
    DrawingFlag drawing(drawingScene);
    // An allocation a frame's work could not have (a picture, a buffer, a list the scene sized)
    // drops that frame, not the client: what it had queued is let go and the next one starts
    // from clean stacks. The loads catch their own; this is for what no load surrounds.
    const size_t modelViewDepth = modelViewMatrixStack.size();
    const size_t projectionDepth = projectionMatrixStack.size();
    const size_t textureDepth = textureMatrixStack.size();
    try {
        runFrame();
        lastFrameFailed = false;
    } catch (const std::bad_alloc&) {
        dropFailedFrame(modelViewDepth, projectionDepth, textureDepth);
    }
}

void Director::dropFailedFrame(size_t modelViewDepth, size_t projectionDepth, size_t textureDepth) {
    if (!lastFrameFailed) {
        logError("Director: frame %u ran out of memory; what it had not drawn is left out", totalFrames);
    }
    lastFrameFailed = true;
    renderer->dropFrame();
    Camera::setVisitingCamera(nullptr);
    trimMatrixStacks(modelViewDepth, projectionDepth, textureDepth);
    totalFrames++;
}

void Director::trimMatrixStacks(size_t modelViewDepth, size_t projectionDepth, size_t textureDepth) {
    for (auto [stack, depth] : {std::pair{&modelViewMatrixStack, modelViewDepth},
                                std::pair{&projectionMatrixStack, projectionDepth},
                                std::pair{&textureMatrixStack, textureDepth}}) {
        if (stack->size() > depth && depth > 0) stack->resize(depth);
    }
}

void Director::runFrame() {
    // The first frame after a start or resume (its delta zero) is skipped whole. Another frame
    // at the same instant of the virtual clock (a layout's own frame after a tick's) is drawn.
    const bool firstAfterStart = nextDeltaTimeZero;
    calculateDeltaTime();
    if (firstAfterStart) return;

    if (openGLView) openGLView->pollEvents();

    if (!paused) {
        scheduler->update(deltaTime);
        eventDispatcher->dispatchEvent(eventAfterUpdate);
    } else {
        // Timers stay paused, but work handed over from other threads still runs, or a
        // console's "director resume" could never arrive.
        scheduler->runFunctionsFromOtherThreads();
    }

    // A frame that cannot look different from the one on screen is neither drawn nor shown;
    // without a view there is no GL context to clear.
    if (openGLView) renderer->beginFrame(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (nextScene) setNextScene();

    pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);

    if (runningScene) {
        renderer->resetDrawCounters();
        runningScene->render(renderer);
        eventDispatcher->dispatchEvent(eventAfterVisit);
    }

    if (notificationNode) notificationNode->visit(renderer, Mat4::IDENTITY, 0);

    if (displayStats) drawStats();

    bool drawn = true;
    if (openGLView) {
        drawn = renderer->endFrame(openGLView->takePictureLost());
    } else {
        renderer->render();
    }
    eventDispatcher->dispatchEvent(eventAfterDraw);

    popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    totalFrames++;

    if (openGLView && drawn) openGLView->swapBuffers();

    if (displayStats) measureFrameDuration();
}

void Director::setWarmUpNode(Node* node) { warmUpNode = node; }

void Director::drawWarmUp() {
    if (!warmUpNode || !openGLView || drawingScene) return;
    RefPtr<Node> tree = std::move(warmUpNode);  // leaves it null: drawn once
    DrawingFlag drawing(drawingScene);
    const size_t modelViewDepth = modelViewMatrixStack.size();
    const size_t projectionDepth = projectionMatrixStack.size();
    const size_t textureDepth = textureMatrixStack.size();
    try {
        pushMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
        tree->visit(renderer, Mat4::IDENTITY, 0);
        renderer->render();
        popMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    } catch (const std::bad_alloc&) {
        renderer->dropFrame();
        trimMatrixStacks(modelViewDepth, projectionDepth, textureDepth);
    }
    // Nobody sees what it drew.
    renderer->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Director::setNextScene() {
    if (!nextScene) return;
    const bool runningIsTransition = dynamic_cast<TransitionScene*>(runningScene.get()) != nullptr;
    const bool newIsTransition = dynamic_cast<TransitionScene*>(nextScene.get()) != nullptr;

    // A transition takes over the outgoing scene's exit itself.
    if (!newIsTransition && runningScene) {
        runningScene->onExitTransitionDidStart();
        runningScene->onExit();
        if (sendCleanupToScene) runningScene->cleanup();
    }

    runningScene = nextScene.get();
    nextScene.reset();

    if (!runningIsTransition && runningScene) {
        runningScene->onEnter();
        runningScene->onEnterTransitionDidFinish();
    }
}

// [SECTION] Scene stack

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::runWithScene: the scene is null");
        return;
    }
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::pushScene: the scene is null");
        return;
    }
    sendCleanupToScene = false;
    scenesStack.pushBack(scene);
    nextScene = scene;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        logWarning("Director::replaceScene: the scene is null");
        return;
    }
    if (!runningScene) {
        runWithScene(scene);
        return;
    }
    if (scene == nextScene) return;

    if (nextScene) {
        if (nextScene->isRunning()) nextScene->onExit();
        nextScene->cleanup();
        nextScene.reset();
    }

    sendCleanupToScene = true;
    if (scenesStack.empty()) {
        scenesStack.pushBack(scene);
    } else {
        scenesStack.replace(scenesStack.size() - 1, scene);
    }
    nextScene = scene;
}

void Director::popScene() {
    // An empty stack has nothing to pop.
    if (scenesStack.empty()) return;
    scenesStack.popBack();
    if (scenesStack.empty()) {
        end();
    } else {
        sendCleanupToScene = true;
        nextScene = scenesStack.back();
    }
}

void Director::popToRootScene() {
    popToSceneStackLevel(1);
}

void Director::popToSceneStackLevel(int level) {
    if (level == 0) {
        end();
        return;
    }
    if (level < 0 || static_cast<size_t>(level) >= scenesStack.size()) return;

    // The running scene is cleaned up by setNextScene.
    if (scenesStack.back() == runningScene) scenesStack.popBack();
    while (scenesStack.size() > static_cast<size_t>(level)) {
        Scene* current = scenesStack.back();
        if (current->isRunning()) current->onExit();
        current->cleanup();
        scenesStack.popBack();
    }
    nextScene = scenesStack.back();
    sendCleanupToScene = true;
}

void Director::setNotificationNode(Node* node) {
    if (node == notificationNode) return;
    notificationNode = node;
}

// [SECTION] View and matrices

void Director::setOpenGLView(GLView* view) {
    if (view == openGLView) return;
    Configuration::getInstance()->gatherGPUInfo();
    openGLView = view;
    if (openGLView) {
        winSizeInPoints = openGLView->getDesignResolutionSize();
        createStatsLabels();
        setGLDefaultValues();
        renderer->setupForGLView();
        renderer->setSkippingUnchangedFrames(!openGLView->drawsEveryFrame());
    }
    eventDispatcher->setEnabled(true);
}

void Director::setViewport() {
    if (openGLView) openGLView->setViewPortInPoints(0, 0, winSizeInPoints.width, winSizeInPoints.height);
}

void Director::setGLDefaultValues() {
    setAlphaBlending(true);
    setDepthTest(false);
    setProjection(projection);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

void Director::setAlphaBlending(bool on) {
    if (on) {
        GLStateCache::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        GLStateCache::blendFunc(GL_ONE, GL_ZERO);
    }
}

void Director::setDepthTest(bool on) {
    if (on) {
        glClearDepthf(1.0f);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void Director::setProjection(Projection kind) {
    const float w = winSizeInPoints.width;
    const float h = winSizeInPoints.height;
    setViewport();
    switch (kind) {
    case Projection::_2D: {
        Mat4 ortho;
        Mat4::createOrthographicOffCenter(0, w, 0, h, -1024, 1024, &ortho);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_PROJECTION);
        multiplyMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, ortho);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::_3D: {
        const float zEye = getZEye();
        Mat4 perspective;
        Mat4 lookAt;
        Mat4::createPerspective(60, w / h, 10, zEye + h / 2, &perspective);
        Mat4::createLookAt(Vec3(w / 2, h / 2, zEye), Vec3(w / 2, h / 2, 0), Vec3(0, 1, 0), &lookAt);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_PROJECTION);
        multiplyMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, perspective);
        multiplyMatrix(MatrixStackType::MATRIX_STACK_PROJECTION, lookAt);
        loadIdentityMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
        break;
    }
    default:
        // CUSTOM: the listeners of the projection event set the matrices.
        break;
    }
    projection = kind;
    GLStateCache::markProjectionDirty();
    eventDispatcher->dispatchEvent(eventProjectionChanged);
}

float Director::getZEye() const {
    return winSizeInPoints.height / kDirectorZEyeDivisor;
}

Size Director::getWinSizeInPixels() const {
    return Size(winSizeInPoints.width * contentScaleFactor, winSizeInPoints.height * contentScaleFactor);
}

void Director::setContentScaleFactor(float scaleFactor) {
    if (scaleFactor == contentScaleFactor) return;
    contentScaleFactor = scaleFactor;
    createStatsLabels();
}

void Director::updateDesignResolutionSize() {
    if (!openGLView) return;
    winSizeInPoints = openGLView->getDesignResolutionSize();
    createStatsLabels();
    setGLDefaultValues();
}

Size Director::getVisibleSize() const {
    return openGLView ? openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const {
    return openGLView ? openGLView->getVisibleOrigin() : Vec2::ZERO;
}

Vec2 Director::convertToGL(const Vec2& point) const {
    if (!openGLView) return point;
    const Size& design = openGLView->getDesignResolutionSize();
    if (design.width == 0 || design.height == 0) return point;
    const Mat4 transform = getMatrix(MatrixStackType::MATRIX_STACK_PROJECTION) *
                           getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    const float zClip = transform.m[14] / transform.m[15];
    const Vec4 clip(2.0f * point.x / design.width - 1.0f, 1.0f - 2.0f * point.y / design.height, zClip, 1.0f);
    Vec4 glPoint;
    transform.getInversed().transformVector(clip, &glPoint);
    if (glPoint.w == 0) return point;
    return Vec2(glPoint.x / glPoint.w, glPoint.y / glPoint.w);
}

Vec2 Director::convertToUI(const Vec2& point) const {
    if (!openGLView) return point;
    const Size& design = openGLView->getDesignResolutionSize();
    const Mat4 transform = getMatrix(MatrixStackType::MATRIX_STACK_PROJECTION) *
                           getMatrix(MatrixStackType::MATRIX_STACK_MODELVIEW);
    Vec4 clip;
    transform.transformVector(Vec4(point.x, point.y, 0.0f, 1.0f), &clip);
    if (clip.w == 0) return point;
    const float x = clip.x / clip.w;
    const float y = clip.y / clip.w;
    return Vec2(design.width * (x * 0.5f + 0.5f), design.height * (0.5f - y * 0.5f));
}

namespace {

std::deque<Mat4>* directorStackFor(Director::MatrixStackType type, std::deque<Mat4>& mv, std::deque<Mat4>& proj,
                                   std::deque<Mat4>& tex) {
    switch (type) {
    case Director::MatrixStackType::MATRIX_STACK_MODELVIEW: return &mv;
    case Director::MatrixStackType::MATRIX_STACK_PROJECTION: return &proj;
    case Director::MatrixStackType::MATRIX_STACK_TEXTURE: return &tex;
    }
    return nullptr;
}

} // namespace

void Director::pushMatrix(MatrixStackType type) {
    auto* stack = directorStackFor(type, modelViewMatrixStack, projectionMatrixStack, textureMatrixStack);
    if (stack && !stack->empty()) stack->push_back(stack->back());
}

void Director::popMatrix(MatrixStackType type) {
    auto* stack = directorStackFor(type, modelViewMatrixStack, projectionMatrixStack, textureMatrixStack);
    // The bottom matrix stays, so the top can always be read.
    if (stack && stack->size() > 1) stack->pop_back();
}

void Director::loadIdentityMatrix(MatrixStackType type) {
    auto* stack = directorStackFor(type, modelViewMatrixStack, projectionMatrixStack, textureMatrixStack);
    if (stack && !stack->empty()) stack->back() = Mat4::IDENTITY;
}

void Director::loadMatrix(MatrixStackType type, const Mat4& mat) {
    auto* stack = directorStackFor(type, modelViewMatrixStack, projectionMatrixStack, textureMatrixStack);
    if (stack && !stack->empty()) stack->back() = mat;
}

void Director::multiplyMatrix(MatrixStackType type, const Mat4& mat) {
    auto* stack = directorStackFor(type, modelViewMatrixStack, projectionMatrixStack, textureMatrixStack);
    if (stack && !stack->empty()) stack->back().multiply(mat);
}

const Mat4& Director::getMatrix(MatrixStackType type) const {
    if (type == MatrixStackType::MATRIX_STACK_PROJECTION) return projectionMatrixStack.back();
    if (type == MatrixStackType::MATRIX_STACK_TEXTURE) return textureMatrixStack.back();
    return modelViewMatrixStack.back();
}

void Director::resetMatrixStack() {
    modelViewMatrixStack.clear();
    projectionMatrixStack.clear();
    textureMatrixStack.clear();
    modelViewMatrixStack.push_back(Mat4::IDENTITY);
    projectionMatrixStack.push_back(Mat4::IDENTITY);
    textureMatrixStack.push_back(Mat4::IDENTITY);
}

// [SECTION] Statistics

void Director::releaseStatsLabels() {
    FPSLabel.reset();
    drawnBatchesLabel.reset();
    drawnVerticesLabel.reset();
}

void Director::createStatsLabels() {
    std::string fpsText = "00.0";
    std::string batchesText = "000";
    std::string verticesText = "00000";
    if (FPSLabel) {
        fpsText = FPSLabel->getString();
        batchesText = drawnBatchesLabel->getString();
        verticesText = drawnVerticesLabel->getString();
        releaseStatsLabels();
        textureCache->removeTextureForKey(kDirectorStatsTextureKey);
        if (FileUtils* files = FileUtils::getInstance()) files->purgeCachedEntries();
    } else {
        // New labels show placeholders: the first frame writes its counts.
        statsShownBatches = UINT64_MAX;
        statsShownVertices = UINT64_MAX;
    }

    const Texture2D::PixelFormat savedFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(Texture2D::PixelFormat::RGBA4444);

    auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
    if (!image || !image->initWithImageData(kStatsGlyphPng, kStatsGlyphPngSize)) {
        logWarning("Director: the statistics glyph image does not decode; no statistics labels");
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }
    Texture2D* texture = textureCache->addImage(image, kDirectorStatsTextureKey);
    image.reset();  // the texture has its pixels
    if (!texture) {
        Texture2D::setDefaultAlphaPixelFormat(savedFormat);
        return;
    }

    const float scale = 1.0f / contentScaleFactor;
    auto makeLabel = [&](const std::string& text) -> LabelAtlas* {
        LabelAtlas* label = LabelAtlas::create();
        if (!label) return nullptr;
        label->setIgnoreContentScale(true);
        label->initWithString(text, texture, 12, 32, '.');
        label->setScale(scale);
        return label;
    };
    FPSLabel = makeLabel(fpsText);
    drawnBatchesLabel = makeLabel(batchesText);
    drawnVerticesLabel = makeLabel(verticesText);
    Texture2D::setDefaultAlphaPixelFormat(savedFormat);
    if (!FPSLabel || !drawnBatchesLabel || !drawnVerticesLabel) {
        releaseStatsLabels();
        return;
    }

    const int spacing = static_cast<int>(22.0f / contentScaleFactor);
    const Vec2 origin = getVisibleOrigin();
    drawnVerticesLabel->setPosition(Vec2(0, static_cast<float>(spacing * 2)) + origin);
    drawnBatchesLabel->setPosition(Vec2(0, static_cast<float>(spacing)) + origin);
    FPSLabel->setPosition(Vec2::ZERO + origin);
}

void Director::drawStats() {
    statsElapsed += deltaTime;
    if (!FPSLabel || !drawnBatchesLabel || !drawnVerticesLabel) return;

    const float smoothed = deltaTime * 0.1f + g_statsPreviousDeltaTime * 0.9f;
    g_statsPreviousDeltaTime = smoothed;
    frameRate = 1.0f / smoothed;

    if (statsElapsed > 0.1f) {
        FPSLabel->setString(formatString("%.1f / %.3f", frameRate, secondsPerFrame));
        statsElapsed = 0.0f;
    }

    const uint64_t batches = static_cast<uint64_t>(renderer->getDrawCallCount());
    const uint64_t vertices = static_cast<uint64_t>(renderer->getDrawnVertexCount());
    if (batches != statsShownBatches) {
        drawnBatchesLabel->setString(formatString("GL calls:%6lu", static_cast<unsigned long>(batches)));
        statsShownBatches = batches;
    }
    if (vertices != statsShownVertices) {
        drawnVerticesLabel->setString(formatString("GL verts:%6lu", static_cast<unsigned long>(vertices)));
        statsShownVertices = vertices;
    }

    drawnVerticesLabel->visit(renderer, Mat4::IDENTITY, 0);
    drawnBatchesLabel->visit(renderer, Mat4::IDENTITY, 0);
    FPSLabel->visit(renderer, Mat4::IDENTITY, 0);
}

void Director::measureFrameDuration() {
    // What the frame cost the machine, so real time even on the virtual clock (on which a frame
    // takes no time at all).
    const float spent = static_cast<float>(realSeconds() - frameWorkStart);
    secondsPerFrame = spent * 0.1f + g_statsPreviousSecondsPerFrame * 0.9f;
    g_statsPreviousSecondsPerFrame = secondsPerFrame;
}

// [SECTION] Services

// The director runs every frame through these three: none of them may be taken away.
void Director::setScheduler(Scheduler* newScheduler) {
    if (!newScheduler) {
        logError("Director::setScheduler: no scheduler given; the director keeps its own");
        return;
    }
    if (scheduler == newScheduler) return;
    scheduler = newScheduler;
    MainThreadHandOff::publish(scheduler, console);
}

void Director::setActionManager(ActionManager* manager) {
    if (!manager) {
        logError("Director::setActionManager: no action manager given; the director keeps its own");
        return;
    }
    if (actionManager == manager) return;
    actionManager = manager;
}

void Director::setEventDispatcher(EventDispatcher* dispatcher) {
    if (!dispatcher) {
        logError("Director::setEventDispatcher: no event dispatcher given; the director keeps its own");
        return;
    }
    if (eventDispatcher == dispatcher) return;
    eventDispatcher = dispatcher;
}

// [SECTION] DisplayLinkDirector

// A frame run from inside a script binding (a finalizer or handler calling the main loop) leaves
// the pool to the frame after: the binding may have made an object only the pool holds yet.
void DisplayLinkDirector::clearFramePool() {
    if (!refHoldCallUnderWay()) PoolManager::getInstance()->getCurrentPool()->clear();
}

void DisplayLinkDirector::mainLoop() {
    // From inside a frame: the frame's autoreleased objects are still in use.
    if (drawingScene) {
        logWarning("Director: main loop run from inside a frame; ignored");
        return;
    }
    const FrameSpan frame;
    if (purgeRequested) {
        purgeRequested = false;
        // The director is gone after this; nothing else runs in this iteration.
        purgeDirector();
    } else if (!animationStopped) {
        if (openGLView && openGLView->logsFrameTimes()) {
            const uint64_t skipped = renderer->getSkippedFrameCount();
            const uint64_t captures = utils::capturesRead();
            const double captureStart = utils::captureSeconds();
            const double start = utils::threadCpuTime();
            drawScene();
            const double ms = (utils::threadCpuTime() - start) * 1e3;
            char capture[48] = "";
            if (utils::capturesRead() != captures)
                std::snprintf(capture, sizeof capture, " (screenshot %.2f ms)", (utils::captureSeconds() - captureStart) * 1e3);
            log("frame %u: %.2f ms%s%s", totalFrames, ms,
                renderer->getSkippedFrameCount() != skipped ? " (not drawn)" : "", capture);
        } else {
            drawScene();
        }
        clearFramePool();
    } else {
        // Nothing is drawn, but work handed over from other threads still runs: a console's
        // "director start" must be able to restart the animation.
        scheduler->runFunctionsFromOtherThreads();
        clearFramePool();
    }
}

void DisplayLinkDirector::startAnimation() {
    lastUpdate = clockSeconds();
    animationStopped = false;
    if (Application* app = Application::getInstance()) app->setAnimationInterval(animationInterval);
    // The first frame after a start is skipped.
    setNextDeltaTimeZero(true);
}

void DisplayLinkDirector::stopAnimation() {
    animationStopped = true;
}

void DisplayLinkDirector::setAnimationInterval(double interval) {
    animationInterval = interval;
    if (!animationStopped) {
        stopAnimation();
        startAnimation();
    }
}

} // namespace ge
