// The names older scripts use: the value constructors, GEArray and GEString with their
// argument and bounds errors, the kmGL matrix-stack globals and the cast with short and legacy
// names.
#include "LuaTestSupport.h"

#include <string>
#include <vector>

#include "2d/node/Layer.h"
#include "2d/node/Node.h"
#include "base/Array.h"
#include "base/Director.h"
#include "engine/platform/FileTestSupport.h"
#include "math/Mat4.h"

namespace {

// Each test starts with the script globals that SetUp leaves and works through run, which gives ""
// when the chunk succeeds and the error text when it fails. Results come back through Lua globals,
// so a chunk must not make its outputs local.
class LuaDeprecatedTest : public luatest::LuaFixture {
protected:
    // names() counts from 0 because the array is zero-based, while its out table fills from 1 for
    // table.concat; an empty array gives an empty string.
    void SetUp() override {
        LuaFixture::SetUp();
        // Three named nodes a, b and c in a GEArray "arr", pushed as the array hands them out.
        ASSERT_EQ(run("arr = GEArray:create()\n"
                      "for _, name in ipairs({'a', 'b', 'c'}) do\n"
                      "  local n = ge.Node:create() n:setName(name) _G[name] = n arr:addObject(n)\n"
                      "end\n"
                      "function names(array)\n"
                      "  local out = {}\n"
                      "  for i = 0, array:count() - 1 do out[#out + 1] = tolua.cast(array:objectAtIndex(i), 'Node'):getName() end\n"
                      "  return table.concat(out, ' ')\n"
                      "end"),
                  "");
    }

    static bool contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    static const ge::Mat4& modelView() {
        return ge::Director::getInstance()->getMatrix(ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    }
};

TEST_F(LuaDeprecatedTest, valueConstructorsGivePlainTablesAndFallBackToTheEmptyForm) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // Numeric strings convert. In the last row 0.1 becomes the nearest float, 0.100000001490116,
    // which %.14g prints as 0.10000000149012, and 1e40 exceeds the float maximum of about 3.4e38.
    const Case cases[] = {
        {"GEPoint(3, 4)", "x=3 y=4"},
        {"GEPoint:new(3, 4)", "x=3 y=4"},
        {"GEPoint.new_local(GEPoint, '3', 4)", "x=3 y=4"},
        {"GEPoint:new()", "x=0 y=0"},
        {"GESize:new()", "width=0 height=0"},
        {"GESize(5, 6)", "width=5 height=6"},
        {"GERect(1, 2, 3, 4)", "x=1 y=2 width=3 height=4"},
        {"GERect:new()", "x=0 y=0 width=0 height=0"},
        {"GEPoint(0.1, 1e40)", "x=0.10000000149012 y=inf"},  // through 32-bit floats
    };
    for (const Case& c : cases) {
        // The fixed key list gives a stable order, which pairs would not. In Lua 0 counts as true,
        // so zero fields are printed and just absent ones are skipped: a point shows no width.
        ASSERT_EQ(run(std::string("local v = ") + c.code + "\n"
                      "assert(type(v) == 'table' and getmetatable(v) == nil)\n"
                      "local out = {}\n"
                      "for _, k in ipairs({'x', 'y', 'width', 'height'}) do\n"
                      "  if v[k] then out[#out + 1] = k .. '=' .. string.format('%.14g', v[k]) end\n"
                      "end\n"
                      "result = table.concat(out, ' ')"),
                  "")
            << c.code;
        EXPECT_EQ(text("result"), c.expected) << c.code;
    }
    // The empty form needs an empty argument list; a partial list or a table in place of a number
    // raises. In the last entry the count is right, but self is 5 and not the class table.
    for (const char* code : {"GEPoint:new(3)", "GESize:new(1, {})", "GERect(1, 2, 3)", "GEPoint.new(5, 1, 2)"}) {
        EXPECT_TRUE(contains(run(code), "error in function 'new'.")) << code;
    }
}

TEST_F(LuaDeprecatedTest, anArrayAnswersQueriesAndHasNoRefFunctions) {
    // tostring keeps a nil answer from leaving a hole in the list. The index of an absent object
    // is 4294967295, which is -1 as an unsigned 32-bit integer, so a script cannot test for it
    // with < 0. Capacity is room, not content: three elements have room for seven.
    ASSERT_EQ(run("empty = GEArray:create()\n"
                  "results = {arr:count(), arr:capacity(), arr:indexOfObject(b), arr:indexOfObject(ge.Node:create()),\n"
                  "  tostring(arr:objectAtIndex(1) == b), tostring(arr:lastObject() == c), tostring(empty:lastObject()),\n"
                  "  tostring(empty:randomObject()), tostring(arr:containsObject(a)), tostring(empty:containsObject(a)),\n"
                  "  tostring(arr:isEqualToArray(arr)), tostring(arr:isEqualToArray(empty)),\n"
                  "  tolua.type(arr), tostring(arr.retain), tostring(arr.count ~= nil),\n"
                  "  GEArray:createWithObject(a):count(), GEArray:createWithCapacity(20):capacity(),\n"
                  "  GEArray:createWithArray(GEArray:createWithObject(GEString:create('s'))):count(),\n"
                  "  tolua.type(arr:objectAtIndex(0))}"),
              "");
    EXPECT_EQ(strings("results"), (std::vector<std::string>{"3", "7", "1", "4294967295", "true", "true", "nil", "nil",
                                                            "true", "false", "true", "false", "GEArray", "nil", "true",
                                                            "1", "20", "1", "ge.Node"}));
    lua_getglobal(L, "arr");
    tolua_Error err;
    EXPECT_TRUE(tolua_isusertype(L, lua_gettop(L), "GEObject", 0, &err));
    EXPECT_FALSE(tolua_isusertype(L, lua_gettop(L), "ge.Ref", 0, &err));
    lua_settop(L, 0);
}

TEST_F(LuaDeprecatedTest, changesKeepTheOrderTheyPromiseAndReleaseWhenAsked) {
    struct Step {
        const char* code;
        const char* after;
    };
    // The rows share one array, so each result is the next row's start. Fast removal fills the
    // hole with the last element: "b a c" without index 0 becomes "c a", where plain removal would
    // give "a c". Inserting at 2 into two elements appends, and removing index 0 of "b a b" leaves
    // the second b in place.
    const Step steps[] = {
        {"arr:exchangeObjectAtIndex(0, 2)", "c b a"},
        {"arr:reverseObjects()", "a b c"},
        {"arr:exchangeObject(a, b)", "b a c"},
        {"arr:fastRemoveObjectAtIndex(0)", "c a"},
        {"arr:insertObject(b, 2)", "c a b"},
        {"arr:replaceObjectAtIndex(0, b)", "b a b"},
        {"arr:removeObjectAtIndex(0)", "a b"},
        {"arr:addObjectsFromArray(GEArray:createWithObject(c))", "a b c"},
        {"arr:removeObjectsInArray(GEArray:createWithObject(b))", "a c"},
        {"arr:fastRemoveObject(a)", "c"},
        {"arr:removeObject(c) arr:reduceMemoryFootprint()", ""},
        {"arr:addObject(a) arr:addObject(b) arr:removeAllObjects()", ""},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(run(std::string(s.code) + " now = names(arr)"), "") << s.code;
        EXPECT_EQ(text("now"), s.after) << s.code;
    }
    // The array's reference goes with the element unless false says otherwise.
    ASSERT_EQ(run("n = ge.Node:create() n:retain()\n"
                  "arr:addObject(n) held = n:getReferenceCount()\n"
                  "arr:removeLastObject() released = n:getReferenceCount()\n"
                  "arr:addObject(n) arr:removeLastObject(false) kept = n:getReferenceCount()\n"
                  "n:release()"),
              "");
    // Creation counts 1, the script's retain 2 and addObject 3; removal takes it back to 2. Adding
    // again gives 3, which removal with false leaves. The script's release then brings it to 2:
    // the creation's reference and the one the array left.
    EXPECT_EQ(number("held"), 3);
    EXPECT_EQ(number("released"), 2);
    EXPECT_EQ(number("kept"), 3);
    // A script gives back only its own reference; the one the array left behind is not its own.
    EXPECT_NE(run("n:release()"), "");
    // The count of 2 shows that the refused release changed nothing. The native release then gives
    // back the reference the array left, which would otherwise keep the node alive.
    ge::Ref* kept = objectGlobal<ge::Ref>("n", "ge.Ref");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    kept->release();
}

TEST_F(LuaDeprecatedTest, indicesOutsideTheArrayAndWrongArgumentsRaiseTheFunctionsError) {
    struct Case {
        const char* code;
        const char* error;
    };
    // With three elements, indices 0 to 2 exist, but insertion also takes the end, 3, so it is
    // tried with 4. -1 must not wrap to a large unsigned index. A nil self has a text of its own,
    // unlike a self of another type, and create wants the class table, not an instance.
    const Case cases[] = {
        {"arr:objectAtIndex(3)", "error in function 'objectAtIndex'."},
        {"arr:objectAtIndex(-1)", "error in function 'objectAtIndex'."},
        {"arr:insertObject(a, 4)", "error in function 'insertObject'."},
        {"arr:removeObjectAtIndex(3)", "error in function 'removeObjectAtIndex'."},
        {"arr:fastRemoveObjectAtIndex(7)", "error in function 'fastRemoveObjectAtIndex'."},
        {"arr:exchangeObjectAtIndex(0, 3)", "error in function 'exchangeObjectAtIndex'."},
        {"arr:replaceObjectAtIndex(3, a)", "error in function 'replaceObjectAtIndex'."},
        {"arr:count(1)", "error in function 'count'."},
        {"arr:addObject(5)", "error in function 'addObject'."},
        {"arr:addObject(arr)", "error in function 'addObject'."},
        {"arr:removeLastObject('yes')", "error in function 'removeLastObject'."},
        {"GEArray.count(nil)", "invalid 'self' in function 'count'"},
        {"GEArray.count(a)", "error in function 'count'."},
        {"GEArray.create(arr)", "error in function 'create'."},
        {"GEArray:createWithCapacity('many')", "error in function 'createWithCapacity'."},
    };
    for (const Case& c : cases) {
        const std::string error = run(c.code);
        EXPECT_TRUE(contains(error, c.error)) << c.code << ": " << error;
    }
    // The rows all used the same arr, so one check after the loop shows that a refused call
    // changes nothing.
    ASSERT_EQ(run("now = names(arr)"), "");
    EXPECT_EQ(text("now"), "a b c");
}

TEST_F(LuaDeprecatedTest, stringsReadTheirTextAsValuesAndTakeOnlyTheBytesThereAre) {
    ge_test::TempDir dir;
    ASSERT_TRUE(ge_test::writeFile(dir / "list.plist",
                                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>one</string>"
                                   "<integer>2</integer><real>2.5</real></array></plist>"));
    ASSERT_TRUE(ge_test::writeFile(dir / "text.txt", "from a file"));
    // Long brackets keep a backslash in a path from being read as an escape. Comparison goes by
    // text: '12.5' sorts before '2' although the number is larger. intValue cuts 12.5 to 12, and
    // createWithData takes the first 3 bytes of 'abcdef'.
    ASSERT_EQ(run("local s = GEString:create('12.5')\n"
                  "local list = GEArray:createWithContentsOfFile([[" + (dir / "list.plist") + "]])\n"
                  "results = {s:intValue(), s:floatValue(), s:doubleValue(), tostring(s:boolValue()), s:length(),\n"
                  "  s:compare('12.5'), tostring(s:compare('2') < 0), tostring(s:isEqual(GEString:create('12.5'))),\n"
                  "  tostring(s:isEqual(a)), GEString:createWithData('abcdef', 3):getCString(),\n"
                  "  GEString:createWithData('ab', 2):getCString(), tostring(GEString:create('0'):boolValue()),\n"
                  "  GEString:createWithContentsOfFile([[" + (dir / "text.txt") + "]]):getCString(),\n"
                  "  list:count(), tolua.cast(list:objectAtIndex(0), 'GEString'):getCString(),\n"
                  "  tolua.cast(list:objectAtIndex(2), 'GEString'):floatValue(), s:getReferenceCount()}"),
              "");
    EXPECT_EQ(strings("results"), (std::vector<std::string>{"12", "12.5", "12.5", "true", "4", "0", "true", "true",
                                                            "false", "abc", "ab", "false", "from a file", "3", "one",
                                                            "2.5", "1"}));
    // The length may equal the bytes there are, as with 'ab' and 2 above, but not exceed them, be
    // negative or be left out.
    for (const char* code : {"GEString:createWithData('ab', 3)", "GEString:createWithData('ab', -1)",
                             "GEString:createWithData('ab')"}) {
        EXPECT_TRUE(contains(run(code), "error in function 'createWithData'.")) << code;
    }
    EXPECT_TRUE(contains(run("GEString.length(nil)"), "invalid 'self' in function 'length'"));
}

TEST_F(LuaDeprecatedTest, matrixStackGlobalsActOnTheModelViewStack) {
    // Pushing first makes the changes below land on a copy of the top, which the final pop
    // discards.
    ASSERT_EQ(run("kmGLPushMatrix()\n"
                  "kmGLLoadMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})"),
              "");
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelView().m[i], static_cast<float>(i + 1)) << i;
    // Missing entries stay those of the identity.
    ASSERT_EQ(run("kmGLLoadMatrix({2, 0, 0, 0, 0, 3})"), "");
    EXPECT_EQ(modelView().m[0], 2.0f);
    EXPECT_EQ(modelView().m[5], 3.0f);
    EXPECT_EQ(modelView().m[10], 1.0f);
    EXPECT_EQ(modelView().m[15], 1.0f);
    ASSERT_EQ(run("kmGLTranslatef(1, 2, 3)"), "");
    // The translation is multiplied on the right, so the loaded scale acts on it: 2 * 1 = 2 and 3
    // * 2 = 6. In the other order these would be 1 and 2.
    EXPECT_EQ(modelView().m[12], 2.0f);
    EXPECT_EQ(modelView().m[13], 6.0f);
    // Copied, since the reference from modelView() would follow a change and the comparison below
    // could not see it.
    const ge::Mat4 before = modelView();
    struct Case {
        const char* code;
        const char* error;
    };
    const Case cases[] = {
        {"kmGLLoadMatrix({1, 2, {}, 4})", "error in function 'kmGLLoadMatrix'."},
        {"kmGLLoadMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})",
         "error in function 'kmGLLoadMatrix'."},
        {"kmGLLoadMatrix(5)", "error in function 'kmGLLoadMatrix'."},
        {"kmGLTranslatef(1, 2)", "error in function 'kmGLTranslatef'."},
        {"kmGLPushMatrix(1)", "error in function 'kmGLPushMatrix'."},
    };
    for (const Case& c : cases) EXPECT_TRUE(contains(run(c.code), c.error)) << c.code;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelView().m[i], before.m[i]) << i;
    // Had the refused kmGLPushMatrix(1) pushed anyway, the comparison above would not notice,
    // since a push duplicates the top; this single pop would then leave m[0] at 2, not 1.
    ASSERT_EQ(run("kmGLPopMatrix()"), "");
    EXPECT_EQ(modelView().m[0], 1.0f);
}

TEST_F(LuaDeprecatedTest, castResolvesShortAndLegacyNamesAndOnlyToATypeTheObjectIs) {
    // A layer and a node as the array hands out engine objects it got natively: typed ge.Ref.
    ge::__Array* native = ge::__Array::create();
    ge::Layer* layer = ge::Layer::create();
    native->addObject(layer);
    native->addObject(ge::Node::create());
    setGlobal("native", native, "GEArray");
    ASSERT_EQ(run("layerRef, nodeRef = native:objectAtIndex(0), native:objectAtIndex(1)"), "");
    lua_pushlightuserdata(L, static_cast<ge::Ref*>(layer));
    lua_setglobal(L, "layerPointer");
    // The address of a local variable is no engine object, and the cast must answer nil for it.
    lua_pushlightuserdata(L, &native);
    lua_setglobal(L, "strayPointer");
    struct Case {
        const char* code;
        const char* type;
    };
    // The result carries the object's own class, not the one asked for: casting the layer to
    // ge.Node still gives ge.Layer. A type the object is not, an unknown name, a nil object or a
    // missing name gives nil without raising.
    const Case cases[] = {
        {"tolua.type(layerRef)", "ge.Ref"},
        {"tolua.type(tolua.cast(layerRef, 'Layer'))", "ge.Layer"},
        {"tolua.type(tolua.cast(layerRef, 'GELayer'))", "ge.Layer"},
        {"tolua.type(tolua.cast(layerRef, 'ge.Node'))", "ge.Layer"},
        {"tolua.type(tolua.cast(layerPointer, 'Layer'))", "ge.Layer"},
        {"tostring(tolua.cast(nodeRef, 'Layer'))", "nil"},
        {"tostring(tolua.cast(layerRef, 'Sprite3DMissing'))", "nil"},
        {"tostring(tolua.cast(strayPointer, 'Node'))", "nil"},
        {"tostring(tolua.cast(nil, 'Node'))", "nil"},
        {"tostring(tolua.cast(layerRef))", "nil"},
        {"tolua.type(tolua.cast(GEString:create('x'), 'GEString'))", "GEString"},
        {"tolua.type(tolua.cast(arr, 'GEArray'))", "GEArray"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("result = ") + c.code), "") << c.code;
        EXPECT_EQ(text("result"), c.type) << c.code;
    }
    // A type name alone would not show that the cast object works, so a node method is called
    // through it.
    ASSERT_EQ(run("z = tolua.cast(layerRef, 'Layer'):getLocalZOrder()"), "");
    EXPECT_EQ(number("z"), 0);
}

} // namespace
