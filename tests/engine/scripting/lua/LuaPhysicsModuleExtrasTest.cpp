// The physics classes seen from scripts: the generated rows with the hand-written names on top,
// the point-list factories and helpers with their log lines, defaults and refusals, the points
// shapes give back, the count errors and the constants.
#include "LuaCatalogueRows.h"
#include "LuaTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

#include "physics/PhysicsBody.h"
#include "physics/PhysicsShape.h"

namespace {

using luatest::LuaFixture;

// Gives the scripts a 2 by 2 global square, listed counterclockwise from the origin, and a flat()
// function that writes a point list as "x,y x,y". The tests compare those strings, and the helpers
// below pick the point-list complaints out of captured standard error.
class LuaPhysicsModuleTest : public LuaFixture {
protected:
    void SetUp() override {
        LuaFixture::SetUp();
        // The %g format drops trailing zeros, so a coordinate of 5.0 reads as "5" and expected
        // strings can stay short.
        ASSERT_EQ(run("square = {{x = 0, y = 0}, {x = 2, y = 0}, {x = 2, y = 2}, {x = 0, y = 2}}\n"
                      "function flat(points) local out = {} for i, p in ipairs(points) do "
                      "out[i] = string.format('%g,%g', p.x, p.y) end return table.concat(out, ' ') end"),
                  "");
    }

    // Runs the chunk with standard error captured; "" or the error, and the log lines.
    std::string runLogged(const std::string& code, std::string* output) {
        // gtest allows one capture of standard error at a time, so do not call this while another
        // capture is open.
        testing::internal::CaptureStderr();
        const std::string error = run(code);
        *output = testing::internal::GetCapturedStderr();
        return error;
    }

    static bool endsWith(const std::string& text, const std::string& suffix) {
        // The size is checked first because a text shorter than the suffix would make the unsigned
        // subtraction wrap around.
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }

    // The two lines a point list that did not convert leaves, or "" when there are none.
    static std::string pointListComplaint(const std::string& output) {
        // Looks only at the first complaint in the output. One from createPolygon comes back as
        // "lua_ge_physics_PhysicsBody_createPolygon / error: Invalid Native Object", the function
        // name from the first line joined to the whole of the second.
        const std::string head = "lua: ERROR: File ";
        const size_t at = output.find(head);
        if (at == std::string::npos) return "";
        const size_t end = output.find('\n', at);
        const std::string line = output.substr(at, end - at);
        const size_t file = line.find("LuaPhysicsModuleExtras.cpp: Line: ");
        const size_t function = line.find(", Function: ");
        // A head line without the expected source file or function part is returned as
        // "malformed", so it matches neither "" nor a real complaint and the test shows the line.
        if (file == std::string::npos || function == std::string::npos) return "malformed: " + line;
        std::string next = output.substr(end + 1, output.find('\n', end + 1) - end - 1);
        // The 12 is the length of ", Function: ", so what remains is the bare function name.
        return line.substr(function + 12) + " / " + next;
    }
};

TEST_F(LuaPhysicsModuleTest, everyEnabledRowIsRegisteredWithItsBaseGeneratedAndHandWrittenNames) {
    const std::vector<luatest::CatalogueRow> rows = luatest::enabledCatalogueRows("physics");
    for (const luatest::CatalogueRow& row : rows) {
        // Builds one Lua chunk of asserts per row. The class must be reachable both as a global
        // and in the registry, and both must be the same table.
        std::string code = "local reg = debug.getregistry()\n"
                           "local cls = " + row.luaType + "\n"
                           "assert(type(cls) == 'table' and cls == reg['" + row.luaType + "'], 'no class table')\n";
        // The metatable of a class table is the table of its base. A row without a base must have
        // tolua_commonclass there instead.
        code += row.luaBase.empty()
                    ? "assert(getmetatable(cls) == reg['tolua_commonclass'], 'a root has a base')\n"
                    : "assert(getmetatable(cls) == reg['" + row.luaBase + "'], 'wrong base')\n";
        for (const std::vector<std::string>* names : {&row.generated, &row.hand}) {
            for (const std::string& name : *names) {
                // Uses rawget so that a function inherited from the base does not pass for one
                // registered on the class itself.
                code += "assert(type(rawget(cls, '" + name + "')) == 'function', 'no function " + name + "')\n";
            }
        }
        EXPECT_EQ(run(code), "") << row.luaType;
        // substr(3) drops the leading "ge.", so "PhysicsBody" must map to "ge.PhysicsBody".
        EXPECT_EQ(ge::luaShortTypeMap()[row.luaType.substr(3)], row.luaType);
    }
    // With no rows the loop above would check nothing and still pass.
    ASSERT_FALSE(rows.empty());
}

TEST_F(LuaPhysicsModuleTest, pointFactoriesMakeWhatTheEngineMakesWithTheScriptDefaults) {
    struct Case {
        const char* code;
        const char* type;  // of the result
        int points;        // of its first shape (of itself for a shape)
        ge::PhysicsMaterial material;
    };
    // The values are density, restitution and friction. The two defaults differ only in density:
    // 0.1 when a body is made, 0 when a bare shape is made.
    const ge::PhysicsMaterial bodyDefault(0.1f, 0.5f, 0.5f);
    const ge::PhysicsMaterial shapeDefault(0.0f, 0.5f, 0.5f);
    const Case cases[] = {
        {"ge.PhysicsBody:createPolygon(square)", "ge.PhysicsBody", 4, bodyDefault},
        {"ge.PhysicsBody:createPolygon(square, {density = 2, restitution = 0.25, friction = 0.75}, {x = 5, y = 0})",
         "ge.PhysicsBody", 4, {2.0f, 0.25f, 0.75f}},
        {"ge.PhysicsBody:createEdgePolygon(square)", "ge.PhysicsBody", 4, bodyDefault},
        {"ge.PhysicsBody:createEdgeChain({{x = 0, y = 0}, {x = 3, y = 0}})", "ge.PhysicsBody", 2, bodyDefault},
        {"ge.PhysicsShapePolygon:create(square)", "ge.PhysicsShapePolygon", 4, shapeDefault},
        // A material table given reads its missing fields as 0.
        {"ge.PhysicsShapeEdgePolygon:create(square, {density = 1}, 3)", "ge.PhysicsShapeEdgePolygon", 4,
         {1.0f, 0.0f, 0.0f}},
        {"ge.PhysicsShapeEdgeChain:create(square)", "ge.PhysicsShapeEdgeChain", 4, shapeDefault},
    };
    for (const Case& c : cases) {
        // A body is inspected through its first shape and a shape directly, so the same getters
        // serve both kinds of row.
        ASSERT_EQ(run(std::string("made = ") + c.code + "\n"
                      "kind = tolua.type(made)\n"
                      "shape = kind == 'ge.PhysicsBody' and made:getFirstShape() or made\n"
                      "points = #shape:getPoints()\n"
                      "density, restitution, friction = shape:getDensity(), shape:getRestitution(), "
                      "shape:getFriction()"),
                  "")
            << c.code;
        EXPECT_EQ(text("kind"), c.type) << c.code;
        EXPECT_EQ(number("points"), c.points) << c.code;
        EXPECT_FLOAT_EQ(number("density"), c.material.density) << c.code;
        EXPECT_FLOAT_EQ(number("restitution"), c.material.restitution) << c.code;
        EXPECT_FLOAT_EQ(number("friction"), c.material.friction) << c.code;
    }
    // The offset moves the polygon's points.
    ASSERT_EQ(run("p = flat(ge.PhysicsShapePolygon:create(square, {density = 1}, {x = 5, y = 1}):getPoints())"), "");
    // The offset (5, 1) is added to each corner, so (0, 0) becomes 5,1 and (2, 2) becomes 7,3.
    EXPECT_EQ(text("p"), "5,1 7,1 7,3 5,3");
}

// Fewer points than the kind needs, or a list that does not convert, never reach the engine; a
// list that is not an array of points (the empty table among them) is logged first.
TEST_F(LuaPhysicsModuleTest, shortOrBadPointListsGiveNilOrNothingWithTheirLogLines) {
    struct Case {
        const char* call;
        int results;          // values returned
        const char* logged;   // the function named in the log lines, "" for none
    };
    // Two kinds of refusal are told apart by the result count. A list that is too short gives one
    // nil, logged only when it is empty. An argument that does not convert gives no value at all,
    // and is logged only when it is the point list, not the material, offset or border.
    const Case cases[] = {
        {"ge.PhysicsBody:createPolygon({})", 1, "lua_ge_physics_PhysicsBody_createPolygon"},
        {"ge.PhysicsBody:createPolygon({{x = 0, y = 0}, {x = 1, y = 0}})", 1, ""},
        {"ge.PhysicsBody:createPolygon(5)", 0, "lua_ge_physics_PhysicsBody_createPolygon"},
        {"ge.PhysicsBody:createPolygon({{x = 0, y = 0}, 7, {x = 1, y = 1}})", 0,
         "lua_ge_physics_PhysicsBody_createPolygon"},
        {"ge.PhysicsBody:createPolygon(square, 'stone')", 0, ""},
        {"ge.PhysicsBody:createPolygon(square, {}, 3)", 0, ""},
        {"ge.PhysicsBody:createEdgePolygon({{x = 0, y = 0}, {x = 1, y = 0}})", 1, ""},
        {"ge.PhysicsBody:createEdgePolygon(square, {}, 'wide')", 0, ""},
        {"ge.PhysicsBody:createEdgeChain({{x = 0, y = 0}})", 1, ""},
        {"ge.PhysicsBody:createEdgeChain({})", 1, "lua_ge_physics_PhysicsBody_createEdgeChain"},
        {"ge.PhysicsShapePolygon:create({})", 1, "lua_ge_physics_PhysicsShapePolygon_create"},
        {"ge.PhysicsShapeEdgePolygon:create({{x = 0, y = 0}, {x = 1, y = 0}})", 1, ""},
        {"ge.PhysicsShapeEdgeChain:create('x')", 0, "lua_ge_physics_PhysicsShapeEdgeChain_create"},
    };
    for (const Case& c : cases) {
        std::string output;
        // The call runs twice. The first run counts its results through select; the second is in
        // parentheses, which cut it to exactly one value, so "no value" also becomes nil in first.
        // The refusal is therefore logged twice, and pointListComplaint reads the first copy.
        ASSERT_EQ(runLogged(std::string("results = select('#', ") + c.call + ")\n"
                                "first = (" + c.call + ")",
                            &output),
                  "")
            << c.call;
        EXPECT_EQ(number("results"), c.results) << c.call;
        lua_getglobal(L, "first");
        EXPECT_TRUE(lua_isnil(L, -1)) << c.call;
        lua_pop(L, 1);
        const std::string complaint = pointListComplaint(output);
        if (*c.logged) EXPECT_EQ(complaint, std::string(c.logged) + " / error: Invalid Native Object") << c.call;
        else EXPECT_EQ(complaint, "") << c.call;
    }
}

// Lists the library cannot make a proper polygon of still give a shape or nil, never an abort.
TEST_F(LuaPhysicsModuleTest, degeneratePolygonsFromScriptsDoNotStopTheProcess) {
    // A point that is not finite is refused as the script's error; the other lists make
    // something or nothing.
    const struct {
        // In order: points on one line, one point repeated, a square whose sides cross, a NaN, an
        // infinity, and points with no coordinates. Only the two non-finite lists raise an error,
        // which names the point by its Lua index, counted from 1.
        const char* list;
        const char* error;
    } cases[] = {
        {"{{x = 0, y = 0}, {x = 1, y = 1}, {x = 2, y = 2}}", ""},
        {"{{x = 3, y = 3}, {x = 3, y = 3}, {x = 3, y = 3}}", ""},
        {"{{x = 0, y = 0}, {x = 2, y = 2}, {x = 2, y = 0}, {x = 0, y = 2}}", ""},
        {"{{x = 0/0, y = 0}, {x = 1, y = 0}, {x = 1, y = 1}}", "ge.PhysicsBody:createPolygon: point 1 (nan, 0)"},
        {"{{x = math.huge, y = 0}, {x = 1, y = 0}, {x = 1, y = 1}}", "ge.PhysicsBody:createPolygon: point 1 (inf, 0)"},
        {"{{}, {}, {}, {}}", ""},
    };
    for (const auto& c : cases) {
        // The points and area are read back because a degenerate shape could be created and still
        // fail on first use. For a non-finite list the first factory raises, so the other two are
        // not reached here.
        const std::string error = run(std::string("local b = ge.PhysicsBody:createPolygon(") + c.list + ")\n"
                                      "local s = ge.PhysicsShapePolygon:create(" + c.list + ")\n"
                                      "local e = ge.PhysicsShapeEdgePolygon:create(" + c.list + ")\n"
                                      "assert(b == nil or tolua.type(b) == 'ge.PhysicsBody')\n"
                                      "if s then s:getPoints() s:getArea() end");
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.list << ": " << error;
        else
            EXPECT_EQ(error, "") << c.list;
        // Checks the shape factory on its own, since the chunk above stops at the body factory
        // when a point is bad. In Lua, not binds tighter than ==, so this reads "the call failed"
        // == "an error is expected". For the NaN row both sides are true, for the collinear row
        // both are false.
        EXPECT_EQ(run(std::string("assert(not pcall(ge.PhysicsShapePolygon.create, ge.PhysicsShapePolygon, ") +
                      c.list + ") == (#'" + c.error + "' > 0))"),
                  "")
            << c.list;
    }
}

TEST_F(LuaPhysicsModuleTest, pointHelpersWorkOnTheConvertedList) {
    struct Case {
        const char* code;  // sets r
        const char* expected;
    };
    // The square's center is (1, 1), so recentering moves (0, 0) to -1,-1, and an offset of (5, 5)
    // then moves it to 4,4. getPolyonCenter returns a single point, wrapped in a table here so
    // that flat() can read it. An argument of the wrong type returns no value, which select counts
    // as 0.
    const Case cases[] = {
        {"r = flat(ge.PhysicsShape:recenterPoints(square))", "-1,-1 1,-1 1,1 -1,1"},
        {"r = flat(ge.PhysicsShape:recenterPoints(square, {x = 5, y = 5}))", "4,4 6,4 6,6 4,6"},
        {"r = flat(ge.PhysicsShape:recenterPoints({}))", ""},
        {"r = flat({ge.PhysicsShape:getPolyonCenter(square)})", "1,1"},
        {"r = ge.PhysicsShapePolygon:calculateArea(square)", "4"},
        {"r = ge.PhysicsShapePolygon:calculateArea({})", "0"},
        {"r = select('#', ge.PhysicsShapePolygon:calculateMoment('heavy', square))", "0"},
        {"r = select('#', ge.PhysicsShape:recenterPoints(square, 'middle'))", "0"},
    };
    for (const Case& c : cases) {
        std::string output;
        // The output is not examined here; capturing it keeps the complaints about empty lists out
        // of the test log.
        ASSERT_EQ(runLogged(c.code, &output), "") << c.code;
        EXPECT_EQ(text("r"), c.expected) << c.code;
    }
    // Must hold the same corners in the same order as the Lua square, because the expected moment
    // is computed from it by the engine itself rather than written as a number.
    const ge::Vec2 square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    ASSERT_EQ(run("r = ge.PhysicsShapePolygon:calculateMoment(3, square)"), "");
    EXPECT_FLOAT_EQ(number("r"), ge::PhysicsShapePolygon::calculateMoment(3.0f, square, 4));
    ASSERT_EQ(run("r = ge.PhysicsShapePolygon:calculateMoment(PHYSICS_INFINITY, square)"), "");
    // An infinite mass must give an infinite moment, not a NaN.
    EXPECT_TRUE(std::isinf(number("r")));
}

TEST_F(LuaPhysicsModuleTest, shapesGiveBackTheirPointsInTheOrderGiven) {
    struct Case {
        const char* shape;
        const char* expected;
    };
    // Width 4 and height 2 put the corners at plus or minus 2 and 1. The solid box lists them
    // clockwise from the lower left and the edge box counterclockwise, so the two expected strings
    // differ although the rectangle is the same.
    const Case cases[] = {
        {"ge.PhysicsShapeBox:create({width = 4, height = 2})", "-2,-1 -2,1 2,1 2,-1"},
        {"ge.PhysicsBody:createBox({width = 4, height = 2}):getFirstShape()", "-2,-1 -2,1 2,1 2,-1"},
        {"ge.PhysicsShapePolygon:create({{x = 0, y = 0}, {x = 0, y = 3}, {x = 3, y = 0}})", "0,0 0,3 3,0"},
        {"ge.PhysicsShapeEdgeBox:create({width = 4, height = 2})", "-2,-1 2,-1 2,1 -2,1"},
        {"ge.PhysicsShapeEdgePolygon:create(square)", "0,0 2,0 2,2 0,2"},
        {"ge.PhysicsShapeEdgeChain:create({{x = 0, y = 0}, {x = 1, y = 0}, {x = 1, y = 5}})", "0,0 1,0 1,5"},
    };
    for (const Case& c : cases) {
        // s stays a global, so the shape is still referenced from Lua while its points are read.
        ASSERT_EQ(run(std::string("s = ") + c.shape + "\nr = flat(s:getPoints())"), "") << c.shape;
        EXPECT_EQ(text("r"), c.expected) << c.shape;
    }
    // A box's getPoints is its own: a plain polygon's table does not lend it.
    ASSERT_EQ(run("own = rawget(ge.PhysicsShapeBox, 'getPoints') ~= nil and "
                  "rawget(ge.PhysicsShapeEdgeBox, 'getPoints') ~= nil"),
              "");
    lua_getglobal(L, "own");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaPhysicsModuleTest, wrongCountsAndForeignSelvesRaiseTheirTexts) {
    struct Case {
        const char* code;
        const char* suffix;
    };
    // The counts leave out self, so a colon call with no arguments reports 0. The message names
    // the smallest accepted count even where optional arguments are allowed: createPolygon takes
    // up to three but still says it expects 1. The whitespace at the end is part of the text, "\n
    // " for the factories and helpers but " \n" for getPoints. The last rows call with a dot, to
    // pass a circle or a plain table as self.
    const Case cases[] = {
        {"ge.PhysicsBody:createPolygon()", "createPolygon has wrong number of arguments: 0, was expecting 1\n "},
        {"ge.PhysicsBody:createPolygon(square, {}, {}, 1)",
         "createPolygon has wrong number of arguments: 4, was expecting 1\n "},
        {"ge.PhysicsBody:createEdgePolygon()", "createEdgePolygon has wrong number of arguments: 0, was expecting 1\n "},
        {"ge.PhysicsBody:createEdgeChain()", "createEdgeChain has wrong number of arguments: 0, was expecting 1\n "},
        {"ge.PhysicsShapePolygon:create()", "create has wrong number of arguments: 0, was expecting 1\n "},
        {"ge.PhysicsShapeEdgeChain:create(1, 2, 3, 4)", "create has wrong number of arguments: 4, was expecting 1\n "},
        {"ge.PhysicsShape:recenterPoints(square, {}, 1)",
         "recenterPoints has wrong number of arguments: 3, was expecting 1\n "},
        {"ge.PhysicsShape:getPolyonCenter()", "getPolyonCenter has wrong number of arguments: 0, was expecting 1\n "},
        {"ge.PhysicsShapePolygon:calculateArea(square, 1)",
         "calculateArea has wrong number of arguments: 2, was expecting 1\n "},
        {"ge.PhysicsShapePolygon:calculateMoment(1, square, {x = 0, y = 0})",
         "calculateMoment has wrong number of arguments: 3, was expecting 2\n "},
        {"ge.PhysicsShapeBox:create({width = 1, height = 1}):getPoints(1)",
         "getPoints has wrong number of arguments: 1, was expecting 0 \n"},
        {"ge.PhysicsShapeEdgeChain:create(square):getPoints(1)",
         "getPoints has wrong number of arguments: 1, was expecting 0 \n"},
        {"ge.PhysicsShapeBox.getPoints(ge.PhysicsShapeCircle:create(1))",
         "invalid 'self' in function 'lua_ge_physics_PhysicsShapeBox_getPoints'"},
        {"ge.PhysicsShapeEdgeChain.getPoints({})",
         "invalid 'self' in function 'lua_ge_physics_PhysicsShapeEdgeChain_getPoints'"},
    };
    for (const Case& c : cases) {
        const std::string message = run(c.code);
        // Only the end is compared, so whatever stands before the message, such as a chunk
        // position, does not matter.
        EXPECT_TRUE(endsWith(message, c.suffix)) << c.code << " raised: " << message;
    }
}

TEST_F(LuaPhysicsModuleTest, infinityIsAGlobal) {
    // The comparison is done in Lua, so it checks the value scripts actually see, and an undefined
    // global would give false.
    ASSERT_EQ(run("same = PHYSICS_INFINITY == math.huge"), "");
    lua_getglobal(L, "same");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

} // namespace
