// The Spine module for scripts: the generated "sp" classes, creation from files, Lua handlers
// for the track events with their event tables, and the blend and animation calls.
#include "LuaCatalogueRows.h"
#include "LuaTestSupport.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "LuaAppModules.h"
#include "LuaSkeletonAnimation.h"
#include "ScriptHandlerMgr.h"
#include "base/LoadBudget.h"
#include "base/ThreadHeap.h"
#include "engine/base/StdoutCapture.h"
#include "engine/editor-support/spine/SpineTestSupport.h"
#include "spine/kit/Animation.h"
#include "spine/kit/AnimationState.h"
#include "spine/kit/Skeleton.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;

using spinetest::kAnimated;

// Drives the script-facing Spine classes through a Lua state and compares what scripts see with
// what the C++ node holds. SetUp registers the module, writes the skeleton file and defines the
// Lua globals that the tests share. A test then makes its node with scriptNode(), acts on it from
// Lua or C++, and takes the lines its handlers wrote with log(). The globals skeleton, atlas, log
// and node are the shared state, so SetUp has to succeed before either helper is used.
class LuaSpineModuleTest : public luatest::LuaFixtureOn<spinetest::SpineTest> {
protected:
    void SetUp() override {
        LuaFixtureOn::SetUp();
        // A fatal assertion only leaves the function it stands in, so a failure in the base set-up
        // comes back here as a normal return and has to be asked for before L is used.
        if (HasFatalFailure()) return;
        ASSERT_EQ(ge::registerSpineModuleExtras(L), 1);
        ASSERT_EQ(lua_gettop(L), 0);
        skeletonPath = put("animated.json", kAnimated);
        // The long brackets take the paths as they are, with no escapes read in them. A line from
        // describe holds type, track, animation in brackets and loop count, then the event data if
        // there is any: "event 1 [walk] 0 step 7 0.25 right" is event "step" with the values 7,
        // 0.25 and "right" on track 1. A handler made by note puts its tag in front.
        ASSERT_EQ(run("skeleton, atlas = [[" + skeletonPath + "]], [[" + atlasPath + "]]\n"
                      "log = {}\n"
                      "function describe(e)\n"
                      "  local line = e.type .. ' ' .. e.trackIndex .. ' [' .. e.animation .. '] ' .. e.loopCount\n"
                      "  local d = e.eventData\n"
                      "  if d then line = line .. ' ' .. d.name .. ' ' .. d.intValue .. ' ' .. d.floatValue .. ' ' ..\n"
                      "    d.stringValue end\n"
                      "  return line\n"
                      "end\n"
                      "function note(tag) return function(e) log[#log + 1] = tag .. describe(e) end end"),
                  "");
    }

    // The node a script made with create, held in the global "node".
    ge::LuaSkeletonAnimation* scriptNode() {
        // The expectation is not fatal because ASSERT macros need a void function. After a failed
        // create the caller still gets a pointer to test, so each caller asserts that it is not
        // null. The cast also gives null when the global holds a node that is not the script
        // class.
        EXPECT_EQ(run("node = sp.SkeletonAnimation:create(skeleton, atlas)"), "");
        return dynamic_cast<ge::LuaSkeletonAnimation*>(objectGlobal<spine::SkeletonAnimation>("node", "sp.SkeletonAnimation"));
    }

    // Takes the lines out: the table is replaced after reading, so the next call gives only what
    // came later. Handlers look up the global "log" each time they run, so those registered
    // earlier write into the new table as well.
    std::vector<std::string> log() {
        std::vector<std::string> out = strings("log");
        run("log = {}");
        return out;
    }

    std::string skeletonPath;
};

TEST_F(LuaSpineModuleTest, theSkeletonClassesCarryTheHandWrittenFunctions) {
    const std::vector<luatest::CatalogueRow> rows = luatest::enabledCatalogueRows("spine");
    // Without this an empty catalogue would let the loop below pass with nothing checked.
    ASSERT_FALSE(rows.empty());
    for (const luatest::CatalogueRow& row : rows) {
        EXPECT_EQ(run(luatest::registeredRowChunk(row, true)), "") << row.luaType;
    }
    // The C++ script subclass has no Lua class of its own; its type name leads to the same Lua
    // class as the short name does.
    EXPECT_EQ(ge::luaTypeMap()[typeid(ge::LuaSkeletonAnimation).name()], "sp.SkeletonAnimation");
    EXPECT_EQ(ge::luaShortTypeMap()["SkeletonAnimation"], "sp.SkeletonAnimation");
}

// A skeleton's draw orders are what its load really takes: 2,000 slots and 4,000 keys that each
// move a slot make 32 MB of orders, past an 8 MB budget, and create gives nil with one line;
// keys without offsets (here an empty list) keep the setup order and take nothing.
TEST_F(LuaSpineModuleTest, drawOrderKeysCountAgainstTheLoadAndARefusedLoadGivesNil) {
    // Where allocations are not counted the load could never be seen to pass the budget, and the
    // refusal expected below would not come.
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    // Writes a skeleton of one bone, the slots s0 to s1999 and one animation whose draw order keys
    // stand at the times 0 to 3999, all with the same offsets text. A comma goes in front of each
    // item but the first. With a moved slot each key needs a full order: 4,000 keys times 2,000
    // slots are 8,000,000 entries, which at four bytes each gives the 32 MB.
    auto skeletonWith = [](const std::string& offsets) {
        std::string slots, keys;
        for (int i = 0; i < 2000; ++i) slots += (i ? "," : "") + std::string(R"({"name": "s)") + std::to_string(i) + R"(", "bone": "root"})";
        for (int i = 0; i < 4000; ++i) keys += (i ? "," : "") + std::string(R"({"time": )") + std::to_string(i) + R"(, "offsets": )" + offsets + "}";
        return R"({"bones": [{"name": "root"}], "slots": [)" + slots + R"(], "animations": {"shuffle": {"drawOrder": [)" + keys + "]}}}";
    };
    const std::string moved = put("moved.json", skeletonWith(R"([{"slot": "s0", "offset": 1}])"));
    const std::string setup = put("setup.json", skeletonWith("[]"));
    // The budget is static state that outlives the test. A destructor puts it back to 0 even when
    // one of the fatal assertions below returns early.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;
    ge::LoadBudget::setMaxBytes(8 << 20);
    // Both loads run inside the capture, so the exact comparison below also shows that the second
    // skeleton, with just as many slots and keys, logs nothing.
    std::string logged = getest::captureStderr([&] {
        EXPECT_EQ(run("moved = sp.SkeletonAnimation:create([[" + moved + "]], atlas)\n"
                      "setup = sp.SkeletonAnimation:create([[" + setup + "]], atlas)\n"
                      "movedKind = tostring(moved)"),
                  "");
    });
    EXPECT_EQ(text("movedKind"), "nil");
    // 8 << 20 is 8388608, the number the warning has to give.
    EXPECT_EQ(logged, "warning: the load of " + moved + " builds more than 8388608 bytes in all (GE_MAX_LOAD_BYTES); it fails\n");
    auto* kept = objectGlobal<spine::SkeletonAnimation>("setup", "sp.SkeletonAnimation");
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->getSkeleton(), nullptr);
    const spAnimation* shuffle = kept->getSkeleton()->data->animations.at(0).get();
    ASSERT_EQ(shuffle->timelines.size(), 1u);
    // The keys themselves are kept, all 4,000 of them; only the order inside each one is empty.
    EXPECT_EQ(shuffle->timelines[0].frames.size(), 4000u);
    EXPECT_TRUE(shuffle->timelines[0].frames[0].drawOrder.empty());
}

// Covers three outcomes of create: a node from the files, a node scaled by the optional third
// argument, and a node without a skeleton when the skeleton file does not exist. The last differs
// from a load past the budget, which gives no node at all.
TEST_F(LuaSpineModuleTest, createMakesAScriptNodeFromTheFilesOrOneWithoutASkeleton) {
    ge::LuaSkeletonAnimation* node = scriptNode();
    ASSERT_NE(node, nullptr);
    // The calls on "missing" are part of the check: run must give an empty error text, so setting,
    // queuing, registering and updating all have to get by without a skeleton.
    ASSERT_EQ(run("kind = tolua.type(node)\n"
                  "big = sp.SkeletonAnimation:create(skeleton, atlas, 2)\n"
                  "missing = sp.SkeletonAnimation:create('none.json', atlas)\n"
                  "missingKind = tolua.type(missing)\n"
                  "missing:setAnimation(0, 'walk', true) missing:addAnimation(0, 'walk', false, 1)\n"
                  "missing:registerSpineEventHandler(function() end, 0) missing:update(0.5)"),
              "");
    EXPECT_EQ(text("kind"), "sp.SkeletonAnimation");
    EXPECT_EQ(text("missingKind"), "sp.SkeletonAnimation");
    auto* missing = objectGlobal<spine::SkeletonAnimation>("missing", "sp.SkeletonAnimation");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getSkeleton(), nullptr);
    auto* big = objectGlobal<spine::SkeletonAnimation>("big", "sp.SkeletonAnimation");
    ASSERT_NE(big, nullptr);
    // Lengths scale: the arm bone sits at twice its setup place.
    EXPECT_FLOAT_EQ(big->getSkeleton()->bones[1]->x, 8.0f);

    struct Case {
        const char* code;
        const char* error;
    };
    // The counts leave out the self that the colon passes, so create(skeleton) counts as 1. Two
    // and three arguments are both accepted, though the text names only 2. A table in place of the
    // path has the right count and fails in the conversion instead.
    const Case cases[] = {
        {"sp.SkeletonAnimation:create(skeleton)",
         "'createWithFile' function of SkeletonAnimation has wrong number of arguments: 1, was expecting 2\n"},
        {"sp.SkeletonAnimation:create(skeleton, atlas, 1, 2)",
         "'createWithFile' function of SkeletonAnimation has wrong number of arguments: 4, was expecting 2\n"},
        {"sp.SkeletonAnimation:create({}, atlas)", "invalid arguments in function 'lua_ge_spine_SkeletonAnimation_create'"},
    };
    // Only the ending is compared because a script position can stand in front. The second run in
    // the message happens only when the check has failed.
    for (const Case& c : cases) EXPECT_TRUE(endsWith(run(c.code), c.error)) << c.code << ": " << run(c.code);
}

// Handlers are kept per node under 64 plus the type given by the script, so type 0 is found under
// 64 and type 2 under 66.
TEST_F(LuaSpineModuleTest, handlersAreRegisteredUnderTheirTypeAndOtherTypesTakeNothing) {
    ge::LuaSkeletonAnimation* node = scriptNode();
    ASSERT_NE(node, nullptr);
    const int stored = storedFunctionCount();
    ASSERT_EQ(run("node:registerSpineEventHandler(note(''), 7)"), "");
    // The range holds the places of the four real types and also 71, where type 7 would land if it
    // were merely added to 64.
    for (int type = 64; type <= 71; ++type) EXPECT_EQ(Mgr::getInstance()->getObjectHandler(node, type), 0) << type;
    // The function passed with the unknown type must not stay referenced either, or it would be
    // held with nothing to release it.
    EXPECT_EQ(storedFunctionCount(), stored);
    node->setAnimation(0, "idle", false);
    EXPECT_TRUE(log().empty());

    ASSERT_EQ(run("node:registerSpineEventHandler(note('s '), 0) node:registerSpineEventHandler(note('c '), 2)"), "");
    EXPECT_NE(Mgr::getInstance()->getObjectHandler(node, 64), 0);
    EXPECT_NE(Mgr::getInstance()->getObjectHandler(node, 66), 0);
    // Any type but the four removes the start handler; its listener then calls nothing.
    ASSERT_EQ(run("node:unregisterSpineEventHandler(7)"), "");
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(node, 64), 0);
    EXPECT_NE(Mgr::getInstance()->getObjectHandler(node, 66), 0);
    // Two functions were stored and one removal took the start function, so just the one for type
    // 2 is left.
    EXPECT_EQ(storedFunctionCount(), stored + 1);
    node->setAnimation(0, "walk", false);
    EXPECT_TRUE(log().empty());

    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"node:registerSpineEventHandler('f', 0)", "error in function 'registerSpineEventHandler'."},
        {"node:registerSpineEventHandler(print, 0, 1)", "error in function 'registerSpineEventHandler'."},
        {"sp.SkeletonAnimation.registerSpineEventHandler(ge.Node:create(), print, 0)",
         "error in function 'registerSpineEventHandler'."},
        {"node:unregisterSpineEventHandler('start')", "error in function 'unregisterScriptHandler'."},
        {"node:unregisterSpineEventHandler()", "error in function 'unregisterScriptHandler'."},
    };
    for (const Case& c : cases) {
        // The code runs once and its error is kept, since the text is looked for anywhere in the
        // message and not only at its end.
        const std::string error = run(c.code);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
    }
}

TEST_F(LuaSpineModuleTest, aSecondHandlerOfATypeReplacesAndReleasesTheFirst) {
    ge::LuaSkeletonAnimation* node = scriptNode();
    ASSERT_NE(node, nullptr);
    const int stored = storedFunctionCount();
    ASSERT_EQ(run("node:registerSpineEventHandler(note('first '), 2)"), "");
    const int first = Mgr::getInstance()->getObjectHandler(node, 66);
    ASSERT_EQ(run("node:registerSpineEventHandler(note('second '), 2)"), "");
    EXPECT_NE(Mgr::getInstance()->getObjectHandler(node, 66), first);
    // One more than before and not two: the first function was released when the second took its
    // place.
    EXPECT_EQ(storedFunctionCount(), stored + 1);
    node->setAnimation(0, "idle", true);
    // One second is enough for the looping "idle" to end its first round, which gives the loop
    // count 1 in the line below.
    node->update(1);
    EXPECT_EQ(log(), (std::vector<std::string>{"second complete 0 [idle] 1"}));
}

TEST_F(LuaSpineModuleTest, eachEventReachesItsHandlerAsOneTable) {
    ge::LuaSkeletonAnimation* node = scriptNode();
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(run("for type = 0, 3 do node:registerSpineEventHandler(note(''), type) end\n"
                  "node:setAnimation(1, 'walk', true)"),
              "");
    // The start arrives inside setAnimation, before any update.
    EXPECT_EQ(log(), (std::vector<std::string>{"start 1 [walk] 0"}));
    node->update(0.6f);
    EXPECT_EQ(log(), (std::vector<std::string>{"event 1 [walk] 0 step 7 0.25 right"}));
    // The track time goes from 0.6 to 1.1 and then to 2.1. The first step crosses the end of round
    // one without meeting the event again; the second crosses the event and the end of round two.
    // The loop count is filled for "complete" only, so the event lines show 0 in both rounds.
    node->update(0.5f);
    node->update(1.0f);
    EXPECT_EQ(log(), (std::vector<std::string>{"complete 1 [walk] 1", "event 1 [walk] 0 step 7 0.25 right",
                                               "complete 1 [walk] 2"}));
    // The start table has no event data.
    ASSERT_EQ(run("node:registerSpineEventHandler(function(e) data = tostring(e.eventData) end, 0)\n"
                  "node:setAnimation(0, 'idle', false)"),
              "");
    EXPECT_EQ(text("data"), "nil");
    // Empties the log so that the end line below stands alone.
    log();
    // By the time the end of a cleared entry arrives the track is empty.
    ASSERT_EQ(run("node:clearTrack(1)"), "");
    EXPECT_EQ(log(), (std::vector<std::string>{"end 1 [] 0"}));
}

TEST_F(LuaSpineModuleTest, blendAndAnimationCallsRunOnlyWhenEveryArgumentConverts) {
    ge::LuaSkeletonAnimation* node = scriptNode();
    ASSERT_NE(node, nullptr);
    const ge::BlendFunc before = node->getBlendFunc();
    // One argument of each call converts and the other does not. Neither half may be applied, so
    // both the source and the destination must keep their old values.
    ASSERT_EQ(run("node:setBlendFunc(770, 'x') node:setBlendFunc('y', 771)"), "");
    EXPECT_EQ(node->getBlendFunc().src, before.src);
    EXPECT_EQ(node->getBlendFunc().dst, before.dst);
    ASSERT_EQ(run("node:setBlendFunc(770, 771)"), "");
    EXPECT_EQ(node->getBlendFunc().src, 770u);
    EXPECT_EQ(node->getBlendFunc().dst, 771u);

    ASSERT_EQ(run("node:setAnimation('one', 'walk', true) node:addAnimation(0, {}, true)"), "");
    // A null current entry shows that neither call reached the track.
    EXPECT_EQ(spAnimationState_getCurrent(node->getAnimationState(), 0), nullptr);
    // Here nil does count as an argument, unlike a missing one. The optional fourth argument of
    // addAnimation is the delay of the queued entry.
    ASSERT_EQ(run("node:setAnimation(0, 'walk', nil) node:addAnimation(0, 'idle', true, 0.25)"), "");
    const spTrackEntry* walk = spAnimationState_getCurrent(node->getAnimationState(), 0);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->animation->name, "walk");
    EXPECT_EQ(walk->loop, 0);  // nil is false
    ASSERT_NE(walk->next, nullptr);
    EXPECT_EQ(walk->next->animation->name, "idle");
    EXPECT_FLOAT_EQ(walk->next->delay, 0.25f);

    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"node:setBlendFunc(770)", "'setBlendFunc' has wrong number of arguments: 1, was expecting 2\n"},
        {"node:addAnimation(0, 'walk')", "addAnimation has wrong number of arguments: 2, was expecting 3 \n"},
        {"node:addAnimation(0, 'walk', true, 1, 2)", "addAnimation has wrong number of arguments: 5, was expecting 3 \n"},
        {"node:setAnimation(0, 'walk', true, 1)", "setAnimation has wrong number of arguments: 4, was expecting 3 \n"},
        {"sp.SkeletonAnimation.setAnimation(ge.Node:create(), 0, 'walk', true)",
         "invalid 'self' in function 'lua_ge_spine_SkeletonAnimation_setAnimation'"},
    };
    for (const Case& c : cases) EXPECT_TRUE(endsWith(run(c.code), c.error)) << c.code << ": " << run(c.code);
}

TEST_F(LuaSpineModuleTest, aDyingNodeReleasesItsHandlers) {
    ge::LuaSkeletonAnimation* node = scriptNode();
    ASSERT_NE(node, nullptr);
    const int stored = storedFunctionCount();
    ASSERT_EQ(run("node:registerSpineEventHandler(note(''), 1) node:registerSpineEventHandler(note(''), 3)"), "");
    EXPECT_EQ(storedFunctionCount(), stored + 2);
    // The pool holds the reference from create. Retaining first keeps the node alive while the
    // pool is cleared, so the release that follows is the one that destroys it. The Lua global
    // does not keep it alive.
    node->retain();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    node->release();
    EXPECT_EQ(storedFunctionCount(), stored);
    // Entries are looked up by object pointer, so one left behind could be taken for that of a
    // later object at the same address.
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(node, 65), 0);
}

} // namespace
