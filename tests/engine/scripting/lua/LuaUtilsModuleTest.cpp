// ge.utils (child search, screen capture kept inside the writable folder) and the global matrix
// and vector functions: their results, the argument forms they accept and what they refuse.
#include "LuaGLTestSupport.h"
#include "LuaTestSupport.h"

#include <filesystem>
#include <string>

#include "LuaUtilsModule.h"
#include "2d/node/Node.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/network/NetworkTestSupport.h"
#include "platform/FileUtilsLinux.h"
#include "renderer/Renderer.h"

namespace {

using LuaMathFunctionsTest = luatest::LuaFixture;

TEST_F(LuaMathFunctionsTest, matrixAndVectorResults) {
    ASSERT_EQ(run("I = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}\n"
                  "M = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 0, 0, 1}\n"
                  "local v = mat4_transformVector(I, 1, 2, 3, 1, {x = 0, y = 0, z = 0})\n"
                  "t3 = v.x .. ' ' .. v.y .. ' ' .. v.z .. ' ' .. tostring(v.w)\n"
                  "local w = mat4_transformVector(M, {x = 1, y = 1, z = 1, w = 1}, {x = 0, y = 0, z = 0, w = 0})\n"
                  "t4 = w.x .. ' ' .. w.y .. ' ' .. w.z .. ' ' .. w.w\n"
                  "local inv = mat4_getInversed(M)\n"
                  "inv1, inv13, invn = inv[1], inv[13], #inv\n"
                  "local s, r, t = mat4_decompose(M, {x = 0, y = 0, z = 0}, {x = 0, y = 0, z = 0, w = 0})\n"
                  "dec = s.x .. ' ' .. s.y .. ' ' .. s.z .. ' | ' .. r.x .. ' ' .. r.y .. ' ' .. r.z .. ' ' .. r.w .."
                  "  ' | ' .. t.x .. ' ' .. t.y .. ' ' .. t.z\n"
                  "local c2 = vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0})\n"
                  "local c3 = vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, {x = 7, y = 7, z = 7})\n"
                  "cross = c2.x .. ' ' .. c2.y .. ' ' .. c2.z .. ' | ' .. c3.x .. ' ' .. c3.y .. ' ' .. c3.z\n"
                  "local c4 = vec3_cross({x = 1, y = 2, z = 3}, {x = 4, y = 5, z = 6})\n"
                  "general = c4.x .. ' ' .. c4.y .. ' ' .. c4.z"),
              "");
    EXPECT_EQ(text("t3"), "1 2 3 nil");
    EXPECT_EQ(text("t4"), "7 2 2 1");
    EXPECT_EQ(number("inv1"), 0.5);
    EXPECT_EQ(number("inv13"), -2.5);
    EXPECT_EQ(number("invn"), 16);
    EXPECT_EQ(text("dec"), "2 2 2 | 0 0 0 1 | 5 0 0");
    EXPECT_EQ(text("cross"), "0 0 1 | 0 0 1");
    EXPECT_EQ(text("general"), "-3 6 -3");
}

TEST_F(LuaMathFunctionsTest, valuesThatDoNotConvertOrOtherFormsReturnNothing) {
    const char* cases[] = {
        "return mat4_getInversed({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})",
        "return mat4_getInversed('I')",
        "return mat4_transformVector(I, 1, 2, 3, {})",
        "return mat4_transformVector(I, 1, 2, 3, 'w', {})",
        "return mat4_transformVector(I, {x = 1, y = 2, z = 3, w = 1})",
        "return mat4_transformVector(I, 5, {})",
        "return mat4_decompose(I, {x = 1, y = 1, z = 1})",
        "return mat4_decompose(I, 'scale', {x = 0, y = 0, z = 0, w = 1})",
        "return vec3_cross({x = 1, y = 0, z = 0})",
        "return vec3_cross({x = 1, y = 0, z = 0}, 'y')",
        "return vec3_cross({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, {}, {})",
    };
    ASSERT_EQ(run("I = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}"), "");
    for (const char* code : cases) {
        ASSERT_EQ(luaL_dostring(L, code), 0) << code << ": " << lua_tostring(L, -1);
        EXPECT_EQ(lua_gettop(L), 0) << code;
        lua_settop(L, 0);
    }
}

TEST_F(LuaMathFunctionsTest, findChildrenGivesTheMatchesInOrderAndNothingForANonNode) {
    ge::Node* root = ge::Node::create();
    for (const char* name : {"a", "b", "a"}) {
        ge::Node* child = ge::Node::create();
        child->setName(name);
        root->addChild(child);
    }
    ge::Node* deep = ge::Node::create();
    deep->setName("a");
    root->getChildren().at(1)->addChild(deep);
    setGlobal("root", root, "ge.Node");
    ASSERT_EQ(run("local top = ge.utils:findChildren(root, 'a')\n"
                  "top_n, first = #top, top[1] == root:getChildren()[1]\n"
                  "all_n = #ge.utils:findChildren(root, '//a')\n"
                  "kind = tolua.type(top[1])\n"
                  "none = #ge.utils:findChildren(root, 'none')\n"
                  "foreign = #ge.utils:findChildren({}, 'a') + #ge.utils:findChildren(nil, 'a')"
                  " + #ge.utils:findChildren(ge.Touch:new(), 'a')\n"
                  "unnamed = #ge.utils:findChildren(root)"),
              "");
    EXPECT_EQ(number("top_n"), 2);
    lua_getglobal(L, "first");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
    EXPECT_EQ(number("all_n"), 3);
    EXPECT_EQ(text("kind"), "ge.Node");
    EXPECT_EQ(number("none"), 0);
    EXPECT_EQ(number("foreign"), 0);
    EXPECT_EQ(number("unnamed"), 0);
}

TEST(LuaCapturePath, namesStayInsideTheWritableFolder) {
    const std::string w = "/data/app/";
    const std::pair<const char*, std::string> cases[] = {
        {"shot.png", "/data/app/shot.png"},
        {"shots/today.png", "/data/app/shots/today.png"},
        {"/data/app/shots/a.png", "/data/app/shots/a.png"},
        {"../shot.png", ""},
        {"shots/../../shot.png", ""},
        {"shots/..", ""},
        {"/data/app/../etc/x.png", ""},
        {"/data/application/x.png", ""},
        {"/etc/x.png", ""},
        {"/data/app/", ""},
        {"..shot.png", "/data/app/..shot.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(ge::luaCapturePath(c.first, w), c.second) << c.first;
    EXPECT_EQ(ge::luaCapturePath("shot.png", "/data/app"), "/data/app/shot.png");
    EXPECT_EQ(ge::luaCapturePath("shot.png", ""), "");
}

class LuaCaptureScreenTest : public luatest::LuaGLFixture {
protected:
    void SetUp() override {
        LuaGLFixture::SetUp();
        files = dynamic_cast<ge::FileUtilsLinux*>(ge::FileUtils::getInstance());
        ASSERT_NE(files, nullptr);
        previousWritable = files->getWritablePath();
        files->setWritablePath(dir.path());
        ge::Director::getInstance()->setOpenGLView(getest::FakeGLView::create(kSize, kSize));
        ASSERT_EQ(run("calls = {}\n"
                      "function h(ok, path) calls[#calls + 1] = tostring(ok) .. ' ' .. path end"),
                  "");
    }
    void TearDown() override {
        if (files) files->setWritablePath(previousWritable);
        LuaGLFixture::TearDown();
    }

    ge_test::TempDir dir;
    ge::FileUtilsLinux* files = nullptr;
    std::string previousWritable;
};

TEST_F(LuaCaptureScreenTest, theHandlerHearsOnceAfterTheFrameIsDrawn) {
    ASSERT_EQ(run("ge.utils:captureScreen(h, 'shot.png')"), "");
    EXPECT_TRUE(strings("calls").empty());
    ge::Director::getInstance()->getRenderer()->render();
    ge::Director::getInstance()->getRenderer()->render();
    ASSERT_TRUE(ge::test::pumpMainThreadUntil([&] { return !strings("calls").empty(); }));
    ge::test::pumpMainThreadFor(0.2);
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"true " + dir / "shot.png"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
}

TEST_F(LuaCaptureScreenTest, namesLeavingTheWritableFolderAreRefusedWithoutAFile) {
    ASSERT_TRUE(ge_test::writeFile(dir / "keep.png", "mine"));
    ASSERT_EQ(run("ge.utils:captureScreen(h, '../escape.png')\n"
                  "ge.utils:captureScreen(h, '/tmp/escape-" + std::to_string(::getpid()) + ".png')"),
              "");
    ge::Director::getInstance()->getRenderer()->render();
    EXPECT_EQ(strings("calls"), (std::vector<std::string>{"false ", "false "}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir.path()).parent_path().parent_path() /
                                         "escape.png"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/escape-" + std::to_string(::getpid()) + ".png"));
}

} // namespace
