// Event delivery from the engine to Lua handlers.
#include "LuaTestSupport.h"

#include "2d/menus/MenuItem.h"
#include "2d/node/Node.h"
#include "base/Acceleration.h"
#include "base/Event.h"
#include "base/Touch.h"

namespace {

using luatest::LuaFixture;
using luatest::TestNode;
using Mgr = ge::ScriptHandlerMgr;

// Feeds hand-built event records to the Lua engine and checks which arguments a Lua handler
// receives and which result comes back. The fixture defines a Lua function, record, that appends
// its arguments to the global table log and returns 3. A test binds it to an object and a handler
// type, pushes a record through send or dispatch, then drains the table with takeLog. A result of
// 3 therefore shows that the handler ran and its value travelled back, while an empty log shows
// that nothing was called. Tests with other needs define their own Lua functions.
struct TestEvent : ge::Event {
    TestEvent() : ge::Event(ge::Event::Type::kCustom) {}
};

class LuaEngineTest : public LuaFixture {
protected:
    // The base set-up runs first because it provides the engine, the stack and the Lua state used
    // below. The show function looks up the global node when it is called, so an argument that is
    // this very object gets the suffix =node; the type name before it tells under which script
    // type the engine pushed it.
    void SetUp() override {
        LuaFixture::SetUp();
        node = new TestNode();
        stack->pushObject(node, "ge.Node");
        // Setting the global also pops the pushed object, which leaves the stack empty as send and
        // dispatch expect.
        lua_setglobal(L, "node");
        // Each call appends its arguments, shown by type, to the global log.
        ASSERT_EQ(run("log = {}\n"
                      "local function show(v)\n"
                      "  if type(v) == 'userdata' then return tolua.type(v) .. (v == node and '=node' or '') end\n"
                      "  if type(v) == 'table' then return 'table#' .. #v end\n"
                      "  return tostring(v)\n"
                      "end\n"
                      "function record(...)\n"
                      "  local parts = {}\n"
                      "  for i = 1, select('#', ...) do parts[#parts + 1] = show(select(i, ...)) end\n"
                      "  log[#log + 1] = table.concat(parts, ' ')\n"
                      "  return 3\n"
                      "end"),
                  "");
    }
    // The node goes first, while the engine is still alive, because a node's destructor reports to
    // the engine so that its handlers and its script object are cut loose.
    void TearDown() override {
        node->release();
        LuaFixture::TearDown();
    }
    // Binds the Lua function record to an object for one handler type. The object arrives as a
    // void pointer and is cast straight to Ref, so the address passed in must be that of its Ref
    // part. The id is returned for tests that call the handler without going through the object.
    int registerRecorder(void* object, int type) {
        const int id = refGlobal("record");
        Mgr::getInstance()->registerScriptHandler(static_cast<ge::Ref*>(object), id, type);
        return id;
    }
    // Returns the lines logged since the last call and starts a new log, so that each check sees
    // only the calls made after the previous one. It also empties the whole Lua stack, not just
    // what it pushed.
    std::vector<std::string> takeLog() {
        std::vector<std::string> lines;
        lua_getglobal(L, "log");
        const int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            // Lua owns the characters behind lua_tostring, so they are copied into a std::string
            // before the value is popped. The pop also brings the log table back to index -1 for
            // the next round.
            lines.emplace_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_settop(L, 0);
        run("log = {}");
        return lines;
    }
    // Delivers a record by event kind, the route on which sendEvent picks the handler type itself.
    // The stack check runs on each call, so tests that use this helper also prove that no
    // argument, result or error message stays behind. It presumes an empty stack on entry.
    int send(int type, void* data) {
        ge::ScriptEvent event(type, data);
        const int result = engine->sendEvent(&event);
        EXPECT_EQ(lua_gettop(L), 0);
        return result;
    }
    // Delivers by handler type instead of event kind: type is one of the ScriptHandlerMgr
    // constants, object is the one the handler was registered for, and value is read according to
    // the type.
    int dispatch(int type, void* object, void* value) {
        ge::BasicScriptData data(object, value);
        const int result = engine->dispatchHandlerEvent(type, &data);
        EXPECT_EQ(lua_gettop(L), 0);
        return result;
    }
    using Lines = std::vector<std::string>;
    TestNode* node = nullptr;
};

TEST_F(LuaEngineTest, isTheOneLuaEngine) {
    EXPECT_EQ(ge::LuaEngine::getInstance(), engine);
    EXPECT_EQ(ge::LuaEngine::existingInstance(), engine);
    EXPECT_EQ(engine->getScriptKind(), 1);
    EXPECT_FALSE(engine->isCalledFromScript());
    // The setter has no effect on this engine: the flag still reads false after being set to true.
    engine->setCalledFromScript(true);
    EXPECT_FALSE(engine->isCalledFromScript());
}

TEST_F(LuaEngineTest, nodeEventsNameTheAction) {
    int action = 0;
    // The record holds a pointer to action, so the loops below change what is sent by assigning to
    // action, without building a new record.
    ge::BasicScriptData data(node, &action);
    EXPECT_EQ(send(ge::kNodeEvent, &data), 0);  // no handler: no call
    EXPECT_TRUE(takeLog().empty());
    registerRecorder(node, Mgr::kNode);
    // The position in this array is the action number: 0 is enter and 4 is cleanup.
    const char* names[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
    for (action = 0; action < 5; ++action) {
        EXPECT_EQ(send(ge::kNodeEvent, &data), 3);
        EXPECT_EQ(takeLog(), Lines{names[action]});
    }
    // 5 is one past the last name and -1 one before the first. The handler is registered by now,
    // so the result 0 comes from the range check and not from a missing handler.
    for (int bad : {5, -1}) {
        action = bad;
        EXPECT_EQ(send(ge::kNodeEvent, &data), 0);
        EXPECT_TRUE(takeLog().empty());
    }
}

TEST_F(LuaEngineTest, menuTapsPassTheTagAndTheItem) {
    ge::MenuItem* item = ge::MenuItem::create();
    // The tag becomes the first handler argument and the item the second, logged as 17
    // ge.MenuItem. There is no =node suffix because the item is another object than the fixture's
    // node.
    item->setTag(17);
    ge::BasicScriptData data(item);
    EXPECT_EQ(send(ge::kMenuClickedEvent, &data), 0);
    registerRecorder(item, Mgr::kMenuClicked);
    EXPECT_EQ(send(ge::kMenuClickedEvent, &data), 3);
    EXPECT_EQ(takeLog(), Lines{"17 ge.MenuItem"});
    // The fixture does not manage this item, so the test itself takes its handlers out of the
    // manager.
    Mgr::getInstance()->removeObjectAllHandlers(item);
}

// Without a GL view the director leaves view points as they are.
TEST_F(LuaEngineTest, layerTouchesGivePhaseAndPoints) {
    registerRecorder(node, Mgr::kTouches);
    ge::Touch* touches[3];
    std::vector<ge::Touch*> list;
    for (int i = 0; i < 3; ++i) {
        touches[i] = new ge::Touch();
        // The touches get ids 4, 5 and 6 and x positions 10, 20 and 30, all at y 2.5. Different
        // values in each place make a swapped or skipped field show up in the log.
        touches[i]->setTouchInfo(i + 4, 10.0f * (i + 1), 2.5f);
        list.push_back(touches[i]);
    }
    const char* phases[] = {"began", "moved", "ended", "cancelled"};
    for (int phase = 0; phase < 4; ++phase) {
        // A single touch reaches the handler as phase name, x and y; the id is not passed on.
        // Phase 0 gives began 10 2.5.
        ge::TouchScriptData one(phase, node, touches[0], nullptr);
        EXPECT_EQ(send(ge::kTouchEvent, &one), 3);
        EXPECT_EQ(takeLog(), Lines{std::string(phases[phase]) + " 10 2.5"});
    }
    // Phase 4 is one past cancelled. Neither this record nor the one without a touch may reach the
    // handler, although one is registered.
    ge::TouchScriptData badPhase(4, node, touches[0], nullptr);
    ge::TouchScriptData noTouch(0, node, nullptr, nullptr);
    EXPECT_EQ(send(ge::kTouchEvent, &badPhase), 0);
    EXPECT_EQ(send(ge::kTouchEvent, &noTouch), 0);
    EXPECT_TRUE(takeLog().empty());

    ASSERT_EQ(run("function many(phase, t) log[#log + 1] = phase .. ' ' .. table.concat(t, ',') end"), "");
    // Registering for the same node and type again replaces the recorder, so only many writes to
    // the log from here on.
    Mgr::getInstance()->registerScriptHandler(node, refGlobal("many"), Mgr::kTouches);
    ge::TouchesScriptData all(1, node, &list, nullptr);
    send(ge::kTouchesEvent, &all);
    // Several touches arrive as one flat table of x, y and id triples. Three touches give nine
    // numbers, the first triple being 10, 2.5, 4.
    EXPECT_EQ(takeLog(), Lines{"moved 10,2.5,4,20,2.5,5,30,2.5,6"});
    std::vector<ge::Touch*> empty;
    ge::TouchesScriptData none(1, node, &empty, nullptr);
    // An empty list makes no call at all, rather than a call with an empty table.
    EXPECT_EQ(send(ge::kTouchesEvent, &none), 0);
    EXPECT_TRUE(takeLog().empty());
    for (auto* t : touches) t->release();
}

TEST_F(LuaEngineTest, keypadEventsNameBackAndMenuKeysOnly) {
    registerRecorder(node, Mgr::kKeypad);
    struct Case {
        int key;
        const char* expected;
    } cases[] = {{7, "backClicked"}, {18, "menuClicked"}, {3, ""}};
    // Key 7 is named as back and key 18 as menu. Key 3 has no name, yet the handler is still
    // called: the result is 3 and the log gains one line.
    for (const auto& c : cases) {
        ge::KeypadScriptData data(c.key, node);
        EXPECT_EQ(send(ge::kKeypadEvent, &data), 3);
        EXPECT_EQ(takeLog(), Lines{c.expected}) << c.key;
    }
}

TEST_F(LuaEngineTest, controlMaskCallsEachBitsHandlerInOrderWithTheWholeMask) {
    ASSERT_EQ(run("function h7(...) log[#log+1] = 'seven ' .. select(2, ...) .. ' ' .. tostring(select(1, ...) == node) end\n"
                  "function h13(...) log[#log+1] = 'thirteen ' .. select(2, ...) return 5 end"),
              "");
    // Type 13 is registered before type 7 on purpose, so that the expected order can only come
    // from the bits of the mask and not from the order of registration.
    Mgr::getInstance()->registerScriptHandler(node, refGlobal("h13"), 13);
    Mgr::getInstance()->registerScriptHandler(node, refGlobal("h7"), 7);
    // Bit n selects handler type 7 + n: bit 0 calls type 7, bit 6 calls type 13, and bit 3 would
    // call type 10. The value is 1 + 64 + 8 = 73, and both handlers get this whole number, not
    // their own bit.
    int mask = (1 << 0) | (1 << 6) | (1 << 3);  // bit 3 has no handler
    ge::BasicScriptData data(node, &mask);
    // The result is that of the last handler called: h7 returns nothing and h13 returns 5.
    EXPECT_EQ(send(ge::kControlEvent, &data), 5);
    EXPECT_EQ(takeLog(), (Lines{"seven 73 true", "thirteen 73"}));
    ge::BasicScriptData noMask(node, nullptr);
    EXPECT_EQ(send(ge::kControlEvent, &noMask), 0);
}

TEST_F(LuaEngineTest, callFuncPassesTheTargetWhenThereIsOne) {
    auto* action = new TestNode();
    registerRecorder(action, Mgr::kCallFunc);
    // The handler is looked up by the first object, the action, while the second object is what
    // the handler receives. With a null target the handler still runs, but without an argument, so
    // the second log line is empty.
    ge::BasicScriptData withTarget(action, node);
    send(ge::kCallFuncEvent, &withTarget);
    ge::BasicScriptData without(action, nullptr);
    send(ge::kCallFuncEvent, &without);
    EXPECT_EQ(takeLog(), (Lines{"ge.Node=node", ""}));
    Mgr::getInstance()->removeObjectAllHandlers(action);
    action->release();
}

TEST_F(LuaEngineTest, scheduleTickCallsThePayloadsHandler) {
    // The payload carries the handler id itself, so nothing is registered with the manager here.
    // Both 0.25 and 0.5 are exact as floats and are logged without rounding digits.
    ge::SchedulerScriptData tick(refGlobal("record"), 0.25f);
    EXPECT_EQ(send(ge::kScheduleEvent, &tick), 3);
    EXPECT_EQ(engine->onScheduleTick(refGlobal("record"), 0.5f), 3);
    // Id 0 stands for no handler: nothing is called and the result is 0.
    EXPECT_EQ(engine->onScheduleTick(0, 0.5f), 0);
    EXPECT_EQ(takeLog(), (Lines{"0.25", "0.5"}));
}

TEST_F(LuaEngineTest, accelerationIsNarrowedToFloats) {
    registerRecorder(node, Mgr::kAccelerometer);
    auto* acc = new ge::Acceleration();
    acc->x = 0.1;
    acc->y = -1;
    acc->z = 2;
    acc->timestamp = 7;
    ge::BasicScriptData data(node, acc);
    send(ge::kAccelerometerEvent, &data);
    const Lines lines = takeLog();
    ASSERT_EQ(lines.size(), 1u);
    // As a double, 0.1 would be logged as just 0.1 and fail this check. Having passed through a
    // float, it prints with further digits after the zeros. The whole numbers in the next check
    // survive the narrowing unchanged, in the order x, y, z, timestamp.
    EXPECT_EQ(lines[0].substr(0, 9), "0.1000000");  // 0.1f widened back to a double
    EXPECT_NE(lines[0].find(" -1 2 7"), std::string::npos);
    acc->release();
}

TEST_F(LuaEngineTest, namedEventsTypeTheirSource) {
    const int id = refGlobal("record");
    ge::CommonScriptData typed(id, "clicked", node, "ge.Sprite");
    ge::CommonScriptData untyped(id, "clicked", node);
    ge::CommonScriptData sourceless(id, "tick");
    // The order of these sends belongs to the test. The untyped record names no script type, yet
    // its line shows ge.Sprite, the type under which the typed record has just pushed the same
    // node.
    send(ge::kCommonEvent, &typed);
    send(ge::kCommonEvent, &untyped);
    send(ge::kCommonEvent, &sourceless);
    // The direct entry point with neither source nor type passes the name alone, as the record
    // without a source does.
    engine->onCommonEvent(id, "direct", nullptr, nullptr);
    EXPECT_EQ(takeLog(), (Lines{"clicked ge.Sprite=node", "clicked ge.Sprite=node", "tick", "direct"}));
}

TEST_F(LuaEngineTest, unknownKindsAndNullRecordsCallNothing) {
    EXPECT_EQ(engine->sendEvent(nullptr), 0);
    int action = 0;
    ge::BasicScriptData data(node, &action);
    // The handler is there so that the zeros below cannot be explained by a missing registration.
    registerRecorder(node, Mgr::kNode);
    EXPECT_EQ(send(ge::kComponentEvent, &data), 0);
    EXPECT_EQ(send(42, &data), 0);
    EXPECT_EQ(send(ge::kNodeEvent, nullptr), 0);
    EXPECT_TRUE(takeLog().empty());
}

TEST_F(LuaEngineTest, handlerErrorsAreContainedAndTheFrameIsEmpty) {
    ASSERT_EQ(run("function bad() error('boom') end"), "");
    Mgr::getInstance()->registerScriptHandler(node, refGlobal("bad"), Mgr::kNode);
    // A second object is needed because one object keeps one handler per type; it shows that a
    // failure in one handler does not spoil the next call.
    auto* other = new TestNode();
    registerRecorder(other, Mgr::kNode);
    int action = 0;
    ge::BasicScriptData data(node, &action);
    ge::ScriptEvent event(ge::kNodeEvent, &data);
    EXPECT_EQ(engine->sendEvent(&event), 0);
    EXPECT_EQ(lua_gettop(L), 0) << "the error message or the handler was left on the stack";

    // The failed call leaves the engine able to call the next handler, and the same one again.
    ge::BasicScriptData next(other, &action);
    EXPECT_EQ(send(ge::kNodeEvent, &next), 3);
    EXPECT_EQ(takeLog(), Lines{"enter"});
    EXPECT_EQ(send(ge::kNodeEvent, &data), 0);
    EXPECT_EQ(send(ge::kNodeEvent, &next), 3);
    EXPECT_EQ(takeLog(), Lines{"enter"});
    Mgr::getInstance()->removeObjectAllHandlers(other);
    other->release();
}

TEST_F(LuaEngineTest, eachHandlerTypeIsPushedItsOwnArguments) {
    auto* cell = new TestNode();
    auto* event = new TestEvent();
    int percent = 40;
    ge::LuaEventKeyboardData key{12, event};
    ge::LuaEventMouseData mouse{event};
    auto* acc = new ge::Acceleration();
    acc->x = 0.5;
    ge::LuaEventAccelerationData accel{acc, event};
    // What value points to depends on the type: the view's cell, an int, a keyboard, mouse or
    // acceleration record, or the event itself. The expected text gives the order of the
    // arguments, for example key code before event for the keyboard, but event before the four
    // numbers for acceleration.
    struct Case {
        int type;
        void* value;
        const char* expected;
    } cases[] = {
        {Mgr::kScrollViewScroll, node, "ge.TableView=node"},
        {Mgr::kTableCellTouched, cell, "ge.TableView=node ge.TableViewCell"},
        {Mgr::kAssetsManagerProgress, &percent, "40"},
        {Mgr::kAssetsManagerError, &percent, "40"},
        {Mgr::kAssetsManagerSuccess, &percent, ""},
        {Mgr::kEventKeyboardPressed, &key, "12 ge.Event"},
        {Mgr::kEventMouseScroll, &mouse, "ge.Event"},
        {Mgr::kEventAcceleration, &accel, "ge.Event 0.5 0 0 0"},
        {Mgr::kEventCustom, event, "ge.EventCustom"},
    };
    for (const auto& c : cases) {
        // Handlers from earlier rounds stay registered, so the single log line in each round also
        // proves that only the handler of the dispatched type ran.
        registerRecorder(node, c.type);
        EXPECT_EQ(dispatch(c.type, node, c.value), 3) << c.type;
        EXPECT_EQ(takeLog(), Lines{c.expected}) << c.type;
    }
    // The scroll handler is still registered from the loop, so it is the null value, null object
    // or null record that stops these calls.
    EXPECT_EQ(dispatch(Mgr::kScrollViewScroll, node, nullptr), 0);
    EXPECT_EQ(dispatch(Mgr::kScrollViewScroll, nullptr, node), 0);
    EXPECT_EQ(engine->dispatchHandlerEvent(Mgr::kScrollViewScroll, nullptr), 0);
    // A handler can be registered under a type the engine has no argument layout for; dispatching
    // that type then calls nothing.
    registerRecorder(node, 99);
    EXPECT_EQ(dispatch(99, node, node), 0);
    EXPECT_TRUE(takeLog().empty());
    cell->release();
    event->release();
    acc->release();
}

TEST_F(LuaEngineTest, touchListenersGetTouchObjectsAndTheEvent) {
    auto* event = new TestEvent();
    ge::Touch* touches[3];
    for (int i = 0; i < 3; ++i) {
        touches[i] = new ge::Touch();
        touches[i]->setTouchInfo(i, 10.0f * i, 5.0f);
    }
    ASSERT_EQ(run("function all(list, e)\n"
                  "  local ids = {}\n"
                  "  for i, t in ipairs(list) do ids[#ids + 1] = tolua.type(t) end\n"
                  "  log[#log + 1] = #list .. ' ' .. table.concat(ids, ',') .. ' ' .. tolua.type(e)\n"
                  "  return 1\n"
                  "end"),
              "");
    Mgr::getInstance()->registerScriptHandler(node, refGlobal("all"), Mgr::kEventTouchesBegan);
    // The handler gets the touches as a Lua table of touch objects, followed by the event. This
    // differs from the layer route, where the same table holds plain numbers.
    ge::LuaEventTouchesData many{{touches[0], touches[1], touches[2]}, event};
    EXPECT_EQ(dispatch(Mgr::kEventTouchesBegan, node, &many), 1);
    EXPECT_EQ(takeLog(), Lines{"3 ge.Touch,ge.Touch,ge.Touch ge.Event"});
    // A touch record must have both parts: an empty list, a null event or, further down, a null
    // touch ends the dispatch with 0 before the handler is called.
    ge::LuaEventTouchesData none{{}, event};
    ge::LuaEventTouchesData noEvent{{touches[0]}, nullptr};
    EXPECT_EQ(dispatch(Mgr::kEventTouchesBegan, node, &none), 0);
    EXPECT_EQ(dispatch(Mgr::kEventTouchesBegan, node, &noEvent), 0);
    EXPECT_TRUE(takeLog().empty());

    registerRecorder(node, Mgr::kEventTouchEnded);
    ge::LuaEventTouchData one{touches[1], event};
    ge::LuaEventTouchData missing{nullptr, event};
    EXPECT_EQ(dispatch(Mgr::kEventTouchEnded, node, &one), 3);
    EXPECT_EQ(dispatch(Mgr::kEventTouchEnded, node, &missing), 0);
    EXPECT_EQ(takeLog(), Lines{"ge.Touch ge.Event"});
    for (auto* t : touches) t->release();
    event->release();
}

TEST_F(LuaEngineTest, armatureEventsByKindAlwaysYieldZero) {
    registerRecorder(node, Mgr::kArmatureEvent);
    auto* armature = new TestNode();
    auto* bone = new TestNode();
    ge::LuaArmatureMovementEventData movement{armature, 1, "run"};
    ge::LuaArmatureFrameEventData frame{bone, "hit", 2, 5};
    float progress = 0.75f;
    // The kind tells how the payload pointer is to be read. Kind 7 matches none of them, so four
    // dispatches leave three log lines.
    ge::LuaArmatureWrapperEventData events[] = {
        {ge::LuaArmatureWrapperEventData::kMovementEvent, &movement},
        {ge::LuaArmatureWrapperEventData::kFrameEvent, &frame},
        {ge::LuaArmatureWrapperEventData::kLoadProgress, &progress},
        {7, &progress},
    };
    // The recorder returns 3 each time, but for armature events the handler's result is not passed
    // back, so the log is the only proof that it ran.
    for (auto& e : events) EXPECT_EQ(dispatch(Mgr::kArmatureEvent, node, &e), 0);
    EXPECT_EQ(takeLog(), (Lines{"ges.Armature 1 run", "ges.Bone hit 2 5", "0.75"}));
    armature->release();
    bone->release();
}

TEST_F(LuaEngineTest, dataSourceDeliveryHandsResultsToTheCallback) {
    ASSERT_EQ(run("function size(view, i) return i * 10, i * 20 end\n"
                  "function count(view) return view == node and 9 or 0 end"),
              "");
    Mgr::getInstance()->registerScriptHandler(node, refGlobal("size"), Mgr::kTableCellSizeForIndex);
    Mgr::getInstance()->registerScriptHandler(node, refGlobal("count"), Mgr::kTableViewNumberOfCells);
    ssize_t index = 3;
    ge::BasicScriptData data(node, &index);
    std::vector<double> got;
    // Receives the handler's results on top of the stack and has to pop them itself. Counting i
    // down from n reads them in the order returned: with n = 2, index -2 is the first result, 30,
    // and index -1 the second, 60.
    auto collect = [&](lua_State* s, int n) {
        for (int i = n; i >= 1; --i) got.push_back(lua_tonumber(s, -i));
        lua_pop(s, n);
    };
    EXPECT_EQ(engine->dispatchHandlerEventWithResults(Mgr::kTableCellSizeForIndex, &data, 2, collect), 1);
    EXPECT_EQ(engine->dispatchHandlerEventWithResults(Mgr::kTableViewNumberOfCells, &data, 1, collect), 1);
    EXPECT_EQ(got, (std::vector<double>{30, 60, 9}));
    EXPECT_EQ(lua_gettop(L), 0);
    // The callback must not run in these three cases: no results are asked for, or no handler is
    // registered for the type. The unchanged size of got confirms it.
    EXPECT_EQ(engine->dispatchHandlerEventWithResults(Mgr::kTableCellSizeForIndex, &data, 0, collect), 0);
    EXPECT_EQ(engine->dispatchHandlerEventWithResults(Mgr::kScrollViewScroll, &data, 1, collect), 0);
    EXPECT_EQ(engine->dispatchHandlerEventWithResults(Mgr::kTableCellAtIndex, &data, 1, collect), 0);
    EXPECT_EQ(got.size(), 3u);
}

TEST_F(LuaEngineTest, parseConfigCallsTheScriptsHookWhenThereIsOne) {
    EXPECT_FALSE(engine->onParseConfig(1, "{}"));
    EXPECT_EQ(lua_gettop(L), 0);
    // The hook is found by its global name, not by a registered id. It returns true only for kind
    // 2, which shows that its own result decides the return value.
    ASSERT_EQ(run("function __onParseConfig(kind, text) seen = kind .. ':' .. text; return kind == 2 end"), "");
    EXPECT_FALSE(engine->onParseConfig(1, "a"));
    EXPECT_TRUE(engine->onParseConfig(2, "b"));
    EXPECT_EQ(text("seen"), "2:b");
}

TEST_F(LuaEngineTest, forgetObjectCutsTheObjectAndItsHandlersLoose) {
    auto* doomed = new TestNode();
    stack->pushObject(doomed, "ge.Node");
    lua_setglobal(L, "d");
    // The id is kept because the object cannot be used to look up its handler once it is
    // destroyed.
    const int id = registerRecorder(doomed, Mgr::kNode);
    doomed->release();  // the destructor reaches forgetObject
    EXPECT_EQ(stack->callHandler(id, 0), 0);
    ASSERT_EQ(run("alive = tolua.isnull and 1 or 0"), "");
    lua_getglobal(L, "d");
    // The global d still holds its userdata, but the pointer inside is now null, so a script that
    // kept the object cannot reach freed memory through it.
    EXPECT_EQ(tolua_tousertype(L, lua_gettop(L), nullptr), nullptr);
    lua_settop(L, 0);
}

TEST_F(LuaEngineTest, runStringAndFilesLeaveTheStackEmpty) {
    // A leftover value is put on the stack first: running a string clears what was there before as
    // well as its own result.
    lua_pushinteger(L, 1);
    EXPECT_EQ(engine->runString("return 6 * 7"), 42);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(run("function g() return 2 end"), "");
    EXPECT_EQ(engine->callGlobalFunction("g"), 2);
    // A module that cannot be found gives 0, and its error message does not stay on the stack.
    EXPECT_EQ(engine->runScriptFile("no.such.module"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaEngineTest, destroyingTheEngineClearsTheInstance) {
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
    EXPECT_EQ(ge::LuaEngine::existingInstance(), nullptr);
    // The base version is called on purpose. This class's own SetUp would create a second node and
    // lose the pointer to the first one, which TearDown still has to release.
    LuaFixture::SetUp();  // the teardown expects a live engine
    EXPECT_NE(ge::LuaEngine::existingInstance(), nullptr);
}

TEST_F(LuaEngineTest, anObjectPushedByAnEarlierEngineIsCutLooseInTheNewOne) {
    auto* survivor = new TestNode();
    // This push ties the object to the first engine's Lua state, which is destroyed below while
    // the object lives on.
    stack->pushObject(survivor, "ge.Node");
    lua_settop(L, 0);
    ge::ScriptEngineManager::getInstance()->removeScriptEngine();
    LuaFixture::SetUp();
    // By now stack and L belong to the new engine. The second push must make the object known
    // there too; a leftover mark from the first engine must not stand in for it.
    stack->pushObject(survivor, "ge.Node");
    lua_setglobal(L, "s");
    // This drops the last reference, so the destructor runs while the global s still refers to the
    // object.
    survivor->release();
    lua_getglobal(L, "s");
    EXPECT_EQ(tolua_tousertype(L, lua_gettop(L), nullptr), nullptr);
    lua_settop(L, 0);
}

} // namespace
