// Scripts whose callbacks change or free what the engine is walking when it calls them (enter
// and exit handlers, enumerations, updates, draw handlers, call-funcs, contact listeners and
// queries, queued saves, finalizers) and links outside the tree that lead back into a draw:
// each ends cleanly, as the script asked, over real frames of a running scene.
#include "LuaAppTestSupport.h"

#include <string>
#include <vector>

#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "platform/FileUtilsLinux.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

namespace {

// One script scenario. setUp, act, check and cleanUp run as separate Lua chunks, so whatever a
// later one needs must be a global; a local of setUp is gone by the time act runs. Objects are
// held by the scene or by an explicit retain, as the autorelease pool does not keep them across
// frames.
struct Case {
    // Also becomes the name of the generated test, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    const char* setUp;  // run before the frames
    // How many frames pass between setUp and act. The finalizer cases depend on it: their handler
    // is installed in setUp, and 8 or 30 frames must give at least as many draws.
    int frames;
    // A handler installed here is first dispatched in the frames that follow. The update case
    // expects a count of 1 although three frames run, because removing the node must also end its
    // updates.
    const char* act;    // run after them ("" for none), then a few more frames
    // Counters in these expressions show how far the walk went. In the first case three children
    // have an enter handler, but the first one called empties the scene, so "entered == 1" proves
    // that the two removed children were not entered.
    const char* check;  // a Lua expression that must be true
    // Run at the end: a link the script made that holds its own holder is a cycle of counts,
    // which only the script can break.
    const char* cleanUp = "";
};

// Gives each case a running scene and a small texture, as the globals "scene" and "tex", and a
// temporary folder as the writable path. The test body is the same for all cases; what differs is
// in the Case it receives as its parameter.
class LuaCallbackLifetimeTest : public luatest::LuaAppFixture, public ::testing::WithParamInterface<Case> {
protected:
    LuaCallbackLifetimeTest() : LuaAppFixture(64) {}
    void SetUp() override {
        LuaAppFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the rest would go on with a half-made fixture.
        if (HasFatalFailure()) return;
        // Setting the writable path needs the Linux class, so the test fails here if another
        // implementation is in use.
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        // The file utilities are shared by the whole process, so the old path is remembered before
        // it is changed, and TearDown puts it back. The saved screenshot of one case lands in the
        // temporary folder.
        previousWritable = files->getWritablePath();
        files->setWritablePath(dir.path());

        scene = ge::Scene::create();
        getest::director()->runWithScene(scene);
        // Lets the director make the scene its running one before any script adds nodes, so that
        // children added later enter at once.
        frames(2);
        setGlobal("scene", scene, "ge.Scene");
        // A 4 x 4 white texture for sprites and particles.
        std::vector<unsigned char> white(4 * 4 * 4, 255);
        // adopt takes over the count that new gave the object without adding another, so the
        // RefPtr alone frees it.
        auto image = ge::RefPtr<ge::Image>::adopt(new ge::Image());
        // Four bytes for each of the 4 x 4 pixels make the 64 bytes of the buffer.
        ASSERT_TRUE(image->initWithRawData(white.data(), static_cast<ssize_t>(white.size()), 4, 4, 8));
        texture = ge::RefPtr<ge::Texture2D>::adopt(new ge::Texture2D());
        ASSERT_TRUE(texture->initWithImage(image.get()));
        // The fixture's own reference keeps the texture alive through the test, whether or not a
        // sprite uses it at the moment.
        setGlobal("tex", texture.get(), "ge.Texture2D");
    }
    void TearDown() override {
        // files is null when SetUp stopped early, and then no path was changed.
        if (files) files->setWritablePath(previousWritable);
        // Members are destroyed only after TearDown has returned, so the texture is dropped here,
        // before the base fixture takes down its part.
        texture.reset();
        LuaFixtureOn::TearDown();
    }
    // Runs whole frames, so updates, actions, physics and drawing call the script's handlers from
    // the places where the engine really calls them.
    static void frames(int n) {
        for (int i = 0; i < n; ++i) getest::runFrame();
    }

    ge_test::TempDir dir;
    ge::FileUtilsLinux* files = nullptr;
    std::string previousWritable;
    ge::Scene* scene = nullptr;
    ge::RefPtr<ge::Texture2D> texture;
};

// A case passes when no chunk raises an error, the frames finish and the check holds. Much of the
// value lies in merely getting to the end, since using a freed node during a frame would be likely
// to crash there.
TEST_P(LuaCallbackLifetimeTest, theCallbackRunsAndTheFrameEndsCleanly) {
    const Case& c = GetParam();
    // run gives an empty text on success and the error message otherwise. A setUp that fails ends
    // the test, as the later chunks would only report missing globals.
    ASSERT_EQ(run(c.setUp), "");
    frames(c.frames);
    // With an empty act the three extra frames are skipped as well. The cases with links that lead
    // back into a draw use this: their setUp builds the loop, and their own two frames draw it.
    if (*c.act) {
        ASSERT_EQ(run(c.act), "");
        frames(3);
    }
    // The brackets matter: in "a == 1 and b == 0 == true" Lua would compare the result of b == 0
    // with true and return the whole and-chain unguarded. The comparison with true also turns a
    // nil or any other value that is not a boolean into false.
    ASSERT_EQ(run(std::string("ok = (") + c.check + ") == true"), "");
    lua_getglobal(L, "ok");
    // An expectation and not an assertion, so that cleanUp still runs after a failed check and
    // breaks the script's cycle.
    EXPECT_TRUE(lua_toboolean(L, -1)) << c.check;
    lua_settop(L, 0);
    EXPECT_EQ(run(c.cleanUp), "");
}

// The children named g: three under root, each with one more.
constexpr const char kRootOfSix[] =
    "holder = ge.Node:create() scene:addChild(holder)\n"
    "root = ge.Node:create() holder:addChild(root) visits = 0\n"
    "for i = 1, 3 do local g = ge.Node:create() g:setName('g') root:addChild(g)\n"
    "  local h = ge.Node:create() h:setName('g') g:addChild(h) end\n";

// The enumeration cases walk six nodes named g, three children with one child each. Emptying the
// root ends the walk after 1 visit. Removing each child as it is visited gives 3, because its own
// child leaves the tree with it. Removing the root from its holder gives all 6, since the tree
// below it stays whole. Adding nodes stops itself: five callbacks add 20 each, and at 100 the
// script's condition is false. A new case needs counts worked out in this way, or a lower bound
// where the order of calls is open.
INSTANTIATE_TEST_SUITE_P(
    EveryDispatchSite, LuaCallbackLifetimeTest,
    ::testing::Values(
        Case{"enterHandlerEmptiesItsSceneAtItsFirstFrame",
             "nextScene = ge.Scene:create() nextScene:retain() entered = 0\n"
             "for i = 1, 3 do local c = ge.Node:create()\n"
             "  c:registerScriptHandler(function(e) if e == 'enter' then entered = entered + 1\n"
             "    nextScene:removeAllChildren() end end)\n"
             "  nextScene:addChild(c) end",
             1, "ge.Director:getInstance():replaceScene(nextScene) nextScene:release()",
             "entered == 1 and nextScene:getChildrenCount() == 0 and "
             "ge.Director:getInstance():getRunningScene() == nextScene"},
        // Below a child, the handler frees the child whose own walk over its children is running.
        Case{"enterHandlerOfAGrandchildEmptiesItsSceneAtItsFirstFrame",
             "nextScene = ge.Scene:create() nextScene:retain() entered = 0\n"
             "for i = 1, 3 do local c = ge.Node:create() local g = ge.Node:create()\n"
             "  g:registerScriptHandler(function(e) if e == 'enter' then entered = entered + 1\n"
             "    nextScene:removeAllChildren() end end)\n"
             "  c:addChild(g) nextScene:addChild(c) end",
             1, "ge.Director:getInstance():replaceScene(nextScene) nextScene:release()",
             "entered == 1 and nextScene:getChildrenCount() == 0 and "
             "ge.Director:getInstance():getRunningScene() == nextScene"},
        Case{"exitHandlersTakeAwayTheirParentAndItsChildren",
             "holder = ge.Node:create() scene:addChild(holder)\n"
             "parent = ge.Node:create() holder:addChild(parent) exits = 0\n"
             "for i = 1, 4 do local c = ge.Node:create()\n"
             "  c:registerScriptHandler(function(e) if e == 'exit' then exits = exits + 1\n"
             "    parent:removeFromParent() parent:removeAllChildren() end end)\n"
             "  parent:addChild(c) end",
             1, "parent:removeFromParent()", "exits >= 1 and holder:getChildrenCount() == 0"},
        Case{"enumerationCallbackEmptiesTheRoot", kRootOfSix, 1,
             "root:enumerateChildren('//g', function(child) visits = visits + 1 root:removeAllChildren() "
             "return false end)",
             "visits == 1 and root:getChildrenCount() == 0"},
        Case{"enumerationCallbackRemovesTheChildItGot", kRootOfSix, 1,
             "root:enumerateChildren('//g', function(child) visits = visits + 1 child:removeFromParent() "
             "return false end)",
             "visits == 3 and root:getChildrenCount() == 0"},
        Case{"enumerationCallbackRemovesTheRootItWalks", kRootOfSix, 1,
             "root:enumerateChildren('//g', function(child) visits = visits + 1 "
             "root:removeFromParent() return false end)",
             "visits == 6 and holder:getChildrenCount() == 0"},
        Case{"enumerationCallbackAddsTwentyNodesBesideTheChild", kRootOfSix, 1,
             "added = 0 root:enumerateChildren('//g', function(child) visits = visits + 1\n"
             "  local p = child:getParent() if p and added < 100 then for i = 1, 20 do\n"
             "    local n = ge.Node:create() n:setName('g') p:addChild(n) end added = added + 20 end\n"
             "  return false end)",
             "visits >= 6 and added == 100"},
        Case{"updateRemovesItsOwnNode",
             "updates = 0 holder = ge.Node:create() scene:addChild(holder) n = ge.Node:create() holder:addChild(n)", 1,
             "n:scheduleUpdateWithPriorityLua(function() updates = updates + 1 n:removeFromParent() end, 0)",
             "updates == 1 and holder:getChildrenCount() == 0"},
        Case{"drawHandlerRemovesTheSpritesDrawnAfterIt",
             "draws = 0 layer = ge.Layer:create() scene:addChild(layer)\n"
             "gl = ge.GLNode:create() layer:addChild(gl)\n"
             "for i = 1, 20 do local s = ge.Sprite:createWithTexture(tex) s:setPosition(i, i) layer:addChild(s) end",
             1, "gl:registerScriptDrawHandler(function() draws = draws + 1 layer:removeAllChildren() end)",
             "draws == 1 and layer:getChildrenCount() == 0"},
        Case{"callFuncRunsTheMainLoop", "calls = 0 n = ge.Node:create() scene:addChild(n)", 1,
             "n:runAction(ge.Sequence:create(ge.DelayTime:create(0), ge.CallFunc:create(function()\n"
             "  calls = calls + 1 ge.Director:getInstance():mainLoop() end)))",
             "calls == 1 and n:getNumberOfRunningActions() == 0"},
        Case{"callFuncStepsTheActionManager", "calls = 0 n = ge.Node:create() scene:addChild(n)", 1,
             "n:runAction(ge.Sequence:create(ge.DelayTime:create(0), ge.CallFunc:create(function()\n"
             "  calls = calls + 1 ge.Director:getInstance():getActionManager():update(0.1) end)))\n"
             "n:runAction(ge.RotateBy:create(0, 90))",
             "calls == 1 and n:getNumberOfRunningActions() == 0"},
        Case{"callFuncDrawsTheScene", "calls = 0 n = ge.Node:create() scene:addChild(n)", 1,
             "n:runAction(ge.Sequence:create(ge.DelayTime:create(0), ge.CallFunc:create(function()\n"
             "  calls = calls + 1 ge.Director:getInstance():drawScene() end)))",
             "calls == 1"},
        Case{"contactListenerFreesItsPhysicsScene",
             "holder = ge.Node:create() scene:addChild(holder) begins = 0\n"
             "ps = ge.Scene:createWithPhysics() holder:addChild(ps)",
             1,
             "for _, x in ipairs({30, 38}) do local n = ge.Node:create() n:setPosition(x, 30)\n"
             "  local b = ge.PhysicsBody:createCircle(6, {density = 1}) b:setGravityEnable(false)\n"
             "  b:setContactTestBitmask(1) n:setPhysicsBody(b) ps:addChild(n) end\n"
             "local l = ge.EventListenerPhysicsContact:create()\n"
             "l:registerScriptHandler(function() begins = begins + 1 holder:removeAllChildren() return true end, 53)\n"
             "ps:getEventDispatcher():addEventListenerWithFixedPriority(l, 1) ps = nil",
             "begins == 1 and holder:getChildrenCount() == 0"},
        Case{"rayCastCallbackFreesItsPhysicsScene",
             "holder = ge.Node:create() scene:addChild(holder) rays = 0\n"
             "ps = ge.Scene:createWithPhysics() holder:addChild(ps)\n"
             "for _, x in ipairs({20, 40}) do local n = ge.Node:create() n:setPosition(x, 30)\n"
             "  local b = ge.PhysicsBody:createCircle(6, {density = 1}) b:setGravityEnable(false)\n"
             "  n:setPhysicsBody(b) ps:addChild(n) end",
             1,
             "ps:getPhysicsWorld():rayCast(function() rays = rays + 1 holder:removeAllChildren() return true end,\n"
             "  {x = 0, y = 30}, {x = 64, y = 30}) ps = nil",
             "rays >= 1 and holder:getChildrenCount() == 0"},
        Case{"renderTextureRemovedWithItsSaveQueued",
             "rt = ge.RenderTexture:create(8, 8) scene:addChild(rt)", 1,
             "saved = rt:saveToFile('shot.png') rt:removeFromParent() rt = nil",
             "saved == true and ge.FileUtils:getInstance():isFileExist("
             "ge.FileUtils:getInstance():getWritablePath() .. 'shot.png')"},
        Case{"finalizersThatRaiseWhileTheEngineCallsAHandler",
             "collectgarbage('setpause', 1) collectgarbage('setstepmul', 100000) draws = 0\n"
             "local gl = ge.GLNode:create() scene:addChild(gl)\n"
             "gl:registerScriptDrawHandler(function()\n"
             "  draws = draws + 1\n"
             "  for i = 1, 20 do local p = newproxy(true) getmetatable(p).__gc = function() error('gc') end end\n"
             "end)",
             8, "collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)", "draws >= 8"},
        // One raising value per draw and little else made inside the handler: most of the
        // collector's steps fall on the engine's own pushes around the call.
        Case{"aFinalizerThatRaisesIsCollectedWhileTheEnginePushesTheDrawArguments",
             "collectgarbage('setpause', 1) collectgarbage('setstepmul', 100000) draws = 0\n"
             "local raising = newproxy(true) getmetatable(raising).__gc = function() error('gc') end\n"
             "local gl = ge.GLNode:create() scene:addChild(gl)\n"
             "gl:registerScriptDrawHandler(function() draws = draws + 1 newproxy(raising) end)",
             30, "collectgarbage('setpause', 200) collectgarbage('setstepmul', 200)", "draws >= 30"},
        Case{"clippingNodeUnderItsOwnStencil",
             "local stencil = ge.Sprite:createWithTexture(tex) scene:addChild(stencil)\n"
             "clip = ge.ClippingNode:create(stencil) clip:addChild(ge.Sprite:createWithTexture(tex))\n"
             "stencil:addChild(clip)",
             2, "", "clip:getStencil():getParent() == scene", "clip:removeFromParent()"},
        Case{"gridNodeUnderItsTarget",
             "local t = ge.Sprite:createWithTexture(tex) scene:addChild(t) g = ge.NodeGrid:create()\n"
             "g:setTarget(t) g:addChild(ge.Sprite:createWithTexture(tex)) t:addChild(g)",
             2, "", "g:getParent():getParent() == scene", "g:removeFromParent()"},
        Case{"renderTextureWhoseSpriteIsItsParent",
             "local rt = ge.RenderTexture:create(8, 8) sp = ge.Sprite:createWithTexture(tex)\n"
             "scene:addChild(sp) sp:addChild(rt) rt:setSprite(sp)",
             2, "", "sp:getChildrenCount() == 1", "sp:removeAllChildren()"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
