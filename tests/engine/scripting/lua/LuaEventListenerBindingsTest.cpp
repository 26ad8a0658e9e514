// Listeners made and wired from scripts: handler types per class, what each handler receives,
// touch claims, clones that outlive their source, custom and acceleration listeners. Events
// are pushed under the script type of their own class.
#include "LuaManualBindingsSupport.h"

#include "base/Acceleration.h"
#include "base/EventAcceleration.h"
#include "base/EventMouse.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;

// Creates event listeners in Lua, fetches them into C++ through global variables and puts them on
// the director's dispatcher. Touches, keys and events are then fed in, and the handlers made by
// the Lua function recorder append a line to the global table calls, which the tests compare as a
// whole. The number of stored Lua functions is watched alongside, to show when a handler is kept,
// replaced or freed. The last tests run malformed calls and check that the error names the right
// counts and that nothing gets registered.
class ListenerBindingsTest : public luatest::ManualBindingsFixture {
protected:
    // A call to recorder(name, result) builds a handler that logs the name and then its arguments,
    // and returns result, or nil when none was given. Objects are shown by script type and tables
    // in braces, so two touches appear as {ge.Touch,ge.Touch}. The extra parentheses around select
    // cut its many values down to one.
    void SetUp() override {
        ManualBindingsFixture::SetUp();
        ASSERT_EQ(run("calls = {}\n"
                      "function describe(v) if type(v) == 'userdata' then return tolua.type(v) end\n"
                      "  if type(v) == 'table' then local t = {} for i, e in ipairs(v) do t[i] = describe(e) end\n"
                      "  return '{' .. table.concat(t, ',') .. '}' end return tostring(v) end\n"
                      "function recorder(name, result) return function(...) local parts = {name}\n"
                      "  for i = 1, select('#', ...) do parts[#parts + 1] = describe((select(i, ...))) end\n"
                      "  calls[#calls + 1] = table.concat(parts, ' ') return result end end"),
                  "");
    }

    ge::EventDispatcher* dispatcher() { return ge::Director::getInstance()->getEventDispatcher(); }

    // Puts the listener behind the global on the dispatcher at a fixed priority.
    template <class T>
    T* addGlobal(const char* name, const char* type, int priority = 1) {
        // A null pointer is handed on instead of being added to the dispatcher, so that the
        // calling test can assert on it.
        T* listener = objectGlobal<T>(name, type);
        if (listener) dispatcher()->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }
};

TEST_F(ListenerBindingsTest, aTrueBeganHandlerClaimsTheTouchAndForeignTypesAreIgnored) {
    // Four handlers are registered below, but only types 40 and 42 belong to this listener class.
    // Types 44 and 37 belong to the all-at-once and custom listeners; they raise no error and
    // store nothing, hence the count of plus two.
    const int stored = storedFunctionCount();
    ASSERT_EQ(run("l = ge.EventListenerTouchOneByOne:create()\n"
                  "l:registerScriptHandler(recorder('began', true), 40)\n"
                  "l:registerScriptHandler(recorder('ended'), 42)\n"
                  "l:registerScriptHandler(recorder('touches'), 44)\n"
                  "l:registerScriptHandler(recorder('custom'), 37)"),
              "");
    EXPECT_EQ(storedFunctionCount(), stored + 2) << "ignored types keep no handler";
    auto* listener = addGlobal<ge::EventListenerTouchOneByOne>("l", "ge.EventListenerTouchOneByOne");
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(listener, Mgr::kEventTouchesBegan), 0);
    touch(Phase::Began, {{1, 10, 10}});
    // The began handler returned true, which claims the touch. Only a claimed touch gets its ended
    // event delivered to this listener.
    EXPECT_EQ(listener->getClaimedTouches().size(), 1u);
    touch(Phase::Ended, {{1, 10, 10}});
    EXPECT_EQ(strings("calls"),
              (std::vector<std::string>{"began ge.Touch ge.EventTouch", "ended ge.Touch ge.EventTouch"}));
}

TEST_F(ListenerBindingsTest, beganWithoutATrueResultLeavesTheTouchUnclaimed) {
    ASSERT_EQ(run("l = ge.EventListenerTouchOneByOne:create()\n"
                  "l:registerScriptHandler(recorder('began'), 40)\n"
                  "l:registerScriptHandler(recorder('ended'), 42)\n"
                  "n = ge.EventListenerTouchOneByOne:create()\n"
                  "n:registerScriptHandler('not a function', 40)"),
              "");
    auto* listener = addGlobal<ge::EventListenerTouchOneByOne>("l", "ge.EventListenerTouchOneByOne");
    // It sits behind the first listener at priority 2. The string passed in place of a function
    // left it without a handler to call, so it has nothing that could answer true.
    auto* idle = addGlobal<ge::EventListenerTouchOneByOne>("n", "ge.EventListenerTouchOneByOne", 2);
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(idle, nullptr);
    touch(Phase::Began, {{1, 10, 10}});
    EXPECT_TRUE(listener->getClaimedTouches().empty());
    EXPECT_TRUE(idle->getClaimedTouches().empty()) << "handler id 0 claims nothing";
    // Nobody claimed the touch, so the ended handler stays silent although it is registered, and
    // calls holds the began line only.
    touch(Phase::Ended, {{1, 10, 10}});
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"began ge.Touch ge.EventTouch"}));
}

TEST_F(ListenerBindingsTest, aCloneKeepsItsHandlersAndSwallowingAfterTheSourceIsFreed) {
    ASSERT_EQ(run("l = ge.EventListenerTouchOneByOne:create()\n"
                  "l:registerScriptHandler(recorder('began', true), 40)\n"
                  "l:registerScriptHandler(recorder('ended'), 42)"),
              "");
    // The flag is set before cloning, because the clone is expected to carry it over along with
    // the handlers.
    objectGlobal<ge::EventListenerTouchOneByOne>("l", "ge.EventListenerTouchOneByOne")->setSwallowTouches(true);
    ASSERT_EQ(run("c = l:clone()\nl = nil"), "");
    auto* copy = objectGlobal<ge::EventListenerTouchOneByOne>("c", "ge.EventListenerTouchOneByOne");
    ASSERT_NE(copy, nullptr);
    // The test takes its own reference here; clearing the pool below would otherwise free the
    // clone together with its source.
    copy->retain();
    getest::clearPool();  // frees the source
    // Collecting garbage also removes what Lua still held for the source. Handlers that the clone
    // merely borrowed would be gone by the time of the tap.
    ASSERT_EQ(run("collectgarbage()"), "");
    EXPECT_TRUE(copy->isSwallowTouches());

    int later = 0;
    ge::EventListenerTouchOneByOne* behind = ge::EventListenerTouchOneByOne::create();
    // This listener would claim the touch as well, so later staying at 0 can only mean that the
    // touch never got this far.
    behind->onTouchBegan = [&later](ge::Touch*, ge::Event*) {
        ++later;
        return true;
    };
    // The lower number is served first: the clone at 1 sees the touch before the other listener at
    // 2.
    dispatcher()->addEventListenerWithFixedPriority(copy, 1);
    dispatcher()->addEventListenerWithFixedPriority(behind, 2);
    tap(20, 20);
    EXPECT_EQ(strings("calls"),
              (std::vector<std::string>{"began ge.Touch ge.EventTouch", "ended ge.Touch ge.EventTouch"}));
    EXPECT_EQ(later, 0) << "the clone swallows the touch it claims";
    // The dispatcher belongs to the director and not to this test. Both listeners are taken off
    // before returning, since the lambda refers to the local variable later.
    dispatcher()->removeEventListener(copy);
    dispatcher()->removeEventListener(behind);
    copy->release();
}

TEST_F(ListenerBindingsTest, registeringATypeAgainKeepsOnlyTheSecondHandler) {
    const int stored = storedFunctionCount();
    ASSERT_EQ(run("k = ge.EventListenerKeyboard:create()\n"
                  "k:registerScriptHandler(recorder('first'), 38)\n"
                  "k:registerScriptHandler(recorder('second'), 38)\n"
                  "k:registerScriptHandler(recorder('up'), 39)"),
              "");
    // Three registrations leave two stored functions: the second handler for type 38 took the
    // place of the first, which was let go.
    EXPECT_EQ(storedFunctionCount(), stored + 2);
    ASSERT_NE(addGlobal<ge::EventListenerKeyboard>("k", "ge.EventListenerKeyboard"), nullptr);
    // A press goes to type 38 and a release to type 39, each with the key code followed by the
    // event.
    key(7, true);
    key(7, false);
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"second 7 ge.EventKeyboard", "up 7 ge.EventKeyboard"}));
}

TEST_F(ListenerBindingsTest, aCustomListenerHearsOnlyItsName) {
    ASSERT_EQ(run("f = ge.EventListenerCustom:create('foo', recorder('custom'))"), "");
    ASSERT_NE(addGlobal<ge::EventListenerCustom>("f", "ge.EventListenerCustom"), nullptr);
    ge::EventCustom foo("foo");
    ge::EventCustom bar("bar");
    // The event with the other name goes first, so a listener that ignored names would log two
    // lines instead of one.
    dispatcher()->dispatchEvent(&bar);
    dispatcher()->dispatchEvent(&foo);
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"custom ge.EventCustom"}));
}

TEST_F(ListenerBindingsTest, customAndAccelerationClonesOwnTheirHandlerAfterTheSourceIsFreed) {
    ASSERT_EQ(run("f = ge.EventListenerCustom:create('foo', recorder('custom'))\n"
                  "a = ge.EventListenerAcceleration:create(recorder('acc'))"),
              "");
    // The baseline is taken while both sources are alive and so includes their two handlers.
    // Cloning adds two, and freeing the sources takes two away, which brings the count back to
    // this value with the clones as the owners.
    const int stored = storedFunctionCount();
    ge::EventListenerCustom* custom =
        objectGlobal<ge::EventListenerCustom>("f", "ge.EventListenerCustom")->clone();
    ge::EventListenerAcceleration* acceleration =
        objectGlobal<ge::EventListenerAcceleration>("a", "ge.EventListenerAcceleration")->clone();
    ASSERT_NE(custom, nullptr);
    ASSERT_NE(acceleration, nullptr);
    EXPECT_EQ(storedFunctionCount(), stored + 2);
    // As above, the clones need a reference of their own to survive the clearing of the pool.
    custom->retain();
    acceleration->retain();
    ASSERT_EQ(run("f = nil\na = nil"), "");
    getest::clearPool();  // frees the sources
    EXPECT_EQ(storedFunctionCount(), stored);

    dispatcher()->addEventListenerWithFixedPriority(custom, 1);
    dispatcher()->addEventListenerWithFixedPriority(acceleration, 1);
    ge::EventCustom foo("foo");
    dispatcher()->dispatchEvent(&foo);
    ge::Acceleration sample;
    // Only x is set; the remaining three values are logged as 0, which gives acc
    // ge.EventAcceleration 1 0 0 0.
    sample.x = 1;
    ge::EventAcceleration event(sample);
    dispatcher()->dispatchEvent(&event);
    EXPECT_EQ(strings("calls"),
              (std::vector<std::string>{"custom ge.EventCustom", "acc ge.EventAcceleration 1 0 0 0"}));
    dispatcher()->removeEventListener(custom);
    dispatcher()->removeEventListener(acceleration);
    custom->release();
    acceleration->release();
}

TEST_F(ListenerBindingsTest, accelerationAllAtOnceAndMouseHandlersGetTheirValues) {
    ASSERT_EQ(run("a = ge.EventListenerAcceleration:create(recorder('acc'))\n"
                  "t = ge.EventListenerTouchAllAtOnce:create()\n"
                  "t:registerScriptHandler(recorder('touches'), 44)\n"
                  "m = ge.EventListenerMouse:create()\n"
                  "m:registerScriptHandler(recorder('down'), 48)\n"
                  "m:registerScriptHandler(recorder('scroll'), 51)"),
              "");
    ASSERT_NE(addGlobal<ge::EventListenerAcceleration>("a", "ge.EventListenerAcceleration"), nullptr);
    ASSERT_NE(addGlobal<ge::EventListenerTouchAllAtOnce>("t", "ge.EventListenerTouchAllAtOnce"), nullptr);
    ASSERT_NE(addGlobal<ge::EventListenerMouse>("m", "ge.EventListenerMouse"), nullptr);

    ge::Acceleration sample;
    sample.x = 0.5;
    sample.y = -0.25;
    sample.z = 1;
    sample.timestamp = 3;
    ge::EventAcceleration acceleration(sample);
    dispatcher()->dispatchEvent(&acceleration);
    // Both touches arrive in one call, as a table followed by the event. The ended touches that
    // follow leave no line, because only the began type has a handler.
    touch(Phase::Began, {{1, 10, 10}, {2, 30, 30}});
    touch(Phase::Ended, {{1, 10, 10}, {2, 30, 30}});
    ge::EventMouse down(ge::EventMouse::MouseEventType::kDown);
    ge::EventMouse move(ge::EventMouse::MouseEventType::kMove);
    ge::EventMouse scroll(ge::EventMouse::MouseEventType::kScroll);
    dispatcher()->dispatchEvent(&down);
    // No handler is registered for mouse moves, so this event passes unnoticed. In all, six events
    // lead to four lines.
    dispatcher()->dispatchEvent(&move);
    dispatcher()->dispatchEvent(&scroll);
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"acc ge.EventAcceleration 0.5 -0.25 1 3",
                                                          "touches {ge.Touch,ge.Touch} ge.EventTouch",
                                                          "down ge.EventMouse", "scroll ge.EventMouse"}));
}

// One malformed call and the text its error must end with. The code runs after the globals k, a
// keyboard listener, and o, a one-by-one touch listener, have been set up.
struct ListenerCountCase {
    const char* code;
    const char* message;
};

class ListenerCountErrorTest : public ListenerBindingsTest, public ::testing::WithParamInterface<ListenerCountCase> {};

// Runs one malformed call between two looks at the same state. The keyboard listener already has a
// handler, so the test can tell a rejected call from one that replaced or removed it; the touch
// listener has none and must still have none.
TEST_P(ListenerCountErrorTest, wrongCountRaisesAndRegistersNothing) {
    ASSERT_EQ(run("k = ge.EventListenerKeyboard:create()\nk:registerScriptHandler(recorder('k'), 38)\n"
                  "o = ge.EventListenerTouchOneByOne:create()"),
              "");
    auto* keyboard = objectGlobal<ge::EventListenerKeyboard>("k", "ge.EventListenerKeyboard");
    auto* oneByOne = objectGlobal<ge::EventListenerTouchOneByOne>("o", "ge.EventListenerTouchOneByOne");
    const int handler = Mgr::getInstance()->getObjectHandler(keyboard, Mgr::kEventKeyboardPressed);
    // Taken after the valid registration. A bad call may create a function through recorder, but
    // must not leave it stored, so the count has to match afterwards.
    const int stored = storedFunctionCount();
    const std::string error = run(GetParam().code);
    // Only the end is compared, because Lua may put the position in the script in front of the
    // message.
    EXPECT_TRUE(endsWith(error, GetParam().message)) << error;
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(keyboard, Mgr::kEventKeyboardPressed), handler);
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(oneByOne, Mgr::kEventTouchBegan), 0);
    EXPECT_EQ(storedFunctionCount(), stored);
}

// The counts in the messages leave out the object before the colon: k:clone(1) counts as 1, and a
// handler, a type and one extra value count as 3. An explicit nil is counted too, so create(nil)
// is reported as 1 argument where 0 were expected.
INSTANTIATE_TEST_SUITE_P(
    Functions, ListenerCountErrorTest,
    ::testing::Values(
        ListenerCountCase{"ge.EventListenerKeyboard:create(1)",
                          "ge.EventListenerKeyboard:create has wrong number of arguments: 1, was expecting 0\n"},
        ListenerCountCase{"k:registerScriptHandler(recorder('x'))",
                          "ge.EventListenerKeyboard:registerScriptHandler has wrong number of arguments: 1, was "
                          "expecting 2\n"},
        ListenerCountCase{"k:clone(1)", "ge.EventListenerKeyboard:clone has wrong number of arguments: 1, was "
                                        "expecting 0\n"},
        ListenerCountCase{"o:registerScriptHandler(recorder('x'), 40, 1)",
                          "ge.EventListenerTouchOneByOne:registerScriptHandler has wrong number of arguments: 3, was "
                          "expecting 2\n"},
        ListenerCountCase{"ge.EventListenerTouchAllAtOnce:create(nil)",
                          "ge.EventListenerTouchAllAtOnce:create has wrong number of arguments: 1, was expecting 0\n"},
        ListenerCountCase{"ge.EventListenerMouse:create():clone(2)",
                          "ge.EventListenerMouse:clone has wrong number of arguments: 1, was expecting 0\n"},
        ListenerCountCase{"ge.EventListenerCustom:create('foo')",
                          "ge.EventListenerCustom:create has wrong number of arguments: 1, was expecting 2\n"},
        ListenerCountCase{"ge.EventListenerAcceleration:create()",
                          "ge.EventListenerAcceleration:create has wrong number of arguments: 0, was expecting 1\n"}));

} // namespace
