// The studio module for scripts: the generated studio classes and ge.StudioLoader with the
// hand-written armature event, asynchronous loading, bone flag, timeline cache and timeline
// functions, their handlers' arguments, the handlers given up with their callbacks and the
// count errors.
#include "LuaCatalogueRows.h"
#include "LuaStudioTestSupport.h"

#include <fstream>
#include <string>
#include <vector>

#include "engine/editor-support/studio/armature/ArmatureNodeFixture.h"
#include "engine/editor-support/studio/timeline/TimelineTestSupport.h"
#include "studio/timeline/ActionTimeline.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;

// Runs the studio classes from scripts against real armatures and timelines. A test makes its
// objects in C++, hands them over with setGlobal, lets Lua install handlers that report through
// note, moves the armature or the loader on, and compares the lines that heard() gives. Reading
// the lines also clears them, so each check sees only what happened since the one before. The two
// helpers here build the armature that most event tests use and compare the end of an error text.
class LuaStudioModuleTest : public luatest::StudioScriptFixture<armature_node_test::ArmatureNodeTest> {
protected:
    // Whether the code fails with an error text that ends with the given one (after any
    // script position in front).
    ::testing::AssertionResult failsWith(const std::string& code, const std::string& ending) {
        // The length is compared first, because the start position would wrap round for a text
        // shorter than the ending. Code that runs without an error gives an empty text and so
        // counts as a failure too.
        const std::string text = run(code);
        if (text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "error was \"" << text << "\"";
    }

    // The armature "hero" with the bone "body", whose movement "walk" (10 frames, no loop)
    // raises the frame event "hit" at frame 2; a script global "arm".
    studio::Armature* hero() {
        // The data has to be registered before the armature is created, since create is given
        // nothing but the name. The global is set only if that worked; a test that needs the
        // armature asserts the returned pointer.
        boneData(armatureData("hero"), "body");
        track(movement("hero", "walk", 10, 0, false), "body", {key(0), key(2, 0, 0, "hit"), key(9)});
        studio::Armature* armature = studio::Armature::create("hero");
        if (armature) setGlobal("arm", armature, "ges.Armature");
        return armature;
    }
};

// Every studio row with its base and its generated and hand-written names, the loader row, the
// reader class, and the core classes still in place.
TEST_F(LuaStudioModuleTest, theGeneratedClassesCarryTheHandWrittenFunctions) {
    for (const char* registration : {"studio", "studioloader"}) {
        const std::vector<luatest::CatalogueRow> rows = luatest::enabledCatalogueRows(registration);
        // An empty list would let the loop pass without a single class being looked at.
        ASSERT_FALSE(rows.empty()) << registration;
        for (const luatest::CatalogueRow& row : rows)
            EXPECT_EQ(run(luatest::registeredRowChunk(row, true)), "") << row.luaType;
    }
    // The classes outside the catalogue rows are checked by hand. rawget looks past inheritance,
    // so "create" must be in the reader's own table and not come from a base class.
    EXPECT_EQ(run("local reg = debug.getregistry()\n"
                  "assert(getmetatable(ges.ProcessBase) == reg['ge.Ref'])\n"
                  "assert(getmetatable(ges.CustomGUIReader) == reg['ge.Ref'])\n"
                  "assert(type(rawget(ges.CustomGUIReader, 'create')) == 'function')\n"
                  "assert(type(ge.Node.addChild) == 'function' and type(ges.Armature.getBone) == 'function')"),
              "");
}

TEST_F(LuaStudioModuleTest, generatedFunctionsReachTheStudioObjects) {
    ASSERT_NE(hero(), nullptr);
    setGlobal("mgr", manager(), "ges.ArmatureDataManager");
    // The dictionaries arrive as Lua tables keyed by name. The comparison of bones.body with
    // getBone also shows that one C++ object pushed twice is the same value in Lua, which scripts
    // need when they compare objects or use them as keys.
    ASSERT_EQ(run("local bones = arm:getBoneDic()\n"
                  "local datas = mgr:getArmatureDatas()\n"
                  "local loader = ge.StudioLoader:new()\n"
                  "result = table.concat({tolua.type(arm:getAnimation()), tolua.type(bones.body),\n"
                  "  tostring(bones.body == arm:getBone('body')), tolua.type(datas.hero),\n"
                  "  tolua.type(loader), tostring(loader:isRecordJsonPath()),\n"
                  "  tolua.type(ges.Bone:new()), ges.ActionTimeline:new():getDuration()}, ' ')"),
              "");
    EXPECT_EQ(text("result"),
              "ges.ArmatureAnimation ges.Bone true ges.ArmatureData ge.StudioLoader true ges.Bone 0");
}

TEST_F(LuaStudioModuleTest, movementAndFrameEventsReachTheHandlerWithTheirArguments) {
    ASSERT_NE(hero(), nullptr);
    ASSERT_EQ(run("anim = arm:getAnimation()\n"
                  "anim:setMovementEventCallFunc(function(a, kind, id) note(tolua.type(a), a == arm, kind, id) end)\n"
                  "anim:setFrameEventCallFunc(function(b, name, origin, current)\n"
                  "  note(tolua.type(b), b == arm:getBone('body'), name, origin, current) end)\n"
                  "anim:play('walk')"),
              "");
    studio::Armature* armature = objectGlobal<studio::Armature>("arm", "ges.Armature");
    // Twelve steps go past the 10 frames of "walk", which does not loop. The handlers hear kind 0
    // at the start, the frame event at frame 2 and kind 1 at the end. The event gives its own
    // frame and the current one, and both are 2 here because the steps do not jump over it.
    step(armature, 12);
    EXPECT_EQ(heard(), (std::vector<std::string>{"ges.Armature true 0 walk", "ges.Bone true hit 2 2",
                                                 "ges.Armature true 1 walk"}));
}

TEST_F(LuaStudioModuleTest, aCallbackWithoutAFunctionNeverCallsLuaAndReplacingOneReleasesItsHandler) {
    studio::Armature* armature = hero();
    ASSERT_NE(armature, nullptr);
    const int before = storedFunctions();
    ASSERT_EQ(run("anim = arm:getAnimation()\n"
                  "anim:setMovementEventCallFunc(function() note('first') end)\n"
                  "anim:setFrameEventCallFunc(function() note('frame') end)"),
              "");
    // One stored function for each of the two callbacks.
    EXPECT_EQ(storedFunctions(), before + 2);
    // Each non-function installs a callback of its own, which drops the previous one and its
    // wrapper's registry entry.
    ASSERT_EQ(run("anim:setMovementEventCallFunc(5)\n"
                  "anim:setFrameEventCallFunc('x')\n"
                  "anim:play('walk')"),
              "");
    // The replaced wrappers were autoreleased when made.
    armature->retain();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    // Only after the pool is cleared do the wrappers die and give up their functions, so counting
    // earlier could still find them.
    EXPECT_EQ(storedFunctions(), before);
    // The same steps that raise events in the test above must now bring no line, although a
    // callback is installed for both kinds.
    step(armature, 12);
    EXPECT_TRUE(heard().empty());
    armature->release();
}

TEST_F(LuaStudioModuleTest, asynchronousLoadingReportsProgressToTheHandler) {
    const std::string loaded = put("loaded.json", armature_test::armatureJson("loaded"));
    // Loaded synchronously first, so that the asynchronous call below finds the file already
    // there.
    manager()->addArmatureFileInfo(loaded);
    setGlobal("mgr", manager(), "ges.ArmatureDataManager");
    lua_pushstring(L, loaded.c_str());
    lua_setglobal(L, "loadedPath");
    // A file already loaded reports at once, inside the call.
    ASSERT_EQ(run("mgr:addArmatureFileInfoAsync(loadedPath, function(p) note('now', p) end)"), "");
    // The handler has run before the call returned, with no frame in between. The progress 1
    // stands for everything done.
    EXPECT_EQ(heard(), (std::vector<std::string>{"now 1"}));

    // A new file reports on the main thread once the loader hands it back.
    lua_pushstring(L, put("fresh.json", armature_test::armatureJson("fresh")).c_str());
    lua_setglobal(L, "freshPath");
    // The longer form takes an image, a plist and the data file before the handler. The first two
    // names were never written by this test, and the handler still gets its report.
    ASSERT_EQ(run("mgr:addArmatureFileInfoAsync('no.png', 'no.plist', freshPath, function(p) note('later', p) end)"),
              "");
    // Nothing may be heard yet: the report waits for a frame on the main thread, however quickly
    // the file is read.
    EXPECT_TRUE(heard().empty());
    // Waits until the loader has finished its part before any frame runs. Running frames alone
    // would make the result depend on how fast the other thread is.
    ASSERT_TRUE(waitDecoded(1));
    frames(3);
    EXPECT_EQ(heard(), (std::vector<std::string>{"later 1"}));
    // Shows that the data was really added under its name and that the progress call was not all
    // that happened.
    EXPECT_NE(manager()->getArmatureData("fresh"), nullptr);

    // A path that is no string or number starts nothing.
    ASSERT_EQ(run("mgr:addArmatureFileInfoAsync({}, function(p) note('table', p) end)"), "");
    frames(3);
    EXPECT_TRUE(heard().empty());
}

TEST_F(LuaStudioModuleTest, theBoneFlagTakesLuaTruth) {
    studio::Bone* bone = studio::Bone::create("b");
    setGlobal("bone", bone, "ges.Bone");
    // Lua takes only nil and false as false, so 0, a string and an empty table all set the flag.
    // Someone used to C would expect 0 to clear it.
    const struct {
        const char* value;
        bool flag;
    } cases[] = {{"true", true}, {"false", false}, {"0", true}, {"'no'", true}, {"nil", false}, {"{}", true}};
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("bone:setIgnoreMovementBoneData(") + c.value + ")\n"
                  "flag = bone:getIgnoreMovementBoneData()"),
                  "")
            << c.value;
        EXPECT_EQ(bone->getIgnoreMovementBoneData(), c.flag) << c.value;
        lua_getglobal(L, "flag");
        // The getter has to give a real boolean. A number would not do, because 0 counts as true
        // in a script's condition.
        EXPECT_TRUE(lua_isboolean(L, -1));
        EXPECT_EQ(lua_toboolean(L, -1) != 0, c.flag) << c.value;
        lua_settop(L, 0);
    }
}

TEST_F(LuaStudioModuleTest, timelinesComeFromTheLoaderByExtension) {
    const std::string file = put("walk.json", R"({"action": {"duration": 5}})");
    lua_pushstring(L, file.c_str());
    lua_setglobal(L, "walkPath");
    // The results are counted as well as named, which tells a returned nil, "1 nil", from no
    // result at all, "0 nil". The number 5 converts to a string whose name has no known extension
    // and gives nil; a table does not convert and gives nothing.
    const struct {
        const char* call;
        const char* result;
    } cases[] = {
        {"ge.StudioLoader:createTimeline(walkPath)", "1 ges.ActionTimeline"},
        {"ge.StudioLoader:createTimeline('a.png')", "1 nil"},
        {"ge.StudioLoader:createTimeline(5)", "1 nil"},
        {"ge.StudioLoader:createTimeline(nil)", "1 nil"},
        {"ge.StudioLoader:createTimeline({})", "0 nil"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("local function count(...) return select('#', ...), tolua.type((...)) end\n"
                                  "local n, t = count(") + c.call + ")\n"
                                  "result = n .. ' ' .. (t == 'nil' and 'nil' or t)"),
                  "")
            << c.call;
        EXPECT_EQ(text("result"), c.result) << c.call;
    }
    // The cache reads the same file, and the duration 5 can only come from its contents.
    ASSERT_EQ(run("cache = ges.ActionTimelineCache:getInstance()\n"
                  "result = tolua.type(cache) .. ' ' .. cache:createActionFromJson(walkPath):getDuration()"),
              "");
    EXPECT_EQ(text("result"), "ges.ActionTimelineCache 5");
}

TEST_F(LuaStudioModuleTest, timelineFrameEventsReachTheHandlerUnderTheFramesOwnType) {
    ge::Node* root = ge::Node::create();
    // The tag 3 ties the timeline to this child, so the timeline added below has to carry the same
    // number.
    root->addChild(tltest::taggedNode(3));
    auto* action = studio::timeline::ActionTimeline::create();
    action->setDuration(60);
    studio::timeline::EventFrame* frame = tltest::frameAt<studio::timeline::EventFrame>(0);
    frame->setEvent("go");
    action->addTimeline(tltest::timelineOf(3, {frame}));
    setGlobal("tl", action, "ges.ActionTimeline");
    // Set from a coroutine that has ended by the time the frame fires.
    ASSERT_EQ(run("coroutine.wrap(function()\n"
                  "  tl:setFrameEventCallFunc(function(f) note(tolua.type(f), f:getEvent()) end)\n"
                  "end)()"),
              "");
    root->runAction(action);
    // The event frame stands at index 0, so it fires inside this call and no step is needed. The
    // handler gets a ges.EventFrame and not just the base frame type, which is why it can call
    // getEvent.
    action->gotoFrameAndPlay(0);
    EXPECT_EQ(heard(), (std::vector<std::string>{"ges.EventFrame go"}));
    root->stopAllActions();
}

TEST_F(LuaStudioModuleTest, wrongCountsRaiseTheirOwnTexts) {
    ASSERT_NE(hero(), nullptr);
    setGlobal("bone", studio::Bone::create("b"), "ges.Bone");
    setGlobal("mgr", manager(), "ges.ArmatureDataManager");
    setGlobal("tl", studio::timeline::ActionTimeline::create(), "ges.ActionTimeline");
    // Spaces and line ends are part of the expected texts, and they differ from function to
    // function. The counts leave out self. The last row has the right count but an animation in
    // place of the bone, so it fails on self instead.
    const struct {
        const char* call;
        const char* text;
    } cases[] = {
        {"ges.Bone:setIgnoreMovementBoneData()",
         "'setIgnoreMovementBoneData' function of Bone  has wrong number of arguments: 0, was expecting 1\n"},
        {"bone:getIgnoreMovementBoneData(1)",
         "'getIgnoreMovementBoneData' function of Bone  has wrong number of arguments: 1, was expecting 0\n"},
        {"arm:getAnimation():setMovementEventCallFunc()",
         "'setMovementEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 0, was expecting 1\n"},
        {"arm:getAnimation():setFrameEventCallFunc(1, 2)",
         "'setFrameEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 2, was expecting 1\n"},
        {"mgr:addArmatureFileInfoAsync('a', 'b', function() end)",
         "'addArmatureFileInfoAsync' function of ArmatureDataManager has wrong number of arguments: 3, was expecting 2\n"},
        {"tl:setFrameEventCallFunc()",
         "'setFrameEventCallFunc' function of ActionTimeline has wrong number of arguments: 0, was expecting 1\n"},
        {"ges.ActionTimelineCache:getInstance(1)",
         "ges.ActionTimelineCache:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"ges.CustomGUIReader:create(1, 2, 3)", "ges.CustomGUIReader:create has wrong number of arguments: 3, was expecting 3"},
        {"ges.CustomGUIReader:create('A', print)", "ges.CustomGUIReader:create has wrong number of arguments: 2, was expecting 3"},
        {"ge.StudioLoader:createTimeline()", "ge.StudioLoader:createTimeline has wrong number of arguments: 0, was expecting 1\n "},
        {"bone.setIgnoreMovementBoneData(arm:getAnimation(), true)",
         "invalid 'self' in function 'lua_ge_Bone_setIgnoreMovementBoneData'"},
    };
    for (const auto& c : cases) EXPECT_TRUE(failsWith(c.call, c.text)) << c.call;
}

} // namespace

namespace {

// A file a game names that is not there is named in a warning, whichever reader was asked; a UI
// file's widget of a class no reader knows is named with its class.
TEST_F(LuaStudioModuleTest, aMissingFileOrAnUnknownWidgetClassIsNamed) {
    // Four readers are asked for files that do not exist. The first three must give nil, which the
    // assert in the chunk checks; for the armature file only the warning is compared. In no case
    // may the script be stopped by an error.
    const struct {
        const char* code;
        const char* warning;
    } cases[] = {
        {"assert(ge.TMXTiledMap:create('src/game/g/board.tmx') == nil)",
         "cannot load the tile map \"src/game/g/board.tmx\": no such file"},
        {"assert(ges.GUIReader:getInstance():widgetFromJsonFile('src/game/g/hud.json') == nil)",
         "cannot load the UI file \"src/game/g/hud.json\": no such file"},
        {"assert(ge.StudioLoader:createNode('src/game/g/scene.gsb') == nil)",
         "cannot load the node file \"src/game/g/scene.gsb\": no such file"},
        {"ges.ArmatureDataManager:getInstance():addArmatureFileInfo('src/game/g/hero.ExportJson')",
         "cannot load the armature file \"src/game/g/hero.ExportJson\": no such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        testing::internal::CaptureStderr();
        const std::string error = run(c.code);
        const std::string logged = testing::internal::GetCapturedStderr();
        // Compared after the capture has ended, so that a failure report does not land in the
        // captured text.
        EXPECT_EQ(error, "");
        EXPECT_NE(logged.find(c.warning), std::string::npos) << logged;
    }
    const std::string ui = ge::FileUtils::getInstance()->getWritablePath() + "unknown-class.json";
    {
        // The inner block closes the stream, which writes the file out before the reader opens it.
        std::ofstream out(ui);
        out << "{\"version\": \"1.6.0.0\", \"widgetTree\": {\"classname\": \"Layout\", \"options\": {\"name\": \"root\"},"
               " \"children\": [{\"classname\": \"Buton\", \"options\": {\"name\": \"leave\"}, \"children\": []}]}}";
    }
    lua_pushstring(L, ui.c_str());
    lua_setglobal(L, "ui");
    testing::internal::CaptureStderr();
    // The unknown child must not make the whole file fail: the call raises no error and the child
    // is left out with a warning that gives its name and its class.
    EXPECT_EQ(run("root = ges.GUIReader:getInstance():widgetFromJsonFile(ui)"), "");
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("widget leave of the unknown class Buton is left out"), std::string::npos) << logged;
    run("root = nil");
    // The checks above are not fatal, so this line is reached and the file removed even when one
    // of them fails.
    ge::FileUtils::getInstance()->removeFile(ui);
}

} // namespace
