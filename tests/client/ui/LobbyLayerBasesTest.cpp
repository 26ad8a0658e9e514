// Lobby layer bases: widget touches by bound id with the click sound after the handler, menu and
// control forwarding, named tasks and Close on the director's scheduler tick by tick, the
// layer's own listener (claiming, not swallowing), modal panels, and the dimmed sheet of the
// modal base that swallows what it claims.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio/SimpleAudioEngine.h"
#include "base/EventListenerTouch.h"
#include "client/settings/CAppSettings.h"
#include "client/ui/CBaseLayer.h"
#include "client/ui/CMaskLayer.h"
#include "engine/base/EventTestSupport.h"
#include "extensions/controls/Control.h"
#include "ui/UIWidget.h"

using namespace getest;

namespace {

using TouchType = ge::ui::Widget::TouchEventType;
using Code = ge::EventTouch::EventCode;

// Every event of the test goes into one trace, so the order of handler and sound shows.
std::vector<std::string>& layerTrace() {
    // A function-local static is built on first use and shared, so the sound spy and the layers
    // can write to it without holding a pointer to the fixture.
    static std::vector<std::string> trace;
    return trace;
}

// Stands in for the audio engine while a test runs: nothing is played, and each effect becomes a
// "sound:" entry in the same trace as the handlers.
class LayerSoundSpy : public sound::SimpleAudioEngine {
public:
    unsigned int playEffect(const char* path, bool loop, float pitch, float pan, float gain) override {
        // A null path is recorded as empty text, because building a std::string from null is
        // undefined. A looped effect gets the suffix ":loop", so a match with kClick also proves
        // that the click was not looped.
        layerTrace().push_back(std::string("sound:") + (path ? path : "") + (loop ? ":loop" : ""));
        (void)pitch;
        (void)pan;
        (void)gain;
        return 1;
    }
};

// Records the handlers it receives; init may schedule a task; hooks can be given extra work.
template <class Base>
class RecordingLayer : public Base {
public:
    // The hook has to be stored before init() runs, because init() is what calls it. On failure
    // the layer is deleted directly, which is right only because autorelease() has not been called
    // on it yet.
    static RecordingLayer* create(std::function<void(RecordingLayer*)> onInit = nullptr) {
        auto* layer = new RecordingLayer();
        layer->onInit = std::move(onInit);
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }
    // The base is initialised first, so the hook works on a complete layer and may already
    // schedule tasks on it. If the base fails, the hook is not run.
    bool init() override {
        if (!Base::init()) return false;
        if (onInit) onInit(this);
        return true;
    }
    void note(const std::string& what) { layerTrace().push_back(what); }
    void OnWidgetTouchBeganA(ge::Ref*, int id) override { note("beganA:" + std::to_string(id)); }
    void OnWidgetTouchMovedA(ge::Ref*, int id) override { note("movedA:" + std::to_string(id)); }
    // The entry is written before the extra work, so whatever onClick causes, such as closing the
    // layer, comes after "clickA" in the trace.
    void OnWidgetClickA(ge::Ref*, int id) override {
        note("clickA:" + std::to_string(id));
        if (onClick) onClick();
    }
    void OnWidgetTouchCanceledA(ge::Ref*, int id) override { note("canceledA:" + std::to_string(id)); }
    void OnWidgetClickB(ge::Ref*, int id) override { note("clickB:" + std::to_string(id)); }
    void OnMenuItemClick(ge::Ref*, int id) override { note("menu:" + std::to_string(id)); }
    // The returned flag decides whether the touch belongs to this layer. With claims set to false
    // the trace ends at "layerBegan", as no moved or ended call follows for a touch that was
    // refused.
    bool OnLayerTouchBegan(ge::Touch*, ge::Event*) override {
        note(label + "layerBegan");
        return claims;
    }
    void OnLayerTouchMoved(ge::Touch*, ge::Event*) override { note(label + "layerMoved"); }
    void OnLayerTouchEnded(ge::Touch*, ge::Event*) override { note(label + "layerEnded"); }
    // Besides the trace entry, the elapsed times are added up, so a test can check the time passed
    // to the task as well as the number of firings.
    void OnLayerTask(int taskId, float elapsed) override {
        note("task:" + std::to_string(taskId));
        elapsedSum += elapsed;
    }

    std::function<void(RecordingLayer*)> onInit;
    std::function<void()> onClick;
    std::string label;
    bool claims = true;
    float elapsedSum = 0;
};

// These hooks are kept out of the template, so only this CBaseLayer variant records groups C and D
// and control events; the Dialog recorder has no entries for them.
class RecordingBaseLayer : public RecordingLayer<CBaseLayer> {
public:
    void OnWidgetClickC(ge::Ref*, int id) override { note("clickC:" + std::to_string(id)); }
    void OnWidgetClickD(ge::Ref*, int id) override { note("clickD:" + std::to_string(id)); }
    void OnControlValueChanged(ge::Ref*, ControlEvent event) override {
        note("control:" + std::to_string(static_cast<int>(event)));
    }
};
using Screen = RecordingLayer<CBaseLayer>;
using Dialog = RecordingLayer<CMaskLayer>;

// The trace, the sound engine instance and the settings are shared by the whole process, so SetUp
// puts each into a known state and TearDown resets them for the next test.
class LobbyLayerTest : public RunningSceneTestBase {
protected:
    void SetUp() override {
        RunningSceneTestBase::SetUp();
        layerTrace().clear();
        // The engine instance now points at a member of this fixture, so TearDown must set it back
        // to null before the fixture is destroyed.
        sound::SimpleAudioEngine::setInstance(&spy);
        CAppSettings::GetInstance()->SetEffectOn(true);
        scheduler = director()->getScheduler();
    }
    // The layers leave the scene while the spy is still installed, and the trace is cleared after
    // that, so entries made during removal do not reach the next test. Effects are switched on
    // again because one test turns them off.
    void TearDown() override {
        scene->removeAllChildren();
        sound::SimpleAudioEngine::setInstance(nullptr);
        CAppSettings::GetInstance()->SetEffectOn(true);
        layerTrace().clear();
        RunningSceneTestBase::TearDown();
    }
    // One scheduler tick, as one frame gives.
    void tick(float dt = 1.0f / 60) { scheduler->update(dt); }
    // Copies and empties the trace, so each check sees just the events since the previous one.
    // Calling it twice for the same events gives an empty list the second time.
    std::vector<std::string> takeTrace() {
        std::vector<std::string> t = layerTrace();
        layerTrace().clear();
        return t;
    }
    // A whole tap at a world point.
    void tap(const ge::Vec2& world) {
        // Touches are stored in view coordinates with the origin at the top, while the tests name
        // points in the scene with the origin at the bottom, so the point is converted first.
        const ge::Vec2 view = director()->convertToUI(world);
        ge::Touch* t = makeTouch(static_cast<int>(madeTouches.size()), view.x, view.y);
        // The same Touch object goes through all three phases, since the dispatcher remembers
        // claimed touches by object. A new object for kMoved would not reach the listener that
        // claimed kBegan.
        for (Code code : {Code::kBegan, Code::kMoved, Code::kEnded}) dispatchTouches(code, {t});
    }
    // A node behind everything added later, recording the touches it is offered.
    ge::Node* addListeningNode(const std::string& label) {
        ge::Node* node = ge::Node::create();
        scene->addChild(node);
        auto* listener = ge::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [label](ge::Touch*, ge::Event*) {
            layerTrace().push_back(label + ":began");
            return true;
        };
        // Scene graph priority asks the nodes drawn on top first, so this node is offered a touch
        // only after the nodes added later, and only if none of them swallowed it. It handles just
        // the began phase, hence a single entry per tap.
        dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }
    // A touchable widget of 100 x 100 at (x, y), bound to group A with the id.
    template <class Layer>
    ge::ui::Widget* addButton(Layer* parent, float x, float y, int id) {
        ge::ui::Widget* button = ge::ui::Widget::create();
        // Needed so that the explicit size set next is the one that counts, rather than a size
        // taken from the widget's content.
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(ge::Size(100, 100));
        // With the anchor at the lower left corner, (x, y) is that corner: a button at (100, 100)
        // covers 100 to 200 on both axes, so a tap at (150, 150) hits it and one at (300, 300)
        // misses.
        button->setAnchorPoint(ge::Vec2(0, 0));
        button->setPosition(ge::Vec2(x, y));
        button->setTouchEnabled(true);
        // The lambda holds the parent as a plain pointer. The button is made a child of that same
        // parent, so it should not be kept or touched after the parent is gone.
        button->addTouchEventListener(
            [parent, id](ge::Ref* sender, TouchType type) { parent->OnWidgetTouchA(sender, type, id); });
        parent->addChild(button);
        return button;
    }

    LayerSoundSpy spy;
    ge::Scheduler* scheduler = nullptr;
    // The trace entry expected after a click; tests compare against it to check both the file name
    // and its place behind the handler.
    static constexpr const char* kClick = "sound:effect_click_1.mp3";
};

// [SECTION] Widget, menu and control dispatch

TEST_F(LobbyLayerTest, widgetEventTypeChoosesTheHandlerAndOnlyAClickSounds) {
    struct Case {
        int type;
        std::vector<std::string> trace;
    };
    // Types 0 to 3 are began, moved, ended and canceled, and only 2 brings the sound. The values 4
    // and -1 lie outside that range and must produce neither a handler call nor a sound.
    const Case cases[] = {
        {0, {"beganA:7"}},
        {1, {"movedA:7"}},
        {2, {"clickA:7", kClick}},
        {3, {"canceledA:7"}},
        {4, {}},
        {-1, {}},
    };
    // Neither layer enters the scene: the dispatch function is called directly, so this checks the
    // mapping alone, without hit tests or listeners.
    Screen* screen = Screen::create();
    Dialog* dialog = Dialog::create();
    ASSERT_TRUE(screen && dialog);
    for (const Case& c : cases) {
        screen->OnWidgetTouchA(nullptr, static_cast<TouchType>(c.type), 7);
        EXPECT_EQ(takeTrace(), c.trace) << "screen, type " << c.type;
        dialog->OnWidgetTouchA(nullptr, static_cast<TouchType>(c.type), 7);
        EXPECT_EQ(takeTrace(), c.trace) << "dialog, type " << c.type;
    }
}

TEST_F(LobbyLayerTest, everyGroupClicksAndMenusAndControlsSoundAfterTheirHandler) {
    // Built by hand because the inherited create() makes a RecordingLayer<CBaseLayer>, which would
    // lose the overrides for C, D and controls.
    auto* screen = new RecordingBaseLayer();
    ASSERT_TRUE(screen->init());
    screen->autorelease();
    screen->OnWidgetTouchB(nullptr, TouchType::ENDED, 1);
    screen->OnWidgetTouchC(nullptr, TouchType::ENDED, 2);
    screen->OnWidgetTouchD(nullptr, TouchType::ENDED, 3);
    screen->OnMenuItem(nullptr, 4);
    ge::extension::Control* control = ge::extension::Control::create();
    // The control goes through the engine's target and action mechanism, so the selector's
    // signature and the conversion of the event type are covered too, unlike the direct calls
    // above.
    control->addTargetWithActionForControlEvents(screen, GE_CONTROL_SELECTOR(CBaseLayer::OnControlEvent),
                                                 ge::extension::Control::EventType::VALUE_CHANGED);
    control->sendActionsForControlEvents(ge::extension::Control::EventType::VALUE_CHANGED);
    // One list for all calls shows the strict alternation of handler and sound. The 256 is the
    // numeric value of VALUE_CHANGED as cast in OnControlValueChanged.
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"clickB:1", kClick, "clickC:2", kClick, "clickD:3", kClick,
                                                     "menu:4", kClick, "control:256", kClick}));

    Dialog* dialog = Dialog::create();
    dialog->OnWidgetTouchB(nullptr, TouchType::ENDED, 5);
    dialog->OnMenuItem(nullptr, 6);
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"clickB:5", kClick, "menu:6", kClick}));
}

// The setting must silence the sound only: both handler entries are still expected, with no kClick
// after either of them.
TEST_F(LobbyLayerTest, withEffectsOffClicksStillArriveSilently) {
    CAppSettings::GetInstance()->SetEffectOn(false);
    Screen* screen = Screen::create();
    screen->OnWidgetTouchA(nullptr, TouchType::ENDED, 0);
    screen->OnMenuItem(nullptr, 1);
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"clickA:0", "menu:1"}));
}

TEST_F(LobbyLayerTest, theSoundFollowsAClickThatClosedTheScreenWhichGoesTwoTicksLater) {
    Screen* screen = Screen::create();
    scene->addChild(screen);
    // The handler closes its own layer while OnWidgetTouchA is still running. The layer must
    // therefore survive the call, and the click sound must still follow.
    screen->onClick = [screen] { screen->Close(); };
    screen->OnWidgetTouchA(nullptr, TouchType::ENDED, 0);
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"clickA:0", kClick}));
    EXPECT_EQ(screen->getParent(), scene);
    tick();
    EXPECT_EQ(screen->getParent(), scene) << "the first tick only starts the timer";
    // The second tick drops the scene's reference, so an extra one is held here; otherwise the
    // checks on parent and running state could read a freed layer.
    screen->retain();
    tick();
    EXPECT_EQ(screen->getParent(), nullptr);
    EXPECT_FALSE(screen->isRunning());
    screen->release();
}

TEST_F(LobbyLayerTest, closeTwiceRemovesOnceAndALayerNotRunningStays) {
    Screen* screen = Screen::create();
    Dialog* dialog = Dialog::create();
    ge::Node* offScene = ge::Node::create();  // never enters the scene
    Screen* idle = Screen::create();
    scene->addChild(screen);
    scene->addChild(dialog);
    offScene->addChild(idle);
    // This node has no parent to own it, so the test keeps its own reference until the release at
    // the end, which also keeps idle alive for the last check.
    offScene->retain();
    for (int i = 0; i < 2; ++i) {
        screen->Close();
        dialog->Close();
        idle->Close();
    }
    // Counted after the Close calls, so a difference of exactly 2 shows both that Close does not
    // remove at once and that the second call causes no second removal.
    const ssize_t before = scene->getChildrenCount();
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(scene->getChildrenCount(), before - 2);
    // A node that never entered a running scene has its timers paused, so the removal that Close
    // asked for never comes due.
    EXPECT_EQ(idle->getParent(), offScene);
    offScene->release();
}

// [SECTION] Named tasks

TEST_F(LobbyLayerTest, aTaskScheduledInInitFiresOnceOnTheSecondTickAfterEntering) {
    for (bool dialogBase : {false, true}) {
        ge::Node* layer = nullptr;
        if (dialogBase) {
            layer = Dialog::create([](Dialog* d) { d->ScheduleLayerTask(7, "connectserver", 0, 0, 0); });
        } else {
            // Interval, repeat and delay are all 0, which means a single firing as soon as the
            // timer is live. The task is requested inside init(), before the layer has a parent.
            layer = Screen::create([](Screen* s) { s->ScheduleLayerTask(7, "connectserver", 0, 0, 0); });
        }
        tick();
        tick();
        EXPECT_TRUE(takeTrace().empty()) << "paused until the layer enters";
        // Entering the running scene resumes the timer. The next tick only starts it and the one
        // after fires it, so the two ticks spent while paused do not count.
        scene->addChild(layer);
        tick();
        EXPECT_TRUE(takeTrace().empty()) << dialogBase;
        tick();
        EXPECT_EQ(takeTrace(), (std::vector<std::string>{"task:7"})) << dialogBase;
        for (int i = 0; i < 5; ++i) tick();
        EXPECT_TRUE(takeTrace().empty()) << dialogBase;
        // Clears the scene for the second pass, which runs the same steps on the other base.
        scene->removeChild(layer);
    }
}

TEST_F(LobbyLayerTest, schedulingAKeyTwiceKeepsTheFirstTask) {
    Screen* screen = Screen::create();
    scene->addChild(screen);
    screen->ScheduleLayerTask(1, "connectserver", 0, 0, 0);
    // The name is the key, not the id: the second call has another id but the same name, so it is
    // dropped and only "task:1" appears.
    screen->ScheduleLayerTask(2, "connectserver", 0, 0, 0);
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"task:1"}));
}

TEST_F(LobbyLayerTest, repeatCountsFiringsAndForeverRunsUntilUnscheduled) {
    Screen* screen = Screen::create();
    scene->addChild(screen);
    // The repeat count excludes the first firing, so 120 repeats make 121 firings. With 1 second
    // ticks, tick 1 starts the timer, ticks 2 to 122 fire, and the remaining 78 of the 200 must
    // stay silent.
    screen->ScheduleLayerTask(3, "checkcodeleft", 120, 1.0f, 0);
    for (int i = 0; i < 200; ++i) tick(1.0f);
    EXPECT_EQ(takeTrace().size(), 121u);
    EXPECT_NEAR(screen->elapsedSum, 121.0f, 1e-3);

    // This count, one below the largest 32-bit unsigned value, is the engine's mark for repeating
    // forever. Of the 11 ticks the first starts the timer, leaving 10 firings.
    screen->ScheduleLayerTask(4, "checkversion", 4294967294u, 0, 0);
    for (int i = 0; i < 11; ++i) tick();
    EXPECT_EQ(takeTrace().size(), 10u) << "every tick after the first";
    screen->UnscheduleLayerTask("checkversion");
    screen->UnscheduleLayerTask("never-scheduled");
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_TRUE(takeTrace().empty());
}

TEST_F(LobbyLayerTest, runOnceAfterAPauseFiresWhenTheIntervalHasPassed) {
    Dialog* dialog = Dialog::create();
    scene->addChild(dialog);
    // With an interval of 2 seconds, the first tick starts the timer, the second brings it to 1
    // and the third to 2, which is when it fires.
    dialog->ScheduleLayerTask(5, "removelayer", 0, 2.0f, 0);
    tick(1.0f);
    tick(1.0f);
    EXPECT_TRUE(takeTrace().empty());
    tick(1.0f);
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"task:5"}));
}

// [SECTION] Touches

TEST_F(LobbyLayerTest, backgroundTouchReachesTheHooksAndStillTheNodesBehind) {
    // Added before the screen so that it lies behind it. Its entry in the trace proves that the
    // layer claimed the touch without swallowing it.
    addListeningNode("behind");
    Screen* screen = Screen::create();
    scene->addChild(screen);
    tap(ge::Vec2(300, 300));
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"layerBegan", "behind:began", "layerMoved", "layerEnded"}));
}

TEST_F(LobbyLayerTest, aTouchTakenByAWidgetReachesNoLayerHook) {
    Screen* screen = Screen::create();
    scene->addChild(screen);
    // The button is a child of the layer and so is asked first. It swallows the touch it takes,
    // which is why the first trace holds no layer entry.
    addButton(screen, 100, 100, 3);
    tap(ge::Vec2(150, 150));
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"beganA:3", "movedA:3", "clickA:3", kClick}));
    tap(ge::Vec2(300, 300));
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"layerBegan", "layerMoved", "layerEnded"}));
}

TEST_F(LobbyLayerTest, aModalPanelSwallowsWhatItsHooksClaimUntilRemoved) {
    addListeningNode("behind");
    Screen* screen = Screen::create();
    scene->addChild(screen);
    // The panel has no size, yet the tap at (300, 300) is claimed, so the claim depends on what
    // OnLayerTouchBegan returns and not on the panel's area.
    ge::Node* panel = ge::Node::create();
    screen->addChild(panel);
    screen->AddModalTouchListener(panel);
    tap(ge::Vec2(300, 300));
    // The clone (at the panel, above the layer) claims and swallows: neither the layer's own
    // listener nor the node behind hears the touch.
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"layerBegan", "layerMoved", "layerEnded"}));

    ge::Node* plain = ge::Node::create();
    screen->addChild(plain);
    screen->RemoveModalTouchListener(plain);  // has none: nothing changes
    tap(ge::Vec2(300, 300));
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"layerBegan", "layerMoved", "layerEnded"}));

    // Once the clone is gone the layer's own listener hears the touch again, and "behind:began"
    // comes back because that listener does not swallow.
    screen->RemoveModalTouchListener(panel);
    tap(ge::Vec2(300, 300));
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"layerBegan", "behind:began", "layerMoved", "layerEnded"}));
}

TEST_F(LobbyLayerTest, theSheetIsHalfBlackOverTheWindowAndSwallows) {
    addListeningNode("screen");
    Dialog* dialog = Dialog::create();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getColor(), ge::Color3B(0, 0, 0));
    // Opacity runs from 0 to 255, so 128 is about half.
    EXPECT_EQ(dialog->getOpacity(), 128);
    EXPECT_EQ(dialog->getContentSize(), director()->getWinSize());
    scene->addChild(dialog);
    tap(ge::Vec2(10, 10));
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"layerBegan", "layerMoved", "layerEnded"}));

    // A dialog that answers false lets touches through.
    dialog->claims = false;
    // After the refusal the dialog gets no moved or ended call, and the touch goes on to the node
    // behind, which shows that swallowing applies only to claimed touches.
    tap(ge::Vec2(10, 10));
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"layerBegan", "screen:began"}));
}

TEST_F(LobbyLayerTest, withTwoDialogsOnlyTheUpperOneAndItsWidgetsHearTouches) {
    Screen* screen = Screen::create();
    scene->addChild(screen);
    addButton(screen, 100, 100, 1);
    screen->label = "screen:";

    Dialog* lower = Dialog::create();
    lower->label = "lower:";
    scene->addChild(lower, 9999);
    Dialog* upper = Dialog::create();
    upper->label = "upper:";
    // Both dialogs have the same z order, so the one added later lies on top and is asked first.
    // No "lower:" entry may appear in either trace below.
    scene->addChild(upper, 9999);
    addButton(upper, 300, 300, 2);

    tap(ge::Vec2(150, 150));  // over the screen's button: the dim area of the upper dialog
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"upper:layerBegan", "upper:layerMoved", "upper:layerEnded"}));
    tap(ge::Vec2(350, 350));  // the upper dialog's button
    EXPECT_EQ(takeTrace(), (std::vector<std::string>{"beganA:2", "movedA:2", "clickA:2", kClick}));
}

} // namespace
