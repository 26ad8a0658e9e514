// What a script cannot run in the middle of a binding: a metamethod of an argument table (which
// the conversions never call), and a finalizer of its own put in an engine class's metatable
// (the collector puts the class's own back before it runs).
#include "LuaAppTestSupport.h"

#include <functional>
#include <string>

#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsWorld.h"

namespace {

// armFinalizer(runs, action): tries to make the collector finish a cycle at every allocation a
// binding makes and to run the action from a replaced collector of an engine class (ge.AABB's,
// a value the script owns) at its runs-th run; acted tells it ran. restoreCollector ends it.
// bomb: a table whose every field read runs the action (and answers 10).
const char* const kArming = R"lua(
local arming = 0
local valueClass = getmetatable(ge.AABB.new())
local valueCollector = valueClass.__gc
valueCollectorOfTheClass = valueCollector
function restoreCollector()
  arming = arming + 1
  valueClass.__gc = valueCollector
  collectgarbage("setpause", 200)
  collectgarbage("setstepmul", 200)
end
function armFinalizer(runs, action)
  acted = false
  collectgarbage("collect")
  restoreCollector()
  local mine, left = arming, runs
  -- A user object of the class that the next cycle collects.
  local function arm() ge.AABB.new() end
  valueClass.__gc = function(u)
    valueCollector(u)
    if arming ~= mine then return end
    left = left - 1
    if left > 0 then arm() return end
    restoreCollector()
    acted = true
    action()
  end
  collectgarbage("setpause", 1)
  collectgarbage("setstepmul", 1000000)
  -- A cycle at the new pace, so the next allocation starts the next one.
  collectgarbage("step")
  arm()
end
function makeBomb(action)
  acted = false
  return setmetatable({}, {__index = function()
    if not acted then acted = true action() end
    return 10
  end})
end
)lua";

class LuaScriptsInsideBindingsTest : public luatest::LuaAppFixture {
protected:
    void SetUp() override {
        LuaAppFixture::SetUp();
        if (HasFatalFailure()) return;
        scene = ge::Scene::create();
        getest::director()->runWithScene(scene);
        getest::director()->drawScene();
        setGlobal("scene", scene, "ge.Scene");
        ASSERT_EQ(run(kArming), "");
    }
    void TearDown() override {
        run("restoreCollector()");
        getest::director()->end();
        getest::director()->mainLoop();
        LuaAppFixture::TearDown();
    }
    ge::Scene* scene = nullptr;
};

struct Case {
    const char* name;
    const char* setup;
    // Runs the binding under the armed finalizer or with the bomb; must not raise.
    const char* call;
    // A Lua expression that is true when the call did what it should with live objects.
    const char* check;
};

// Argument tables are read raw: their __index never runs, so it cannot free the object the
// binding read first (and a field only __index would give reads as missing).
TEST_F(LuaScriptsInsideBindingsTest, anArgumentTablesMetamethodsNeverRunInsideTheBinding) {
    const Case cases[] = {
        {"setPosition", "target = ge.Sprite:create() scene:addChild(target)",
         "target:setPosition(makeBomb(function() target:removeFromParent() end))",
         "not acted and target:getPositionX() == 0 and target:getParent() == scene"},
        {"setContentSize", "target = ge.Node:create() scene:addChild(target)",
         "target:setContentSize(makeBomb(function() target:removeFromParent() end))",
         "not acted and target:getContentSize().width == 0"},
        {"setColor", "target = ge.Sprite:create() scene:addChild(target)",
         "target:setColor(makeBomb(function() target:removeFromParent() end))",
         "not acted and target:getColor().r == 0"},
        {"drawDot", "target = ge.DrawNode:create() scene:addChild(target)",
         "local b = makeBomb(function() target:removeFromParent() end) target:drawDot(b, 4, b)",
         "not acted and target:getParent() == scene"},
        {"queryRect",
         "holder = ge.Node:create() scene:addChild(holder) ps = ge.Scene:createWithPhysics() holder:addChild(ps)",
         "ps:getPhysicsWorld():queryRect(function() return true end, makeBomb(function() holder:removeAllChildren() end))",
         "not acted and holder:getChildrenCount() == 1"},
        {"PhysicsJointPin",
         "holder = ge.Node:create() scene:addChild(holder)\n"
         "na = ge.Node:create() a = ge.PhysicsBody:createCircle(4) na:setPhysicsBody(a) holder:addChild(na)\n"
         "nb = ge.Node:create() b = ge.PhysicsBody:createCircle(4) nb:setPhysicsBody(b) holder:addChild(nb)",
         "joint = ge.PhysicsJointPin:construct(a, b, makeBomb(function() na:removeFromParent() end))",
         "not acted and joint ~= nil and joint:getBodyA() == a and a:getNode() == na"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(c.setup), "") << c.name;
        EXPECT_EQ(run(c.call), "") << c.name;
        EXPECT_EQ(run(std::string("assert(") + c.check + ")"), "") << c.name;
        run("restoreCollector() holder = nil target = nil");
        scene->removeAllChildren();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

// A finalizer that frees the binding's object, or empties the container it returns, at a run
// that falls inside the binding: the binding finishes on live objects and returns them all. The
// objects returned were made natively and never handed to a script, so each push allocates.
// The collector runs only where the engine steps it, and puts every class's own finalizer back
// first: a script's replacement (which would run with hooks off, where no budget could stop
// it) never runs, inside a binding or anywhere else, and the bindings' results stand.
TEST_F(LuaScriptsInsideBindingsTest, aFinalizerAScriptPutsInAClassNeverRuns) {
    // Only the scene holds what these make, so what the finalizer removes goes once the call ends.
    const auto nativeChildren = [this] {
        auto* root = ge::Node::create();
        for (int i = 0; i < 300; ++i) root->addChild(ge::Node::create());
        scene->addChild(root);
        setGlobal("root", root, "ge.Node");
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    };
    const auto nativeBodies = [this] {
        auto* physicsScene = ge::Scene::createWithPhysics();
        for (int i = 0; i < 300; ++i) {
            auto* node = ge::Node::create();
            node->setPhysicsBody(ge::PhysicsBody::createCircle(2));
            physicsScene->addChild(node);
        }
        scene->addChild(physicsScene);
        setGlobal("ps", physicsScene, "ge.Scene");
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    };
    const auto nativeBody = [this] {
        auto* holder = ge::Node::create();
        auto* node = ge::Node::create();
        node->setPhysicsBody(ge::PhysicsBody::createCircle(2));
        node->setName(std::string(200, 'n'));
        holder->addChild(node);
        scene->addChild(holder);
        setGlobal("holder", holder, "ge.Node");
        setGlobal("node", node, "ge.Node");
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    };
    const auto nativeJoints = [this] {
        auto* physicsScene = ge::Scene::createWithPhysics();
        ge::PhysicsBody* bodies[2];
        for (auto*& body : bodies) {
            auto* node = ge::Node::create();
            body = ge::PhysicsBody::createCircle(2);
            node->setPhysicsBody(body);
            physicsScene->addChild(node);
        }
        for (int i = 0; i < 300; ++i)
            physicsScene->getPhysicsWorld()->addJoint(ge::PhysicsJointPin::construct(bodies[0], bodies[1], ge::Vec2::ZERO));
        scene->addChild(physicsScene);
        setGlobal("ps", physicsScene, "ge.Scene");
        setGlobal("body", bodies[0], "ge.PhysicsBody");
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    };
    const struct {
        const char* name;
        std::function<void()> native;
        const char* setup;
        const char* call;
        const char* check;
    } cases[] = {
        {"getChildren", nativeChildren, "",
         "armFinalizer(6, function() root:removeAllChildren() end) list = root:getChildren()",
         "#list == 300 and list[1]:getParent() == root and list[300]:getParent() == root"},
        {"getAllBodies", nativeBodies, "world = ps:getPhysicsWorld()",
         "armFinalizer(6, function() world:removeAllBodies() end) list = world:getAllBodies()",
         "#list == 300 and list[300]:getNode() ~= nil"},
        {"getJoints", nativeJoints, "world = ps:getPhysicsWorld()",
         "armFinalizer(6, function() world:removeAllJoints() end) list = body:getJoints()",
         "#list == 300 and #body:getJoints() == 300"},
        {"getItems", nullptr,
         "root = geui.ListView:create() scene:addChild(root) root:setItemModel(geui.Widget:create())\n"
         "for i = 1, 300 do root:pushBackDefaultItem() end",
         "armFinalizer(6, function() root:removeAllItems() end) list = root:getItems()",
         "#list == 300 and list[300]:getParent() ~= nil"},
        {"getPhysicsBody", nativeBody, "",
         "armFinalizer(2, function() holder:removeAllChildren() end) body = node:getPhysicsBody()",
         "body ~= nil and body:getNode() == node"},
        {"getName", nativeBody, "",
         "armFinalizer(2, function() holder:removeAllChildren() end) name = node:getName()",
         "name == string.rep('n', 200) and node:getParent() == holder"},
        // A frame run from inside a call (here the main loop's own binding) leaves the pool to
        // the frame after, so what the call made is not freed under it.
        {"a frame inside the binding", nullptr, "armFinalizer(1, function() end)",
         "made = ge.Node:create() ge.Director:getInstance():mainLoop()",
         "made:getParent() == nil"},
        {"setString of a number", nullptr,
         "holder = ge.Node:create() scene:addChild(holder) label = ge.Label:createWithSystemFont('', 'Arial', 12)\n"
         "holder:addChild(label)",
         "armFinalizer(1, function() holder:removeAllChildren() end) label:setString(1234567) label:setName(7654321)",
         "label:getString() == '1234567' and label:getName() == '7654321'"},
    };
    for (const auto& c : cases) {
        if (c.native) c.native();
        ASSERT_EQ(run(c.setup), "") << c.name;
        EXPECT_EQ(run(c.call), "") << c.name;
        EXPECT_EQ(run(std::string("assert(") + c.check + ")"), "") << c.name;
        EXPECT_EQ(run("collectgarbage('collect') collectgarbage('step') assert(not acted)"), "") << c.name;
        EXPECT_EQ(run("assert(getmetatable(ge.AABB.new()).__gc == valueCollectorOfTheClass)"), "") << c.name;
        run("restoreCollector()");
        run("list = nil root = nil holder = nil node = nil body = nil label = nil world = nil ps = nil made = nil");
        scene->removeAllChildren();
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

} // namespace
