// "ge.GLNode" seen from scripts, drawn through the renderer on a real GL context: the queued
// command, the draw handler's arguments, replacing and removing handlers, a failing handler,
// and the argument errors of the class's functions.
#include "LuaGLTestSupport.h"

#include <lua.hpp>

#include "GLNode.h"
#include "LuaGLBridge.h"
#include "engine/renderer/GLCallLog.h"
#include "math/Mat4.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"

namespace {

using gltest::GLCallLog;

// Drives one node from both sides: scripts reach it as the global n, the C++ code through the
// pointer node, and both name the same object. Tests register handlers with run(), which returns
// the error text or an empty string, then draw in two steps, since draw() only queues a command
// and the handler runs in the renderer's pass. The global calls counts the runs of the shared
// handler first.
class LuaGLNodeTest : public luatest::LuaGLFixture {
protected:
    void SetUp() override {
        LuaGLFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would carry on with a half-made fixture.
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
        ASSERT_EQ(run("n = ge.GLNode:create()\n"
                      "kind = tolua.type(n)\n"
                      "calls, first = 0, 0\n"
                      "function first(...) calls = calls + 1 end"),
                  "");
        ASSERT_EQ(text("kind"), "ge.GLNode");
        node = objectGlobal<GLNode>("n", "ge.GLNode");
        ASSERT_NE(node, nullptr);
    }

    // One frame of the node: its command queued, then the renderer's pass.
    void frame(const ge::Mat4& transform, uint32_t flags) {
        node->draw(renderer, transform, flags);
        renderer->render();
    }

    // Asks the engine's handler table by node and event kind; 0 means that no draw handler is
    // registered.
    int drawHandler() const {
        return ge::ScriptHandlerMgr::getInstance()->getObjectHandler(node, ge::ScriptHandlerMgr::kGLNodeDraw);
    }

    ge::Renderer* renderer = nullptr;
    GLNode* node = nullptr;
};

TEST_F(LuaGLNodeTest, withoutAHandlerTheCommandIsQueuedAndDrawsNothing) {
    // The two halves of frame() run apart here so that the queue can be counted between them.
    node->draw(renderer, ge::Mat4::IDENTITY, 0);
    ASSERT_NE(renderer->getRenderQueue(0), nullptr);
    EXPECT_EQ(renderer->getRenderQueue(0)->size(), 1u);
    // Logging starts after the queuing, so the count covers the renderer's pass alone.
    GLCallLog::start();
    renderer->render();
    EXPECT_EQ(GLCallLog::drawCount(), 0);
    GLCallLog::stop();
    EXPECT_EQ(lua_gettop(L), 0);
    // A node of the class is a node: it inherits ge.Node's functions.
    EXPECT_EQ(run("assert(n.addChild == ge.Node.addChild and n.create == ge.GLNode.create)"), "");
}

TEST_F(LuaGLNodeTest, theHandlerGetsTheMatrixAndTheFlagsOnly) {
    // select('#', ...) also counts trailing nils, so a count of 2 proves that nothing follows the
    // flags. The three returned values must be dropped, which the stack check at the end confirms.
    ASSERT_EQ(run("n:registerScriptDrawHandler(function(...)\n"
                  "  count = select('#', ...)\n"
                  "  local m, f = ...\n"
                  "  entries, flags, flagsType = #m, f, type(f)\n"
                  "  m13, m14, m15, m16 = m[13], m[14], m[15], m[16]\n"
                  "  return 1, 2, 3\n"
                  "end)"),
              "");
    ge::Mat4 transform;
    ge::Mat4::createTranslation(5, 6, 7, &transform);
    node->draw(renderer, transform, 3);
    // The command keeps the matrix as it was when queued.
    ge::Mat4::createTranslation(0, 0, 0, &transform);
    // The handler runs only now, after transform was overwritten: a command holding a reference
    // would give 0, 0, 0 instead of 5, 6, 7.
    renderer->render();
    EXPECT_EQ(number("count"), 2);
    EXPECT_EQ(number("entries"), 16);
    EXPECT_EQ(number("flags"), 3);
    EXPECT_EQ(text("flagsType"), "number");
    // Column-major: the translation is elements 13 to 15.
    EXPECT_EQ(number("m13"), 5);
    EXPECT_EQ(number("m14"), 6);
    EXPECT_EQ(number("m15"), 7);
    EXPECT_EQ(number("m16"), 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaGLNodeTest, aSecondHandlerReleasesTheFirstAndUnregisteringStopsDrawing) {
    ASSERT_EQ(run("n:registerScriptDrawHandler(first)"), "");
    const int firstId = drawHandler();
    ASSERT_NE(firstId, 0);
    ASSERT_EQ(run("second = 0\n"
                  "n:registerScriptDrawHandler(function() second = second + 1 end)"),
              "");
    EXPECT_NE(drawHandler(), firstId);
    // Looks the function up by its old id. Had replacing the handler not dropped the reference,
    // the function would still be found and could never be collected.
    toluafix_push_function(L, firstId);
    EXPECT_TRUE(lua_isnil(L, -1)) << "the first handler's id is released";
    lua_settop(L, 0);
    frame(ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(number("calls"), 0);
    EXPECT_EQ(number("second"), 1);

    // The second call finds nothing to remove and must still raise no error.
    ASSERT_EQ(run("n:unregisterScriptDrawHandler() n:unregisterScriptDrawHandler()"), "");
    EXPECT_EQ(drawHandler(), 0);
    frame(ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(number("second"), 1);
}

TEST_F(LuaGLNodeTest, aFailingHandlerIsContainedAndTheStackLeftEmpty) {
    ASSERT_EQ(run("n:registerScriptDrawHandler(function() error('draw failed') end)"), "");
    // The error is raised inside the renderer's pass, where no script call surrounds it, so the
    // engine itself has to catch it.
    frame(ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(lua_gettop(L), 0);
    // The same node must accept and run a new handler after the failure.
    ASSERT_EQ(run("n:registerScriptDrawHandler(first)"), "");
    frame(ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(number("calls"), 1);
}

TEST_F(LuaGLNodeTest, wrongArgumentsRaiseTheFunctionsErrors) {
    // The calls with a dot pass the receiver by hand, so an instance can stand where the class
    // belongs, or nil where the node does.
    const std::pair<const char*, const char*> cases[] = {
        {"ge.GLNode:create(1)", "error in function 'create'."},
        {"ge.GLNode.create(n)", "error in function 'create'."},
        {"n:setShaderProgram('program')", "error in function 'setShaderProgram'."},
        {"n:setShaderProgram(nil, 1)", "error in function 'setShaderProgram'."},
        {"ge.GLNode.setShaderProgram(nil, nil)", "invalid 'self' in function 'setShaderProgram'"},
        {"n:registerScriptDrawHandler()", "error in function 'registerScriptDrawHandler'."},
        {"n:registerScriptDrawHandler(nil)", "error in function 'registerScriptDrawHandler'."},
        {"n:registerScriptDrawHandler(1)", "error in function 'registerScriptDrawHandler'."},
        {"n:registerScriptDrawHandler(first, first)", "error in function 'registerScriptDrawHandler'."},
        {"ge.GLNode.registerScriptDrawHandler(nil, first)", "error in function 'registerScriptDrawHandler'."},
        {"n:unregisterScriptDrawHandler(1)", "error in function 'unregisterScriptDrawHandler'."},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.first);
        EXPECT_NE(error.find(c.second), std::string::npos) << c.first << "\n" << error;
    }
    // No refused call may leave a handler behind, not even the one with two functions, whose first
    // argument alone would be valid.
    EXPECT_EQ(drawHandler(), 0);
}

TEST_F(LuaGLNodeTest, theShaderProgramIsTheNodes) {
    ge::GLProgram* program =
        ge::GLProgramCache::getInstance()->getGLProgram(ge::GLProgram::SHADER_NAME_POSITION_U_COLOR);
    ASSERT_NE(program, nullptr);
    setGlobal("p", program, "ge.GLProgram");
    ASSERT_EQ(run("n:setShaderProgram(p)"), "");
    EXPECT_EQ(node->getGLProgram(), program);
}

TEST(LuaGLNodeExtension, aStateWithoutTheClassGetsNothing) {
    // A bare state without the fixture's class registration: extending it must neither crash nor
    // create the class.
    lua_State* L = luaL_newstate();
    ge::extendGLNode(L);
    luaL_getmetatable(L, "ge.GLNode");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_close(L);
}

} // namespace
