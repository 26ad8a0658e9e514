// Draw nodes fed from scripts (point lists by count and as point arrays) and setBlendFunc on the
// classes that blend: what is drawn or set, what a value that does not convert leaves, and the
// count errors.
#include "LuaGLTestSupport.h"

#include <string>
#include <vector>

#include "2d/node/LayerColor.h"
#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "math/BlendFunc.h"

namespace {

// The tests share the draw node as node in C++ and dn in Lua, so they can draw from a script and
// then read the vertex counts natively. The node keeps what was drawn, so a test clears it between
// two counts.
class LuaDrawNodeBindingsTest : public luatest::LuaGLFixture {
protected:
    void SetUp() override {
        LuaGLFixture::SetUp();
        node = ge::DrawNode::create();
        setGlobal("dn", node, "ge.DrawNode");
        ASSERT_EQ(run("pts4 = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}, {x = 0, y = 10}}\n"
                      "red = {r = 1, g = 0, b = 0, a = 1}"),
                  "");
    }

    // Holding the three counts together makes a check also show that nothing landed in the other
    // two buffers.
    struct Counts {
        int triangles, points, lines;
        bool operator==(const Counts& o) const {
            return triangles == o.triangles && points == o.points && lines == o.lines;
        }
    };
    Counts counts() const {
        return {node->getTriangleVertexCount(), node->getPointVertexCount(), node->getLineVertexCount()};
    }

    ge::DrawNode* node = nullptr;
};

TEST_F(LuaDrawNodeBindingsTest, theCountDecidesHowManyPointsAreDrawn) {
    // pts4 holds four points but the count is 3, so one triangle comes out and (0, 10) is left
    // out.
    ASSERT_EQ(run("dn:drawSolidPoly(pts4, 3, red)"), "");
    ASSERT_EQ(node->getTriangleVertexCount(), 3);
    const ge::TexturedVertex2D* v = node->getTriangleVertices();
    const float expected[3][2] = {{0, 0}, {10, 0}, {10, 10}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].colors.r, 255) << i;
    }
    node->clear();
    ASSERT_EQ(run("dn:drawPoints(pts4, 2, red)"), "");
    EXPECT_EQ(counts(), (Counts{0, 2, 0}));
}

TEST_F(LuaDrawNodeBindingsTest, callsThatCannotReadTheirValuesDrawNothingAndReturnNothing) {
    // The rows have the right number of arguments, so they are ignored without an error, unlike
    // the wrong counts tested further down. One bad entry discards the whole list: in {{x = 1}, 5}
    // the good first point is not drawn either.
    const char* cases[] = {
        "return dn:drawPoly(pts4, 5, true, red)",  // a fifth entry that is no point
        "return dn:drawPolygon(pts4, 0, red, 1, red)",
        "return dn:drawPolygon(pts4, -2, red, 1, red)",
        "return dn:drawSolidPoly(pts4, 3, 'red')",
        "return dn:drawSolidPoly({{x = 1}, 5}, 2, red)",
        "return dn:drawSolidPoly('pts', 3, red)",
        "return dn:drawPoly(pts4, 4, 1, red)",  // the closed flag must be a boolean
        "return dn:drawPolygon(pts4, 3, red, 'wide', red)",
        "return dn:drawPoints(pts4, 'all', red)",
        "return dn:drawCardinalSpline(pts4, 'tight', 8, red)",
        "return dn:drawCardinalSpline({{x = 1, y = 1}, 7}, 0.5, 8, red)",
        "return dn:drawCatmullRom('pts', 8, red)",
    };
    for (const char* code : cases) {
        const int top = lua_gettop(L);
        // luaL_dostring leaves all return values on the stack, so even a returned nil would raise
        // the top above its old height.
        ASSERT_EQ(luaL_dostring(L, code), 0) << code << ": " << lua_tostring(L, -1);
        EXPECT_EQ(lua_gettop(L), top) << code;
        lua_settop(L, 0);
        EXPECT_EQ(counts(), (Counts{0, 0, 0})) << code;
    }
}

TEST_F(LuaDrawNodeBindingsTest, polygonsLinesAndSplinesReachTheNode) {
    ASSERT_EQ(run("dn:drawPolygon(pts4, 4, red, 0, red)"), "");
    EXPECT_EQ(counts(), (Counts{6, 0, 0}));  // a fan of two triangles, no border
    node->clear();
    ASSERT_EQ(run("dn:drawPoly(pts4, 4, false, red)"), "");
    // Four open points have 3 segments of 2 vertices, 6 in all; three closed points also have 3,
    // so the clear in between is what tells the two results apart.
    EXPECT_EQ(counts(), (Counts{0, 0, 6}));
    node->clear();
    ASSERT_EQ(run("dn:drawPoly(pts4, 3, true, red)"), "");
    EXPECT_EQ(counts(), (Counts{0, 0, 6}));
    node->clear();
    ASSERT_EQ(run("dn:drawCardinalSpline(pts4, 0.5, 8, red)"), "");
    const int spline = node->getLineVertexCount();
    EXPECT_GT(spline, 0);
    node->clear();
    ASSERT_EQ(run("dn:drawCatmullRom(pts4, 8, red)"), "");
    EXPECT_EQ(node->getLineVertexCount(), spline);  // the same curve at tension 0.5
}

TEST_F(LuaDrawNodeBindingsTest, wrongCountsRaiseTheirTexts) {
    // Self is not counted, so dn:drawPolygon(pts4, 3, red, 1) reports 4. The texts are compared to
    // the last character, with the space before the newline where a function has one; endsWith
    // leaves room for what Lua puts in front.
    const std::pair<const char*, const char*> cases[] = {
        {"dn:drawPolygon(pts4, 3, red, 1)", "ge.DrawNode:drawPolygon has wrong number of arguments: 4, was expecting 5\n"},
        {"dn:drawSolidPoly(pts4, 3)", "ge.DrawNode:drawSolidPoly has wrong number of arguments: 2, was expecting 3 \n"},
        {"dn:drawPoly(pts4, 3, red)", "ge.DrawNode:drawPoly has wrong number of arguments: 3, was expecting 4 \n"},
        {"dn:drawPoints(pts4)", "ge.DrawNode:drawPoints has wrong number of arguments: 1, was expecting 3 \n"},
        {"dn:drawCardinalSpline(pts4, 1, red)",
         "ge.DrawNode:drawCardinalSpline has wrong number of arguments: 3, was expecting 4 \n"},
        {"dn:drawCatmullRom(pts4, 1, red, 1)",
         "ge.DrawNode:drawCatmullRom has wrong number of arguments: 4, was expecting 3 \n"},
        {"ge.DrawNode.drawSolidPoly(ge.Node:create(), pts4, 3, red)",
         "invalid 'self' in function 'lua_ge_DrawNode_drawSolidPoly'"},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.first);
        EXPECT_TRUE(endsWith(error, c.second)) << c.first << "\n" << error;
    }
    EXPECT_EQ(counts(), (Counts{0, 0, 0}));
}

// The public default constructor lets the test use new and then initWithTexture.
struct TestAtlasNode : ge::AtlasNode {
    TestAtlasNode() = default;
};

TEST_F(LuaDrawNodeBindingsTest, setBlendFuncTakesTwoIntegerFactorsOnEveryBlendingClass) {
    ge::Texture2D* texture = solidTexture(2, 2, 255, 255, 255);
    // new gives a reference the test owns; autorelease hands it over once initialisation has
    // succeeded, so nothing here may release it again.
    auto* atlas = new TestAtlasNode();
    ASSERT_TRUE(atlas->initWithTexture(texture, 1, 1, 1));
    atlas->autorelease();
    struct Case {
        const char* type;
        ge::Node* object;
        // Each row brings a captureless lambda, as a plain function pointer, that casts the node
        // to the class it was created as or a base of it; the static_cast is unchecked, so getter
        // and object must match.
        ge::BlendFunc (*blend)(ge::Node*);
    };
    const Case cases[] = {
        {"ge.DrawNode", node, [](ge::Node* n) { return static_cast<ge::DrawNode*>(n)->getBlendFunc(); }},
        {"ge.Sprite", ge::Sprite::createWithTexture(texture),
         [](ge::Node* n) { return static_cast<ge::Sprite*>(n)->getBlendFunc(); }},
        {"ge.LayerColor", ge::LayerColor::create(),
         [](ge::Node* n) { return static_cast<ge::LayerColor*>(n)->getBlendFunc(); }},
        {"ge.SpriteBatchNode", ge::SpriteBatchNode::createWithTexture(texture),
         [](ge::Node* n) { return static_cast<ge::SpriteBatchNode*>(n)->getBlendFunc(); }},
        {"ge.MotionStreak", ge::MotionStreak::create(1, 1, 4, ge::Color3B(255, 255, 255), texture),
         [](ge::Node* n) { return static_cast<ge::MotionStreak*>(n)->getBlendFunc(); }},
        {"ge.AtlasNode", atlas, [](ge::Node* n) { return static_cast<ge::AtlasNode*>(n)->getBlendFunc(); }},
        {"ge.ParticleBatchNode", ge::ParticleBatchNode::createWithTexture(texture),
         [](ge::Node* n) { return static_cast<ge::ParticleBatchNode*>(n)->getBlendFunc(); }},
        {"ge.ParticleSystem", ge::ParticleSystemQuad::createWithTotalParticles(4),
         [](ge::Node* n) { return static_cast<ge::ParticleSystem*>(n)->getBlendFunc(); }},
    };
    for (const Case& c : cases) {
        // A failed creation is caught before its null goes to Lua or through the getter.
        ASSERT_NE(c.object, nullptr) << c.type;
        setGlobal("o", c.object, c.type);
        ASSERT_EQ(run("o:setBlendFunc(770, 1)"), "") << c.type;
        EXPECT_EQ(c.blend(c.object), (ge::BlendFunc{770, 1})) << c.type;
        // Neither factor is applied when one fails to convert: taking over just the good one would
        // turn the second factor into 0 in the second call.
        ASSERT_EQ(run("o:setBlendFunc(770, 'x') o:setBlendFunc({}, 0)"), "") << c.type;
        EXPECT_EQ(c.blend(c.object), (ge::BlendFunc{770, 1})) << c.type;
        // The suffix leaves out the class name so that one text fits all rows.
        EXPECT_TRUE(endsWith(run("o:setBlendFunc(1, 2, 3)"),
                             "'setBlendFunc' has wrong number of arguments: 3, was expecting 2\n"))
            << c.type;
        EXPECT_EQ(c.blend(c.object), (ge::BlendFunc{770, 1})) << c.type;
    }
}

} // namespace
