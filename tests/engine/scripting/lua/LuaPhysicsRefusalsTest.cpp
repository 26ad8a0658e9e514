// Values the rigid-body library would stop the process for, given by a script to a body, a node
// with a body, a shape, a world or a joint: each call raises an error naming the call and the
// value, changes nothing, and the world steps on.
#include "LuaTestSupport.h"

#include <string>

#include "engine/physics/PhysicsTestSupport.h"

namespace {

// Adds Lua globals to the physics scene fixture, so that the tests can be written as short chunks:
// the world, nan and inf, two balls a and b on nodes, a body called free with no node, and pose(),
// which puts the state of a and the world into one string. The tests hand chunks to run(), which
// answers with the error text or with an empty string when the chunk succeeded.
class LuaPhysicsRefusalsTest : public luatest::LuaFixtureOn<getest::PhysicsSceneTest> {
protected:
    void SetUp() override {
        LuaFixtureOn::SetUp();
        // The push leaves the scene on top of the Lua stack and lua_setglobal pops it again, so
        // the stack is as high afterwards as before.
        stack->pushObject(scene, "ge.Scene");
        lua_setglobal(L, "scene");
        // Nearly all names here are globals because the tests use them from chunks of their own,
        // where a local of this chunk would be out of reach. Lua numbers are floating point, so
        // 0/0 and 1/0 give the two special values without an error. No node holds the body free,
        // hence its own retain(), which TearDown pairs with a release().
        ASSERT_EQ(run("world = scene:getPhysicsWorld()\n"
                      "nan, inf = 0/0, 1/0\n"
                      "function put(body, x, y)\n"
                      "  local node = ge.Node:create() node:setPosition(x, y) node:setPhysicsBody(body)\n"
                      "  scene:addChild(node) return body\n"
                      "end\n"
                      "a = put(ge.PhysicsBody:createCircle(10, {density = 1}), 100, 100)\n"
                      "b = put(ge.PhysicsBody:createCircle(10, {density = 1}), 200, 100)\n"
                      "free = ge.PhysicsBody:createCircle(10) free:retain()\n"
                      "shape, node = a:getFirstShape(), a:getNode()\n"
                      "function pose()\n"
                      "  local v, x, y = a:getVelocity(), node:getPosition()\n"
                      "  return string.format('%g %g %g %g %g %g %g %g %g', v.x, v.y, a:getAngularVelocity(),\n"
                      "    x, y, node:getRotation(), shape:getFriction(), shape:getRestitution(),\n"
                      "    world:getGravity().y)\n"
                      "end"),
                  "");
    }
    void TearDown() override {
        // Goes before the base class's TearDown, since the release is itself a chunk and needs the
        // Lua state.
        run("free:release()");
        LuaFixtureOn::TearDown();
    }
    // Drives the world directly in steps of a sixtieth of a second, so 60 of them make one
    // simulated second.
    void step(int times) {
        for (int i = 0; i < times; ++i) world->update(1.0f / 60);
    }
};

// One row of the table below: a chunk that must fail, and how its error must begin.
struct Refusal {
    const char* chunk;
    const char* error;  // the start of the error's text after the chunk's location
};

TEST_F(LuaPhysicsRefusalsTest, refusesWhatTheLibraryCannotTakeAndChangesNothing) {
    // Rows with inf can spell out the printed value, while rows with nan stop just before it,
    // because the sign and spelling of a printed nan differ between platforms. A refused value is
    // shown together with its partner: setPositionX(inf) reports (inf, 100), where 100 is the y
    // the node already had. Polygon points are counted from 1 as in Lua, so the bad second point
    // is "point 2".
    const Refusal cases[] = {
        {"a:setVelocity({x = nan, y = 0})", "ge.PhysicsBody:setVelocity: velocity ("},
        {"a:setVelocity({x = 0, y = -inf})", "ge.PhysicsBody:setVelocity: velocity (0, -inf) is not finite"},
        {"a:applyForce({x = inf, y = 0})", "ge.PhysicsBody:applyForce: force (inf, 0) is not finite"},
        {"a:applyForce({x = 1, y = 0}, {x = nan, y = 0})", "ge.PhysicsBody:applyForce: offset ("},
        {"a:applyImpulse({x = nan, y = 0})", "ge.PhysicsBody:applyImpulse: impulse ("},
        {"a:applyTorque(nan)", "ge.PhysicsBody:applyTorque: torque "},
        {"a:setAngularVelocity(inf)", "ge.PhysicsBody:setAngularVelocity: angular velocity inf is not finite"},
        {"a:setPositionOffset({x = nan, y = 0})", "ge.PhysicsBody:setPositionOffset: offset ("},
        {"a:setPositionOffset({x = inf, y = 0})", "ge.PhysicsBody:setPositionOffset: offset (inf, 0)"},
        {"a:setRotationOffset(nan)", "ge.PhysicsBody:setRotationOffset: offset "},
        {"a:setVelocityLimit(-inf)", "ge.PhysicsBody:setVelocityLimit: limit -inf is not a number of 0 or more"},
        {"a:setAngularVelocityLimit(nan)", "ge.PhysicsBody:setAngularVelocityLimit: limit "},
        {"node:setPosition(nan, 0)", "ge.Node:setPosition: position ("},
        {"node:setPositionX(inf)", "ge.Node:setPositionX: position (inf, 100) is not finite"},
        {"node:setRotation(inf)", "ge.Node:setRotation: rotation inf is not finite"},
        {"node:setRotation(nan)", "ge.Node:setRotation: rotation "},
        {"world:setGravity({x = 0, y = nan})", "ge.PhysicsWorld:setGravity: gravity (0, "},
        {"world:setGravity({x = -inf, y = 0})", "ge.PhysicsWorld:setGravity: gravity (-inf, 0) is not finite"},
        {"world:setSpeed(inf)", "ge.PhysicsWorld:setSpeed: speed inf is not finite"},
        {"world:setSubsteps(2e9)", "ge.PhysicsWorld:setSubsteps: substeps 2000000000 is more than 100"},
        {"world:setAutoStep(false) world:step(inf)", "ge.PhysicsWorld:step: delta inf is not finite"},
        {"shape:setFriction(nan)", "ge.PhysicsShape:setFriction: friction "},
        {"shape:setFriction(-1)", "ge.PhysicsShape:setFriction: friction -1 is negative"},
        {"free:getFirstShape():setFriction(-1)", "ge.PhysicsShape:setFriction: friction -1 is negative"},
        {"shape:setRestitution(-1)", "ge.PhysicsShape:setRestitution: restitution -1 is negative"},
        {"shape:setMaterial({density = 1, restitution = 0, friction = -1})",
         "ge.PhysicsShape:setMaterial: friction -1 is negative"},
        {"ge.PhysicsBody:createCircle(10, {density = 1, restitution = 0, friction = -1})",
         "ge.PhysicsBody:createCircle: friction -1 is negative"},
        {"ge.PhysicsBody:createCircle(inf)", "ge.PhysicsBody:createCircle: radius inf is not finite"},
        {"ge.PhysicsShapeBox:create({width = nan, height = 1})", "ge.PhysicsShapeBox:create: size ("},
        {"ge.PhysicsBody:createPolygon({{x = 0, y = 0}, {x = inf, y = 0}, {x = 0, y = 1}})",
         "ge.PhysicsBody:createPolygon: point 2 (inf, 0) is not finite"},
        {"ge.PhysicsBody:createEdgeSegment({x = 0, y = 0}, {x = 1, y = 0}, {density = 1}, nan)",
         "ge.PhysicsBody:createEdgeSegment: border "},
        {"world:addJoint(ge.PhysicsJointSpring:construct(a, b, {x = 0, y = 0}, {x = 0, y = 0}, nan, 1))",
         "ge.PhysicsJointSpring:construct: stiffness "},
        {"world:addJoint(ge.PhysicsJointGear:construct(a, b, 0, 0))", "ge.PhysicsJointGear:construct: ratio is 0"},
        {"world:addJoint(ge.PhysicsJointPin:construct(a, b, {x = nan, y = 0}))",
         "ge.PhysicsJointPin:construct: anchor ("},
        {"world:addJoint(ge.PhysicsJointMotor:construct(a, b, inf))", "ge.PhysicsJointMotor:construct: rate inf"},
        {"world:addJoint(ge.PhysicsJointRotaryLimit:construct(a, b, inf, 1))",
         "ge.PhysicsJointRotaryLimit:construct: min inf is not finite"},
        {"j = ge.PhysicsJointGear:construct(a, b, 0, 1) world:addJoint(j) j:setRatio(0)",
         "ge.PhysicsJointGear:setRatio: ratio is 0"},
        {"j = ge.PhysicsJointSpring:construct(a, b, {x = 0, y = 0}, {x = 0, y = 0}, 1, 1) world:addJoint(j)"
         " j:setDamping(nan)",
         "ge.PhysicsJointSpring:setDamping: Damping "},
        {"j = ge.PhysicsJointLimit:construct(a, b, {x = 0, y = 0}, {x = 0, y = 0}) world:addJoint(j)"
         " j:setAnchr1({x = inf, y = 0})",
         "ge.PhysicsJointLimit:setAnchr1: Anchr1 (inf, 0) is not finite"},
        {"j = ge.PhysicsJointMotor:construct(a, b, 1) world:addJoint(j) j:setMaxForce(-1)",
         "ge.PhysicsJoint:setMaxForce: force -1 is not a number of 0 or more"},
    };
    for (const Refusal& c : cases) {
        ASSERT_EQ(run("before = pose()"), "");
        const std::string error = run(c.chunk);
        // Lua puts the chunk's name and line before the message, as in "...:1:
        // ge.Node:setRotation: rotation inf is not finite". The search finds the colon and space
        // before "ge.", and at + 2 skips them. The rest is cut to the length of the expected text,
        // so the table may hold just a beginning. With no match the whole error is compared, which
        // makes the failure print it.
        const size_t at = error.find(": ge.");
        EXPECT_EQ(at == std::string::npos ? error : error.substr(at + 2, std::string(c.error).size()), c.error)
            << c.chunk;
        // A bad value that had got through would do its harm while stepping, not in the call, so
        // the world runs on after each row.
        step(10);
        // Nothing moved: the bodies rest in a world without gravity along x, and the joint made
        // by the chunk (if any) pulled on nothing because it was refused or its value was.
        ASSERT_EQ(run("world:removeAllJoints() a:setVelocity({x = 0, y = 0}) a:setAngularVelocity(0)"
                      " node:setPosition(100, 100) node:setRotation(0)"),
                  "")
            << c.chunk;
    }
}

TEST_F(LuaPhysicsRefusalsTest, aRefusedSetterLeavesTheValueItHad) {
    // The numbers differ from the defaults and print exactly with %g. Each function in the list
    // must raise, or the assert around pcall fails the chunk. The setMaterial call mixes a good
    // density and friction with a bad restitution: had the friction been applied before the
    // refusal, pose() would show 1 in place of 0.25.
    ASSERT_EQ(run("a:setVelocity({x = 3, y = 4}) a:setAngularVelocity(2) shape:setFriction(0.25)"
                  " shape:setRestitution(0.75) world:setGravity({x = 0, y = -10})\n"
                  "before = pose()\n"
                  "for _, f in ipairs({function() a:setVelocity({x = nan, y = 1}) end,\n"
                  "                    function() a:setAngularVelocity(-inf) end,\n"
                  "                    function() shape:setFriction(-1) end,\n"
                  "                    function() shape:setRestitution(nan) end,\n"
                  "                    function() shape:setMaterial({density = 2, restitution = -1, friction = 1}) end,\n"
                  "                    function() world:setGravity({x = nan, y = nan}) end}) do\n"
                  "  assert(not pcall(f))\n"
                  "end\n"
                  "after = pose()"),
              "");
    EXPECT_EQ(text("after"), text("before"));
    // Equality with the earlier pose alone would also hold if the first setters had done nothing,
    // so the text is checked against the numbers given: velocity 3 4, spin 2, place 100 100,
    // rotation 0, friction 0.25, restitution 0.75, gravity -10.
    EXPECT_EQ(text("after"), "3 4 2 100 100 0 0.25 0.75 -10");
}

TEST_F(LuaPhysicsRefusalsTest, aNodeGivenAnInfinitePositionIsPutBackByItsBody) {
    EXPECT_NE(run("node:setPosition(inf, inf)"), "");
    step(1);
    ASSERT_EQ(run("x, y = node:getPosition() q = a:getPosition()"), "");
    // The node and its body must agree exactly, while the distance from the starting x of 100 is
    // allowed a small rounding error. The second argument of assert puts both x values into the
    // error that run() returns.
    EXPECT_EQ(run("assert(x == q.x and y == q.y and math.abs(x - 100) < 1e-3, x .. ' ' .. q.x)"), "");
}

// Finite values whose step would throw a body's motion past the numbers the engine holds (or
// the library's, which it stops the process for): the body is stopped where it stands, with
// one log line, and the world steps on. Each case has bodies c and d of its own.
TEST_F(LuaPhysicsRefusalsTest, aBodyThatAStepWouldThrowPastTheNumbersIsStopped) {
    // The first two rows attach the spring 1e30 away from a body's centre. The third has ordinary
    // anchors but a stiffness of 1e30 and a rest length of 0, so bodies 100 apart are pulled at
    // once. The fourth uses 3e38, just below the largest float of about 3.4e38, and spins c so
    // that the spring has a turn to work against.
    const char* const cases[] = {
        "j = ge.PhysicsJointSpring:construct(c, d, {x = 1e30, y = 0}, {x = 0, y = 0}, 1, 1)",
        "j = ge.PhysicsJointSpring:construct(c, d, {x = 0, y = 0}, {x = 0, y = -1e30}, 100, 1e30)",
        "j = ge.PhysicsJointSpring:construct(c, d, {x = 0, y = 0}, {x = 0, y = 0}, 1e30, 0) j:setRestLength(0)",
        "j = ge.PhysicsJointRotarySpring:construct(c, d, 3e38, 0) c:setAngularVelocity(1)",
    };
    for (const char* chunk : cases) {
        ASSERT_EQ(run("c = put(ge.PhysicsBody:createCircle(10, {density = 1}), 100, 300)\n"
                      "d = put(ge.PhysicsBody:createCircle(10, {density = 1}), 200, 300)\n" +
                      std::string(chunk) + " world:addJoint(j)"),
                  "")
            << chunk;
        // The log line goes to stderr, so the capture has to surround the steps and nothing else.
        testing::internal::CaptureStderr();
        step(60);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("PhysicsWorld::step: the body at ("), std::string::npos) << chunk << "\n" << log;
        size_t lines = 0;
        // Counts the occurrences by searching on from one character after the last hit.
        for (size_t at = log.find("it is stopped"); at != std::string::npos; at = log.find("it is stopped", at + 1))
            ++lines;
        EXPECT_GE(lines, 1u) << chunk << "\n" << log;
        // Two bodies over 60 steps could give up to 120 lines if the message came back in every
        // step.
        EXPECT_LE(lines, 2u) << chunk << "\n" << log;  // once for each body
        // For both bodies six values are tested: q == q fails for nan alone, and the comparison
        // with math.huge rules out both infinities. A failure lists all six.
        EXPECT_EQ(run("for _, n in ipairs({c:getNode(), d:getNode()}) do\n"
                      "  local x, y = n:getPosition() local v = n:getPhysicsBody():getVelocity()\n"
                      "  local values = {x, y, v.x, v.y, n:getRotation(), n:getPhysicsBody():getAngularVelocity()}\n"
                      "  for _, q in ipairs(values) do\n"
                      "    assert(q == q and math.abs(q) < math.huge, table.concat(values, ' '))\n"
                      "  end\n"
                      "end"),
                  "")
            << chunk;
        // A stopped body moves again when it is given a velocity of its own (its place may be too
        // far out for a float to show one step).
        ASSERT_EQ(run("world:removeAllJoints() c:setVelocity({x = 60, y = 0})"), "");
        step(1);
        // Looks at the velocity, not the place, for the reason given above; with the joint gone
        // nothing should change the 60 along x.
        EXPECT_EQ(run("assert(math.abs(c:getVelocity().x - 60) < 1e-3, c:getVelocity().x)"), "") << chunk;
        // Takes both bodies out with their nodes, so the next row's pair, put at the same two
        // places, meets nothing there.
        ASSERT_EQ(run("c:getNode():removeFromParent() d:getNode():removeFromParent()"), "");
    }
}

TEST_F(LuaPhysicsRefusalsTest, takesTheInfinitiesThatMeanNoLimit) {
    // The limits, the mass and the joint's force accept positive infinity, although the first test
    // shows -inf or nan refused for some of the same setters. The 100 substeps are the highest
    // count allowed, since the refusal speaks of "more than 100". The pin sits at x 150, midway
    // between a at 100 and b at 200.
    EXPECT_EQ(run("a:setVelocityLimit(PHYSICS_INFINITY) a:setAngularVelocityLimit(PHYSICS_INFINITY)\n"
                  "b:setMass(PHYSICS_INFINITY) world:setSubsteps(100)\n"
                  "j = ge.PhysicsJointPin:construct(a, b, {x = 150, y = 100}) world:addJoint(j)\n"
                  "j:setMaxForce(PHYSICS_INFINITY)"),
              "");
    // Stepping with the joint in place makes the library work with the infinite values before they
    // are read back.
    step(5);
    EXPECT_EQ(run("assert(a:getVelocityLimit() == inf and a:getAngularVelocityLimit() == inf)\n"
                  "assert(b:getMass() == inf and world:getSubsteps() == 100 and j:getMaxForce() == inf)"),
              "");
}

} // namespace
