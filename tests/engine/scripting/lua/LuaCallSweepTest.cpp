// Every generated function of every class, called by a script with values it does not expect,
// answers with an error or does nothing: objects made with new, before and after their init,
// given simple values, engine objects, tables and nil, and objects made with create given
// simple values, other nodes, tables and the object itself.
#include "LuaCatalogueRows.h"
#include "LuaTestSupport.h"

#include <string>
#include <vector>

#include "LuaAppModules.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"

namespace {

const char* const kRegistrations[] = {"core",  "labels",       "experimental", "physics", "extension",
                                      "builder", "studio",     "studioloader", "ui",      "spine",
                                      "3d",    "sound",        "audioengine"};

class LuaCallSweepTest : public luatest::LuaFixtureOn<gltest::GLTest> {
protected:
    void SetUp() override {
        LuaFixtureOn::SetUp();
        if (HasFatalFailure()) return;
        setUpRenderer();
        getest::director()->setOpenGLView(getest::FakeGLView::create(16, 16));
        ge::registerApplicationModules(L);
        lua_settop(L, 0);
    }

    struct Sweep {
        size_t rows = 0;
        int objects = 0, calls = 0;
    };
    // Runs the calls on an object of each enabled row that has the maker; a crash ends the test.
    Sweep sweep(const std::string& maker, const std::string& argumentLists,
                const std::vector<std::string>& leftOut = {}, const std::string& prepare = "") {
        Sweep done;
        for (const char* registration : kRegistrations) {
            for (const luatest::CatalogueRow& row : luatest::enabledCatalogueRows(registration)) {
                bool hasMaker = false;
                for (const std::string& name : row.generated) hasMaker = hasMaker || name == maker;
                if (!hasMaker) continue;
                ++done.rows;
                EXPECT_EQ(run(luatest::objectCallsChunk(row, maker, argumentLists, leftOut, prepare)), "")
                    << row.luaType;
                done.objects += static_cast<int>(number("objects"));
                done.calls += static_cast<int>(number("calls"));
                ge::PoolManager::getInstance()->getCurrentPool()->clear();
            }
        }
        return done;
    }
};

TEST_F(LuaCallSweepTest, everyGeneratedFunctionTakesAnObjectBeforeItsInit) {
    const Sweep done = sweep("new", luatest::simpleArgumentLists());
    // Some classes' new wants arguments (event codes, names); the rest made an object each.
    EXPECT_GT(done.rows, 100u);
    EXPECT_GT(done.objects, 100);
    EXPECT_GT(done.calls, 5000);
}

// Engine objects of several kinds, tables and nil, on objects made with new: left as new made
// them, and after their init.
TEST_F(LuaCallSweepTest, everyGeneratedFunctionTakesObjectsTablesAndNilOnANewObject) {
    ASSERT_EQ(run("other = ge.Node:create() other:retain()\n"
                  "sprite = ge.Sprite:create() sprite:retain()\n"
                  "widget = geui.Widget:create() widget:retain()\n"
                  "touch = ge.Touch:new() touch:retain()"),
              "");
    const std::string lists = "{{nil}, {other}, {sprite}, {widget}, {touch}, {{}}, {object}, {nil, nil}, {other, 1},"
                              " {sprite, 1, 1}, {{x = 1, y = 2}}, {{1, 2, 3}}, {1, other}, {object, 1}, {{}, {}},"
                              " {other, other}, {'a', widget}, {widget, {}}, {nil, 1}, {object, object, object}}";
    for (const char* prepare : {"", "if cls.init then pcall(cls.init, object) end"}) {
        const Sweep done = sweep("new", lists, {"setUserObject"}, prepare);
        EXPECT_GT(done.rows, 100u) << prepare;
        EXPECT_GT(done.objects, 100) << prepare;
        EXPECT_GT(done.calls, 15000) << prepare;
    }
    ASSERT_EQ(run("other:release() sprite:release() widget:release() touch:release()"), "");
}

TEST_F(LuaCallSweepTest, everyGeneratedFunctionTakesWrongValuesOnAMadeObject) {
    ASSERT_EQ(run("other = ge.Node:create() other:retain()\n"
                  "sprite = ge.Sprite:create() sprite:retain()"),
              "");
    const std::string lists = "{{}, {1}, {'a'}, {1, 1}, {true}, {-1, -1}, {100000}, {other}, {{}}, {object},"
                              " {other, 1}, {sprite, 1, 1}, {{x = 1, y = 2}}, {{1, 2, 3}}, {1, other}, {object, 1}}";
    // A node keeping itself as its user object is a cycle of the script's own making: it lives on.
    const Sweep done = sweep("create", lists, {"setUserObject"});
    EXPECT_GT(done.rows, 200u);
    EXPECT_GT(done.objects, 80);  // many classes' create wants arguments
    EXPECT_GT(done.calls, 10000);
    ASSERT_EQ(run("other:release() sprite:release()"), "");
}

} // namespace
