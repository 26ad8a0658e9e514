// Every generated function of every class, called by a script with values it does not expect,
// answers with an error or does nothing: objects made with new, before and after their init,
// given simple values, engine objects, tables and nil, and objects made with create given
// simple values, other nodes, tables and the object itself; and every setter of a class and its
// bases given edge values (not a number, infinities, huge and negative numbers, nil, a destroyed
// object, objects made with new) on objects made with new and create, each node then drawn.
#include "LuaCatalogueRows.h"
#include "LuaAppTestSupport.h"

#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "base/Director.h"
#include "renderer/Renderer.h"
#include "engine/base/DirectorTestSupport.h"

namespace {

const char* const kRegistrations[] = {"core",  "labels",       "experimental", "physics", "extension",
                                      "builder", "studio",     "studioloader", "ui",      "spine",
                                      "3d",    "sound",        "audioengine"};

class LuaCallSweepTest : public luatest::LuaAppFixture {
protected:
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

// A chunk that makes one object of the row's class with the maker (called without arguments)
// and calls every function of the class and of its bases on it: the setters with each edge
// value, the others with a few. It leaves the object, retained, in "made" for drawing.
std::string edgeCallsChunk(const luatest::CatalogueRow& row, const std::string& maker) {
    return "objects, calls, made = 0, 0, nil\n"
           "local cls = " + row.luaType + "\n"
           "local ok, object = pcall(cls." + maker + ", cls)\n"
           "if ok and type(object) == 'userdata' then\n"
           "  objects = 1\n"
           "  if object.retain then object:retain() made = object end\n"
           "  local names, seen, c = {}, {}, cls\n"
           "  while type(c) == 'table' and c ~= debug.getregistry().tolua_commonclass do\n"
           "    for k, v in pairs(c) do\n"
           "      if type(k) == 'string' and type(v) == 'function' and not seen[k] and not skipped[k]\n"
           "         and k:sub(1, 2) ~= '__' and k:sub(1, 1) ~= '.' and k:sub(1, 6) ~= 'create' then\n"
           "        seen[k] = true names[#names + 1] = k\n"
           "      end\n"
           "    end\n"
           "    c = getmetatable(c)\n"
           "  end\n"
           "  table.sort(names)\n"
           "  for _, name in ipairs(names) do\n"
           "    local f = object[name]\n"
           "    for _, args in ipairs(name:sub(1, 3) == 'set' and edges or plain) do\n"
           "      pcall(f, object, unpack(args)) calls = calls + 1\n"
           "    end\n"
           "  end\n"
           "end\n";
}

// The values ordinary game code meets by accident (a NaN from normalising a zero vector, an
// infinity, a huge count, a negative size), nil, a destroyed object and objects made with new,
// given to every setter of every class and of its bases on objects made by new and by create;
// then each object that is a node is drawn.
TEST_F(LuaCallSweepTest, everySetterTakesEdgeValuesAndWhatItMadeDraws) {
    ASSERT_EQ(run("nan, inf = 0/0, 1/0\n"
                  "dead = ge.Node:create()\n"
                  "freshSlider = geui.Slider:new() freshSlider:retain()\n"
                  "freshNode = ge.LabelTTF:new() freshNode:retain()\n"
                  "skipped = {new = true, getInstance = true, destroyInstance = true, release = true,\n"
                  "           retain = true, autorelease = true, setUserObject = true}\n"
                  "edges = {{nan}, {inf}, {-inf}, {1e300}, {-1}, {-2e9}, {2e9}, {nil}, {nan, nan},\n"
                  "         {inf, -inf, 1e300}, {{x = nan, y = nan}}, {{x = inf, y = -inf}},\n"
                  "         {{width = inf, height = nan}}, {{x = 1e30, y = -1e30, width = 1e30, height = 1e30}},\n"
                  "         {{r = nan, g = inf, b = -1, a = 1e300}}, {{nan, inf}}, {dead}, {freshSlider},\n"
                  "         {freshNode}, {nan, freshNode}, {freshSlider, inf}}\n"
                  "plain = {{}, {nan}, {dead}, {freshNode}}"),
              "");
    // The destroyed object: its native node is freed with the pool, its user object stays.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    ge::Renderer* renderer = getest::director()->getRenderer();
    Sweep done;
    int drawn = 0;
    for (const char* maker : {"new", "create"}) {
        for (const char* registration : kRegistrations) {
            for (const luatest::CatalogueRow& row : luatest::enabledCatalogueRows(registration)) {
                bool hasMaker = false;
                for (const std::string& name : row.generated) hasMaker = hasMaker || name == maker;
                if (!hasMaker) continue;
                ++done.rows;
                EXPECT_EQ(run(edgeCallsChunk(row, maker)), "") << row.luaType << " " << maker;
                done.objects += static_cast<int>(number("objects"));
                done.calls += static_cast<int>(number("calls"));
                lua_getglobal(L, "made");
                ge::Ref* made = lua_isuserdata(L, -1) ? static_cast<ge::Ref*>(tolua_tousertype(L, -1, nullptr)) : nullptr;
                lua_pop(L, 1);
                if (auto* node = dynamic_cast<ge::Node*>(made)) {
                    node->visit(renderer, ge::Mat4::IDENTITY, 1);
                    renderer->render();
                    ++drawn;
                }
                EXPECT_EQ(run("if made then made:release() made = nil end"), "") << row.luaType;
                ge::PoolManager::getInstance()->getCurrentPool()->clear();
            }
        }
    }
    EXPECT_GT(done.rows, 300u);
    EXPECT_GT(done.objects, 200);  // many classes' create wants arguments
    EXPECT_GT(drawn, 90);
    EXPECT_GT(done.calls, 100000);
    ASSERT_EQ(run("assert(not pcall(dead.getPosition, dead)) freshSlider:release() freshNode:release()"), "");
}

} // namespace
