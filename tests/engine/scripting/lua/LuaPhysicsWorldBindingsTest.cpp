// Scripts driving a physics scene: a body's joints, the world's scene and constants, the three
// queries with Lua handlers and how their answers stop them, and contact handlers deciding
// whether two shapes collide.
#include "LuaTestSupport.h"

#include <string>
#include <vector>

#include "ScriptHandlerMgr.h"
#include "base/EventDispatcher.h"
#include "engine/physics/PhysicsTestSupport.h"
#include "physics/EventListenerPhysicsContact.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;

// Gives the tests a scene with physics, the Lua helpers put, ball and note, and C++ helpers to
// read back what scripts did. Handlers written in Lua call note(), which appends text to the
// global table calls; a test steps the world and then compares calls() with the expected list. The
// bodies made by put() float, so that they move only through contacts, joints or what a test does
// to them.
class LuaPhysicsWorldTest : public luatest::LuaFixtureOn<getest::PhysicsSceneTest> {
protected:
    // put() switches gravity off for the body after its node has joined the scene. The helpers are
    // globals, since the tests call them from later chunks. note() stores tostring(v), so booleans
    // and numbers are compared as text, such as "true" or "inf".
    void SetUp() override {
        LuaFixtureOn::SetUp();
        stack->pushObject(scene, "ge.Scene");
        lua_setglobal(L, "scene");
        // Gravity-free bodies on nodes of the scene; ball(x) is a circle of radius 10 at (x, 100).
        ASSERT_EQ(run("world = scene:getPhysicsWorld()\n"
                      "function put(body, x, y)\n"
                      "  local node = ge.Node:create() node:setPosition(x, y) node:setPhysicsBody(body)\n"
                      "  scene:addChild(node) body:setGravityEnable(false) return body\n"
                      "end\n"
                      "function ball(x) return put(ge.PhysicsBody:createCircle(10, {density = 1}), x, 100) end\n"
                      "calls = {}\n"
                      "function note(v) calls[#calls + 1] = tostring(v) end"),
                  "");
    }
    void TearDown() override {
        // The dispatcher outlives the scene: the scripts' listeners go with the test.
        scene->getEventDispatcher()->removeEventListenersForType(ge::EventListener::Type::kCustom);
        // Comes last because the lines above still need the scene to reach the dispatcher, and the
        // listeners hold handlers that live in the Lua state.
        LuaFixtureOn::TearDown();
    }

    void step(int times) {
        for (int i = 0; i < times; ++i) world->update(1.0f / 60);
    }
    // Reads the notes and empties the table, so a second call returns just what was noted since
    // the first. The test of all getters uses the global calls as a number and reads it with
    // number() instead.
    std::vector<std::string> calls() {
        std::vector<std::string> out = strings("calls");
        run("calls = {}");
        return out;
    }
    // Evaluates a Lua expression by storing it in a global and reading that as a boolean. Lua's
    // rule applies: nil and false are false, everything else is true, 0 included. If the
    // expression raises an error the check fails there, and the value returned is whatever the
    // global held before.
    bool truth(const std::string& expression) {
        EXPECT_EQ(run("truth = " + expression), "") << expression;
        lua_getglobal(L, "truth");
        const bool value = lua_toboolean(L, -1);
        // Balances lua_getglobal, or the stack would grow by one with every call.
        lua_pop(L, 1);
        return value;
    }
    // Compares ends because Lua puts the chunk's location in front of a message. The size test
    // must come first: for a text shorter than the suffix the unsigned subtraction would wrap
    // round and compare() would throw.
    static bool endsWith(const std::string& text, const std::string& suffix) {
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
};

TEST_F(LuaPhysicsWorldTest, aBodyListsItsJointsUnderTheirOwnTypesAndTheWorldItsScene) {
    // The list is asked for once before there are joints, to see what an empty answer looks like.
    // The spring joins a to c and the pin joins a to b, so a has two joints and the others one
    // each.
    ASSERT_EQ(run("a, b, c = ball(100), ball(200), ball(300)\n"
                  "none = a:getJoints()\n"
                  "pin = ge.PhysicsJointPin:construct(a, b, {x = 150, y = 100})\n"
                  "spring = ge.PhysicsJointSpring:construct(a, c, {x = 0, y = 0}, {x = 0, y = 0}, 10, 1)\n"
                  "world:addJoint(pin) world:addJoint(spring)\n"
                  "joints = a:getJoints()\n"
                  "kinds = tolua.type(joints[1]) .. ' ' .. tolua.type(joints[2])"),
              "");
    // No joints means an empty table, not nil, so a script can loop over the answer without a
    // test.
    EXPECT_TRUE(truth("type(none) == 'table' and next(none) == nil"));
    // The comparison with == holds for the same script object, and the order is the one in which
    // the joints were added.
    EXPECT_TRUE(truth("#joints == 2 and joints[1] == pin and joints[2] == spring"));
    EXPECT_EQ(text("kinds"), "ge.PhysicsJointPin ge.PhysicsJointSpring");
    EXPECT_TRUE(truth("#b:getJoints() == 1 and b:getJoints()[1]:getBodyB() == b"));
    // The joint and its world come back as the same objects scripts already hold.
    EXPECT_TRUE(truth("pin:getWorld() == world and world:getScene() == scene"));
    EXPECT_TRUE(truth("tolua.type(world:getScene()) == 'ge.Scene'"));
    ASSERT_EQ(run("world:removeBody(a)"), "");
    // Taking a out of the world also takes its joints away from the bodies at their other ends.
    EXPECT_TRUE(truth("#b:getJoints() == 0 and #c:getJoints() == 0"));
}

// Joints, worlds and the solve records are no counted objects: once the engine has deleted one,
// what a script kept of it raises an error on use instead of reaching freed memory.
TEST_F(LuaPhysicsWorldTest, physicsObjectsTheEngineDeletedRaiseErrorsWhenAScriptUsesThem) {
    // The object is made in one chunk and used in another, with a step and an emptied pool between
    // them, so that the engine has the chance to delete it.
    struct Case {
        const char* setUp;  // leaves the deleted object in `kept`
        const char* use;
        const char* error;  // the end of the message
    };
    // Two kinds of message appear: "invalid 'self'" when the dead object is the one the method is
    // called on, and "argument 1 is a ... whose object is gone" when it is handed to another
    // function. Destroying a joint twice is of the second kind. The pre-solve and post-solve
    // records (handler types 54 and 55) are already gone after the step that made them, while the
    // contact from type 53 stays until the pair separates, so its row removes a body first.
    const Case cases[] = {
        {"kept = ge.PhysicsJointPin:construct(ball(100), ball(200), {x = 150, y = 100})\n"
         "ge.PhysicsJoint:destroy(kept)",
         "kept:getTag()", "invalid 'self' in function 'lua_ge_physics_PhysicsJoint_getTag'"},
        {"local a = ball(100) kept = ge.PhysicsJointSpring:construct(a, ball(200), {x = 0, y = 0}, {x = 0, y = 0}, 5, 1)\n"
         "world:addJoint(kept) world:removeBody(a)",
         "kept:getBodyA()", "invalid 'self' in function 'lua_ge_physics_PhysicsJoint_getBodyA'"},
        {"kept = ge.PhysicsJointGear:construct(ball(100), ball(200), 0, 2)\n"
         "world:addJoint(kept) world:removeJoint(kept)",
         "world:addJoint(kept)",
         "invalid arguments in function 'lua_ge_physics_PhysicsWorld_addJoint': argument 1 is a ge.PhysicsJointGear whose object is gone"},
        {"kept = ge.PhysicsJointMotor:construct(ball(100), ball(200), 1)\n"
         "ge.PhysicsJoint:destroy(kept)",
         "ge.PhysicsJoint:destroy(kept)",
         "invalid arguments in function 'lua_ge_physics_PhysicsJoint_destroy': argument 1 is a ge.PhysicsJointMotor whose object is gone"},
        {"kept = ge.Scene:createWithPhysics():getPhysicsWorld()", "kept:getGravity()",
         "invalid 'self' in function 'lua_ge_physics_PhysicsWorld_getGravity'"},
        {"a, b = ball(100), ball(115) a:setContactTestBitmask(1) b:setContactTestBitmask(1)\n"
         "l = ge.EventListenerPhysicsContactWithBodies:create(a, b)\n"
         "l:registerScriptHandler(function(c, solve) kept = solve return true end, 54)\n"
         "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)",
         "kept:getFriction()", "invalid 'self' in function 'lua_ge_physics_PhysicsContactPreSolve_getFriction'"},
        {"a, b = ball(100), ball(115) a:setContactTestBitmask(1) b:setContactTestBitmask(1)\n"
         "l = ge.EventListenerPhysicsContactWithBodies:create(a, b)\n"
         "l:registerScriptHandler(function(c, solve) kept = solve end, 55)\n"
         "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)",
         "kept:getRestitution()",
         "invalid 'self' in function 'lua_ge_physics_PhysicsContactPostSolve_getRestitution'"},
        {"a, b = ball(100), ball(115) a:setContactTestBitmask(1) b:setContactTestBitmask(1)\n"
         "l = ge.EventListenerPhysicsContactWithBodies:create(a, b)\n"
         "l:registerScriptHandler(function(c) kept = c return true end, 53)\n"
         "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)",
         // Leaving the space, the pair separates and its contact goes.
         "world:removeBody(b) kept:getEventCode()",
         "invalid 'self' in function 'lua_ge_physics_PhysicsContact_getEventCode'"},
    };
    for (const Case& c : cases) {
        // Clearing kept first makes the later check for nil mean something: without it, an object
        // left from the previous row would hide a handler that never ran.
        ASSERT_EQ(run(std::string("kept = nil\n") + c.setUp), "") << c.setUp;
        // Runs the contact handlers that fill kept in the last rows; balls of radius 10 at 100 and
        // 115 overlap by 5, so they touch in the first step.
        step(1);
        // The scene created in the world's row is held by nothing but the pool; emptying the pool
        // deletes it together with its physics world.
        getest::clearPool();
        ASSERT_TRUE(truth("kept ~= nil")) << c.setUp;
        const std::string message = run(c.use);
        EXPECT_TRUE(endsWith(message, c.error)) << c.use << " raised: " << message;
        // The rows reuse the same places, so bodies left behind would touch those of the next row.
        run("world:removeAllJoints() world:removeAllBodies()");
    }
}

// Crashes, not values: every getter without arguments on bodies and shapes of each kind, the
// world, a joint of each kind in it, each kind of listener, and on the contact and its records
// inside the phase handlers.
TEST_F(LuaPhysicsWorldTest, gettersOnEveryKindOfPhysicsObjectDoNotCrash) {
    // The loops rely on the order of objects: 1 is the world, 2 to 13 the joints, 14 to 17 the
    // listeners and 18 to 24 the bodies, so a new entry means new bounds. Lua fixes the end of a
    // for loop on entry, so the shapes appended while the bodies are walked are not visited as
    // bodies. callGetters climbs from class to base class through the metatables, and its pcall
    // lets a getter raise an error. It sits outside the loop over phases, whose variable named
    // type would hide Lua's type function.
    ASSERT_EQ(run("local p = {x = 0, y = 0}\n"
                  "local square = {{x = 0, y = 0}, {x = 2, y = 0}, {x = 2, y = 2}, {x = 0, y = 2}}\n"
                  "a, b = ball(100), ball(115)\n"
                  "a:setContactTestBitmask(1) b:setContactTestBitmask(1)\n"
                  "objects = {world,\n"
                  "  ge.PhysicsJointFixed:construct(a, b, p), ge.PhysicsJointLimit:construct(a, b, p, p),\n"
                  "  ge.PhysicsJointLimit:construct(a, b, p, p, 1, 5), ge.PhysicsJointPin:construct(a, b, p),\n"
                  "  ge.PhysicsJointDistance:construct(a, b, p, p), ge.PhysicsJointSpring:construct(a, b, p, p, 5, 1),\n"
                  "  ge.PhysicsJointGroove:construct(a, b, p, {x = 10, y = 0}, p),\n"
                  "  ge.PhysicsJointRotarySpring:construct(a, b, 5, 1), ge.PhysicsJointRotaryLimit:construct(a, b),\n"
                  "  ge.PhysicsJointRatchet:construct(a, b, 0, 1), ge.PhysicsJointGear:construct(a, b, 0, 2),\n"
                  "  ge.PhysicsJointMotor:construct(a, b, 1),\n"
                  "  ge.EventListenerPhysicsContact:create(), ge.EventListenerPhysicsContactWithBodies:create(a, b),\n"
                  "  ge.EventListenerPhysicsContactWithShapes:create(a:getFirstShape(), b:getFirstShape()),\n"
                  "  ge.EventListenerPhysicsContactWithGroup:create(3),\n"
                  "  ge.PhysicsBody:create(), ge.PhysicsBody:createBox({width = 4, height = 2}),\n"
                  "  ge.PhysicsBody:createEdgeBox({width = 4, height = 2}), ge.PhysicsBody:createPolygon(square),\n"
                  "  ge.PhysicsBody:createEdgeChain(square), ge.PhysicsBody:createEdgePolygon(square),\n"
                  "  ge.PhysicsBody:createEdgeSegment({x = 0, y = 0}, {x = 5, y = 0})}\n"
                  "for i = 2, 13 do world:addJoint(objects[i]) objects[i]:setCollisionEnable(true) end\n"
                  "kinds = {}\n"
                  "for i = 1, 13 do kinds[#kinds + 1] = tolua.type(objects[i]) end\n"
                  "for i = 18, #objects do for _, s in ipairs(objects[i]:getShapes()) do "
                  "objects[#objects + 1] = s end end\n"
                  "objects[#objects + 1] = a\n"
                  "objects[#objects + 1] = a:getFirstShape()\n"
                  "calls = 0\n"
                  "function callGetters(object)\n"
                  "  local cls = getmetatable(object)\n"
                  "  while cls do\n"
                  "    for name, f in pairs(cls) do\n"
                  "      if type(f) == 'function' and (name:find('^get') or name:find('^is')) then\n"
                  "        pcall(f, object) calls = calls + 1\n"
                  "      end\n"
                  "    end\n"
                  "    cls = getmetatable(cls)\n"
                  "  end\n"
                  "end\n"
                  "for _, object in ipairs(objects) do callGetters(object) end\n"
                  "count = #objects\n"
                  "local l = ge.EventListenerPhysicsContact:create()\n"
                  "for type = 53, 56 do\n"
                  "  l:registerScriptHandler(function(contact, record)\n"
                  "    callGetters(contact) if record then callGetters(record) end seen = (seen or 0) + 1 return true\n"
                  "  end, type)\n"
                  "end\n"
                  "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)\n"
                  "world:removeAllJoints()"),
              "");
    // One step is enough for the begin, pre-solve and post-solve handlers of the overlapping balls
    // a and b.
    step(1);
    // Confirms that the first 13 objects came back under their own classes, or the getters of a
    // derived class might never have been tried.
    EXPECT_EQ(strings("kinds"),
              (std::vector<std::string>{"ge.PhysicsWorld", "ge.PhysicsJointFixed", "ge.PhysicsJointLimit",
                                        "ge.PhysicsJointLimit", "ge.PhysicsJointPin", "ge.PhysicsJointDistance",
                                        "ge.PhysicsJointSpring", "ge.PhysicsJointGroove",
                                        "ge.PhysicsJointRotarySpring", "ge.PhysicsJointRotaryLimit",
                                        "ge.PhysicsJointRatchet", "ge.PhysicsJointGear", "ge.PhysicsJointMotor"}));
    // 17 before the bodies, 7 bodies, the shapes of all but the empty one, the ball and its shape.
    EXPECT_EQ(number("count"), 17 + 7 + 6 + 2);
    // Begin, pre-solve and post-solve; the separate handler is not counted on, as the balls still
    // touch.
    EXPECT_GE(number("seen"), 3);
    // A lower bound showing that the walk over the metatables found functions: 450 calls over 32
    // objects are about 14 for each.
    EXPECT_GE(number("calls"), 450);
}

TEST_F(LuaPhysicsWorldTest, debugDrawBitsSitOnTheWorldClass) {
    struct Case {
        const char* name;
        int value;
    };
    // The three single bits add up to the last value: 1 + 2 + 4 = 7.
    const Case cases[] = {{"DEBUGDRAW_NONE", 0}, {"DEBUGDRAW_SHAPE", 1}, {"DEBUGDRAW_JOINT", 2},
                          {"DEBUGDRAW_CONTACT", 4}, {"DEBUGDRAW_ALL", 7}};
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("v = ge.PhysicsWorld.") + c.name), "");
        EXPECT_EQ(number("v"), c.value) << c.name;
    }
    // The constant is passed to the setter and read back, so its value is also tried as a mask,
    // not just as a number on the class.
    ASSERT_EQ(run("world:setDebugDrawMask(ge.PhysicsWorld.DEBUGDRAW_SHAPE) mask = world:getDebugDrawMask()"), "");
    EXPECT_EQ(number("mask"), 1);
    ASSERT_EQ(run("world:setDebugDrawMask(0)"), "");
}

// The debug draw node is a child of the scene, which a script may clear while the world draws on.
TEST_F(LuaPhysicsWorldTest, debugDrawGoesOnAfterTheSceneDroppedItsChildren) {
    // Order matters here: the mask is set and a step taken first, so that a draw node exists for
    // the scene to drop.
    ASSERT_EQ(run("world:setDebugDrawMask(ge.PhysicsWorld.DEBUGDRAW_ALL) ball(100)"), "");
    step(1);
    ASSERT_EQ(run("scene:removeAllChildren()"), "");
    // Emptying the pool lets go of nodes still waiting in it, so the next step cannot lean on a
    // draw node that the pool kept alive.
    getest::clearPool();
    ASSERT_EQ(run("ball(200)"), "");
    step(1);
    // The ball's node and the draw node, back in the scene.
    EXPECT_TRUE(truth("scene:getChildrenCount() == 2"));
    ASSERT_EQ(run("world:setDebugDrawMask(0)"), "");
    // Mask 0 takes the draw node out at once, with no step in between, and leaves the one ball.
    EXPECT_TRUE(truth("scene:getChildrenCount() == 1"));
}

// Three balls on the line y = 100; every query finds all three unless the handler stops it.
TEST_F(LuaPhysicsWorldTest, queryHandlersSeeEachShapeUntilTheyAnswerFalse) {
    ASSERT_EQ(run("ball(100) ball(200) ball(300)"), "");
    struct Answer {
        const char* body;  // of the handler, after it has noted its call
        int calls;
    };
    // The number is how often the handler runs: 3 when its answer lets the query go on, 1 when the
    // first answer ends it. Numbers count by their whole part, so 0.5 becomes 0 and stops, while 1
    // and -2 go on. No answer, a string and an error all stop the query.
    const Answer answers[] = {
        {"return true", 3}, {"return false", 1}, {"", 1},           {"return 1", 3},
        {"return 0.5", 1},  {"return -2", 3},    {"return 'yes'", 1}, {"error('no')", 1},
    };
    // The ray runs through the centres of all three balls, and the rectangle spans y 90 to 110,
    // exactly the height of a ball of radius 10.
    const char* const queries[] = {
        "world:rayCast(h, {x = 0, y = 100}, {x = 400, y = 100})",
        "world:queryRect(h, {x = 0, y = 90, width = 400, height = 20})",
    };
    for (const char* query : queries) {
        for (const Answer& a : answers) {
            // The handler notes its call before it answers, so even one that raises an error is
            // counted. That error ends the query but not the script, as run() still returns an
            // empty string.
            ASSERT_EQ(run(std::string("h = function(w, found) note(w == world) ") + a.body + " end\n" + query), "")
                << query << " / " << a.body;
            // Builds a list of a.calls copies of "true"; each entry also shows that the handler
            // was given the script's own world object.
            EXPECT_EQ(calls(), std::vector<std::string>(a.calls, "true")) << query << " / " << a.body;
        }
    }
    // One shape holds the point; the handler keeps no id once the query is over.
    const int kept = storedFunctionCount();
    // The point is the centre of the middle ball. Its neighbours end at x 110 and begin at x 290,
    // so one call is expected although the handler answers true.
    ASSERT_EQ(run("world:queryPoint(function(w, shape) note(tolua.type(shape)) return true end, {x = 200, y = 100})"),
              "");
    EXPECT_EQ(calls(), std::vector<std::string>{"ge.PhysicsShapeCircle"});
    // The handler is stored while the query runs; a count that stayed higher would mean a function
    // kept for good after each query.
    EXPECT_EQ(storedFunctionCount(), kept);
    // Geometry that does not convert runs no query.
    ASSERT_EQ(run("world:rayCast(function() note('hit') end, 5, {x = 1, y = 1})\n"
                  "world:queryRect(function() note('hit') end, 'all')\n"
                  "world:queryPoint(function() note('hit') end, false)"),
              "");
    EXPECT_TRUE(calls().empty());
    // The stored function has to be let go on this path too, where the handler is never called.
    EXPECT_EQ(storedFunctionCount(), kept);
}

TEST_F(LuaPhysicsWorldTest, aRayCastRecordNamesTheShapeAndWhereTheRayMetIt) {
    // Answering false keeps the first hit, and the record is read in later chunks, after the query
    // has ended.
    ASSERT_EQ(run("b = ball(200)\n"
                  "world:rayCast(function(w, info) hit = info return false end, {x = 0, y = 100}, {x = 400, y = 100})"),
              "");
    EXPECT_TRUE(truth("hit.shape == b:getFirstShape()"));
    ASSERT_EQ(run("r = string.format('%g %g | %g %g | %g %g | %g', hit.start.x, hit.ended.x, hit.contact.x, "
                  "hit.contact.y, hit.normal.x, hit.normal.y, hit.fraction)"),
              "");
    // The ball at 200 with radius 10 is met at x 190, and its normal points back towards the start
    // of the ray. The fraction is the part of the ray travelled: 190 / 400 = 0.475.
    EXPECT_EQ(text("r"), "0 400 | 190 100 | -1 0 | 0.475");
}

TEST_F(LuaPhysicsWorldTest, countErrorsOfTheWorldBodyAndListenerFunctions) {
    ASSERT_EQ(run("b = ball(100) l = ge.EventListenerPhysicsContact:create() h = function() end"), "");
    struct Case {
        const char* code;
        const char* suffix;
    };
    // The counts leave out self, so world:rayCast(h) has 1 argument. The last two rows use a dot
    // instead of a colon to pass an object of the wrong class as self. The endings are compared to
    // the last character, trailing space and newline included, and registerScriptHandler has its
    // own form without the space.
    const Case cases[] = {
        {"world:rayCast(h)", "rayCast has wrong number of arguments: 1, was expecting 3 \n"},
        {"world:queryRect(h)", "queryRect has wrong number of arguments: 1, was expecting 2 \n"},
        {"world:queryPoint(h, {}, 1)", "queryPoint has wrong number of arguments: 3, was expecting 2 \n"},
        {"world:getScene(1)", "getScene has wrong number of arguments: 1, was expecting 0 \n"},
        {"b:getJoints(1)", "getJoints has wrong number of arguments: 1, was expecting 0 \n"},
        {"l:registerScriptHandler(h)", "'registerScriptHandler' has wrong number of arguments: 1, was expecting 2\n"},
        {"ge.PhysicsWorld.getScene(b)", "invalid 'self' in function 'lua_ge_physics_PhysicsWorld_getScene'"},
        {"ge.PhysicsBody.getJoints(world)", "invalid 'self' in function 'lua_ge_physics_PhysicsBody_getJoints'"},
    };
    for (const Case& c : cases) {
        const std::string message = run(c.code);
        EXPECT_TRUE(endsWith(message, c.suffix)) << c.code << " raised: " << message;
    }
}

// Two overlapping balls 15 apart: the library pushes colliding ones apart, beyond 16.
TEST_F(LuaPhysicsWorldTest, aBeginHandlerDecidesWhetherTheShapesCollide) {
    struct Case {
        const char* answer;
        bool collide;
    };
    // Answers are read as in the queries: the whole part of a number counts, so 0.9 is 0 and
    // refuses the collision while 1 allows it. No answer, nil and an error refuse it too.
    const Case cases[] = {
        {"", false}, {"return false", false}, {"return nil", false}, {"return true", true},
        {"return 1", true}, {"return 0.9", false}, {"error('boom')", false},
    };
    // The balls of earlier rows stay in the world, so each row moves 100 up, well clear of circles
    // of radius 10.
    float y = 100;
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("a = put(ge.PhysicsBody:createCircle(10, {density = 1}), 100, ") + std::to_string(y) +
                      ")\nb = put(ge.PhysicsBody:createCircle(10, {density = 1}), 115, " + std::to_string(y) + ")\n"
                      "a:setContactTestBitmask(1) b:setContactTestBitmask(1)\n"
                      "l = ge.EventListenerPhysicsContactWithBodies:create(a, b)\n"
                      "l:registerScriptHandler(function(contact) note(tolua.type(contact)) " + c.answer + " end, 53)\n"
                      "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)"),
                  "")
            << c.answer;
        // Twenty steps give the library time to push the pair apart. The begin handler is still
        // expected just once, because it belongs to the start of the touch and not to each step.
        step(20);
        EXPECT_EQ(calls(), std::vector<std::string>{"ge.PhysicsContact"}) << c.answer;
        // The balls start 15 apart and would stop touching at 20, so 16 separates a pair that was
        // pushed from one that passed through. Gravity is off, so nothing else changes the
        // distance.
        EXPECT_EQ(truth("b:getPosition().x - a:getPosition().x > 16"), c.collide) << c.answer;
        y += 100;
    }
}

TEST_F(LuaPhysicsWorldTest, phaseHandlersGetTheContactItsRecordsAndTheirEventCodes) {
    // One listener takes all four phases, registered by number: 53 begin, 54 pre-solve, 55
    // post-solve, 56 separate. The solve phases can come again while the shapes touch, so the
    // globals pre and post let each of them note its first call alone. The event codes noted run
    // from 1 to 4 in the same order.
    ASSERT_EQ(run("a, b = ball(100), ball(115)\n"
                  "a:setContactTestBitmask(1) b:setContactTestBitmask(1)\n"
                  "l = ge.EventListenerPhysicsContact:create()\n"
                  "l:registerScriptHandler(function(c) note('begin ' .. c:getEventCode() .. ' ' .. "
                  "#c:getContactData().points) return true end, 53)\n"
                  "l:registerScriptHandler(function(c, solve) if not pre then pre = true note('pre ' .. "
                  "c:getEventCode() .. ' ' .. tolua.type(solve) .. ' ' .. #c:getPreContactData().points .. ' ' .. "
                  "type(solve:getFriction())) end return true end, 54)\n"
                  "l:registerScriptHandler(function(c, solve) if not post then post = true note('post ' .. "
                  "c:getEventCode() .. ' ' .. tolua.type(solve)) end end, 55)\n"
                  "l:registerScriptHandler(function(c) note('separate ' .. c:getEventCode()) end, 56)\n"
                  "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)"),
              "");
    step(1);
    const std::vector<std::string> first = calls();
    // Has to be an ASSERT, as the lines below index the three entries.
    ASSERT_EQ(first.size(), 3u);
    // The first 8 characters are compared, which leaves the number of contact points open; the
    // next check merely demands that it is not 0.
    EXPECT_EQ(first[0].substr(0, 8), "begin 1 ");
    EXPECT_NE(first[0], "begin 1 0");
    // The 32 characters end just before the count of earlier contact points, which is left open.
    // The ending " number" is the Lua type of the friction in the record.
    EXPECT_EQ(first[1].substr(0, 32), "pre 2 ge.PhysicsContactPreSolve ");
    EXPECT_TRUE(endsWith(first[1], " number"));
    EXPECT_EQ(first[2], "post 3 ge.PhysicsContactPostSolve");
    // The push of the first step may have set b moving, so its velocity is cleared before it is
    // put 300 away from a. The next step then finds the pair apart and reports the separation.
    ASSERT_EQ(run("b:setVelocity({x = 0, y = 0}) b:getNode():setPosition(400, 100)"), "");
    step(1);
    EXPECT_EQ(calls(), std::vector<std::string>{"separate 4"});
}

// An infinite mass from a handler turns the library body kinematic, which the library refuses
// inside the step (it stops the process): that part waits for the end of the step.
TEST_F(LuaPhysicsWorldTest, infiniteMassFromAContactHandlerDoesNotStopTheProcess) {
    // Three ways to an infinite mass: directly, by adding to it, and through the density of a
    // shape. The last row first takes the body out of the world from inside its own contact
    // handler.
    const char* const changes[] = {
        "a:setMass(PHYSICS_INFINITY)",
        "a:addMass(PHYSICS_INFINITY)",
        "a:getFirstShape():setDensity(PHYSICS_INFINITY)",
        "world:removeBody(a) a:setMass(PHYSICS_INFINITY)",
    };
    float y = 100;
    for (const char* change : changes) {
        // The change runs in the begin handler, that is, in the middle of a step. The note after
        // it shows that getMass() already answers infinity there, although the library's body is
        // changed later.
        ASSERT_EQ(run("a = put(ge.PhysicsBody:createCircle(10, {density = 1}), 100, " + std::to_string(y) + ")\n"
                      "b = put(ge.PhysicsBody:createCircle(10, {density = 1}), 115, " + std::to_string(y) + ")\n"
                      "a:setContactTestBitmask(1) b:setContactTestBitmask(1)\n"
                      "l = ge.EventListenerPhysicsContactWithBodies:create(a, b)\n"
                      "l:registerScriptHandler(function() " + change + " note(a:getMass()) return true end, 53)\n"
                      "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)"),
                  "")
            << change;
        step(20);
        // One entry: the handler ran once and got past the change to its note.
        EXPECT_EQ(calls(), std::vector<std::string>{"inf"}) << change;
        EXPECT_TRUE(truth("a:getMass() == PHYSICS_INFINITY")) << change;
        // Immovable once the step is over: an impulse no longer changes its velocity.
        ASSERT_EQ(run("v = a:getVelocity() a:applyImpulse({x = 1000, y = 0})"), "");
        step(1);
        EXPECT_TRUE(truth("a:getVelocity().x == v.x and a:getVelocity().y == v.y")) << change;
        // The pair of this row stays where it is, so the next one is put 100 higher.
        y += 100;
    }
}

TEST_F(LuaPhysicsWorldTest, gravitySwitchedOffWhileDisabledKeepsTheBodyFloating) {
    // The first row only switches gravity off; the others then also change the world's gravity or
    // the body's mass while the body is disabled, two changes that must not bring gravity back
    // when it is enabled again.
    const char* const whileDisabled[] = {
        "b:setGravityEnable(false)",
        "b:setGravityEnable(false) world:setGravity({x = 0, y = -196})",
        "b:setGravityEnable(false) b:setMass(5)",
    };
    for (const char* change : whileDisabled) {
        // Does not use put(), which would switch gravity off by itself before the body is
        // disabled. The world's gravity is set again for each row because the second one changes
        // it.
        ASSERT_EQ(run("world:setGravity({x = 0, y = -98})\n"
                      "b = ge.PhysicsBody:create()\n"
                      "local node = ge.Node:create() node:setPosition(100, 300) node:setPhysicsBody(b)\n"
                      "scene:addChild(node)\n"
                      "b:setEnable(false) " + std::string(change) + " b:setEnable(true)"),
                  "")
            << change;
        step(60);
        // The height is read before the body leaves the world, and the removal keeps it out of the
        // next row.
        ASSERT_EQ(run("y = b:getPosition().y world:removeBody(b)"), "");
        // One second of falling at 98 would take the body down by about 49 (half of 98 times 1
        // squared), far beyond the tolerance.
        EXPECT_NEAR(number("y"), 300, 1e-3) << change;
    }
}

// Balls of radius 10 at x 100 and radius 20 at x 125 overlap by 5; their surfaces lie at 110 and
// 105, and the contact point midway between them.
TEST_F(LuaPhysicsWorldTest, aContactPointLiesMidwayBetweenTheTwoSurfaces) {
    // The radii differ on purpose for the check: the midpoint of the two centres would be 112.5,
    // so 107.5 can only come from the surfaces. The point is read in the begin handler, when the
    // balls still overlap as they were placed.
    ASSERT_EQ(run("a = put(ge.PhysicsBody:createCircle(10, {density = 1}), 100, 100)\n"
                  "b = put(ge.PhysicsBody:createCircle(20, {density = 1}), 125, 100)\n"
                  "a:setContactTestBitmask(1) b:setContactTestBitmask(1)\n"
                  "l = ge.EventListenerPhysicsContact:create()\n"
                  "l:registerScriptHandler(function(c) local p = c:getContactData().points[1]\n"
                  "  note(string.format('%.3f %.3f', p.x, p.y)) return true end, 53)\n"
                  "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)"),
              "");
    step(1);
    EXPECT_EQ(calls(), std::vector<std::string>{"107.500 100.000"});
}

TEST_F(LuaPhysicsWorldTest, registeringAPhaseReplacesItsHandlerAndOtherTypesDoNothing) {
    ASSERT_EQ(run("l = ge.EventListenerPhysicsContact:create()"), "");
    // Fetches the C++ object behind the script's listener, so that its state can be checked
    // directly.
    auto* listener = objectGlobal<ge::EventListenerPhysicsContact>("l", "ge.EventListenerPhysicsContact");
    ASSERT_NE(listener, nullptr);
    // Taken before the first registration; the later counts are compared with it.
    const int kept = storedFunctionCount();
    // 52 and 57 lie just outside the phases 53 to 56. Such a type is ignored without an error, and
    // its function must not stay stored.
    ASSERT_EQ(run("l:registerScriptHandler(function() end, 57)\n"
                  "l:registerScriptHandler(function() end, 52)"),
              "");
    // A listener with no handler for a phase is not fit to be added to the dispatcher.
    EXPECT_FALSE(listener->checkAvailable());
    EXPECT_EQ(storedFunctionCount(), kept);
    // Covers the four real phases as well, so a wrong number cannot have landed in one of them; 0
    // means no handler.
    for (int type = 52; type <= 57; ++type) EXPECT_EQ(Mgr::getInstance()->getObjectHandler(listener, type), 0);

    ASSERT_EQ(run("l:registerScriptHandler(function() note('first') end, 56)"), "");
    // One phase is enough to make the listener available, even the last one, and the begin
    // callback stays empty.
    EXPECT_TRUE(listener->checkAvailable());
    EXPECT_FALSE(listener->contactBeginCallback);
    const int firstId = Mgr::getInstance()->getObjectHandler(listener, 56);
    EXPECT_NE(firstId, 0);
    ASSERT_EQ(run("l:registerScriptHandler(function() note('second') end, 56)\n"
                  "a, b = ball(100), ball(115)\n"
                  "a:setContactTestBitmask(1) b:setContactTestBitmask(1)\n"
                  "scene:getEventDispatcher():addEventListenerWithFixedPriority(l, 1)"),
              "");
    // One function more than at the start, not two: the first handler was let go when the second
    // took its place.
    EXPECT_EQ(storedFunctionCount(), kept + 1);
    step(1);
    // The first step makes the balls touch; moving b to x 400 ends the touch, and the step after
    // it calls the separate handler, the replacement alone.
    ASSERT_EQ(run("b:getNode():setPosition(400, 100)"), "");
    step(1);
    EXPECT_EQ(calls(), std::vector<std::string>{"second"});
}

} // namespace
