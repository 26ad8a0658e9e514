// Script timers, call-func actions, sequences and spawns, splines, Bézier curves and the camera
// and grid action functions, driven from Lua on the generated classes.
#include "LuaManualBindingsSupport.h"

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionManager.h"
#include "2d/actions/ActionTransform.h"
#include "base/Scheduler.h"

namespace {

// Gives each test a node in a running scene, known to scripts as "node", and a Lua log that
// actions write to. Tests build actions in Lua, step them natively and then compare what the log
// or the node holds.
class LuaActionBindingsTest : public luatest::ManualBindingsFixture {
protected:
    void SetUp() override {
        ManualBindingsFixture::SetUp();
        node = ge::Node::create();
        enterScene(node);  // actions of a node that is not running stay paused
        setGlobal("node", node, "ge.Node");
        // mark(name) makes an action that appends its name when it runs, so the log shows the
        // order of running and not of creation. The function looks up the global log at that
        // moment, which lets a test start afresh with log = {}.
        ASSERT_EQ(run("log = {}\n"
                      "function mark(name) return ge.CallFunc:create(function() log[#log + 1] = name end) end"),
                  "");
    }

    // Runs the global action on the node until it is done (at most a hundred frames).
    void runOnNode(const char* global) {
        ge::Action* action = objectGlobal<ge::Action>(global, "ge.Action");
        // A failure here leaves only this helper; the calling test goes on and its own checks then
        // report the rest.
        ASSERT_NE(action, nullptr) << global;
        node->runAction(action);
        ge::ActionManager* manager = node->getActionManager();
        // The action manager is stepped directly, with no main loop, so time is the same in each
        // run. A hundred steps of 0.05 cover about five seconds, and the limit stops an action
        // that never finishes from hanging the test.
        for (int i = 0; i < 100 && manager->getNumberOfRunningActionsInTarget(node) > 0; ++i) manager->update(0.05f);
    }

    // A plain pointer that holds no reference. Tests go on using the node after clearing the pool,
    // so something else, such as the scene, has to hold it.
    ge::Node* node = nullptr;
};

TEST_F(LuaActionBindingsTest, scriptTimersGetConsecutiveIdsAndTheElapsedSeconds) {
    // Both timers have interval 0 and are not paused. The first is removed before any update, so
    // its name must not appear in the fired list.
    ASSERT_EQ(run("s = ge.Director:getInstance():getScheduler()\n"
                  "fired = {}\n"
                  "first = s:scheduleScriptFunc(function(dt) fired[#fired + 1] = 'first' end, 0, false)\n"
                  "second = s:scheduleScriptFunc(function(dt) fired[#fired + 1] = 'second'; elapsed = dt end, 0, false)\n"
                  "s:unscheduleScriptEntry(first)"),
              "");
    EXPECT_EQ(number("second"), number("first") + 1);
    // A timer's first update only starts it; each later one fires an interval-0 timer once.
    ge::Scheduler* scheduler = ge::Director::getInstance()->getScheduler();
    // Three updates give two calls: the first starts the timer and the other two fire it.
    for (int i = 0; i < 3; ++i) scheduler->update(0.25f);
    EXPECT_EQ(strings("fired"), (std::vector<std::string>{"second", "second"}));
    // The handler gets the time of the update that fired it, 0.25, and not the sum since it was
    // scheduled.
    EXPECT_FLOAT_EQ(number("elapsed"), 0.25f);
    ASSERT_EQ(run("s:unscheduleScriptEntry(second)"), "");
    scheduler->update(0.25f);

    const std::string error = run("ge.Director:getInstance():getScheduler():scheduleScriptFunc(function() end)");
    EXPECT_TRUE(endsWith(error, "ge.Scheduler:scheduleScriptFunc has wrong number of arguments: 1, was expecting 3\n"))
        << error;
    // Called on the class table instead of a scheduler object, the function has to refuse self
    // before it looks at the arguments, which are valid here.
    EXPECT_NE(run("ge.Scheduler:scheduleScriptFunc(function() end, 0, false)").find("invalid 'self'"), std::string::npos);
    // A timer of no function would run nothing.
    EXPECT_EQ(run("ge.Director:getInstance():getScheduler():scheduleScriptFunc(nil, 1, false)"),
              "invalid arguments in function 'lua_ge_Scheduler_scheduleScriptFunc': argument 1 is nil, was expecting "
              "function");
}

TEST_F(LuaActionBindingsTest, sequencesAndSpawnsTakeTheActionsAmongArgumentsOrInOneTable) {
    struct Case {
        const char* make;
        std::vector<std::string> log;
        const char* warning;  // what is left out is said
    };
    // A nil or foreign value among the arguments must not end the list: mark('b') after the nil
    // still runs. An empty warning text means that nothing may be reported as left out.
    const Case cases[] = {
        {"ge.Sequence:create(mark('a'), nil, mark('b'))", {"a", "b"},
         "ge.Sequence:create: argument 2 is nil, not an action; it is left out"},
        {"ge.Sequence:create({mark('a'), mark('b'), mark('c')})", {"a", "b", "c"}, ""},
        {"ge.Sequence:create({mark('a'), 7, mark('b'), 'x', mark('c')})", {"a", "b", "c"},
         "ge.Sequence:create: entry 2 is number, not an action"},
        {"ge.Sequence:create(mark('a'), node, mark('b'))", {"a", "b"}, "ge.Sequence:create: argument 2 is userdata"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        const std::string error = run(std::string("log = {} action = ") + c.make);
        // The capture is ended before any ASSERT can leave the test. Were it still open, the next
        // CaptureStderr would abort, since only one capture may exist at a time.
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(error, "") << c.make;
        if (*c.warning) {
            EXPECT_NE(log.find(c.warning), std::string::npos) << log;
        } else {
            // Looks for the wording of the warning and not for empty output, so other messages on
            // stderr do not fail the case.
            EXPECT_EQ(log.find("left out"), std::string::npos) << log;
        }
        runOnNode("action");
        EXPECT_EQ(strings("log"), c.log) << c.make;
    }
    // A spawn runs its actions side by side: both moves add up.
    for (const char* make : {"ge.Spawn:create(right, nil, up)", "ge.Spawn:create({right, 3, node, up})"}) {
        // MoveBy is relative, so without this reset the second round would end at (10,14) instead
        // of (5,7).
        node->setPosition(0, 0);
        // right and up are made anew and set as globals first, because the create expression
        // appended to this chunk refers to them by name.
        ASSERT_EQ(run(std::string("right = ge.MoveBy:create(0.1, {x = 5, y = 0}) up = ge.MoveBy:create(0.1, {x = 0, y = 7})\n"
                                  "action = ") + make),
                  "")
            << make;
        runOnNode("action");
        EXPECT_EQ(node->getPosition(), ge::Vec2(5, 7)) << make;
    }
    // Arguments that hold no action at all give nil without an error, while a call with no
    // arguments, checked below, raises.
    ASSERT_EQ(run("empty = ge.Sequence:create({}) none = ge.Spawn:create(nil, 3)"), "");
    EXPECT_EQ(run("assert(empty == nil and none == nil)"), "");
    for (const char* name : {"Sequence", "Spawn"}) {
        const std::string error = run(std::string("ge.") + name + ":create()");
        EXPECT_TRUE(endsWith(error, std::string("ge.") + name + ":create has wrong number of arguments: 0, was expecting 1\n"))
            << error;
    }
}

// (A list view's item: LuaUIModuleTest.)
TEST_F(LuaActionBindingsTest, nilWhereAnObjectIsNeededIsNamedInAWarning) {
    const struct {
        const char* code;
        const char* warning;
    } cases[] = {
        {"node:runAction(nil)", "runAction: no action given (nil)"},
        {"node:removeChild(nil)", "removeChild: no child given (nil)"},
    };
    for (const auto& c : cases) {
        // The message goes to stderr and the script carries on, so both are checked: run() returns
        // no error, and the captured text names the function and the missing object.
        testing::internal::CaptureStderr();
        const std::string error = run(c.code);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(error, "") << c.code;
        EXPECT_NE(log.find(std::string("warning: ") + c.warning), std::string::npos) << c.code << "\n" << log;
    }
}

TEST_F(LuaActionBindingsTest, callFuncPassesTheTargetAndOnlyATableExtra) {
    // record keeps the argument count in n, since the length of a table cannot show a trailing
    // nil. That tells "called with the target only" from "called with the target and nil".
    ASSERT_EQ(run("calls = {}\n"
                  "function record(...) calls[#calls + 1] = {n = select('#', ...), ...} end\n"
                  "extra = {tag = 'extra'}\n"
                  "plain = ge.CallFunc:create(record)\n"
                  "withTable = ge.CallFunc:create(record, extra)\n"
                  "withString = ge.CallFunc:create(record, 's')"),
              "");
    // The order of the names matters: it decides which entry of calls belongs to which action in
    // the checks that follow.
    for (const char* name : {"plain", "withTable", "withString"}) runOnNode(name);
    // The extra table arrives as the very same table, not a copy, since Lua compares tables by
    // identity. The string extra is dropped, leaving a count of 1.
    EXPECT_EQ(run("assert(#calls == 3)\n"
                  "assert(calls[1].n == 1 and calls[1][1] == node)\n"
                  "assert(calls[2].n == 2 and calls[2][1] == node and calls[2][2] == extra)\n"
                  "assert(calls[3].n == 1 and calls[3][1] == node)"),
              "");
    const std::string error = run("ge.CallFunc:create()");
    EXPECT_TRUE(endsWith(error, "ge.CallFunc:create has wrong number of arguments: 0, was expecting 1\n")) << error;
}

// The extra table is held by the action and its clones together: later runs of each see it,
// and its registry reference goes once, with the last of them.
TEST_F(LuaActionBindingsTest, aClonedCallFuncKeepsItsHandlerAndTableAfterTheOriginalIsFreed) {
    // The weak table does not keep its entry alive, so weak[1] turns nil once nothing else holds
    // t. The handler's parameter is also called t and hides the local, so the closure does not
    // hold the table itself; only the action's reference does.
    ASSERT_EQ(run("seen = {}\n"
                  "weak = setmetatable({}, {__mode = 'v'})\n"
                  "local t = {tag = 'kept'}\n"
                  "weak[1] = t\n"
                  "original = ge.CallFunc:create(function(target, t) seen[#seen + 1] = t and t.tag or 'none' end, t)"),
              "");
    auto* original = objectGlobal<ge::CallFunc>("original", "ge.CallFunc");
    ASSERT_NE(original, nullptr);
    ge::CallFunc* copy = original->clone();
    ASSERT_NE(copy, nullptr);
    // This clone must outlast the pool clear below, which is meant to free the others.
    copy->retain();
    // The original and a further clone run one after the other in one sequence, so the first two
    // entries of seen come from two different actions sharing the table.
    ge::Sequence* twice = ge::Sequence::create({original, ge::DelayTime::create(0.1f), original->clone()});
    setGlobal("twice", twice, "ge.Sequence");
    runOnNode("twice");
    // Drops the script's hold on the actions, so that clearing the pool can free them.
    ASSERT_EQ(run("original, twice = nil, nil"), "");
    getest::clearPool();  // frees the original, its second clone and the sequence
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(run("assert(weak[1] ~= nil, 'released while a clone holds it')"), "");
    // This clone has no Lua global, so runOnNode cannot be used and the manager is stepped by
    // hand. Its run adds the third "kept"; if the table had not reached it, the handler would have
    // written 'none'.
    node->runAction(copy);
    ge::ActionManager* manager = node->getActionManager();
    manager->update(0.05f);
    manager->update(0.05f);
    EXPECT_EQ(strings("seen"), (std::vector<std::string>{"kept", "kept", "kept"}));

    // The last holder goes here. Only now may the registry reference be dropped and the table
    // collected.
    copy->release();
    getest::clearPool();
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(run("assert(weak[1] == nil, 'still held')"), "");
    // A reference released twice would hand out one slot twice.
    lua_pushboolean(L, 1);
    // luaL_unref links free slots into a list. A slot freed twice would link to itself, and both
    // calls here would return the same number. A boolean is stored because luaL_ref answers every
    // nil with one fixed value, which would make the two equal for the wrong reason.
    const int a = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushboolean(L, 1);
    const int b = luaL_ref(L, LUA_REGISTRYINDEX);
    EXPECT_NE(a, b);
    luaL_unref(L, LUA_REGISTRYINDEX, a);
    luaL_unref(L, LUA_REGISTRYINDEX, b);
}

// A call-func made inside a coroutine releases its extra table as one made outside does.
TEST_F(LuaActionBindingsTest, aCallFuncMadeInsideACoroutineReleasesItsTable) {
    // A coroutine runs on a lua_State of its own, though it shares the registry with the main one.
    // The table is local to it, so once it has ended only the action's reference keeps the table.
    ASSERT_EQ(run("weak = setmetatable({}, {__mode = 'v'})\n"
                  "coroutine.wrap(function()\n"
                  "  local t = {tag = 'made in a coroutine'} weak[1] = t\n"
                  "  made = ge.CallFunc:create(function() end, t)\n"
                  "end)()"),
              "");
    // Nothing in the script holds the finished coroutine, so this collection can free its state
    // while the action lives on. The later release therefore cannot depend on that state.
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(run("assert(weak[1] ~= nil, 'released while the action lives')"), "");
    ASSERT_EQ(run("made = nil"), "");
    getest::clearPool();
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(run("assert(weak[1] == nil, 'kept after the action is gone')"), "");
}

TEST_F(LuaActionBindingsTest, splinesAndCurvesNeedTheirPoints) {
    // Wrapping a call in a table lets one that returns nothing leave an empty table to check. Two
    // points are too few for a Bézier curve, an empty list is too few for a spline, and a string
    // is no duration; none of the three raises.
    ASSERT_EQ(run("p = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}, {x = 99, y = 99}}\n"
                  "tooFew = {ge.BezierTo:create(1, {p[1], p[2]})}\n"
                  "bezier = ge.BezierTo:create(1, p)\n"
                  "emptyRom = {ge.CatmullRomTo:create(1, {})}\n"
                  "rom = ge.CatmullRomTo:create(1, p)\n"
                  "romBy = ge.CatmullRomBy:create(1, p)\n"
                  "cardinal = ge.CardinalSplineBy:create(1, p, 0.5)\n"
                  "badDuration = {ge.CardinalSplineBy:create('x', p, 0.5)}\n"
                  "byBezier = ge.BezierBy:create(2, p)"),
              "");
    EXPECT_EQ(run("assert(#tooFew == 0 and select('#', unpack(tooFew)) == 0)\n"
                  "assert(#emptyRom == 0 and #badDuration == 0)\n"
                  "assert(tolua.type(bezier) == 'ge.BezierTo' and tolua.type(rom) == 'ge.CatmullRomTo')\n"
                  "assert(tolua.type(romBy) == 'ge.CatmullRomBy' and tolua.type(cardinal) == 'ge.CardinalSplineBy')\n"
                  "assert(tolua.type(byBezier) == 'ge.BezierBy')"),
              "");
    // The third point is the end: the fourth is ignored.
    runOnNode("bezier");
    // The curve ends on p[3], (10,10). Had the last point of the list been used, the node would be
    // at (99,99).
    EXPECT_FLOAT_EQ(node->getPosition().x, 10);
    EXPECT_FLOAT_EQ(node->getPosition().y, 10);
    const std::string error = run("ge.BezierTo:create(1)");
    EXPECT_TRUE(endsWith(error, "ge.BezierTo:create has wrong number of arguments: 1, was expecting 2\n")) << error;
}

TEST_F(LuaActionBindingsTest, cameraActionsReturnTheirOwnTypeAndThreeNumbers) {
    // sphericalRadius needs three arguments but accepts any types: 'a', nil and {} still bring
    // back three numbers. They are results, not values written through the arguments.
    ASSERT_EQ(run("orbit = ge.OrbitCamera:create(1, 10, 0, 0, 90, 0, 0)\n"
                  "count = select('#', orbit:sphericalRadius(0, 0, 0))\n"
                  "r, z, a = orbit:sphericalRadius('a', nil, {})\n"
                  "reversed = orbit:reverse()"),
              "");
    EXPECT_EQ(number("count"), 3);
    // The reversed orbit is seen by scripts as the base class ge.ActionCamera, not as
    // ge.OrbitCamera.
    EXPECT_EQ(run("assert(type(r) == 'number' and type(z) == 'number' and type(a) == 'number')\n"
                  "assert(tolua.type(reversed) == 'ge.ActionCamera')"),
              "");
    const std::string error = run("orbit:sphericalRadius(1)");
    EXPECT_TRUE(endsWith(error, "ge.OrbitCamera:sphericalRadius has wrong number of arguments: 1, was expecting 3 \n"))
        << error;
    EXPECT_NE(run("ge.ActionCamera:reverse()").find("invalid 'self' in function 'lua_ge_ActionCamera_reverse'"),
              std::string::npos);
}

} // namespace
