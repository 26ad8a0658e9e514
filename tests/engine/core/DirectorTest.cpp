// The director's frame, animation interval, per-frame events, scene stack and purge.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "2d/actions/ActionTransform.h"
#include "2d/sprites/Animation.h"
#include "2d/sprites/AnimationCache.h"
#include "2d/labels/BMFontConfiguration.h"
#include "2d/labels/FontFreeType.h"
#include "2d/node/Node.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/MainThreadHandOff.h"
#include "base/Scheduler.h"
#include "platform/host/Application.h"
#include "platform/host/RunLoop.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "renderer/Renderer.h"

using namespace getest;

namespace {

// Drives the director frame by frame through runFrame and mainLoop, and judges it by counters, a
// fake view and lifeTrace, a shared list in which the recording scenes and the view's end leave
// their calls. The probes set a flag when they are destroyed, which shows when the pool or a purge
// let go of them. startRunning brings a scene past the skipped first frame and empties the trace,
// so that a test which uses it starts with its own calls. Scene changes wait for a drawn frame, so
// the tests compare the trace before and after runFrame.
class PoolProbe : public ge::Ref {
public:
    explicit PoolProbe(bool* destroyed) : destroyed(destroyed) {}
    ~PoolProbe() override { *destroyed = true; }
    bool* destroyed;
};

// Unlike PoolProbe it can run actions, since it is a node. The flag has to outlive the probe,
// because the destructor writes through the pointer.
class NodeProbe : public ge::Node {
public:
    explicit NodeProbe(bool* destroyed) : destroyed(destroyed) {}
    ~NodeProbe() override { *destroyed = true; }
    bool* destroyed;
};

class DirectorTest : public DirectorTestBase {
protected:
    // A director with a view and a running scene, past its skipped first frame.
    RecordingScene* startRunning(const std::string& label = "A") {
        // view is a plain pointer for reading the counters and holds no reference of its own. A
        // test that reads it after a purge has to retain it first.
        director()->setOpenGLView(view = FakeGLView::create());
        RecordingScene* scene = RecordingScene::createNamed(label);
        director()->runWithScene(scene);
        runFrame();  // skipped: zero delta, but the switch is pending until a drawn frame
        runFrame();
        // Drops the enter calls of this first switch, which would otherwise stand at the head of
        // the test's trace.
        lifeTrace().clear();
        return scene;
    }
    // Schedules a per-frame update, with the fixture as its target, that counts into updates. The
    // return value is always 0, so callers read the field instead. Calling it again sets the count
    // back to zero.
    int countUpdates() {
        updates = 0;
        ge::Director::getInstance()->getScheduler()->schedulePerFrame([this](float) { updates++; }, this, 0,
                                                                        false);
        return 0;
    }
    FakeGLView* view = nullptr;
    int updates = 0;
};

TEST_F(DirectorTest, firstFrameAfterStartRunsNothingButClearsThePool) {
    director()->setOpenGLView(view = FakeGLView::create());
    countUpdates();
    RecordingScene* scene = RecordingScene::createNamed("A");
    director()->runWithScene(scene);

    // The pool holds the only reference to the probe, so its destructor runs when the pool is
    // cleared. That it does so here shows that even a skipped frame clears the pool.
    bool destroyed = false;
    (new PoolProbe(&destroyed))->autorelease();
    runFrame();
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(view->swaps, 0);
    EXPECT_EQ(view->polls, 0);
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    // The scene given to runWithScene is still pending: the switch belongs to the drawn part of a
    // frame, which was left out.
    EXPECT_EQ(director()->getRunningScene(), nullptr);
    EXPECT_TRUE(destroyed);

    runFrame();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(view->swaps, 1);
    EXPECT_EQ(director()->getTotalFrames(), 1u);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_GT(director()->getDeltaTime(), 0.0f);
}

TEST_F(DirectorTest, resumeSkipsTheNextFrame) {
    startRunning();
    countUpdates();
    director()->pause();
    director()->resume();
    // pause and resume follow each other with no frame between them, so a single frame is skipped
    // for both. Its delta is zero, which keeps the time spent paused from reaching the scheduler
    // as one long step.
    runFrame();
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(director()->getDeltaTime(), 0.0f);
    runFrame();
    EXPECT_EQ(updates, 1);
}

TEST_F(DirectorTest, purgingIterationDoesNotClearThePool) {
    startRunning();
    bool destroyed = false;
    (new PoolProbe(&destroyed))->autorelease();
    director()->end();
    // After end() this iteration belongs to the purge and leaves the pool alone, so the probe
    // lives until clearPool. mainLoop is called directly to have just this one iteration.
    director()->mainLoop();
    EXPECT_FALSE(destroyed);
    clearPool();
    EXPECT_TRUE(destroyed);
}

TEST_F(DirectorTest, stoppedAnimationRunsNoFrame) {
    startRunning();
    director()->stopAnimation();
    const uint32_t frames = director()->getTotalFrames();
    runFrame();
    EXPECT_EQ(director()->getTotalFrames(), frames);
    director()->startAnimation();
    runFrame();  // skipped
    runFrame();
    // Two frames ran after startAnimation, yet the total rose by one: a skipped frame is not
    // counted.
    EXPECT_EQ(director()->getTotalFrames(), frames + 1);
}

TEST_F(DirectorTest, animationIntervalFollowsPauseAndResume) {
    // The fake application records the intervals the director asks for. It has to exist before
    // startRunning, since the list is read right after the animation has started.
    FakeApplication app;
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    startRunning();
    // Paused, the scene stands still: each frame is counted as drawn all the same.
    director()->getRenderer()->setSkippingUnchangedFrames(false);
    ASSERT_FALSE(app.intervals.empty());
    EXPECT_DOUBLE_EQ(app.intervals.back(), 1.0 / 60);

    countUpdates();
    const int swapsBefore = view->swaps;
    director()->pause();
    EXPECT_TRUE(director()->isPaused());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 0.25);
    EXPECT_DOUBLE_EQ(app.intervals.back(), 0.25);
    runFrame();  // the restart skips one frame
    runFrame();
    EXPECT_EQ(updates, 0);
    // Two frames and one swap: the first was skipped, the second was drawn. updates stays 0
    // because the scheduler stands still while the director is paused.
    EXPECT_EQ(view->swaps, swapsBefore + 1);

    // A second pause must not store the paused 0.25 s as the interval to go back to, or the resume
    // below would give 0.25 instead of 1/60.
    director()->pause();
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 0.25);
    director()->resume();
    EXPECT_FALSE(director()->isPaused());
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(app.intervals.back(), 1.0 / 60);
    // A resume without a pause before it leaves the interval as it is.
    director()->resume();
    EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60);
}

TEST_F(DirectorTest, everyDrawnFrameSendsItsEventsInOrderWithTheDirector) {
    startRunning();
    std::vector<std::string> order;
    ge::EventDispatcher* dispatcher = director()->getEventDispatcher();
    for (const char* name : {"director_after_update", "director_after_visit", "director_after_draw"}) {
        // name is captured by value, as the loop variable changes with each pass. order is
        // captured by reference, so the three listeners write to one list and its order is the
        // order of sending.
        dispatcher->addCustomEventListener(name, [&order, name](ge::EventCustom* e) {
            EXPECT_EQ(e->getUserData(), ge::Director::getInstance());
            order.push_back(name);
        });
    }
    runFrame();
    EXPECT_EQ(order, (std::vector<std::string>{"director_after_update", "director_after_visit",
                                               "director_after_draw"}));

    order.clear();
    director()->pause();
    runFrame();  // skipped by the restart
    runFrame();
    // Paused, the frame leaves out the scheduler update and with it the after-update event, but
    // the scene is still visited and drawn.
    EXPECT_EQ(order, (std::vector<std::string>{"director_after_visit", "director_after_draw"}));
}

TEST_F(DirectorTest, withoutRunningSceneOnlyAfterUpdateAndAfterDrawAreSent) {
    director()->setOpenGLView(view = FakeGLView::create());
    // There is no runWithScene call here, so the animation is started by hand.
    director()->startAnimation();
    std::vector<std::string> order;
    for (const char* name : {"director_after_update", "director_after_visit", "director_after_draw"}) {
        director()->getEventDispatcher()->addCustomEventListener(
            name, [&order, name](ge::EventCustom*) { order.push_back(name); });
    }
    runFrame();
    runFrame();
    // The visit event is missing because there is no scene to visit; the other two are sent
    // without one.
    EXPECT_EQ(order, (std::vector<std::string>{"director_after_update", "director_after_draw"}));
}

TEST_F(DirectorTest, runningSceneChangesOnlyAfterTheSchedulerUpdate) {
    RecordingScene* a = startRunning("A");
    RecordingScene* b = RecordingScene::createNamed("B");
    // Filled from inside the scheduler update, so it tells which scene was the running one at that
    // point of the frame.
    std::vector<ge::Scene*> seenInUpdate;
    director()->getScheduler()->schedulePerFrame(
        [&](float) {
            seenInUpdate.push_back(director()->getRunningScene());
            lifeTrace().push_back("update");
        },
        this, 0, false);
    director()->replaceScene(b);
    // replaceScene only makes B the next scene. A goes on running until the next frame has done
    // its scheduler update.
    EXPECT_EQ(director()->getRunningScene(), a);
    runFrame();
    ASSERT_EQ(seenInUpdate.size(), 1u);
    EXPECT_EQ(seenInUpdate[0], a);
    EXPECT_EQ(director()->getRunningScene(), b);
    // "update" comes first, so the switch follows the scheduler. A is left and cleaned up
    // completely before B enters.
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"update", "A:onExitTransitionDidStart", "A:onExit",
                                                     "A:cleanup", "B:onEnter", "B:onEnterTransitionDidFinish"}));
}

TEST_F(DirectorTest, secondReplaceInOneFrameCleansTheFirstPendingScene) {
    startRunning("A");
    RecordingScene* b = RecordingScene::createNamed("B");
    RecordingScene* c = RecordingScene::createNamed("C");
    director()->replaceScene(b);
    director()->replaceScene(c);
    // B was pending and had not entered, so it is cleaned up without an exit. This happens inside
    // the second replaceScene and does not wait for a frame.
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"B:cleanup"}));
    director()->replaceScene(c);  // already pending: nothing
    runFrame();
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"B:cleanup", "A:onExitTransitionDidStart", "A:onExit",
                                                     "A:cleanup", "C:onEnter", "C:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director()->getRunningScene(), c);
    // C took the place of A at the same level; B, replaced before its turn, left no entry behind.
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, replacingARunningPendingSceneSendsItOnExit) {
    startRunning("A");
    // Push and pop within one frame: A, still running, is pending again.
    director()->pushScene(RecordingScene::createNamed("B"));
    director()->popScene();
    RecordingScene* c = RecordingScene::createNamed("C");
    director()->replaceScene(c);
    // The trace is checked before any frame runs: A is both pending and running here, so
    // replaceScene itself sends its exit and cleanup. On this path there is no
    // onExitTransitionDidStart, unlike in the switch made by a frame.
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"A:onExit", "A:cleanup"}));
    runFrame();
    EXPECT_EQ(director()->getRunningScene(), c);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, pushThenPopKeepsTheCoveredSceneAndReentersIt) {
    RecordingScene* a = startRunning("A");
    RecordingScene* b = RecordingScene::createNamed("B");
    director()->pushScene(b);
    runFrame();
    // A exits but is not cleaned up, because it stays in the stack under B and has to be able to
    // enter again.
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"A:onExitTransitionDidStart", "A:onExit", "B:onEnter",
                                                     "B:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director()->getSceneStackSize(), 2u);
    lifeTrace().clear();
    director()->popScene();
    runFrame();
    // B leaves the stack for good and so gets its cleanup after the exit, while A enters a second
    // time.
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"B:onExitTransitionDidStart", "B:onExit", "B:cleanup",
                                                     "A:onEnter", "A:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director()->getRunningScene(), a);
}

TEST_F(DirectorTest, poppingTheLastSceneEndsAndPurgesTheDirector) {
    startRunning("A");
    ge::Scheduler* oldScheduler = director()->getScheduler();
    // The extra reference keeps the scheduler readable after the purge. A count of 1 then means
    // that the test holds the last one.
    oldScheduler->retain();
    director()->popScene();
    EXPECT_EQ(director()->getSceneStackSize(), 0u);
    director()->mainLoop();
    // The view's end comes last, after the scene has exited and cleaned up. The purge sends onExit
    // without the onExitTransitionDidStart that a normal switch sends first.
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"A:onExit", "A:cleanup", "GLView::end"}));
    EXPECT_EQ(oldScheduler->getReferenceCount(), 1u);  // the director let go of it
    // The old scheduler is still alive, so a new one cannot have got its address and comparing the
    // pointers is a sound check.
    EXPECT_NE(ge::Director::getInstance()->getScheduler(), oldScheduler);
    EXPECT_EQ(ge::Director::getInstance()->getRunningScene(), nullptr);
    EXPECT_EQ(ge::Director::getInstance()->getTotalFrames(), 0u);
    oldScheduler->release();
}

TEST_F(DirectorTest, popToSceneStackLevel) {
    RecordingScene* root = startRunning("R");
    RecordingScene* b = RecordingScene::createNamed("B");
    director()->pushScene(b);
    runFrame();
    RecordingScene* c = RecordingScene::createNamed("C");
    director()->pushScene(c);
    runFrame();
    lifeTrace().clear();

    // Levels equal to or above the current depth of 3 change nothing.
    director()->popToSceneStackLevel(3);
    director()->popToSceneStackLevel(7);
    EXPECT_EQ(director()->getSceneStackSize(), 3u);
    EXPECT_TRUE(lifeTrace().empty());

    // Goes from three scenes to one. B already exited when C covered it, so it is cleaned up at
    // once and gets no second exit. C is still running, so its exit and cleanup wait for the
    // switch in the next frame.
    director()->popToSceneStackLevel(1);
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"B:cleanup"}));  // covered, so not running
    runFrame();
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"B:cleanup", "C:onExitTransitionDidStart", "C:onExit",
                                                     "C:cleanup", "R:onEnter", "R:onEnterTransitionDidFinish"}));
    EXPECT_EQ(director()->getRunningScene(), root);
    EXPECT_EQ(director()->getSceneStackSize(), 1u);
}

TEST_F(DirectorTest, popOnEmptyStackDoesNothing) {
    director()->popScene();
    // Popping the last scene ends the director, but a pop with nothing on the stack must not count
    // as that. The iteration shows that nothing was left pending.
    director()->mainLoop();
    EXPECT_EQ(director()->getSceneStackSize(), 0u);
    EXPECT_EQ(director()->getRunningScene(), nullptr);
}

// A transition runs as a scene of its own and is in charge of the scenes on both sides. If the
// director sent them their exit and enter as well, a transition that passes these calls on would
// make them arrive twice.
TEST_F(DirectorTest, transitionsTakeOverTheExitAndTheEnter) {
    startRunning("A");
    RecordingTransition* t = RecordingTransition::createNamed("T");
    director()->replaceScene(t);
    runFrame();
    // Outgoing A gets no exit from the director; T enters.
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"T:onEnter", "T:onEnterTransitionDidFinish"}));
    lifeTrace().clear();
    RecordingScene* b = RecordingScene::createNamed("B");
    director()->replaceScene(b);
    runFrame();
    // Leaving the transition: it exits, B gets no enter from the director.
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"T:onExitTransitionDidStart", "T:onExit", "T:cleanup"}));
    EXPECT_EQ(director()->getRunningScene(), b);
}

TEST_F(DirectorTest, purgeRunsItsStepsInOrder) {
    startRunning("A");
    // The three flags start with the opposite of what is expected, so a callback that is not
    // called makes the test fail.
    bool sawKeyedTimer = true;
    bool dispatcherEnabledAtExit = true;
    bool animationStoppedAtEnd = false;
    ge::Scheduler* scheduler = director()->getScheduler();
    ge::EventDispatcher* dispatcher = director()->getEventDispatcher();
    // A repeating timer that is still scheduled when the purge begins. Finding it gone inside
    // onExit shows that the timers are unscheduled before the scene exits.
    scheduler->schedule([](float) {}, this, 1.0f, ge::kRepeatForever, 0.0f, false, "kept");
    auto* a = static_cast<RecordingScene*>(director()->getRunningScene());
    a->setOnExitCallback([&] {
        sawKeyedTimer = scheduler->isScheduled("kept", this);
        dispatcherEnabledAtExit = dispatcher->isEnabled();
    });
    // Reads the director in the middle of its purge: the animation has to be stopped by the time
    // the view is ended.
    view->onEnd = [&] { animationStoppedAtEnd = director()->isAnimationStopped(); };
    ge::AnimationCache::getInstance()->addAnimation(ge::Animation::create(), "kept");
    // A live font keeps the font library up until the end shuts it down.
    ge::FontFreeType* font = ge::FontFreeType::create("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12,
                                                      ge::GlyphCollection::DYNAMIC, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(ge::FontFreeType::isFreeTypeInitialized());
    ge_test::TempDir fonts;
    ASSERT_TRUE(ge_test::writeFile(fonts / "end.fnt", "common lineHeight=8\n"));
    ge::BMFontConfiguration* fontConfig = ge::FNTConfigLoadFile(fonts / "end.fnt");
    ASSERT_NE(fontConfig, nullptr);
    // Keeps the first description alive, so that its address cannot be given to the second one.
    // Without this the comparison of the pointers below could fail by chance.
    fontConfig->retain();
    view->retain();  // the view's end releases the director's reference
    director()->end();
    director()->mainLoop();
    EXPECT_FALSE(ge::FontFreeType::isFreeTypeInitialized());
    font->release();  // its face went with the library

    EXPECT_FALSE(sawKeyedTimer);
    EXPECT_FALSE(dispatcherEnabledAtExit);
    EXPECT_TRUE(animationStoppedAtEnd);
    EXPECT_EQ(lifeTrace(), (std::vector<std::string>{"A:onExit", "A:cleanup", "GLView::end"}));
    // The bitmap-font descriptions went too: the next request parses the file again.
    ge::BMFontConfiguration* reparsed = ge::FNTConfigLoadFile(fonts / "end.fnt");
    EXPECT_NE(reparsed, nullptr);
    EXPECT_NE(reparsed, fontConfig);
    fontConfig->release();
    // The second request filled the cache again, so it is emptied for the tests that follow.
    ge::FNTConfigRemoveCache();
    // The shared animation cache went with the purge.
    EXPECT_EQ(ge::AnimationCache::getInstance()->getAnimation("kept"), nullptr);
    EXPECT_EQ(view->ended, 1);
    EXPECT_EQ(view->getReferenceCount(), 1u);
    view->release();
}

TEST_F(DirectorTest, purgeFreesANodeOutsideTheSceneThatStillHadAnAction) {
    startRunning();
    bool destroyed = false;
    auto* node = new NodeProbe(&destroyed);
    node->init();
    node->autorelease();
    // Never added to the scene, so the action waits paused and nothing ever stops it.
    node->runAction(ge::ScaleTo::create(1.0f, 2.0f));
    // This takes away the pool's reference. The node survives it, so it is the waiting action that
    // keeps it alive.
    clearPool();
    ASSERT_FALSE(destroyed);

    director()->end();
    // The purge has to drop the actions of nodes outside the scene too, because leaving the scene
    // does not reach this one.
    director()->mainLoop();
    EXPECT_TRUE(destroyed);
}

TEST_F(DirectorTest, workersHandOverThroughTheQueueAndAreDroppedAfterPurge) {
    startRunning();
    std::atomic<bool> queued{false};
    bool ran = false;
    std::thread worker([&] { queued = ge::MainThreadHandOff::performInMainThread([&] { ran = true; }); });
    // Joining first makes the two checks certain: the function has been accepted, yet it has not
    // run, because it waits for a frame on the main thread.
    worker.join();
    EXPECT_TRUE(queued);
    EXPECT_FALSE(ran);
    runFrame();
    EXPECT_TRUE(ran);

    director()->end();
    director()->mainLoop();
    // With the director purged there is no queue to take the function, so the call gives false and
    // the worker learns that its work was dropped.
    std::thread late([&] { queued = ge::MainThreadHandOff::performInMainThread([] {}); });
    late.join();
    EXPECT_FALSE(queued);
    // A new director publishes its own queue.
    ge::Director::getInstance();
    EXPECT_TRUE(ge::MainThreadHandOff::performInMainThread([] {}));
}

TEST_F(DirectorTest, serviceSettersRetainTheNewAndReleaseTheOld) {
    ge::Scheduler* replacement = new ge::Scheduler();
    ge::Scheduler* original = director()->getScheduler();
    original->retain();
    director()->setScheduler(replacement);
    // One reference comes from new and one from the director. The original is down to the
    // reference the test took.
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
    EXPECT_EQ(original->getReferenceCount(), 1u);
    // Setting the scheduler that is already in place must leave the count at 2, with neither an
    // extra reference nor a lost one.
    director()->setScheduler(replacement);
    EXPECT_EQ(replacement->getReferenceCount(), 2u);
    // The original goes back before the test gives up its references, so the director ends with
    // the scheduler it began with.
    director()->setScheduler(original);
    original->release();
    replacement->release();
}

TEST_F(DirectorTest, viewGivesTheWindowSizeAndEnablesDispatching) {
    EXPECT_FALSE(director()->getEventDispatcher()->isEnabled());
    EXPECT_EQ(director()->getWinSize().width, 0.0f);
    director()->setOpenGLView(FakeGLView::create(480, 320));
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
    EXPECT_EQ(director()->getWinSize().width, 480.0f);
    EXPECT_EQ(director()->getWinSize().height, 320.0f);
    ge::Scene* scene = ge::Scene::create();
    // A new scene takes its size from the director when it is created, so it has to be made after
    // the view is set.
    EXPECT_EQ(scene->getContentSize().width, 480.0f);
}

TEST_F(DirectorTest, notificationNodeIsVisitedEveryDrawnFrame) {
    startRunning();
    struct CountingNode : ge::Node {
        void draw(ge::Renderer*, const ge::Mat4&, uint32_t) override { draws++; }
        int draws = 0;
    };
    auto* node = new CountingNode();
    // The node is not part of the scene, so the draws counted below come from the director's own
    // visit. It holds a second reference until the notification node is set to null.
    director()->setNotificationNode(node);
    EXPECT_EQ(node->getReferenceCount(), 2u);
    runFrame();
    runFrame();
    EXPECT_EQ(node->draws, 2);
    director()->setNotificationNode(nullptr);
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
}

TEST_F(DirectorTest, matrixStacksPushPopAndIgnoreUnknownKinds) {
    using Kind = ge::Director::MatrixStackType;
    ge::Mat4 m;
    // Element 12 is zero in an identity matrix, so the 5 tells this matrix apart.
    m.m[12] = 5.0f;
    director()->loadMatrix(Kind::MATRIX_STACK_MODELVIEW, m);
    director()->pushMatrix(Kind::MATRIX_STACK_MODELVIEW);
    director()->loadIdentityMatrix(Kind::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(director()->getMatrix(Kind::MATRIX_STACK_MODELVIEW).m[12], 0.0f);
    director()->popMatrix(Kind::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(director()->getMatrix(Kind::MATRIX_STACK_MODELVIEW).m[12], 5.0f);
    // Kind 5 names none of the stacks. The push is ignored, and reading that kind gives the
    // model-view matrix, which still holds the 5.
    director()->pushMatrix(static_cast<Kind>(5));
    EXPECT_EQ(director()->getMatrix(static_cast<Kind>(5)).m[12], 5.0f);
    // Popping the bottom matrix leaves it readable.
    director()->popMatrix(Kind::MATRIX_STACK_PROJECTION);
    EXPECT_TRUE(director()->getMatrix(Kind::MATRIX_STACK_PROJECTION).isIdentity());
}

// The frame time is the host's clock: on the virtual clock a run of frames gives the scheduler
// exactly the time the clock moved, however loaded the machine, and no real time passes.
TEST_F(DirectorTest, framesOnTheVirtualClockGiveTheSchedulerTheVirtualTime) {
    // Comes before startRunning, so that its frames are already timed on the virtual clock.
    host::resetHost(host::ClockMode::Virtual);
    startRunning();
    double scheduled = 0;
    int frames = 0;
    director()->getScheduler()->schedulePerFrame(
        [&](float dt) {
            scheduled += dt;
            frames++;
        },
        this, 0, false);
    for (int i = 0; i < 600; ++i) {
        // The clock moves first and the frame then measures the step: 600 steps of 1/60 s give the
        // scheduler 10 s.
        host::RunLoop::main().advance(1.0 / 60);
        director()->mainLoop();
    }
    EXPECT_EQ(frames, 600);
    EXPECT_NEAR(scheduled, 10.0, 1e-3);
    EXPECT_NEAR(director()->getDeltaTime(), 1.0 / 60, 1e-6);
    // The callback writes to local variables of this test, so it is unscheduled before they go.
    director()->getScheduler()->unscheduleAll();
    // The director goes while the virtual clock is in place, so it does not see time jump when the
    // real clock comes back.
    purgeDirector();
    host::resetHost(host::ClockMode::Real);
}

} // namespace
