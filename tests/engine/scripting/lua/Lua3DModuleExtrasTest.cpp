// The 3D module for scripts: the generated 3D classes, the sprite's blend and box functions and
// the bounding-volume classes ge.AABB, ge.OBB and ge.Ray over the engine's values.
#include "LuaCatalogueRows.h"
#include "LuaTestSupport.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "3d/AABB.h"
#include "3d/Animate3D.h"
#include "3d/Mesh.h"
#include "3d/MeshVertexData.h"
#include "3d/OBB.h"
#include "3d/Ray.h"
#include "3d/Sprite3D.h"
#include "LuaAppModules.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/renderer/GLTestSupport.h"

namespace {

// A sprite without a model: no meshes, an empty box.
class BareSprite3D : public ge::Sprite3D {
public:
    static BareSprite3D* make() {
        // Only the constructor runs here, with no create or init function that would load a model.
        // The sprite is handed to the autorelease pool, so a test that needs it past a pool clear
        // has to retain it.
        auto* sprite = new BareSprite3D();
        sprite->autorelease();
        return sprite;
    }
};

// Puts a Lua state on top of the GL fixture, then adds a director view and the 3D module, so
// scripts can make engine objects while the test looks at the same objects natively.
class Lua3DModuleTest : public luatest::LuaFixtureOn<gltest::GLTest> {
protected:
    void SetUp() override {
        LuaFixtureOn::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function. Without this test the
        // lines below would go on with a state that may not have been made.
        if (HasFatalFailure()) return;
        setUpRenderer();
        getest::director()->setOpenGLView(getest::FakeGLView::create(16, 16));
        ASSERT_EQ(ge::register3DModuleExtras(L), 1);
        // Registration has to leave the Lua stack as it found it: a value left behind would shift
        // the indices for the code that follows.
        ASSERT_EQ(lua_gettop(L), 0);
        // Turns a vector table into comparable text: {x = 1, y = 2, z = 3} becomes "1,2,3". It is
        // a global because each run() is a chunk of its own and would not see another chunk's
        // locals.
        ASSERT_EQ(run("function v(t) return t.x .. ',' .. t.y .. ',' .. t.z end"), "");
    }

    // The native value behind a global of a bounding-volume class.
    template <class T>
    T* valueGlobal(const char* name, const char* type) {
        lua_getglobal(L, name);
        T* value = nullptr;
        // A failed conversion is returned as null whatever it may have written to value, so
        // callers can rely on one ASSERT_NE.
        if (!luaval_to_native(L, lua_gettop(L), type, &value)) value = nullptr;
        // With the stack cleared, only the global still keeps the Lua value alive. The returned
        // pointer is for use while that global is set.
        lua_settop(L, 0);
        return value;
    }
};

// Takes every enabled catalogue row of the "3d" group through two generated chunks, one for its
// registration and one for getters on fresh objects, and collects the type names for a check of
// the whole list.
TEST_F(Lua3DModuleTest, theThreeDRowsAreRegisteredWithTheHandWrittenFunctions) {
    const std::vector<luatest::CatalogueRow> rows = luatest::enabledCatalogueRows("3d");
    std::vector<std::string> types;
    int objects = 0;
    for (const luatest::CatalogueRow& row : rows) {
        types.push_back(row.luaType);
        EXPECT_EQ(run(luatest::registeredRowChunk(row, true)), "") << row.luaType;
        // This one is an ASSERT because the next statement reads the global "objects", which would
        // be missing or left from the row before if the chunk had failed.
        ASSERT_EQ(run(luatest::freshObjectGettersChunk(row)), "") << row.luaType;
        objects += static_cast<int>(number("objects"));
    }
    // The vectors are compared entry by entry, so a new, missing or reordered row fails here until
    // this list is changed with it.
    EXPECT_EQ(types, (std::vector<std::string>{"ge.Skeleton3D", "ge.Sprite3D", "ge.Mesh", "ge.Animation3D",
                                               "ge.Animate3D", "ge.AttachNode", "ge.BillBoard"}));
    EXPECT_GE(objects, 1);  // a bare billboard
}

TEST_F(Lua3DModuleTest, theBoundingVolumeClassesAreRootsEnteredInTheClassNameTables) {
    const struct {
        const char* type;
        const char* shortName;
        const char* record;
        const char* fields;
    } kClasses[] = {
        {"ge.AABB", "AABB", "N2ge4AABBE", "'_min', '_max'"},
        {"ge.OBB", "OBB", "N2ge3OBBE", "'_center', '_xAxis', '_yAxis', '_zAxis', '_extents'"},
        {"ge.Ray", "Ray", "N2ge3RayE", "'_origin', '_direction'"},
    };
    for (const auto& c : kClasses) {
        // The first table is keyed by the class's type name as typeid spells it, the second by the
        // name without "ge.". Both have to lead to the same Lua type.
        EXPECT_EQ(ge::luaTypeMap()[c.record], c.type);
        EXPECT_EQ(ge::luaShortTypeMap()[c.shortName], c.type);
        const std::string t = c.type;
        // A class whose metatable is tolua_commonclass has no base class of its own. The chunk
        // then makes an object without arguments and reads each field, which must come back as a
        // table. Since the asserts are inside Lua, a failure arrives as the text that run()
        // returns.
        EXPECT_EQ(run("local reg = debug.getregistry()\n"
                      "assert(getmetatable(" + t + ") == reg['tolua_commonclass'], 'has a base')\n"
                      "local o = " + t + ".new()\n"
                      "assert(tolua.type(o) == '" + t + "', tolua.type(o))\n"
                      "for _, f in ipairs({" + c.fields + "}) do assert(type(o[f]) == 'table', f) end"),
                  "")
            << c.type;
    }
    // Ties the literal record names above to what this compiler's typeid really gives, with one
    // class standing for the three.
    EXPECT_STREQ(typeid(ge::AABB).name(), "N2ge4AABBE");
}

TEST_F(Lua3DModuleTest, wrongCountsAndBadBoxListsRaise) {
    // The count in the message leaves out the class table or object before a colon: ge.AABB:new(1,
    // 2, 3) reports 3. An explicit nil does count, so ge.OBB.new(nil) reports 1. Arguments of the
    // wrong type can end in the same message, as ge.AABB.new({}, 5) does with 2.
    const struct {
        const char* code;
        const char* error;
    } kCases[] = {
        {"ge.AABB.new({x = 1, y = 1, z = 1})", "ge.AABB:AABB has wrong number of arguments: 1, was expecting 0 \n"},
        {"ge.AABB.new({}, 5)", "ge.AABB:AABB has wrong number of arguments: 2, was expecting 0 \n"},
        {"ge.AABB:new(1, 2, 3)", "ge.AABB:AABB has wrong number of arguments: 3, was expecting 0 \n"},
        {"ge.OBB.new(5)", "ge.OBB:OBB has wrong number of arguments: 1, was expecting 2 \n"},
        {"ge.OBB.new(nil)", "ge.OBB:OBB has wrong number of arguments: 1, was expecting 2 \n"},
        {"ge.OBB.new(1, 2, 3)", "ge.OBB:OBB has wrong number of arguments: 3, was expecting 2 \n"},
        {"ge.Ray.new({x = 0, y = 0, z = 0})", "ge.Ray:Ray has wrong number of arguments: 1, was expecting 0 \n"},
        {"ge.AABB.new():set({})", "ge.AABB:set has wrong number of arguments: 1, was expecting 2 \n"},
        {"ge.OBB.new():set({}, {})", "ge.OBB:set has wrong number of arguments: 2, was expecting 5 \n"},
        {"ge.Ray.new():transform()", "ge.Ray:transform has wrong number of arguments: 0, was expecting 1 \n"},
        {"ge.OBB.new():getCorners({})", "Table's len equal 0"},
        {"ge.OBB.new():getCorners(7)", "Table's len equal 0"},
        {"ge.AABB.reset(5)", "invalid 'self' in function 'ge.AABB:reset'"},
    };
    for (const auto& c : kCases) {
        const std::string error = run(c.code);
        // Only the end is compared, because Lua may put the chunk name and line before the
        // message.
        EXPECT_TRUE(endsWith(error, c.error)) << c.code << " -> " << error;
    }
}

TEST_F(Lua3DModuleTest, anAABBReadsAndWritesItsNativeBox) {
    // Mixes good and bad arguments on two boxes; none of the bad ones may raise. select('#', ...)
    // counts results, which tells a call that returns nothing from one that returns nil. The
    // centre of (-1,-1,-1) to (1,3,5) is (0,1,2), and its corner (1,3,5) still counts as inside.
    ASSERT_EQ(run("box = ge.AABB.new()\n"
                  "empty, min0 = box:isEmpty(), v(box._min)\n"
                  "box._max = {x = 1, y = 2, z = 3}\n"
                  "box._min = 4\n"
                  "other = ge.AABB.new({x = -1, y = -1, z = -1}, {x = 1, y = 3, z = 5})\n"
                  "centre, inside, outside = v(other:getCenter()), other:containPoint({x = 1, y = 3, z = 5}),\n"
                  "  other:containPoint({x = 2, y = 0, z = 0})\n"
                  "noPoint = select('#', other:containPoint(5))\n"
                  "other:getCorners(nil)\n"
                  "other:updateMinMax(nil, 8)\n"
                  "other:set({x = 0, y = 0, z = 0}, 5)\n"
                  "unset = v(other._max)\n"
                  "other:transform({1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1})\n"
                  "moved = v(other._min)"),
              "");
    EXPECT_EQ(text("min0"), "99999,99999,99999");
    ge::AABB* box = valueGlobal<ge::AABB>("box", "ge.AABB");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->_max, ge::Vec3(1, 2, 3));
    // The number 4 assigned to _min was ignored, so the value of a new, empty box is still there.
    // The assignment to _max before it did reach the native box.
    EXPECT_EQ(box->_min, ge::Vec3(99999, 99999, 99999));
    ASSERT_EQ(run("assert(empty == true and inside == true and outside == false)"), "");
    EXPECT_EQ(text("centre"), "0,1,2");
    EXPECT_EQ(number("noPoint"), 0);
    EXPECT_EQ(text("unset"), "1,3,5");
    // The matrix moves by 10 along x, taking the lower corner from (-1,-1,-1) to (9,-1,-1). It
    // also shows that set() with a bad second argument took neither: had the first been stored,
    // this would read "10,0,0".
    EXPECT_EQ(text("moved"), "9,-1,-1");
}

TEST_F(Lua3DModuleTest, obbCornersFillAtLeastEightEntries) {
    // The lists passed in are shorter than, equal to and longer than the eight corners. Each entry
    // starts with a known filler, so an entry that was not written can be told apart.
    ASSERT_EQ(run("box = ge.OBB.new(ge.AABB.new({x = -1, y = -2, z = -3}, {x = 1, y = 2, z = 3}))\n"
                  "function list(n, extra)\n"
                  "  local t = {}\n"
                  "  for i = 1, n do t[i] = {x = extra, y = extra, z = extra} end\n"
                  "  return t\n"
                  "end\n"
                  "eight, three, ten = box:getCorners(list(8, 0)), box:getCorners(list(3, 0)), box:getCorners(list(10, 7))\n"
                  "function texts(t) local out = {} for i = 1, #t do out[i] = v(t[i]) end return out end\n"
                  "eight, three, ten = texts(eight), texts(three), texts(ten)"),
              "");
    ge::OBB* box = valueGlobal<ge::OBB>("box", "ge.OBB");
    ASSERT_NE(box, nullptr);
    ge::Vec3 corners[8];
    // The expected corners come from the native box itself, so this test does not fix their order
    // by hand; it requires only that Lua lists them in the same order.
    box->getCorners(corners);
    std::vector<std::string> expected;
    for (const ge::Vec3& c : corners) {
        // std::to_string on a float would give "-1.000000" where the Lua side gives "-1". The
        // corners are whole numbers, so the cast loses nothing.
        expected.push_back(std::to_string(static_cast<int>(c.x)) + "," + std::to_string(static_cast<int>(c.y)) + "," +
                           std::to_string(static_cast<int>(c.z)));
    }
    EXPECT_EQ(strings("eight"), expected);
    // A short table gets all eight back, never a write past its entries.
    EXPECT_EQ(strings("three"), expected);
    std::vector<std::string> ten = expected;
    // Entries nine and ten were in the list before the call and must come back untouched, filler
    // and all.
    ten.insert(ten.end(), {"7,7,7", "7,7,7"});
    EXPECT_EQ(strings("ten"), ten);
}

TEST_F(Lua3DModuleTest, obbAndRayTestsFollowTheEngine) {
    // Box a spans -1 to 1 and far spans 9 to 11 on x, so they do not meet. Passing nil or a
    // ge.AABB to the box's intersects gives no result at all, hence the counts of 0. The ray
    // starts at z = 5 and points down the z axis through a; moved by 10 along x it passes through
    // far instead.
    ASSERT_EQ(run("function texts(t) for i = 1, #t do t[i] = tostring(t[i]) end return t end\n"
                  "a = ge.OBB.new(ge.AABB.new({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1}))\n"
                  "far = ge.OBB.new()\n"
                  "far:set({x = 10, y = 0, z = 0}, {x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, {x = 0, y = 0, z = 1},\n"
                  "  {x = 1, y = 1, z = 1})\n"
                  "hits = texts({a:intersects(far), a:containPoint({x = 0.5, y = 0, z = 0}), far:containPoint({x = 0, y = 0, z = 0}),\n"
                  "  select('#', a:intersects(nil)), select('#', a:intersects(ge.AABB.new()))})\n"
                  "ray = ge.Ray.new({x = 0, y = 0, z = 5}, {x = 0, y = 0, z = -2})\n"
                  "direction = v(ray._direction)\n"
                  "rayHits = texts({ray:intersects(a), ray:intersects(far)})\n"
                  "ray:transform({1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1})\n"
                  "moved = texts({v(ray._origin), v(ray._direction), ray:intersects(far)})\n"
                  "ray:set({x = 1, y = 1, z = 1}, {x = 0, y = 3, z = 0})\n"
                  "reset = v(ray._direction)\n"
                  "plain = v(ge.Ray.new()._direction)\n"
                  "far:reset()\n"
                  "zero = v(far._extents)\n"
                  "points = v(ge.OBB.new(nil, 4)._center)"),
              "");
    EXPECT_EQ(strings("hits"), (std::vector<std::string>{"false", "true", "false", "0", "0"}));
    // The constructor keeps the direction's length as given. Below, transform() brings it to
    // length one, from (0,0,-2) to (0,0,-1), while set() keeps (0,3,0) as it is.
    EXPECT_EQ(text("direction"), "0,0,-2");
    EXPECT_EQ(strings("rayHits"), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(strings("moved"), (std::vector<std::string>{"10,0,5", "0,0,-1", "true"}));
    EXPECT_EQ(text("reset"), "0,3,0");
    EXPECT_EQ(text("plain"), "0,0,1");
    EXPECT_EQ(text("zero"), "0,0,0");
    // Two arguments that are of no use are accepted and leave a box centred on the origin, whereas
    // a single one raises a wrong count.
    EXPECT_EQ(text("points"), "0,0,0");
}

TEST_F(Lua3DModuleTest, animationActionsAreMadeAndTunedFromScripts) {
    ge_test::TempDir dir;
    const std::string path = dir / "step.c3t";
    // A minimal animation file: one bone with one keyframe and a length of 3, which is what the
    // durations below are worked out from.
    ASSERT_TRUE(ge_test::writeFile(path, R"({"version": "0.5", "animations": [{"id": "step", "length": 3,
        "bones": [{"boneId": "hip", "keyframes": [{"keytime": 0, "translation": [0, 0, 0]}]}]}]})"));
    // The long brackets keep Lua from reading backslashes in the path as escapes. The global is
    // used again by the last check of this test.
    ASSERT_EQ(run("path = [[" + path + "]]"), "");
    // The values are formatted with four digits because a float such as 0.1 widened to a Lua
    // number would otherwise print its rounding error.
    ASSERT_EQ(run("local animation = ge.Animation3D:create(path)\n"
                  "local slice = ge.Animate3D:create(animation, 1, 5)\n"
                  "local frames = ge.Animate3D:createWithFrames(animation, 0, 30)\n"
                  "local fast = ge.Animate3D:createWithFrames(animation, 0, 30, 60)\n"
                  "slice:setSpeed(-2)\n"
                  "slice:setWeight(-0.5)\n"
                  "values = {ge.Animate3D:create(animation):getDuration(), slice:getDuration(),\n"
                  "          frames:getDuration(), fast:getDuration(), slice:getSpeed(), slice:getWeight(),\n"
                  "          ge.Animate3D:getTransitionTime()}\n"
                  "for i, x in ipairs(values) do values[i] = string.format('%.4g', x) end\n"
                  "kind = tolua.type(slice:reverse())\n"
                  "none = ge.Animate3D:create(nil)"),
              "");
    // The slice starts at 1 and asks for 5, but the animation ends at 3, so 2 remain. Thirty
    // frames last 1 at the default rate and 0.5 at 60 frames a second. A negative speed is kept,
    // while the weight -0.5 becomes 0.5.
    EXPECT_EQ(strings("values"), (std::vector<std::string>{"3", "2", "1", "0.5", "-2", "0.5", "0.1"}));
    EXPECT_EQ(text("kind"), "ge.Animate3D");
    EXPECT_TRUE(endsWith(run("ge.Animate3D:create(ge.Animation3D:create(path), 1)"),
                         "ge.Animate3D:create has wrong number of arguments: 2, was expecting 3"));
}

TEST_F(Lua3DModuleTest, spriteBlendAppliesAndItsBoxOutlivesTheSprite) {
    BareSprite3D* sprite = BareSprite3D::make();
    // The test's own reference keeps the sprite alive through the native checks, until the release
    // near the end.
    sprite->retain();
    setGlobal("sprite", sprite, "ge.Sprite3D");
    // The second setBlendFunc has the right count but a string for a number: it must neither raise
    // nor disturb the 770, 771 set before it.
    ASSERT_EQ(run("sprite:setBlendFunc(770, 771)\n"
                  "sprite:setBlendFunc('x', 1)\n"
                  "box = sprite:getAABB()\n"
                  "kind, before = tolua.type(box), v(box._max)\n"
                  "box._max = {x = 5, y = 5, z = 5}\n"
                  "again = v(sprite:getAABB()._max)"),
              "");
    EXPECT_EQ(sprite->getBlendFunc(), (ge::BlendFunc{770, 771}));
    EXPECT_EQ(text("kind"), "ge.AABB");
    // The box is the script's own copy: writing it leaves the sprite's box alone.
    EXPECT_NE(text("before"), "5,5,5");
    // A second getAABB() still gives the old corner, so the write of 5,5,5 went only to the first
    // box.
    EXPECT_EQ(text("again"), text("before"));
    EXPECT_TRUE(endsWith(run("sprite:setBlendFunc(770)"),
                         "ge.Sprite3D:setBlendFunc has wrong number of arguments: 1, was expecting 2 \n"));
    // The sprite is let go in three steps: the script's global, the test's reference and the one
    // in the pool. Only after that does reading the box show that it does not point into the
    // sprite.
    ASSERT_EQ(run("sprite = nil collectgarbage()"), "");
    sprite->release();
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(run("collectgarbage() kept = v(box._max)"), "");
    EXPECT_EQ(text("kept"), "5,5,5");
}

TEST_F(Lua3DModuleTest, aMeshTakesTheBlendFunctionTableItGives) {
    ge::Mesh* mesh = ge::Mesh::create("m", nullptr, nullptr);
    setGlobal("mesh", mesh, "ge.Mesh");
    // The getter returns a table with the same src and dst fields that the setter takes, so a
    // script can pass one mesh's result on to another.
    ASSERT_EQ(run("mesh:setBlendFunc({src = 1, dst = 0}) local f = mesh:getBlendFunc() got = {f.src, f.dst}"), "");
    EXPECT_EQ(strings("got"), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(mesh->getBlendFunc(), (ge::BlendFunc{1, 0}));
    // Unlike the sprite's function, which ignores a string among its two numbers, the mesh's
    // function raises when its one argument is not a table.
    EXPECT_EQ(run("mesh:setBlendFunc('x')"), "invalid arguments in function 'lua_ge_3d_Mesh_setBlendFunc': argument 1 is a string, was expecting table {src, dst}");
}

} // namespace
