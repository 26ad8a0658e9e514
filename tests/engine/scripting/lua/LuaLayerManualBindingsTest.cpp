// Scripts driving a layer's touches, keypad and accelerometer: the settings they leave, the
// listeners built from them and what the Lua handlers receive from injected input.
#include "LuaManualBindingsSupport.h"

#include <algorithm>
#include <cstdio>

#include "LuaLayerSettings.h"
#include "base/Boxed.h"
#include "base/Dictionary.h"
#include "platform/GEAccelerometerDispatcher.h"
#include "platform/host/Application.h"
#include "platform/host/MotionManager.h"

namespace {

using Settings = ge::LuaLayerSettings;
using Mgr = ge::ScriptHandlerMgr;

// The tests run Lua chunks against a layer in a running scene and then check the outcome from both
// sides: the entries of the layer's settings dictionary in C++, and the Lua table calls, in which
// the handlers log what they received. Listeners are entries of the same dictionary as the plain
// settings, so one lookup serves both. A listener entry that is present may still be off the
// dispatcher, which is why tests also ask isRegistered. Input reaches a script only once a handler
// is registered and the input is enabled; for touches either may come first. Two derived fixtures
// repeat one test body over a table of cases.
class LayerBindingsTest : public luatest::ManualBindingsFixture {
protected:
    // The base SetUp has to come first because it opens the Lua state that setGlobal and run work
    // on. The scene is retained until TearDown and holds the layer as its child, so the raw layer
    // pointer stays valid for the whole test.
    void SetUp() override {
        ManualBindingsFixture::SetUp();
        layer = ge::Layer::create();
        setGlobal("layer", layer, "ge.Layer");
        scene = enterScene(layer);
        // record turns one call into one string: arguments are joined by spaces and a table
        // becomes its array part in braces, so ('began', {1, 2}) is logged as "began {1,2}".
        // select('#', ...) also counts nil arguments, so a nil shows up as text instead of ending
        // the list. claim logs the same way and returns true, which a one-by-one handler must do
        // to hear the later phases.
        ASSERT_EQ(run("calls = {}\n"
                      "function record(...) local parts = {} for i = 1, select('#', ...) do "
                      "local v = select(i, ...) parts[#parts + 1] = type(v) == 'table' and "
                      "'{' .. table.concat(v, ',') .. '}' or tostring(v) end "
                      "calls[#calls + 1] = table.concat(parts, ' ') end\n"
                      "function claim(...) record(...) return true end"),
                  "");
    }
    // Null until a script has written a first setting; reading through the getters does not create
    // the dictionary.
    ge::__Dictionary* settings() const { return Settings::find(layer); }
    // Gives null both when the layer has no settings at all and when only this key is absent, so
    // callers need no check of their own.
    ge::Ref* entry(const char* key) const { return settings() ? settings()->objectForKey(key) : nullptr; }
    // -1 means that the entry is absent or is not an integer object. No test stores -1, so the two
    // cannot be confused here.
    int integerEntry(const char* key) const {
        auto* value = dynamic_cast<ge::__Integer*>(entry(key));
        return value ? value->getValue() : -1;
    }
    // A null entry passes through the cast as null, so a missing listener and an entry of another
    // type both read as null.
    ge::EventListener* listener(const char* key) const { return dynamic_cast<ge::EventListener*>(entry(key)); }

    // "x y" of the view point in GL coordinates, as Lua prints them.
    static std::string gl(float x, float y) {
        // Handlers receive GL coordinates while touches are injected in view points, so the
        // expected text goes through the director's own conversion and does not hard-code a view
        // height.
        const ge::Vec2 p = ge::Director::getInstance()->convertToGL(ge::Vec2(x, y));
        char text[64];
        // %.14g is the format Lua uses by default to turn a number into text, so the string
        // matches what tostring and table.concat put into calls.
        std::snprintf(text, sizeof text, "%.14g %.14g", p.x, p.y);
        return text;
    }

    // Not owned by the fixture: the scene keeps it alive.
    ge::Layer* layer = nullptr;
    ge::Scene* scene = nullptr;
};

// Registering with the handler alone means one by one, swallowing and no priority. It only writes
// settings; the listener is built later, by setTouchEnabled(true), from what was stored.
TEST_F(LayerBindingsTest, handlerFirstStoresOneByOneSwallowingAndTouchOnBuildsThatListener) {
    ASSERT_EQ(run("layer:registerScriptTouchHandler(claim)"), "");
    EXPECT_EQ(integerEntry(Settings::kTouchMode), 1);
    EXPECT_EQ(integerEntry(Settings::kSwallowTouches), 1);
    // A priority of 0 is not written, and a listener built without one follows the scene graph,
    // hence the associated node checked below.
    EXPECT_EQ(entry(Settings::kPriority), nullptr);
    EXPECT_EQ(entry(Settings::kTouchListenerOneByOne), nullptr);
    EXPECT_EQ(entry(Settings::kTouchListenerAllAtOnce), nullptr);
    tap(100, 50);
    EXPECT_TRUE(strings("calls").empty()) << "no listener before touch is switched on";

    ASSERT_EQ(run("layer:setTouchEnabled(true)"), "");
    auto* oneByOne = dynamic_cast<ge::EventListenerTouchOneByOne*>(listener(Settings::kTouchListenerOneByOne));
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_TRUE(oneByOne->isRegistered());
    EXPECT_TRUE(oneByOne->isSwallowTouches());
    EXPECT_EQ(oneByOne->getAssociatedNode(), layer);
    EXPECT_EQ(entry(Settings::kTouchListenerAllAtOnce), nullptr);

    touch(Phase::Began, {{1, 100, 50}});
    touch(Phase::Moved, {{1, 110, 60}});
    touch(Phase::Ended, {{1, 110, 60}});
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"began " + gl(100, 50), "moved " + gl(110, 60),
                                                          "ended " + gl(110, 60)}));
}

// The reverse order: with no stored mode, enabling touch builds an all-at-once listener, and
// registering a handler afterwards still connects it without a second enabling call.
TEST_F(LayerBindingsTest, touchOnAloneListensAllAtOnceAndAHandlerGetsFlatTriples) {
    ASSERT_EQ(run("layer:setTouchEnabled(true)"), "");
    ge::EventListener* allAtOnce = listener(Settings::kTouchListenerAllAtOnce);
    ASSERT_NE(allAtOnce, nullptr);
    EXPECT_TRUE(allAtOnce->isRegistered());
    EXPECT_EQ(allAtOnce->getAssociatedNode(), layer) << "scene-graph priority";
    EXPECT_EQ(entry(Settings::kTouchMode), nullptr);
    tap(10, 10);
    EXPECT_TRUE(strings("calls").empty()) << "no handler yet";

    ASSERT_EQ(run("layer:registerScriptTouchHandler(record, true)"), "");
    // Mode 0 and no mode are the same state in the dictionary, so the lookup gives its -1 for a
    // missing entry.
    EXPECT_EQ(integerEntry(Settings::kTouchMode), -1) << "mode 0 stays absent";
    ASSERT_NE(listener(Settings::kTouchListenerAllAtOnce), nullptr);
    // Both touches go in as one batch, so each phase must cause one handler call that carries both
    // points, not two calls.
    touch(Phase::Began, {{1, 100, 50}, {2, 200, 150}});
    touch(Phase::Ended, {{1, 100, 50}, {2, 200, 150}});
    const std::vector<std::string> calls = strings("calls");
    ASSERT_EQ(calls.size(), 2u);
    // Builds the logged form of a phase followed by a flat table of x, y, id for each touch. The
    // injected ids are 1 and 2 but the script sees 0 and 1, because the view gives touches its own
    // ids, starting from the lowest free one.
    auto triples = [&](const char* phase) {
        std::string a = gl(100, 50);
        std::string b = gl(200, 150);
        std::replace(a.begin(), a.end(), ' ', ',');
        std::replace(b.begin(), b.end(), ' ', ',');
        return std::string(phase) + " {" + a + ",0," + b + ",1}";
    };
    EXPECT_EQ(calls[0], triples("began"));
    EXPECT_EQ(calls[1], triples("ended"));
}

// result is Lua source pasted after "return" in the handler; claims tells whether the moved and
// ended phases must follow.
struct ClaimCase {
    const char* result;
    bool claims;
};

class LayerClaimTest : public LayerBindingsTest, public ::testing::WithParamInterface<ClaimCase> {};

// This is not Lua's own idea of truth, in which 0 and 'yes' both count as true. Here true and the
// number 1 claim the touch, while 0, a string, false and nil leave it at the began call. The
// handler logs the phase alone, so no coordinates are needed in the expected lists.
TEST_P(LayerClaimTest, onlyATrueBeganResultBringsTheLaterPhases) {
    ASSERT_EQ(run(std::string("function h(phase) record(phase) return ") + GetParam().result + " end\n"
                  "layer:registerScriptTouchHandler(h)\nlayer:setTouchEnabled(true)"),
              "");
    touch(Phase::Began, {{1, 5, 5}});
    touch(Phase::Moved, {{1, 6, 6}});
    touch(Phase::Ended, {{1, 6, 6}});
    const std::vector<std::string> expected =
        GetParam().claims ? std::vector<std::string>{"began", "moved", "ended"} : std::vector<std::string>{"began"};
    EXPECT_EQ(strings("calls"), expected);
}

INSTANTIATE_TEST_SUITE_P(Results, LayerClaimTest,
                         ::testing::Values(ClaimCase{"nil", false}, ClaimCase{"false", false}, ClaimCase{"0", false},
                                           ClaimCase{"'yes'", false}, ClaimCase{"true", true},
                                           ClaimCase{"1", true}));

// Each change is made while touch is on and has to act at once: the old listener leaves the
// dispatcher and one built from the new settings takes its place, with no further setTouchEnabled
// call from the script.
TEST_F(LayerBindingsTest, changingTheModeWhileEnabledReplacesTheListenerAtOnce) {
    ASSERT_EQ(run("layer:registerScriptTouchHandler(record)\nlayer:setTouchEnabled(true)"), "");
    ge::EventListener* oneByOne = listener(Settings::kTouchListenerOneByOne);
    ASSERT_NE(oneByOne, nullptr);
    // The layer drops its entry when the mode changes, so this reference keeps the old listener
    // readable for the isRegistered check; it is given back below.
    oneByOne->retain();

    ASSERT_EQ(run("layer:registerScriptTouchHandler(record, true)"), "");
    EXPECT_FALSE(oneByOne->isRegistered());
    EXPECT_EQ(listener(Settings::kTouchListenerOneByOne), nullptr);
    ge::EventListener* allAtOnce = listener(Settings::kTouchListenerAllAtOnce);
    ASSERT_NE(allAtOnce, nullptr);
    EXPECT_TRUE(allAtOnce->isRegistered());
    oneByOne->release();

    // A mode other than 0 selects one by one: 2 is stored and read back as 2, yet it builds the
    // same kind of listener as 1.
    ASSERT_EQ(run("layer:setTouchMode(2)\nmode = layer:getTouchMode()"), "");
    EXPECT_EQ(number("mode"), 2);
    EXPECT_EQ(integerEntry(Settings::kTouchMode), 2);
    EXPECT_FALSE(allAtOnce->isRegistered());
    ASSERT_NE(listener(Settings::kTouchListenerOneByOne), nullptr);
    EXPECT_TRUE(listener(Settings::kTouchListenerOneByOne)->isRegistered());

    // Swallowing is stored as an integer but must come back as a Lua boolean. In Lua the number 0
    // would count as true in a condition, so the test checks the type as well as the value.
    ASSERT_EQ(run("layer:setSwallowsTouches(false)\nswallows = type(layer:isSwallowsTouches()) .. ' ' .. "
                  "tostring(layer:isSwallowsTouches())"),
              "");
    EXPECT_EQ(text("swallows"), "boolean false");
    auto* rebuilt = dynamic_cast<ge::EventListenerTouchOneByOne*>(listener(Settings::kTouchListenerOneByOne));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(rebuilt->isSwallowTouches());

    ASSERT_EQ(run("layer:setTouchEnabled(false)\nenabled = tostring(layer:isTouchEnabled())"), "");
    EXPECT_EQ(text("enabled"), "false");
    EXPECT_FALSE(rebuilt->isRegistered());
}

// Unregistering clears the handler id to 0 and takes the listener off the dispatcher, but leaves
// it in the dictionary. Code that looks for a live listener must therefore ask isRegistered and
// not test for the entry.
TEST_F(LayerBindingsTest, unregisteringTakesTheListenerOffUntilTouchIsSwitchedOnAgain) {
    ASSERT_EQ(run("layer:registerScriptTouchHandler(claim)\nlayer:setTouchEnabled(true)\n"
                  "layer:unregisterScriptTouchHandler()"),
              "");
    ge::EventListener* taken = listener(Settings::kTouchListenerOneByOne);
    ASSERT_NE(taken, nullptr) << "the entry stays";
    EXPECT_FALSE(taken->isRegistered());
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(layer, Mgr::kTouches), 0);
    tap(5, 5);
    EXPECT_TRUE(strings("calls").empty());

    ASSERT_EQ(run("layer:registerScriptTouchHandler(claim)\nlayer:setTouchEnabled(true)"), "");
    ASSERT_NE(listener(Settings::kTouchListenerOneByOne), nullptr);
    EXPECT_TRUE(listener(Settings::kTouchListenerOneByOne)->isRegistered());
    tap(5, 5);
    // tap sends no moved phase, so a claimed tap gives exactly two calls.
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"began " + gl(5, 5), "ended " + gl(5, 5)}));
}

// A priority other than 0 gives a fixed-priority listener with no associated node. The dispatcher
// then has no node to tie it to, so it has to be removed when the layer itself is destroyed.
TEST_F(LayerBindingsTest, aFixedPriorityListensOffTheSceneGraphAndGoesWithTheLayer) {
    ge::Layer* other = ge::Layer::create();
    setGlobal("other", other, "ge.Layer");
    ASSERT_EQ(run("other:registerScriptTouchHandler(record, false, -5)\nother:setTouchEnabled(true)"), "");
    ge::EventListener* fixed = dynamic_cast<ge::EventListener*>(Settings::find(other)->objectForKey(
        Settings::kTouchListenerOneByOne));
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->getFixedPriority(), -5);
    EXPECT_EQ(fixed->getAssociatedNode(), nullptr);
    // Without this reference the listener could be freed together with the layer, and the check
    // after clearPool would read freed memory.
    fixed->retain();
    getest::clearPool();  // frees the layer, which was never added to a scene
    EXPECT_FALSE(fixed->isRegistered()) << "a listener of a freed layer stays on the dispatcher";
    fixed->release();
}

// select('#', f()) counts returned values, so 0 means that nothing came back, which differs from
// one nil. The first write, even of mode 0, creates the settings, and from then on each getter
// gives a value, false or 0 where nothing was stored.
TEST_F(LayerBindingsTest, gettersGiveNoValueBeforeAnySettingIsWritten) {
    ASSERT_EQ(run("counts = {select('#', layer:isTouchEnabled()), select('#', layer:getTouchMode()),\n"
                  "  select('#', layer:isSwallowsTouches()), select('#', layer:isKeyboardEnabled()),\n"
                  "  select('#', layer:isAccelerometerEnabled())}"),
              "");
    EXPECT_EQ(strings("counts"), (std::vector<std::string>{"0", "0", "0", "0", "0"}));
    EXPECT_EQ(settings(), nullptr);
    // tostring raises an error when it gets no argument, so this chunk would fail if one of the
    // boolean getters still returned nothing.
    ASSERT_EQ(run("layer:setTouchMode(0)\n"
                  "values = {tostring(layer:isTouchEnabled()), layer:getTouchMode(),\n"
                  "  tostring(layer:isSwallowsTouches()),"
                  " tostring(layer:isKeyboardEnabled()), tostring(layer:isAccelerometerEnabled())}"),
              "");
    EXPECT_EQ(strings("values"), (std::vector<std::string>{"false", "0", "false", "false", "false"}));
}

// Arguments of a wrong type do not raise: 42 as the handler stores no function and leaves id 0,
// and 'high' as the priority reads as 0. The listener is built all the same, so touches do arrive
// and must find no handler to call.
TEST_F(LayerBindingsTest, badArgumentsReadAsZeroOrNoHandler) {
    const int stored = storedFunctionCount();
    ASSERT_EQ(run("layer:registerScriptTouchHandler(42, false, 'high')\nlayer:setTouchEnabled(true)"), "");
    EXPECT_EQ(storedFunctionCount(), stored);
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(layer, Mgr::kTouches), 0);
    EXPECT_EQ(entry(Settings::kPriority), nullptr) << "a non-number priority reads as 0";
    ge::EventListener* oneByOne = listener(Settings::kTouchListenerOneByOne);
    ASSERT_NE(oneByOne, nullptr);
    EXPECT_EQ(oneByOne->getAssociatedNode(), layer);
    tap(5, 5);  // id 0 never fires
    // A table as the mode reads as 0, which also switches the live listener from one by one to all
    // at once.
    ASSERT_EQ(run("layer:setTouchMode({})\nmode = layer:getTouchMode()"), "");
    EXPECT_EQ(number("mode"), 0);
    ASSERT_NE(listener(Settings::kTouchListenerAllAtOnce), nullptr);
    tap(5, 5);
    EXPECT_TRUE(strings("calls").empty());
}

// The settings must live apart from the node's user object, which belongs to scripts. If they
// shared that slot, one side would overwrite or misread the other.
TEST_F(LayerBindingsTest, aScriptsUserObjectIsNeitherReadNorReplaced) {
    ge::Node* mine = ge::Node::create();
    layer->setUserObject(mine);
    ASSERT_EQ(run("layer:registerScriptTouchHandler(claim)\nlayer:setTouchEnabled(true)\n"
                  "layer:setKeyboardEnabled(true)\nmode = layer:getTouchMode()"),
              "");
    EXPECT_EQ(layer->getUserObject(), mine);
    EXPECT_EQ(number("mode"), 1);
    tap(5, 5);
    EXPECT_EQ(strings("calls").size(), 2u);
}

// Only releases are reported, code 7 as backClicked and code 18 as menuClicked. Enabling twice
// must replace the listener, since a second live one would log each release twice.
TEST_F(LayerBindingsTest, keypadHearsReleasesOnlyWhileEnabled) {
    ASSERT_EQ(run("layer:registerScriptKeypadHandler(record)"), "");
    key(7, false);
    EXPECT_TRUE(strings("calls").empty()) << "no listener before the keyboard is switched on";
    ASSERT_EQ(run("layer:setKeyboardEnabled(true)\nlayer:setKeyboardEnabled(true)"), "");
    key(7, true);
    EXPECT_TRUE(strings("calls").empty()) << "a press alone calls nothing";
    key(7, false);
    key(18, false);
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"backClicked", "menuClicked"}))
        << "two enabling calls leave one live listener";
    // calls is emptied in the same chunk, so the check after the next release sees new calls only.
    ASSERT_EQ(run("layer:unregisterScriptKeypadHandler()\ncalls = {}"), "");
    key(7, false);
    EXPECT_TRUE(strings("calls").empty());
    EXPECT_NE(entry(Settings::kKeyboardListener), nullptr) << "the entry stays";
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(layer, Mgr::kKeypad), 0);
}

// The motion manager is shared by the whole process, so the test resets it before and after use to
// keep samples, interval and active state out of other tests.
TEST_F(LayerBindingsTest, accelerometerDeliversSamplesAndSwitchesTheDeviceForEveryone) {
    host::MotionManager& motion = host::MotionManager::shared();
    motion.reset();
    // The orientation is fixed here because it decides how the sample's axes are mapped; with 1
    // they reach the script unchanged.
    host::Application::shared().setStatusBarOrientation(1);
    ge::Layer* other = ge::Layer::create();
    setGlobal("other", other, "ge.Layer");
    scene->addChild(other);
    ASSERT_EQ(run("layer:registerScriptAccelerateHandler(record)\nlayer:setAccelerometerEnabled(true)\n"
                  "other:setAccelerometerEnabled(true)\nlayer:setAccelerometerInterval(0.25)"),
              "");
    EXPECT_TRUE(motion.isAccelerometerActive());
    EXPECT_DOUBLE_EQ(motion.accelerometerUpdateInterval(), 0.25);
    motion.pushSample({0.5, 0.25, -1, 7});
    // The second layer listens too but has no handler, so one sample gives one call, with x, y, z
    // and the timestamp in that order.
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"0.5 0.25 -1 7"}));

    ASSERT_EQ(run("layer:setAccelerometerEnabled(false)"), "");
    EXPECT_FALSE(motion.isAccelerometerActive()) << "off for the whole application, though another layer listens";
    motion.reset();
    // Drops the shared dispatcher, so a later test starts with a new one.
    ge::GEAccelerometerDispatcher::destroyInstance();
}

// message is compared with the end of the error only, because Lua puts the script position in
// front of it.
struct LayerCountCase {
    const char* code;
    const char* message;
};

class LayerCountErrorTest : public LayerBindingsTest, public ::testing::WithParamInterface<LayerCountCase> {};

// The argument count must be checked before anything is touched. The test records the listener,
// handler id, entry count and number of stored Lua functions, makes the bad call and compares them
// all. An unchanged listener pointer shows that nothing was rebuilt, and an unchanged function
// count shows that a function passed to the failing call was not kept.
TEST_P(LayerCountErrorTest, wrongCountRaisesAndChangesNothing) {
    ASSERT_EQ(run("layer:registerScriptTouchHandler(record)\nlayer:setTouchEnabled(true)"), "");
    ge::EventListener* before = listener(Settings::kTouchListenerOneByOne);
    const int handler = Mgr::getInstance()->getObjectHandler(layer, Mgr::kTouches);
    const unsigned entries = settings()->count();
    const int stored = storedFunctionCount();

    const std::string error = run(GetParam().code);
    EXPECT_TRUE(endsWith(error, GetParam().message)) << error;
    EXPECT_EQ(listener(Settings::kTouchListenerOneByOne), before);
    EXPECT_TRUE(before->isRegistered());
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(layer, Mgr::kTouches), handler);
    EXPECT_EQ(settings()->count(), entries);
    EXPECT_EQ(storedFunctionCount(), stored);
}

// The count leaves out the layer itself, so a bare layer:setTouchEnabled() counts as 0.
// registerScriptTouchHandler also takes optional arguments, yet its message names 1 whether too
// few or too many are given.
INSTANTIATE_TEST_SUITE_P(
    Functions, LayerCountErrorTest,
    ::testing::Values(
        LayerCountCase{"layer:registerScriptTouchHandler()",
                       "ge.Layer:registerScriptTouchHandler has wrong number of arguments: 0, was expecting 1\n"},
        LayerCountCase{"layer:registerScriptTouchHandler(record, true, 1, false, 5)",
                       "ge.Layer:registerScriptTouchHandler has wrong number of arguments: 5, was expecting 1\n"},
        LayerCountCase{"layer:unregisterScriptTouchHandler(1)",
                       "ge.Layer:unregisterScriptTouchHandler has wrong number of arguments: 1, was expecting 0\n"},
        LayerCountCase{"layer:setTouchEnabled()",
                       "ge.Layer:setTouchEnabled has wrong number of arguments: 0, was expecting 1\n"},
        LayerCountCase{"layer:setTouchMode(0, 1)",
                       "ge.Layer:setTouchMode has wrong number of arguments: 2, was expecting 1\n"},
        LayerCountCase{"layer:getTouchMode(1)",
                       "ge.Layer:getTouchMode has wrong number of arguments: 1, was expecting 0\n"},
        LayerCountCase{"layer:setSwallowsTouches()",
                       "ge.Layer:setSwallowsTouches has wrong number of arguments: 0, was expecting 1\n"},
        LayerCountCase{"layer:registerScriptKeypadHandler(record, record)",
                       "ge.Layer:registerScriptKeypadHandler has wrong number of arguments: 2, was expecting 1\n"},
        LayerCountCase{"layer:setKeyboardEnabled()",
                       "ge.Layer:setKeyboardEnabled has wrong number of arguments: 0, was expecting 1\n"},
        LayerCountCase{"layer:registerScriptAccelerateHandler()",
                       "ge.Layer:registerScriptAccelerateHandler has wrong number of arguments: 0, was expecting 1\n"},
        LayerCountCase{"layer:setAccelerometerInterval()",
                       "ge.Layer:setAccelerometerInterval has wrong number of arguments: 0, was expecting 1\n"},
        LayerCountCase{"layer:isAccelerometerEnabled(true)",
                       "ge.Layer:isAccelerometerEnabled has wrong number of arguments: 1, was expecting 0\n"}));

} // namespace
