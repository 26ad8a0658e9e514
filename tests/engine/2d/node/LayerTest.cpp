// ge::Layer: listeners made on demand, rebuilt on mode changes, and the default handlers that
// hand input to scripts.
#include <gtest/gtest.h>

#include "2d/node/Layer.h"
#include "2d/node/LayerMultiplex.h"
#include "base/Acceleration.h"
#include "base/AutoreleasePool.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouch.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/FakeScriptEngine.h"
#include "2d/node/Scene.h"
#include "platform/GEAccelerometerDispatcher.h"
#include "platform/host/Application.h"
#include "platform/host/MotionManager.h"

using namespace getest;

namespace {

using ListenerType = ge::EventListener::Type;

// Every test here runs against a fake 480 by 320 view, because a new layer takes its size from the
// window. The tests then go two ways: they flip the layer's switches and look at the listener it
// holds, or they call a handler directly and look at what a recording script engine received. The
// multiplexer fixture further down derives from this one, so its layers get the same size.
class LayerTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        ge::Director::getInstance()->setOpenGLView(FakeGLView::create(480, 320));
    }
};

// Counts the native touch handler reached through the listener.
class LayerCountingSubclass : public ge::Layer {
public:
    // Repeats the usual creation steps for the subclass. The returned layer belongs to the
    // autorelease pool, so a caller that needs it beyond the pool's next clearing must retain it.
    static LayerCountingSubclass* create() {
        auto* layer = new LayerCountingSubclass();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Answers false on purpose: a plain native layer answers true, so a false coming back through
    // the listener shows that the override ran and not the base handler.
    bool onTouchBegan(ge::Touch*, ge::Event*) override {
        began++;
        return false;
    }
    int began = 0;
};

// Touch mode and swallowing have their defaults from the start while touch itself is off, so both
// can be set before a listener exists. The anchor keeps its value of one half even though
// positioning ignores it.
TEST_F(LayerTest, constructionFillsTheWindowWithAnchorIgnored) {
    ge::Layer* layer = ge::Layer::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize().width, 480);
    EXPECT_EQ(layer->getContentSize().height, 320);
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(layer->getAnchorPoint(), ge::Vec2(0.5f, 0.5f));
    EXPECT_EQ(layer->getTouchMode(), ge::Layer::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_FALSE(layer->isTouchEnabled());
    layer->setTag(7);
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = 7>");
}

// The pointers are compared, not only the types: a second listener would have the same type and
// would pass a weaker check.
TEST_F(LayerTest, defaultTouchListenerIsAllAtOnceAndEnablingTwiceKeepsOne) {
    ge::Layer* layer = ge::Layer::create();
    layer->setTouchEnabled(true);
    ge::EventListener* first = layer->getTouchListener();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getType(), ListenerType::kTouchAllAtOnce);
    layer->setTouchEnabled(true);
    EXPECT_EQ(layer->getTouchListener(), first);
    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    EXPECT_FALSE(layer->isTouchEnabled());
}

// Covers the path where there is nothing to remove, since no listener has ever been made for this
// layer.
TEST_F(LayerTest, disablingWithoutListenerOnlyClearsTheFlag) {
    ge::Layer* layer = ge::Layer::create();
    layer->setTouchEnabled(false);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_EQ(layer->getTouchListener(), nullptr);
}

TEST_F(LayerTest, oneByOneModeSwallowsAndSwallowChangeRebuilds) {
    ge::Layer* layer = ge::Layer::create();
    layer->setTouchEnabled(true);
    layer->setTouchMode(ge::Layer::ONE_BY_ONE);
    // The cast doubles as the type check. It gives null for an all-at-once listener, and the
    // assertion then stops the test before the pointer is used.
    auto* oneByOne = dynamic_cast<ge::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isSwallowTouches());

    // Setting the mode the layer already has must keep the listener, so the address stays the
    // same.
    layer->setTouchMode(ge::Layer::ONE_BY_ONE);
    EXPECT_EQ(layer->getTouchListener(), oneByOne);

    // The result is judged by the flag the listener carries and not by a changed address, because
    // a new listener may be given the memory of the one just dropped.
    layer->setSwallowsTouches(false);
    auto* rebuilt = dynamic_cast<ge::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(rebuilt->isSwallowTouches());

    layer->setTouchMode(5);  // any non-zero mode is one by one
    EXPECT_EQ(layer->getTouchListener()->getType(), ListenerType::kTouchOneByOne);
    layer->setTouchMode(ge::Layer::ALL_AT_ONCE);
    EXPECT_EQ(layer->getTouchListener()->getType(), ListenerType::kTouchAllAtOnce);
}

// Mode and swallowing are only stored while touch is off. The listener made by the later switch
// must pick up both: one by one from the mode, and not swallowing from the flag.
TEST_F(LayerTest, modeChangeWhileDisabledMakesNoListener) {
    ge::Layer* layer = ge::Layer::create();
    layer->setTouchMode(ge::Layer::ONE_BY_ONE);
    layer->setSwallowsTouches(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    layer->setTouchEnabled(true);
    auto* listener = dynamic_cast<ge::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(listener, nullptr);
    EXPECT_FALSE(listener->isSwallowTouches());
}

// The listener's callback is called directly, without the dispatcher, so the test is about one
// link only: the callback must go through the virtual method to the subclass and hand its answer
// back.
TEST_F(LayerTest, oneByOneListenerReachesSubclassOverride) {
    LayerCountingSubclass* layer = LayerCountingSubclass::create();
    layer->setTouchMode(ge::Layer::ONE_BY_ONE);
    layer->setTouchEnabled(true);
    auto* listener = dynamic_cast<ge::EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(listener, nullptr);
    ge::Touch touch;
    ge::EventTouch event;
    EXPECT_FALSE(listener->onTouchBegan(&touch, &event));
    EXPECT_EQ(layer->began, 1);
}

TEST_F(LayerTest, keyboardAndAccelerometerListenersFollowTheirFlags) {
    ge::Layer* layer = ge::Layer::create();
    // Keypad and keyboard are two names for one switch: turning on by one name shows through both
    // getters, and turning off by the other name drops the listener.
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeyboardEnabled());
    EXPECT_TRUE(layer->isKeypadEnabled());
    ASSERT_NE(layer->getKeyboardListener(), nullptr);
    layer->setKeyboardEnabled(false);
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);

    layer->setAccelerometerEnabled(true);
    EXPECT_TRUE(layer->isAccelerometerEnabled());
    ASSERT_NE(layer->getAccelerationListener(), nullptr);
    // This layer is enabled but not running. The call has no expectation of its own here; it only
    // must not disturb the switching off that follows.
    layer->setAccelerometerInterval(0.5);
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(layer->getAccelerationListener(), nullptr);
}

// Someone removing every listener of the layer (a screen clearing its input) leaves the layer
// holding its own: switching it off later must not reach a freed listener.
TEST_F(LayerTest, switchingOffAfterItsListenersWereRemovedElsewhereIsSafe) {
    // One row for each input kind, so that the same steps run for all three. The keyboard and
    // accelerometer lambdas spell out the base pointer as their return type, because every row
    // needs the same function pointer type.
    struct Kind {
        const char* name;
        void (ge::Layer::*set)(bool);
        ge::EventListener* (*listenerOf)(const ge::Layer*);
    };
    const Kind kinds[] = {
        {"touch", &ge::Layer::setTouchEnabled, [](const ge::Layer* l) { return l->getTouchListener(); }},
        {"keyboard", &ge::Layer::setKeyboardEnabled,
         [](const ge::Layer* l) -> ge::EventListener* { return l->getKeyboardListener(); }},
        {"accelerometer", &ge::Layer::setAccelerometerEnabled,
         [](const ge::Layer* l) -> ge::EventListener* { return l->getAccelerationListener(); }},
    };
    // The same dispatcher serves all three rows, so each row ends with its input switched off
    // again.
    ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Created outside the inner pool, so the layer outlives that pool and only the listener
        // loses its creation count.
        ge::Layer* layer = ge::Layer::create();
        {
            ge::AutoreleasePool scope("layer listeners");
            (layer->*kind.set)(true);
        }  // the listener's creation count goes here
        // With the pool's count gone and the dispatcher's hold dropped here, the listener's memory
        // stays valid for the next call only through the reference the layer holds.
        dispatcher->removeEventListenersForTarget(layer);
        (layer->*kind.set)(false);
        EXPECT_EQ(kind.listenerOf(layer), nullptr);
        (layer->*kind.set)(true);
        ASSERT_NE(kind.listenerOf(layer), nullptr);
        // A pointer alone would not do: the layer could be holding a listener that the dispatcher
        // no longer knows, and no input would arrive.
        EXPECT_TRUE(kind.listenerOf(layer)->isRegistered());
        (layer->*kind.set)(false);
    }
}

// Keeps the samples the layer's listener delivers.
class LayerAccelerationRecorder : public ge::Layer {
public:
    static LayerAccelerationRecorder* create() {
        auto* layer = new LayerAccelerationRecorder();
        layer->init();
        layer->autorelease();
        return layer;
    }
    // Copies the four values instead of keeping the pointer, so the samples can be read after the
    // call has returned.
    void onAcceleration(ge::Acceleration* a, ge::Event*) override {
        samples.push_back({a->x, a->y, a->z, a->timestamp});
    }
    std::vector<host::AccelerometerSample> samples;
};

TEST_F(LayerTest, deviceSensorFollowsTheLastSwitchAndIntervalNeedsARunningEnabledLayer) {
    host::MotionManager& motion = host::MotionManager::shared();
    // The motion manager is shared by the whole process, so interval and activity left by an
    // earlier test are cleared before anything is compared.
    motion.reset();
    LayerAccelerationRecorder* a = LayerAccelerationRecorder::create();
    ge::Layer* b = ge::Layer::create();

    a->setAccelerometerInterval(0.5);  // not enabled, not running
    // 0.01 is the interval after the reset. It has to survive both early calls, since each of them
    // misses at least one of the two conditions, enabled and running.
    EXPECT_DOUBLE_EQ(motion.accelerometerUpdateInterval(), 0.01);
    a->setAccelerometerEnabled(true);
    a->setAccelerometerInterval(0.5);  // enabled but not running
    EXPECT_DOUBLE_EQ(motion.accelerometerUpdateInterval(), 0.01);
    // The sensor starts with the switch itself and does not wait for the layer to enter a scene.
    // Only the interval needs a running layer.
    EXPECT_TRUE(motion.isAccelerometerActive());

    ge::Scene* scene = ge::Scene::create();
    scene->addChild(a);
    scene->addChild(b);
    // Entering the scene by hand makes both children run, which is the condition the next interval
    // call was still missing.
    scene->onEnter();
    ASSERT_TRUE(a->isRunning());
    a->setAccelerometerInterval(0.25);
    EXPECT_DOUBLE_EQ(motion.accelerometerUpdateInterval(), 0.25);

    // Landscape right: x = -y0, y = x0.
    host::Application::shared().setStatusBarOrientation(3);
    // One pushed sample travels from the device through the accelerometer dispatcher to the
    // layer's listener. Only x and y are turned, 0.5 and 0.25 becoming -0.25 and 0.5, while z and
    // the timestamp arrive unchanged.
    motion.pushSample({0.5, 0.25, -1, 7});
    ASSERT_EQ(a->samples.size(), 1u);
    EXPECT_DOUBLE_EQ(a->samples[0].x, -0.25);
    EXPECT_DOUBLE_EQ(a->samples[0].y, 0.5);
    EXPECT_DOUBLE_EQ(a->samples[0].z, -1);
    EXPECT_DOUBLE_EQ(a->samples[0].timestamp, 7);

    // Another layer switching off stops the sensor for every layer.
    b->setAccelerometerEnabled(true);
    // There is one sensor and no count of its users, so the last switch decides. The first layer
    // still counts as enabled, yet the next pushed sample does not reach it.
    b->setAccelerometerEnabled(false);
    EXPECT_FALSE(motion.isAccelerometerActive());
    motion.pushSample({1, 1, 1, 8});
    EXPECT_EQ(a->samples.size(), 1u);
    scene->onExit();
    ge::GEAccelerometerDispatcher::destroyInstance();
}

// Needs neither view nor layer, as samples go straight into the dispatcher. The inputs 0.5 and
// 0.25 differ in size, so a swap of the axes shows as clearly as a wrong sign: orientation 4 turns
// them into 0.25 and -0.5.
TEST(LayerAccelerometerRemap, samplesTurnWithTheStatusBarOrientation) {
    struct Case {
        int orientation;
        double x, y;
    } cases[] = {{1, 0.5, 0.25}, {2, -0.25, -0.5}, {3, -0.25, 0.5}, {4, 0.25, -0.5}};
    ge::GEAccelerometerDispatcher* dispatcher = ge::GEAccelerometerDispatcher::sharedAccelerometerDispather();
    for (const Case& c : cases) {
        host::Application::shared().setStatusBarOrientation(c.orientation);
        dispatcher->accelerometer({0.5, 0.25, 0, 0});
        // The orientation is streamed into the message, because the loop would otherwise not tell
        // which row failed.
        EXPECT_DOUBLE_EQ(dispatcher->getAcceleration().x, c.x) << c.orientation;
        EXPECT_DOUBLE_EQ(dispatcher->getAcceleration().y, c.y) << c.orientation;
    }
    // The dispatcher is a shared instance that remembers its last acceleration, so it is destroyed
    // rather than handed on to the next test.
    ge::GEAccelerometerDispatcher::destroyInstance();
}

TEST_F(LayerTest, nativeLayerClaimsEveryTouchAndSendsNothing) {
    // An engine is installed but has kind 0, so the handlers have to go by the kind. The mere
    // presence of an engine must not make them send.
    InstalledEngine engine(0);
    ge::Layer* layer = ge::Layer::create();
    ge::Touch touch;
    ge::EventTouch event;
    EXPECT_TRUE(layer->onTouchBegan(&touch, &event));
    layer->onTouchEnded(&touch, &event);
    layer->onKeyReleased(6, nullptr);
    ge::Acceleration acc;
    layer->onAcceleration(&acc, nullptr);
    EXPECT_TRUE(engine->events.empty());
}

// For a kind 1 engine the answer to a touch is the engine's own result: 0, as when no handler took
// the event, becomes false and 1 becomes true. This differs from the native layer, which claims
// the touch without asking.
TEST_F(LayerTest, luaLayerWithoutHandlerClaimsNoTouch) {
    InstalledEngine engine(1);
    ge::Layer* layer = ge::Layer::create();
    ge::Touch touch;
    ge::EventTouch event;
    engine->sendEventResult = 0;
    EXPECT_FALSE(layer->onTouchBegan(&touch, &event));
    engine->sendEventResult = 1;
    EXPECT_TRUE(layer->onTouchBegan(&touch, &event));
}

// One handler call with the event it must produce. The call is a plain function pointer, so its
// lambdas cannot capture and get layer, touch and event as arguments. Type and action are written
// as numbers, which pins the values scripts see: 4 for a single touch, 5 for a list, and 0 to 3
// for began, moved, ended and cancelled.
struct LayerTouchSendCase {
    const char* name;
    void (*call)(ge::Layer*, ge::Touch*, ge::Event*);
    int32_t type;
    int32_t action;
};

// Keeps the fields of the touch records while they are alive.
class LayerRecordReader : public FakeScriptEngine {
public:
    LayerRecordReader() : FakeScriptEngine(1) {}
    // Reads the record by the event type, as the data pointer is untyped and the cast is right
    // only for the matching type. The event then goes on to the base class, which records it and
    // gives the result.
    int32_t sendEvent(ge::ScriptEvent* e) override {
        if (e->type == ge::kTouchEvent) {
            auto* d = static_cast<ge::TouchScriptData*>(e->data);
            action = d->actionType;
            layer = d->nativeObject;
            touch = d->touch;
        } else if (e->type == ge::kTouchesEvent) {
            auto* d = static_cast<ge::TouchesScriptData*>(e->data);
            action = d->actionType;
            layer = d->nativeObject;
            // Only the first touch is kept, or null for an empty list, so front is not called on
            // an empty vector.
            touch = d->touches->empty() ? nullptr : d->touches->front();
        }
        return FakeScriptEngine::sendEvent(e);
    }
    // -1 is none of the expected actions 0 to 3, so an event whose record was not read fails the
    // comparison.
    int32_t action = -1;
    void* layer = nullptr;
    ge::Touch* touch = nullptr;
};

class LayerTouchSendTest : public LayerTest, public ::testing::WithParamInterface<LayerTouchSendCase> {
protected:
    // The engine is removed here and not at the end of the test body, because a failed assertion
    // leaves the body early and the engine would stay installed for later tests.
    void TearDown() override {
        ge::ScriptEngineManager::getInstance()->removeScriptEngine();
        LayerTest::TearDown();
    }
};

TEST_P(LayerTouchSendTest, luaLayerSendsRecordWithAction) {
    auto* reader = new LayerRecordReader();
    ge::ScriptEngineManager::getInstance()->setScriptEngine(reader);
    ge::Layer* layer = ge::Layer::create();
    ge::Touch touch;
    ge::EventTouch event;
    const LayerTouchSendCase& c = GetParam();
    c.call(layer, &touch, &event);
    // Exactly one event is required, so a handler that sent both a single and a list record would
    // fail. The assertion also guards the indexing below.
    ASSERT_EQ(reader->events.size(), 1u);
    EXPECT_EQ(reader->events[0].type, c.type);
    EXPECT_EQ(reader->action, c.action);
    EXPECT_EQ(reader->layer, layer);
    EXPECT_EQ(reader->touch, &touch);
}

// Wraps a touch for the list handlers. The returned vector is a temporary that lives until the
// handler call ends, so the handler may read it but not keep a pointer to it.
std::vector<ge::Touch*> layerOneTouch(ge::Touch* t) { return {t}; }

// The name field becomes the test's suffix, so names must be unique and made of letters and
// digits. Rows with the same action differ only in the type: cancelled expects 4 and 3,
// touchesCancelled 5 and 3.
INSTANTIATE_TEST_SUITE_P(
    Handlers, LayerTouchSendTest,
    ::testing::Values(
        LayerTouchSendCase{"began", [](ge::Layer* l, ge::Touch* t, ge::Event* e) { l->onTouchBegan(t, e); }, 4, 0},
        LayerTouchSendCase{"moved", [](ge::Layer* l, ge::Touch* t, ge::Event* e) { l->onTouchMoved(t, e); }, 4, 1},
        LayerTouchSendCase{"ended", [](ge::Layer* l, ge::Touch* t, ge::Event* e) { l->onTouchEnded(t, e); }, 4, 2},
        LayerTouchSendCase{"cancelled", [](ge::Layer* l, ge::Touch* t, ge::Event* e) { l->onTouchCancelled(t, e); },
                           4, 3},
        LayerTouchSendCase{"touchesBegan",
                           [](ge::Layer* l, ge::Touch* t, ge::Event* e) { l->onTouchesBegan(layerOneTouch(t), e); }, 5, 0},
        LayerTouchSendCase{"touchesMoved",
                           [](ge::Layer* l, ge::Touch* t, ge::Event* e) { l->onTouchesMoved(layerOneTouch(t), e); }, 5, 1},
        LayerTouchSendCase{"touchesEnded",
                           [](ge::Layer* l, ge::Touch* t, ge::Event* e) { l->onTouchesEnded(layerOneTouch(t), e); }, 5, 2},
        LayerTouchSendCase{"touchesCancelled",
                           [](ge::Layer* l, ge::Touch* t, ge::Event* e) { l->onTouchesCancelled(layerOneTouch(t), e); },
                           5, 3}),
    [](const ::testing::TestParamInfo<LayerTouchSendCase>& info) { return std::string(info.param.name); });

class LayerKeyKindTest : public LayerTest, public ::testing::WithParamInterface<int32_t> {};

// The engine is checked right after the key press, while it must still be empty. Then one release
// and one acceleration give exactly two events, in the order of the calls, for both script kinds.
TEST_P(LayerKeyKindTest, keyReleasedReachesScriptsKeyPressedNever) {
    InstalledEngine engine(GetParam());
    ge::Layer* layer = ge::Layer::create();
    layer->onKeyPressed(6, nullptr);
    EXPECT_TRUE(engine->events.empty());
    layer->onKeyReleased(6, nullptr);
    ge::Acceleration acc;
    layer->onAcceleration(&acc, nullptr);
    ASSERT_EQ(engine->events.size(), 2u);
    EXPECT_EQ(engine->events[0].type, ge::kKeypadEvent);
    EXPECT_EQ(engine->events[1].type, ge::kAccelerometerEvent);
}

INSTANTIATE_TEST_SUITE_P(ScriptKinds, LayerKeyKindTest, ::testing::Values(1, 2));

// [SECTION] LayerMultiplex

class LayerMultiplexTest : public LayerTest {
protected:
    // The base must run first, since the layers take their size from the view it installs. The
    // loop variable is a reference to a pointer, so each new layer is stored in the array itself.
    void SetUp() override {
        LayerTest::SetUp();
        for (auto*& layer : entries) {
            layer = ge::Layer::create();
            layer->retain();  // kept so the test can watch the count after the multiplexer lets go
        }
        multiplex = ge::LayerMultiplex::create({entries[0], entries[1], entries[2]});
    }
    // Gives back the count the fixture took on each layer, before the base fixture is torn down.
    void TearDown() override {
        for (auto* layer : entries) layer->release();
        LayerTest::TearDown();
    }
    ge::Layer* entries[3] = {};
    ge::LayerMultiplex* multiplex = nullptr;
};

// Unlike a plain layer's description, this one ends without a closing bracket, and the exact text
// is pinned.
TEST_F(LayerMultiplexTest, showsTheFirstEntryAndDescribesWithoutClosingBracket) {
    ASSERT_NE(multiplex, nullptr);
    ASSERT_EQ(multiplex->getChildrenCount(), 1);
    EXPECT_EQ(multiplex->getChildren().at(0), entries[0]);
    multiplex->setTag(4);
    EXPECT_EQ(multiplex->getDescription(), "<LayerMultiplex | Tag = 4, Layers = 3");
    EXPECT_EQ(multiplex->getContentSize().width, 480);
}

// The former entry loses its parent, so the one shown is the multiplexer's only child. The enabled
// layer is reported as an index, not a pointer.
TEST_F(LayerMultiplexTest, switchToShowsOnlyTheNamedEntry) {
    multiplex->switchTo(2);
    ASSERT_EQ(multiplex->getChildrenCount(), 1);
    EXPECT_EQ(multiplex->getChildren().at(0), entries[2]);
    EXPECT_EQ(entries[0]->getParent(), nullptr);
    EXPECT_EQ(multiplex->getEnabledLayer(), 2);
}

// The slot is set to null instead of being erased, so the other indexes keep their meaning: entry
// 1 is still reached as 1, and the count stays at three.
TEST_F(LayerMultiplexTest, switchToAndReleaseMeEmptiesTheEntryAndKeepsTheCount) {
    const uint32_t before = entries[0]->getReferenceCount();
    multiplex->switchToAndReleaseMe(1);
    EXPECT_EQ(entries[0]->getReferenceCount(), before - 2);  // neither child nor entry any more
    EXPECT_EQ(multiplex->getLayerCount(), 3u);
    EXPECT_EQ(multiplex->getLayerAt(0), nullptr);
    ASSERT_EQ(multiplex->getChildrenCount(), 1);
    EXPECT_EQ(multiplex->getChildren().at(0), entries[1]);
    EXPECT_EQ(multiplex->getDescription(), "<LayerMultiplex | Tag = -1, Layers = 3");
}

// An index that must be refused, and which of the two switch methods gets it.
struct LayerMultiplexBadIndexCase {
    const char* name;
    int32_t index;
    bool release;
};

class LayerMultiplexBadIndexTest : public LayerMultiplexTest,
                                   public ::testing::WithParamInterface<LayerMultiplexBadIndexCase> {};

// Every row starts from the same state and must leave it untouched. A refused switch may neither
// hide the shown entry nor release it.
TEST_P(LayerMultiplexBadIndexTest, badIndexIsIgnored) {
    multiplex->switchToAndReleaseMe(1);  // entry 0 is now empty, entry 1 shown
    const LayerMultiplexBadIndexCase& c = GetParam();
    if (c.release) {
        multiplex->switchToAndReleaseMe(c.index);
    } else {
        multiplex->switchTo(c.index);
    }
    EXPECT_EQ(multiplex->getEnabledLayer(), 1);
    ASSERT_EQ(multiplex->getChildrenCount(), 1);
    EXPECT_EQ(multiplex->getChildren().at(0), entries[1]);
    EXPECT_EQ(multiplex->getLayerAt(1), entries[1]);
}

// With three entries, 3 is the first index past the end. Index 0 is within range but was emptied
// by the setup step. Releasing while switching to the entry already shown is refused too, as it
// would give away the very layer that has to stay.
INSTANTIATE_TEST_SUITE_P(
    Indexes, LayerMultiplexBadIndexTest,
    ::testing::Values(LayerMultiplexBadIndexCase{"negative", -1, false},
                      LayerMultiplexBadIndexCase{"pastTheEnd", 3, false},
                      LayerMultiplexBadIndexCase{"emptiedEntry", 0, false},
                      LayerMultiplexBadIndexCase{"releaseNegative", -1, true},
                      LayerMultiplexBadIndexCase{"releasePastTheEnd", 3, true},
                      LayerMultiplexBadIndexCase{"releaseToEmptied", 0, true},
                      LayerMultiplexBadIndexCase{"releaseTheShownOne", 1, true}),
    [](const ::testing::TestParamInfo<LayerMultiplexBadIndexCase>& info) { return std::string(info.param.name); });

// Without entries there is no first layer to show, so creation answers null instead of giving an
// empty multiplexer.
TEST_F(LayerMultiplexTest, emptyListMakesNoMultiplexer) { EXPECT_EQ(ge::LayerMultiplex::create({}), nullptr); }

} // namespace
