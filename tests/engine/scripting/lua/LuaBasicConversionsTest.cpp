// Readers and writers between Lua values and engine value types: table keys, number rules,
// failures, value trees and their edge cases.
#include "LuaTestSupport.h"

#include <climits>
#include <cstdint>
#include <typeinfo>

#include "2d/labels/TTFConfig.h"
#include "LuaBasicConversions.h"
#include "base/FontDefinition.h"
#include "math/AffineTransform.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "physics/PhysicsContact.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsWorld.h"
#include "renderer/GLProgram.h"

namespace {

using luatest::LuaFixture;
using luatest::TestNode;
using luatest::TestSprite;

// Runs the conversions between Lua and engine values in both directions and checks the returned
// flag, the value written and what a refusal leaves alone. push evaluates a Lua expression and
// gives its stack index to a reader; holds takes the value a writer left on top, stores it as a
// global and lets Lua judge it. The tests work on the fixture's L, and many let values pile up on
// its stack, so those that use fixed indexes depend on a known stack height. Many outputs are
// preset to odd values such as 7 or 9, which tells a written zero from an untouched output.
class LuaConversionTest : public LuaFixture {
protected:
    // Evaluates the expression and leaves its value on top of the stack; returns its index.
    int push(const std::string& expression) {
        // The "return " prefix turns a bare expression into a chunk with one result, so tables,
        // literals and called function expressions can all be passed in as text.
        const std::string code = "return " + expression;
        // Lua promises C code only 20 free slots, and tests often leave their pushed values
        // behind. The zero and text test below pushes twelve cases twice, 24 values, so room has
        // to be asked for on each push.
        lua_checkstack(L, 8);
        EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0) << expression;
        lua_call(L, 0, 1);
        // The index is absolute, so it still names this value after later pushes, and the call can
        // stand directly in a reader's argument list.
        return lua_gettop(L);
    }

    // Stores the value on top of the stack as the global and checks a Lua condition on it.
    bool holds(const char* global, const std::string& condition) {
        // Setting the global pops the value, so a writer followed by holds leaves the stack as
        // high as it was before the writer ran.
        lua_setglobal(L, global);
        // Comparing with true makes the result a plain boolean: a condition that ends in nil
        // because a key is missing counts as false.
        const std::string code = "return (" + condition + ") == true";
        EXPECT_EQ(luaL_loadstring(L, code.c_str()), 0) << condition;
        lua_call(L, 0, 1);
        const bool ok = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return ok;
    }
};

// One row per Lua expression: ok is the expected return value, and x and y are the expected
// contents afterwards, which for a refused value are the preset 9 and 9.
struct Vec2Case {
    const char* lua;
    bool ok;
    float x, y;
};

TEST_F(LuaConversionTest, vec2ReadsKeysWithNumberConversion) {
    // Only the value itself has to be a table. A missing key or text that is no number gives 0 for
    // that component and the read still succeeds, so {x = 'abc', y = 2} yields (0, 2), while 5,
    // 'x' and nil are refused.
    const Vec2Case cases[] = {
        {"{x = 3}", true, 3, 0},
        {"{x = '4'}", true, 4, 0},
        {"{x = 1.5, y = -2}", true, 1.5f, -2},
        {"{x = 'abc', y = 2}", true, 0, 2},
        {"{}", true, 0, 0},
        {"5", false, 9, 9},
        {"'x'", false, 9, 9},
        {"nil", false, 9, 9},
    };
    for (const auto& c : cases) {
        // Starting at (9, 9) keeps the {} case, which writes zeros, apart from the refused cases,
        // which write nothing.
        ge::Vec2 v(9, 9);
        const int lo = push(c.lua);
        EXPECT_EQ(luaval_to_vec2(L, lo, &v), c.ok) << c.lua;
        EXPECT_FLOAT_EQ(v.x, c.x) << c.lua;
        EXPECT_FLOAT_EQ(v.y, c.y) << c.lua;
        // Emptying the stack each round also prepares the check after the loop, where the pushed
        // table must land at index 1.
        lua_settop(L, 0);
    }
    ge::Vec2 v;
    // A null state and a null output are both answered with false, so the reader has to test its
    // pointers before it touches either of them.
    EXPECT_FALSE(luaval_to_vec2(nullptr, 1, &v));
    push("{x = 1}");
    EXPECT_FALSE(luaval_to_vec2(L, 1, nullptr));
}

TEST_F(LuaConversionTest, tableReadersUseTheirKeys) {
    ge::Vec3 v3;
    ASSERT_TRUE(luaval_to_vec3(L, push("{x = 1, y = 2, z = 3}"), &v3));
    EXPECT_EQ(v3, ge::Vec3(1, 2, 3));
    ge::Vec4 v4;
    ASSERT_TRUE(luaval_to_vec4(L, push("{x = 1, y = 2, z = 3, w = 4}"), &v4));
    EXPECT_FLOAT_EQ(v4.w, 4);
    ge::Quaternion q;
    // y and z are left out on purpose: absent components read as 0 here too, w included if it were
    // missing, so no identity rotation is filled in.
    ASSERT_TRUE(luaval_to_quaternion(L, push("{x = 0.5, w = 2}"), &q));
    EXPECT_FLOAT_EQ(q.x, 0.5f);
    EXPECT_FLOAT_EQ(q.y, 0);
    EXPECT_FLOAT_EQ(q.w, 2);
    ge::Size s;
    // The height is given as text to show that number conversion applies to the width and height
    // keys just as it does to x and y.
    ASSERT_TRUE(luaval_to_size(L, push("{width = 10, height = '20'}"), &s));
    EXPECT_EQ(s, ge::Size(10, 20));
    ge::Rect r;
    ASSERT_TRUE(luaval_to_rect(L, push("{x = 1, y = 2, width = 3, height = 4}"), &r));
    EXPECT_TRUE(r.equals(ge::Rect(1, 2, 3, 4)));
    ge::Color4F c4f;
    // Float colour components are not limited to 1: a = 2 comes back as 2, unlike the byte colours
    // tested further down, which are cut to eight bits.
    ASSERT_TRUE(luaval_to_color4f(L, push("{r = 0.25, g = 0.5, b = 1, a = 2}"), &c4f));
    EXPECT_FLOAT_EQ(c4f.a, 2);
    ge::PhysicsMaterial m;
    ASSERT_TRUE(luaval_to_physics_material(L, push("{density = 1, restitution = 0.5, friction = 0.25}"), &m));
    EXPECT_FLOAT_EQ(m.restitution, 0.5f);
    EXPECT_FLOAT_EQ(m.friction, 0.25f);
    // A negative index names the same value.
    ASSERT_TRUE(luaval_to_size(L, -4, &s));
    // Seven tables are on the stack by now, with the material at -1, the float colour at -2, the
    // rectangle at -3 and the size at -4. A reader that left a value behind would shift this count
    // and another table would be read.
    EXPECT_EQ(s, ge::Size(10, 20));
}

TEST_F(LuaConversionTest, blendFunctionsReadTheTableTheyAreWrittenAs) {
    struct Case {
        const char* table;
        ge::BlendFunc expected;
    };
    // The fields are unsigned, and out-of-range numbers differ by direction: -1 wraps to
    // 0xFFFFFFFF, whereas 5e9 is held at the maximum; wrapping it would have given 705032704. The
    // fraction in 1.9 is dropped, and a missing dst is 0.
    const Case cases[] = {
        {"{src = 770, dst = 771}", {770, 771}},
        {"{src = 1}", {1, 0}},
        {"{src = '770', dst = 1.9}", {770, 1}},
        {"{src = -1, dst = 5e9}", {0xFFFFFFFFu, 0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        ge::BlendFunc f{9, 9};
        ASSERT_TRUE(luaval_to_blendfunc(L, push(c.table), &f)) << c.table;
        EXPECT_EQ(f, c.expected) << c.table;
    }
    ge::BlendFunc f{9, 9};
    EXPECT_FALSE(luaval_to_blendfunc(L, push("770"), &f));
    // Index 99 lies above the top of the stack, so there is no value at all; that is refused just
    // like the plain number before it, and f keeps its 9s through both calls.
    EXPECT_FALSE(luaval_to_blendfunc(L, 99, &f));
    EXPECT_EQ(f, (ge::BlendFunc{9, 9}));
    // The writer leaves its table on top, so -1 reads back exactly what was written and shows that
    // both sides agree on the key names.
    blendfunc_to_luaval(L, ge::BlendFunc{1, 0});
    ASSERT_TRUE(luaval_to_blendfunc(L, -1, &f));
    EXPECT_EQ(f, (ge::BlendFunc{1, 0}));
    lua_settop(L, 0);
}

// A plain native object goes to scripts under its own registered class, never with a collector.
struct PlainShape {
    // The virtual destructor makes the type polymorphic, so typeid through a PlainShape pointer
    // can name PlainCircle. It also counts every destruction, which is how a collector that
    // deletes the object would show up.
    virtual ~PlainShape() { ++freed; }
    static int freed;
};
int PlainShape::freed = 0;
struct PlainCircle : PlainShape {};
// Has no virtual function, so its class can come only from the static type of the pointer that is
// passed.
struct PlainValue {
    int v = 7;
};

TEST_F(LuaConversionTest, pointersGoToScriptsUnderTheirOwnClassWithoutACollector) {
    // Each entry gives a short name, the base class in Lua and the typeid name. The pushes below
    // depend on that last part, since it links a C++ type to its class in scripts.
    luatest::declareGeClasses(L, {{"PlainShape", nullptr, typeid(PlainShape).name()},
                                  {"PlainCircle", "ge.PlainShape", typeid(PlainCircle).name()},
                                  {"PlainValue", nullptr, typeid(PlainValue).name()}});
    // The counter is static and outlives a test run, so it is set back before anything is counted.
    PlainShape::freed = 0;
    PlainCircle circle;
    PlainValue value;
    PlainShape* asBase = &circle;
    // The call names the base class, yet the script must see ge.PlainCircle: the class found for
    // the object's own type wins over the name passed. The same holds for the value pushed as
    // ge.Other.
    pointer_to_luaval(L, "ge.PlainShape", asBase);
    lua_setglobal(L, "circle");
    pointer_to_luaval(L, "ge.Other", &value);
    lua_setglobal(L, "value");
    // The type is spelled out because a bare nullptr gives the template nothing to deduce it from.
    pointer_to_luaval<PlainShape>(L, "ge.PlainShape", nullptr);
    lua_setglobal(L, "none");
    // This local type is never declared to Lua, and the name passed with it is unknown as well, so
    // the result is nil and not a user object without a class.
    struct Unmapped {};
    Unmapped unmapped;
    pointer_to_luaval(L, "ge.NoSuchClass", &unmapped);
    lua_setglobal(L, "unmapped");
    // tostring turns the two nils into text, which keeps the list free of holes. Then both globals
    // are dropped and a full collection is forced, so any finalizer attached to the user objects
    // would run before the counter is checked.
    ASSERT_EQ(run("kinds = {tolua.type(circle), tolua.type(value), tostring(none), tostring(unmapped)}\n"
                  "circle, value = nil, nil collectgarbage('collect')"),
              "");
    EXPECT_EQ(strings("kinds"), (std::vector<std::string>{"ge.PlainCircle", "ge.PlainValue", "nil", "nil"}));
    EXPECT_EQ(PlainShape::freed, 0);
    // The same object is the same user object.
    pointer_to_luaval(L, "ge.PlainShape", asBase);
    pointer_to_luaval(L, "ge.PlainShape", asBase);
    // lua_rawequal ignores any equality metamethod, so this proves that both pushes gave one and
    // the same user object and not two that merely compare equal.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_settop(L, 0);
}

TEST_F(LuaConversionTest, colourBytesKeepTheLowEightBits) {
    ge::Color3B c3;
    // The fraction is dropped first and the low eight bits are kept: 300 - 256 = 44, -1 becomes
    // 255, and 255.9 becomes 255. Nothing is clamped, so an alpha of 256 turns into 0 in the
    // four-byte colour below.
    ASSERT_TRUE(luaval_to_color3b(L, push("{r = 300, g = -1, b = 255.9}"), &c3));
    EXPECT_EQ(c3.r, 44);
    EXPECT_EQ(c3.g, 255);
    EXPECT_EQ(c3.b, 255);
    ge::Color4B c4;
    ASSERT_TRUE(luaval_to_color4b(L, push("{r = 1, g = 2, b = 3, a = 256}"), &c4));
    EXPECT_EQ(c4, ge::Color4B(1, 2, 3, 0));
    EXPECT_FALSE(luaval_to_color4b(L, push("true"), &c4));
}

// expected is a long long so that one row type can hold the results of the signed and unsigned
// readers alike; 7 in a refused row is the preset value that must survive.
struct NumberCase {
    const char* lua;
    bool ok;
    long long expected;
};

TEST_F(LuaConversionTest, integerReadersTruncateAndNarrow) {
    // Narrowing keeps the low 16 bits: 70000 - 65536 = 4464. Unlike the table fields above, text
    // that is no number makes a direct number read fail instead of giving 0.
    const NumberCase int16Cases[] = {{"70000", true, 4464}, {"-1", true, -1}, {"3.9", true, 3},
                                     {"'12'", true, 12},    {"'abc'", false, 7}, {"{}", false, 7}};
    for (const auto& c : int16Cases) {
        int16_t v = 7;
        EXPECT_EQ(luaval_to_int16(L, push(c.lua), &v), c.ok) << c.lua;
        EXPECT_EQ(v, c.expected) << c.lua;
    }
    const NumberCase uint16Cases[] = {{"65537", true, 1}, {"-1", true, 65535}};
    for (const auto& c : uint16Cases) {
        uint16_t v = 7;
        EXPECT_EQ(luaval_to_uint16(L, push(c.lua), &v), c.ok) << c.lua;
        EXPECT_EQ(v, c.expected) << c.lua;
    }
    // At 32 bits signed, values out of range stop at the limits instead of wrapping, and 0/0,
    // which is not a number, becomes 0 with a successful return. -3.9 goes to -3, so truncation is
    // towards zero and not downwards.
    const NumberCase int32Cases[] = {{"-3.9", true, -3},        {"1e20", true, INT_MAX}, {"-1e20", true, INT_MIN},
                                     {"0/0", true, 0},           {"nil", false, 7}};
    for (const auto& c : int32Cases) {
        int v = 7;
        EXPECT_EQ(luaval_to_int32(L, push(c.lua), &v), c.ok) << c.lua;
        EXPECT_EQ(v, c.expected) << c.lua;
    }
    unsigned int u = 0;
    // Negative input wraps for the unsigned reader, 2^32 - 1 = 4294967295, while 4000000000 must
    // pass unchanged although it is larger than INT_MAX.
    ASSERT_TRUE(luaval_to_uint32(L, push("-1"), &u));
    EXPECT_EQ(u, 4294967295u);
    ASSERT_TRUE(luaval_to_uint32(L, push("4000000000"), &u));
    EXPECT_EQ(u, 4000000000u);
    long l = 0;
    // The value does not fit in 32 bits, so this shows that the reader does not pass through an
    // int; it needs a platform where long has 64 bits.
    ASSERT_TRUE(luaval_to_long(L, push("-5000000000"), &l));
    EXPECT_EQ(l, -5000000000L);
    ssize_t ss = 0;
    ASSERT_TRUE(luaval_to_ssize(L, push("42.7"), &ss));
    EXPECT_EQ(ss, 42);
    unsigned long ul = 0;
    // Too large a number stops at the maximum here too, instead of being reduced to its low bits.
    ASSERT_TRUE(luaval_to_ulong(L, push("1e30"), &ul));
    EXPECT_EQ(ul, ULONG_MAX);
    double d = 0;
    ASSERT_TRUE(luaval_to_number(L, push("'2.5'"), &d));
    EXPECT_DOUBLE_EQ(d, 2.5);
}

TEST_F(LuaConversionTest, zeroAndTextReadAsTheLibraryReadsThem) {
    struct Case {
        const char* lua;
        bool ok;
        double expected;  // 7 where the value stays as it was
    };
    // Lua's own number conversion returns 0 both for a true zero and for a failure, so a reader
    // may not judge success by the result alone. '0' and ' 0x0 ' must succeed with 0, while 'abc',
    // '' and '0 1', where text follows the number, must fail and leave the 7.
    const Case cases[] = {{"0", true, 0},          {"-0.0", true, 0},     {"'0'", true, 0},     {"' 0x0 '", true, 0},
                          {"'0x10'", true, 16},    {"'abc'", false, 7},   {"''", false, 7},     {"'0 1'", false, 7},
                          {"true", false, 7},      {"false", false, 7},   {"{}", false, 7},     {"nil", false, 7}};
    for (const auto& c : cases) {
        double d = 7;
        EXPECT_EQ(luaval_to_number(L, push(c.lua), &d), c.ok) << c.lua;
        EXPECT_EQ(d, c.expected) << c.lua;
        int i = 7;
        EXPECT_EQ(luaval_to_int32(L, push(c.lua), &i), c.ok) << c.lua;
        EXPECT_EQ(i, static_cast<int>(c.expected)) << c.lua;
    }
}

TEST_F(LuaConversionTest, booleansAndStringsFollowTheBindingChecks) {
    // Starts as true so that the false read from nil is visibly written and not left over. nil
    // counts as false, but the number 1 is refused even though Lua treats it as true in a
    // condition.
    bool b = true;
    EXPECT_TRUE(luaval_to_boolean(L, push("nil"), &b));
    EXPECT_FALSE(b);
    EXPECT_TRUE(luaval_to_boolean(L, push("true"), &b));
    EXPECT_TRUE(b);
    EXPECT_FALSE(luaval_to_boolean(L, push("1"), &b));

    std::string s = "old";
    // nil is accepted as the empty string and replaces the old text; it is not treated as a
    // failure that keeps it.
    EXPECT_TRUE(luaval_to_std_string(L, push("nil"), &s));
    EXPECT_EQ(s, "");
    EXPECT_TRUE(luaval_to_std_string(L, push("12"), &s));
    EXPECT_EQ(s, "12");
    // The doubled backslash leaves a Lua escape for a zero byte in the source, giving a string of
    // three bytes. The reader has to use the length Lua reports, because stopping at the zero
    // would return just "a".
    EXPECT_TRUE(luaval_to_std_string(L, push("'a\\0b'"), &s));
    // The length is given explicitly since building the expected string from the literal alone
    // would also stop at the zero byte.
    EXPECT_EQ(s, std::string("a\0b", 3));
    EXPECT_FALSE(luaval_to_std_string(L, push("{}"), &s));
}

TEST_F(LuaConversionTest, mat4NeedsExactlySixteenElements) {
    ge::Mat4 m;
    // The length is checked before the contents matter: 15 and 17 elements are both refused, so
    // extra elements are not silently ignored.
    EXPECT_FALSE(luaval_to_mat4(L, push("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15}"), &m));
    EXPECT_FALSE(luaval_to_mat4(L, push("{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17}"), &m));
    // An element that is no number does not refuse the matrix, it becomes 0. Lua counts from 1, so
    // the 'a' in fifth place is m[4] in C++ and m[5] again once written back.
    ASSERT_TRUE(luaval_to_mat4(L, push("{1,2,3,4,'a',6,7,8,9,10,11,12,13,14,15,16}"), &m));
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], i == 4 ? 0.0f : static_cast<float>(i + 1)) << i;

    mat4_to_luaval(L, m);
    EXPECT_TRUE(holds("m", "#m == 16 and m[1] == 1 and m[5] == 0 and m[16] == 16"));
}

TEST_F(LuaConversionTest, affineTransformNeedsEveryKeyAndRoundTrips) {
    ge::AffineTransform t{9, 9, 9, 9, 9, 9};
    // With ty missing the call returns false, yet the keys found have already been stored: a is 1,
    // tx is 5 and ty keeps its 9. After a failure the output may therefore be half new, and a
    // caller must not use it.
    EXPECT_FALSE(luaval_to_affinetransform(L, push("{a = 1, b = 2, c = 3, d = 4, tx = 5}"), &t));
    EXPECT_FLOAT_EQ(t.a, 1);
    EXPECT_FLOAT_EQ(t.tx, 5);
    EXPECT_FLOAT_EQ(t.ty, 9);

    // All six numbers are exact in a float, and those compared below differ from one another, so
    // swapped keys would show.
    const ge::AffineTransform written{1, 0.5f, -0.5f, 2, 120.25f, -64};
    affinetransform_to_luaval(L, written);
    ge::AffineTransform read{};
    ASSERT_TRUE(luaval_to_affinetransform(L, lua_gettop(L), &read));
    EXPECT_FLOAT_EQ(read.b, 0.5f);
    EXPECT_FLOAT_EQ(read.tx, 120.25f);
    EXPECT_FLOAT_EQ(read.ty, -64);
}

TEST_F(LuaConversionTest, arrayOfVec2AllocatesOnlyForElements) {
    ge::Vec2 sentinel;
    // Pointing at a local object makes it visible whether the reader replaced the pointer.
    ge::Vec2* points = &sentinel;
    int count = -1;
    // An empty table is a success that writes neither the pointer nor the count, so a caller has
    // to initialise both and may not rely on a count of 0 being stored.
    EXPECT_TRUE(luaval_to_array_of_vec2(L, push("{}"), &points, &count));
    EXPECT_EQ(points, &sentinel);
    EXPECT_EQ(count, -1);

    // One element that is no table refuses the whole list, and the caller's pointer stays as it
    // was, so there is nothing for the caller to free.
    EXPECT_FALSE(luaval_to_array_of_vec2(L, push("{{x = 1}, 5}"), &points, &count));
    EXPECT_EQ(points, &sentinel);

    // With at least one element the reader allocates the array and hands it over; the caller owns
    // it and has to free it with delete[], as the end of this test does.
    ASSERT_TRUE(luaval_to_array_of_vec2(L, push("{{x = 1, y = 2}, {x = 3}}"), &points, &count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(points[0], ge::Vec2(1, 2));
    EXPECT_EQ(points[1], ge::Vec2(3, 0));
    vec2_array_to_luaval(L, points, count);
    EXPECT_TRUE(holds("p", "#p == 2 and p[1].y == 2 and p[2].x == 3"));
    delete[] points;
}

TEST_F(LuaConversionTest, vectorReadersSkipElementsOfOtherTypes) {
    std::vector<std::string> strings;
    // true and {} are passed over and the rest closes up, so 'b' moves from fifth place in Lua to
    // index 2 here. Numbers count as text, which is why 2 arrives as "2". Positions in the result
    // therefore need not match those in the table.
    ASSERT_TRUE(luaval_to_std_vector_string(L, push("{'a', 2, true, {}, 'b'}"), &strings));
    EXPECT_EQ(strings, (std::vector<std::string>{"a", "2", "b"}));
    EXPECT_FALSE(luaval_to_std_vector_string(L, 40, &strings));
    std::vector<int> ints;
    // Numeric text is accepted and fractions are dropped, so 2.7 gives 2 and '3' gives 3, while
    // 'x' and false leave no zero in their place.
    ASSERT_TRUE(luaval_to_std_vector_int(L, push("{1, 'x', 2.7, '3', false}"), &ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 3}));
    std::vector<float> floats;
    ASSERT_TRUE(luaval_to_std_vector_float(L, push("{0.5, {}, -1}"), &floats));
    EXPECT_EQ(floats, (std::vector<float>{0.5f, -1.0f}));
    EXPECT_FALSE(luaval_to_std_vector_float(L, push("'0.5'"), &floats));

    std_vector_string_to_luaval(L, strings);
    // Three elements are still there after the refused read of index 40 above, so a failed call
    // did not clear the vector.
    EXPECT_TRUE(holds("s", "#s == 3 and s[2] == '2'"));
}

TEST_F(LuaConversionTest, tablesBecomeListsOrMapsOfValues) {
    ge::Value v;
    // Consecutive elements from 1 make a list, named keys a map. Numbers arrive as DOUBLE even
    // when they are whole, so code that tests the type for INT will not match a value that came
    // from Lua.
    ASSERT_TRUE(luaval_to_ccvalue(L, push("{1, 2, 'a', true}"), &v));
    ASSERT_EQ(v.getType(), ge::Value::Type::VECTOR);
    // This refers into v and is used only until v receives the next table below, which replaces
    // what it refers to.
    const ge::ValueVector& list = v.asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].getType(), ge::Value::Type::DOUBLE);
    EXPECT_DOUBLE_EQ(list[1].asDouble(), 2.0);
    EXPECT_EQ(list[2].getType(), ge::Value::Type::STRING);
    EXPECT_EQ(list[2].asString(), "a");
    EXPECT_EQ(list[3].getType(), ge::Value::Type::BOOL);
    EXPECT_TRUE(list[3].asBool());

    // The function stored under f has no engine counterpart and is left out, so two entries remain
    // of three.
    ASSERT_TRUE(luaval_to_ccvalue(L, push("{k = {1}, n = 'x', f = print}"), &v));
    ASSERT_EQ(v.getType(), ge::Value::Type::MAP);
    const ge::ValueMap& map = v.asValueMap();
    EXPECT_EQ(map.size(), 2u);
    ASSERT_EQ(map.at("k").getType(), ge::Value::Type::VECTOR);
    EXPECT_EQ(map.at("k").asValueVector().size(), 1u);

    // Other Lua types leave the output as it was.
    ge::Value kept(5);
    // The return value is true although nothing was converted. The preset is an INT, a type a Lua
    // number would not produce, so finding INT afterwards proves that the value was not touched.
    EXPECT_TRUE(luaval_to_ccvalue(L, push("print"), &kept));
    EXPECT_EQ(kept.asInt(), 5);
    EXPECT_TRUE(luaval_to_ccvalue(L, push("nil"), &kept));
    EXPECT_EQ(kept.getType(), ge::Value::Type::INT);
}

TEST_F(LuaConversionTest, listsSkipNilsAndMapsReadNumberKeysAsText) {
    ge::ValueVector list;
    // The function in the middle leaves no empty entry behind: 3 moves from third place to index 1
    // and the list has two elements.
    ASSERT_TRUE(luaval_to_ccvaluevector(L, push("{1, print, 3}"), &list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_DOUBLE_EQ(list[1].asDouble(), 3.0);
    EXPECT_FALSE(luaval_to_ccvaluevector(L, push("7"), &list));

    ge::ValueMap map;
    // Number keys turn into their text, 2 into "2" and 4.5 into "4.5", while the boolean key is
    // dropped; five entries become four.
    ASSERT_TRUE(luaval_to_ccvaluemap(L, push("{[2] = 'a', [3] = 'b', [4.5] = 'c', name = 'd', [true] = 'e'}"), &map));
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map.at("2").asString(), "a");
    EXPECT_EQ(map.at("4.5").asString(), "c");
    EXPECT_EQ(map.at("name").asString(), "d");

    ge::ValueMapIntKey intMap;
    // Text keys are read by their leading digits: '12abc' gives 12, and 'x', which has none, gives
    // 0. Different texts can therefore meet on the same number; the keys here are chosen so that
    // they do not.
    ASSERT_TRUE(luaval_to_ccvaluemapintkey(L, push("{['3'] = 'a', [7] = 'b', ['12abc'] = 'c', ['x'] = 'd'}"), &intMap));
    EXPECT_EQ(intMap.size(), 4u);
    EXPECT_EQ(intMap.at(3).asString(), "a");
    EXPECT_EQ(intMap.at(7).asString(), "b");
    EXPECT_EQ(intMap.at(12).asString(), "c");
    EXPECT_EQ(intMap.at(0).asString(), "d");
}

TEST_F(LuaConversionTest, selfHoldingAndVeryDeepTablesAreCutWithoutCrashing) {
    ge::Value v;
    // The table holds itself as its first element. That element is left out instead of being
    // followed for ever, so 5 moves up to index 0.
    ASSERT_TRUE(luaval_to_ccvalue(L, push("(function() local t = {}; t[1] = t; t[2] = 5; return t end)()"), &v));
    ASSERT_EQ(v.getType(), ge::Value::Type::VECTOR);
    ASSERT_EQ(v.asValueVector().size(), 1u);
    EXPECT_DOUBLE_EQ(v.asValueVector()[0].asDouble(), 5.0);

    ge::ValueMap map;
    // Builds a chain of 5000 nested tables, one k inside the other. Recursion without a limit
    // could use up the native stack, so the reader has to stop at some depth and still report
    // success.
    ASSERT_TRUE(luaval_to_ccvaluemap(
        L, push("(function() local t = {} local c = t for i = 1, 5000 do c.k = {} c = c.k end return t end)()"),
        &map));
    int depth = 0;
    const ge::ValueMap* level = &map;
    while (level->count("k")) {
        ++depth;
        level = &level->at("k").asValueMap();
    }
    // The bounds are wide on purpose: the chain must be kept for more than ten levels and must be
    // cut, but the exact limit may change without breaking this test.
    EXPECT_GT(depth, 10);
    EXPECT_LT(depth, 5000);
}

// A table shared at every level is small in Lua and doubles per level once copied: past a
// hundred thousand parts each reader refuses it whole and leaves its output as it was.
TEST_F(LuaConversionTest, sharedSubtablesPastTheValueBudgetAreRefusedWhole) {
    // Starts from {1} and wraps the same table twice per level, so Lua stores levels + 1 tables
    // while a copy needs 2^levels leaves. 20 levels are 21 tables in Lua and 1048576 leaves in
    // engine values.
    const char* const doubling = "(function(levels) local t = {1} for i = 1, levels do t = {t, t} end return t end)";
    ge::Value value(7);
    EXPECT_FALSE(luaval_to_ccvalue(L, push(std::string(doubling) + "(22)"), &value));
    EXPECT_EQ(value.asInt(), 7);
    ge::ValueVector list{ge::Value(1)};
    EXPECT_FALSE(luaval_to_ccvaluevector(L, push(std::string(doubling) + "(20)"), &list));
    EXPECT_EQ(list.size(), 1u);
    ge::ValueMap map{{"kept", ge::Value(1)}};
    // The shared table sits one level down here, so the budget has to cover the whole tree below a
    // key and not just the entries of the outer map.
    EXPECT_FALSE(luaval_to_ccvaluemap(L, push(std::string("{a = ") + doubling + "(20)}"), &map));
    EXPECT_EQ(map.count("kept"), 1u);
    ge::ValueMapIntKey intMap;
    EXPECT_FALSE(luaval_to_ccvaluemapintkey(L, push(std::string("{[1] = ") + doubling + "(20)}"), &intMap));
    lua_settop(L, 0);
    // The variadic reader takes its arguments from index 2, so the stack was emptied and a nil
    // stands in the object's place.
    lua_pushnil(L);
    push(std::string(doubling) + "(20)");
    ge::ValueVector arguments;
    EXPECT_FALSE(luavals_variadic_to_valuevector(L, 1, &arguments));

    // Under the budget the same shape converts whole: 2^14 leaves.
    ASSERT_TRUE(luaval_to_ccvalue(L, push(std::string(doubling) + "(14)"), &value));
    const ge::Value* leaf = &value;
    int levels = 0;
    // Follows the second element each time, which would be missing if the copy had been cut short.
    // A pair has size 2 and the innermost {1} has size 1, so the walk stops after 14 steps at the
    // list holding the number.
    while (leaf->getType() == ge::Value::Type::VECTOR && leaf->asValueVector().size() == 2) {
        leaf = &leaf->asValueVector()[1];
        ++levels;
    }
    EXPECT_EQ(levels, 14);
    ASSERT_EQ(leaf->getType(), ge::Value::Type::VECTOR);
    EXPECT_DOUBLE_EQ(leaf->asValueVector()[0].asDouble(), 1.0);
}

TEST_F(LuaConversionTest, variadicArgumentsFromIndexTwo) {
    lua_pushnil(L);  // the object
    lua_pushnumber(L, 1);
    lua_pushstring(L, "two");
    push("{3}");
    ge::ValueVector list;
    // The count excludes the object in slot 1, so 3 covers slots 2 to 4 and the string in slot 3
    // becomes list[1].
    ASSERT_TRUE(luavals_variadic_to_valuevector(L, 3, &list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[2].getType(), ge::Value::Type::VECTOR);
    ge::ValueVector none;
    // No arguments is reported as false, the same answer as a failed conversion, so a caller that
    // permits an empty call has to check the count itself.
    EXPECT_FALSE(luavals_variadic_to_valuevector(L, 0, &none));
    EXPECT_TRUE(none.empty());
}

TEST_F(LuaConversionTest, valuesGoToLuaByTheirTypeTag) {
    const int top = lua_gettop(L);
    // An empty value and a byte push nothing at all, not even nil. Code that converts a single
    // value cannot assume that the stack has grown by one.
    ccvalue_to_luaval(L, ge::Value());
    ccvalue_to_luaval(L, ge::Value(static_cast<unsigned char>(7)));
    EXPECT_EQ(lua_gettop(L), top);

    // Six values become four: the empty one and the byte are skipped without using up an index, so
    // "a" follows 1 directly as l[2] and the length operator stays reliable.
    ge::ValueVector list{ge::Value(1), ge::Value(), ge::Value("a"), ge::Value(static_cast<unsigned char>(2)),
                         ge::Value(2.5f), ge::Value(true)};
    ccvaluevector_to_luaval(L, list);
    EXPECT_TRUE(holds("l", "#l == 4 and l[1] == 1 and l[2] == 'a' and l[3] == 2.5 and l[4] == true"));

    ge::ValueMapIntKey intMap;
    // Integer keys are written as text, so a script finds this entry under '3' and gets nil for
    // the number 3. The nested map at the end of this test follows the same rule.
    intMap[3] = ge::Value("x");
    intMap[-2] = ge::Value(ge::ValueVector{ge::Value(1.0)});
    ccvaluemapintkey_to_luaval(L, intMap);
    EXPECT_TRUE(holds("im", "im['3'] == 'x' and im[3] == nil and im['-2'][1] == 1"));

    ge::ValueMap map;
    map["n"] = ge::Value(2.0);
    map["skip"] = ge::Value();
    map["m"] = ge::Value(intMap);
    ccvaluemap_to_luaval(L, map);
    EXPECT_TRUE(holds("mp", "mp.n == 2 and mp.skip == nil and mp.m['3'] == 'x'"));
}

TEST_F(LuaConversionTest, fontDefinitionWithOnlyShadowEnabledGetsTheShadowDefaults) {
    ge::FontDefinition def;
    ASSERT_TRUE(luaval_to_fontdefinition(L, push("{shadowEnabled = true}"), &def));
    EXPECT_TRUE(def.shadow.shadowEnabled);
    // Switching the shadow on without details must still give a visible one, hence the offset of 5
    // by 5 with full opacity, while the stroke stays off because it was not asked for.
    EXPECT_EQ(def.shadow.shadowOffset, ge::Size(5, 5));
    EXPECT_FLOAT_EQ(def.shadow.shadowBlur, 1);
    EXPECT_FLOAT_EQ(def.shadow.shadowOpacity, 1);
    EXPECT_EQ(def.fontName, "");
    EXPECT_EQ(def.fontSize, 32);
    EXPECT_EQ(def.fontFillColor, ge::Color3B(255, 255, 255));
    EXPECT_FALSE(def.stroke.strokeEnabled);

    // def is reused with its shadow still on, which shows that the reader resets what the new
    // table does not mention. A number is not taken as a font name and gives "", although the
    // plain string reader accepts 12 as "12".
    ASSERT_TRUE(luaval_to_fontdefinition(L, push("{fontName = 12, strokeEnabled = true}"), &def));
    EXPECT_EQ(def.fontName, "");
    EXPECT_FALSE(def.shadow.shadowEnabled);
    EXPECT_TRUE(def.stroke.strokeEnabled);
    EXPECT_FLOAT_EQ(def.stroke.strokeSize, 1);
    EXPECT_EQ(def.stroke.strokeColor, ge::Color3B(0, 0, 255));

    EXPECT_FALSE(luaval_to_fontdefinition(L, push("'Arial'"), &def));
}

TEST_F(LuaConversionTest, fontDefinitionRoundTripsThroughLua) {
    // One effect is on and the other off in each round, so mixing up the two flags would fail. The
    // details of both are compared either way, which means those of a switched-off effect have to
    // travel as well.
    for (bool stroke : {true, false}) {
        ge::FontDefinition written;
        written.fontName = "lanting_hei_gbk.ttf";
        // The values differ from the fallbacks seen above, 24 against 32 and an offset of (2, -3)
        // against (5, 5), so a key lost on the way cannot pass unnoticed by falling back to an
        // equal default.
        written.fontSize = 24;
        written.alignment = ge::TextHAlignment::RIGHT;
        written.vertAlignment = ge::TextVAlignment::BOTTOM;
        written.dimensions = ge::Size(200, 40);
        written.fontFillColor = ge::Color3B(10, 20, 30);
        written.shadow.shadowEnabled = !stroke;
        written.shadow.shadowOffset = ge::Size(2, -3);
        written.shadow.shadowBlur = 0.5f;
        written.shadow.shadowOpacity = 0.75f;
        written.stroke.strokeEnabled = stroke;
        written.stroke.strokeColor = ge::Color3B(1, 2, 3);
        written.stroke.strokeSize = 2.5f;

        fontdefinition_to_luaval(L, written);
        ge::FontDefinition read;
        ASSERT_TRUE(luaval_to_fontdefinition(L, lua_gettop(L), &read));
        EXPECT_EQ(read.stroke.strokeEnabled, stroke);
        EXPECT_EQ(read.shadow.shadowEnabled, !stroke);
        EXPECT_EQ(read.fontName, written.fontName);
        EXPECT_EQ(read.fontSize, 24);
        EXPECT_EQ(read.alignment, ge::TextHAlignment::RIGHT);
        EXPECT_EQ(read.vertAlignment, ge::TextVAlignment::BOTTOM);
        EXPECT_EQ(read.dimensions, written.dimensions);
        EXPECT_EQ(read.fontFillColor, written.fontFillColor);
        EXPECT_EQ(read.shadow.shadowOffset, written.shadow.shadowOffset);
        EXPECT_FLOAT_EQ(read.shadow.shadowOpacity, 0.75f);
        EXPECT_EQ(read.stroke.strokeColor, written.stroke.strokeColor);
        EXPECT_FLOAT_EQ(read.stroke.strokeSize, 2.5f);
        lua_settop(L, 0);
    }
}

TEST_F(LuaConversionTest, ttfConfigReadsFieldsWithTheirFallbacks) {
    ge::TTFConfig config;
    ASSERT_TRUE(luaval_to_ttfconfig(L, push("{}"), &config));
    EXPECT_EQ(config.fontFilePath, "");
    EXPECT_EQ(config.fontSize, 0);
    EXPECT_EQ(config.glyphs, ge::GlyphCollection::NEHE);
    // Compares text and not addresses; a table without custom glyphs gives an empty string here
    // and not a null pointer.
    EXPECT_STREQ(config.customGlyphs, "");
    EXPECT_FALSE(config.distanceFieldEnabled);
    EXPECT_EQ(config.outlineSize, 0);

    // distanceFieldEnabled takes just a real boolean, so 1 reads as false although it is true in a
    // Lua condition. The font size loses its fraction, 20.9 to 20, and glyphs is the number of the
    // enumerator.
    ASSERT_TRUE(luaval_to_ttfconfig(
        L, push("{fontFilePath = 'a.ttf', fontSize = 20.9, glyphs = 3, customGlyphs = 'xyz', distanceFieldEnabled = 1, outlineSize = 2}"),
        &config));
    EXPECT_EQ(config.fontFilePath, "a.ttf");
    EXPECT_EQ(config.fontSize, 20);
    EXPECT_EQ(config.glyphs, ge::GlyphCollection::CUSTOM);
    EXPECT_STREQ(config.customGlyphs, "xyz");
    EXPECT_FALSE(config.distanceFieldEnabled);
    EXPECT_EQ(config.outlineSize, 2);

    // 99 matches no enumerator and falls back to NEHE, so an arbitrary number from a script does
    // not end up in the enum.
    ASSERT_TRUE(luaval_to_ttfconfig(L, push("{glyphs = 99, distanceFieldEnabled = true}"), &config));
    EXPECT_EQ(config.glyphs, ge::GlyphCollection::NEHE);
    EXPECT_TRUE(config.distanceFieldEnabled);
    EXPECT_FALSE(luaval_to_ttfconfig(L, push("3"), &config));

    ge::TTFConfig written("f.ttf", 18, ge::GlyphCollection::ASCII);
    ttfconfig_to_luaval(L, written);
    EXPECT_TRUE(holds("t", "t.fontFilePath == 'f.ttf' and t.fontSize == 18 and t.glyphs == 2 and "
                           "t.customGlyphs == '' and t.distanceFieldEnabled == false and t.outlineSize == 0"));
}

TEST_F(LuaConversionTest, writersUseTheFixedKeys) {
    // holds stores every table under the same global v and takes it off the stack, so each check
    // sees only the writer directly before it.
    vec2_to_luaval(L, ge::Vec2(1, 2));
    EXPECT_TRUE(holds("v", "v.x == 1 and v.y == 2"));
    vec3_to_luaval(L, ge::Vec3(1, 2, 3));
    EXPECT_TRUE(holds("v", "v.z == 3"));
    vec4_to_luaval(L, ge::Vec4(1, 2, 3, 4));
    EXPECT_TRUE(holds("v", "v.w == 4"));
    quaternion_to_luaval(L, ge::Quaternion(0, 0, 0, 1));
    EXPECT_TRUE(holds("v", "v.x == 0 and v.w == 1"));
    size_to_luaval(L, ge::Size(3, 4));
    EXPECT_TRUE(holds("v", "v.width == 3 and v.height == 4"));
    rect_to_luaval(L, ge::Rect(1, 2, 3, 4));
    EXPECT_TRUE(holds("v", "v.x == 1 and v.y == 2 and v.width == 3 and v.height == 4"));
    color3b_to_luaval(L, ge::Color3B(255, 0, 7));
    EXPECT_TRUE(holds("v", "v.r == 255 and v.g == 0 and v.b == 7"));
    color4b_to_luaval(L, ge::Color4B(1, 2, 3, 200));
    EXPECT_TRUE(holds("v", "v.a == 200"));
    color4f_to_luaval(L, ge::Color4F(0.5f, 0, 0, 1));
    EXPECT_TRUE(holds("v", "v.r == 0.5 and v.a == 1"));
    // 0x0303 is 3 * 256 + 3 = 771; the factors go to scripts as plain numbers under the keys the
    // reader uses.
    blendfunc_to_luaval(L, ge::BlendFunc{1, 0x0303});
    EXPECT_TRUE(holds("v", "v.src == 1 and v.dst == 771"));
    physics_material_to_luaval(L, ge::PhysicsMaterial(1, 0.5f, 0.25f));
    EXPECT_TRUE(holds("v", "v.density == 1 and v.restitution == 0.5 and v.friction == 0.25"));

    ge::Uniform uniform;
    uniform.location = 3;
    uniform.size = 1;
    // Types are passed as their raw number, so 0x8B5C has to appear in Lua as 35676, and 0x1406
    // below as 5126.
    uniform.type = 0x8B5C;
    uniform.name = "GE_MVPMatrix";
    uniform_to_luaval(L, uniform);
    EXPECT_TRUE(holds("v", "v.location == 3 and v.size == 1 and v.type == 35676 and v.name == 'GE_MVPMatrix'"));
    ge::VertexAttrib attrib;
    attrib.index = 2;
    attrib.size = 2;
    attrib.type = 0x1406;
    attrib.name = "a_texCoord";
    vertexattrib_to_luaval(L, attrib);
    EXPECT_TRUE(holds("v", "v.index == 2 and v.type == 5126 and v.name == 'a_texCoord'"));

    const int top = lua_gettop(L);
    // With a null state the writer returns quietly, and the real state beside it must be
    // unchanged.
    vec2_to_luaval(nullptr, ge::Vec2());
    EXPECT_EQ(lua_gettop(L), top);
}

// The public constructor lets the test make a bare shape with new, without any geometry.
struct TestShape : ge::PhysicsShape {
    TestShape() = default;
};

TEST_F(LuaConversionTest, physicsRecordsGoToLuaTables) {
    const int top = lua_gettop(L);
    // A null contact pushes nothing, not nil, so the stack height stays the same.
    physics_contactdata_to_luaval(L, nullptr);
    EXPECT_EQ(lua_gettop(L), top);

    ge::PhysicsContactData contact;
    contact.points[0] = ge::Vec2(1, 2);
    contact.points[1] = ge::Vec2(3, 4);
    contact.count = 2;
    contact.normal = ge::Vec2(0, 1);
    physics_contactdata_to_luaval(L, &contact);
    EXPECT_TRUE(holds("c", "#c.points == 2 and c.points[2].y == 4 and c.normal.y == 1 and c.POINT_MAX == 4"));
    // The count claims more points than the record can hold. The writer stops at four, the number
    // it reports as POINT_MAX; trusting the count would read far behind the array.
    contact.count = 99;
    physics_contactdata_to_luaval(L, &contact);
    EXPECT_TRUE(holds("c", "#c.points == 4"));

    ge::PhysicsRayCastInfo info;
    info.start = ge::Vec2(0, 0);
    info.end = ge::Vec2(10, 0);
    info.contact = ge::Vec2(4, 0);
    info.normal = ge::Vec2(-1, 0);
    info.fraction = 0.4f;
    physics_raycastinfo_to_luaval(L, info);
    // The end point is called ended because end is a reserved word in Lua and r.end would not
    // compile. The fraction is a float widened to a double, so 0.4 is compared with a tolerance.
    EXPECT_TRUE(holds("r", "r.shape == nil and r.ended.x == 10 and r.contact.x == 4 and r.normal.x == -1 "
                           "and math.abs(r.fraction - 0.4) < 1e-6"));

    // The class has to exist in Lua before a shape can be pushed under it. First the type name is
    // made known, then the global scope and ge are opened, and the class goes inside; every begin
    // needs its end, since an open module stays on the stack.
    tolua_usertype(L, "ge.PhysicsShape");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "ge", 0);
    tolua_beginmodule(L, "ge");
    tolua_cclass(L, "PhysicsShape", "ge.PhysicsShape", "ge.Ref", nullptr);
    tolua_endmodule(L);
    tolua_endmodule(L);
    auto* shape = new TestShape();
    info.shape = shape;
    physics_raycastinfo_to_luaval(L, info);
    EXPECT_TRUE(holds("r", "tolua.type(r.shape) == 'ge.PhysicsShape'"));
    lua_settop(L, 0);
    // new left the test with a reference of its own, which is given up only after the record with
    // the shape has been checked.
    shape->release();
}

TEST_F(LuaConversionTest, objectsConvertByTypeAndDeadOnesAreRefused) {
    auto* node = new TestNode();
    auto* sprite = new TestSprite();
    // Links the C++ type to its class, so the sprite is pushed as ge.Sprite although the call
    // below says ge.Node. The failed and successful casts that follow depend on this.
    ge::registerLuaType(typeid(TestSprite).name(), "Sprite", "ge.Sprite");
    object_to_luaval(L, "ge.Node", node);
    object_to_luaval(L, "ge.Node", sprite);
    // A null object still takes a slot. The stack is now node at 1, sprite at 2, the null at 3 and
    // a number at 4, with nothing at 5; the checks below use these fixed indexes.
    object_to_luaval<TestNode>(L, "ge.Node", nullptr);
    lua_pushnumber(L, 3);

    TestNode* out = nullptr;
    ASSERT_TRUE(luaval_to_object(L, 1, "ge.Node", &out));
    EXPECT_EQ(out, node);
    ASSERT_TRUE(luaval_to_object(L, 2, "ge.Node", &out));
    EXPECT_EQ(out, sprite);
    EXPECT_FALSE(luaval_to_object(L, 1, "ge.Sprite", &out));
    TestSprite* narrower = nullptr;
    // The Lua class check passes, since the value is a ge.Node, but the output pointer is of a
    // narrower type. The reader has to check the real C++ type as well, or a plain node would be
    // handled as a sprite.
    EXPECT_FALSE(luaval_to_object(L, 1, "ge.Node", &narrower)) << "a node is not cast to a sprite";
    EXPECT_EQ(narrower, nullptr);
    ASSERT_TRUE(luaval_to_object(L, 2, "ge.Node", &narrower));
    EXPECT_EQ(narrower, sprite);
    // Set to something else first, so that the null read from slot 3 is seen to be written: null
    // is a valid result with a true return, and callers have to test the pointer separately.
    out = node;
    ASSERT_TRUE(luaval_to_object(L, 3, "ge.Node", &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(luaval_to_object(L, 4, "ge.Node", &out));
    // A missing argument is refused, unlike the null in slot 3. The type check below can allow it
    // through its last argument, but that permission does not excuse a wrong type such as the
    // number in slot 4.
    EXPECT_FALSE(luaval_to_object(L, 5, "ge.Node", &out));
    EXPECT_TRUE(luaval_is_usertype(L, 5, "ge.Node", 1));
    EXPECT_FALSE(luaval_is_usertype(L, 5, "ge.Node", 0));
    EXPECT_FALSE(luaval_is_usertype(L, 4, "ge.Node", 1));

    // Drops the reference from new and so destroys the node while its user object is still at
    // index 1, the situation of a script that keeps an object too long.
    node->release();
    testing::internal::CaptureStderr();
    // A different live pointer is placed in out, so the check below shows that a refusal neither
    // clears nor replaces it.
    out = sprite;
    EXPECT_FALSE(luaval_to_object(L, 1, "ge.Node", &out));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, sprite);
    // The text stops before the line number, so edits to the header do not break this test.
    EXPECT_NE(logged.find("lua: ERROR: File LuaBasicConversions.h: Line: "), std::string::npos) << logged;
    EXPECT_NE(logged.find("Function: luaval_to_object"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Invalid Native Object"), std::string::npos) << logged;
    lua_settop(L, 0);
    sprite->release();
}

// Its type is never registered, so the list writer finds no class for it.
struct UnboundNode : TestNode {
    UnboundNode() = default;
};

TEST_F(LuaConversionTest, objectListsStayDenseWithoutUnboundClasses) {
    ge::registerLuaType(typeid(TestNode).name(), "Node", "ge.Node");
    ge::registerLuaType(typeid(TestSprite).name(), "Sprite", "ge.Sprite");
    ge::Vector<TestNode*> list;
    auto* a = new TestNode();
    auto* hidden = new UnboundNode();
    auto* b = new TestSprite();
    list.pushBack(a);
    list.pushBack(hidden);
    list.pushBack(b);
    ccvector_to_luaval(L, list);
    // The unregistered object stood in the middle. It has to leave no gap, because a nil at that
    // place would make the length and any loop over the list unreliable.
    EXPECT_TRUE(holds("list", "#list == 2 and tolua.type(list[1]) == 'ge.Node' and tolua.type(list[2]) == 'ge.Sprite'"));
    // The list is emptied before the test gives up its own references, so it holds no pointer to a
    // destroyed object.
    list.clear();
    a->release();
    hidden->release();
    b->release();
}

} // namespace
