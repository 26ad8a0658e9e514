// "ge.DrawPrimitives" from scripts on a real GL context, with identity matrices (points are in
// clip space of a 16 x 16 framebuffer): what each entry draws, the counted point lists, the
// optional scales, the current colour, point tables missing a field, and the argument errors.
#include "LuaGLTestSupport.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "2d/effects/DrawPrimitives.h"
#include "engine/renderer/GLCallLog.h"

namespace {

using gltest::GLCallLog;

class LuaDrawPrimitivesBindingsTest : public luatest::LuaGLFixture {
protected:
    void SetUp() override {
        LuaGLFixture::SetUp();
        if (HasFatalFailure()) return;
        setUpRenderer();
        ge::DrawPrimitives::drawColor4F(1, 1, 1, 1);
        ge::DrawPrimitives::setPointSize(1);
        ASSERT_EQ(run("dp = ge.DrawPrimitives"), "");
    }
    void TearDown() override {
        ge::DrawPrimitives::releaseShader();
        LuaGLFixture::TearDown();
    }

    // The glDrawArrays calls the chunk makes.
    std::vector<std::string> draws(const std::string& code, std::string* error = nullptr) {
        GLCallLog::start();
        const std::string e = run(code);
        GLCallLog::stop();
        if (error) *error = e;
        else EXPECT_EQ(e, "") << code;
        return GLCallLog::callsOf("glDrawArrays");
    }

    static std::string drawArrays(GLenum mode, int count) {
        return "glDrawArrays(" + std::to_string(mode) + ", 0, " + std::to_string(count) + ")";
    }

    // Columns and rows holding a lit pixel: {minX, maxX, minY, maxY}.
    std::array<int, 4> litBox() const {
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::array<int, 4> box{kSize, -1, kSize, -1};
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (rgba[(y * kSize + x) * 4] == 0) continue;
                box = {std::min(box[0], x), std::max(box[1], x), std::min(box[2], y), std::max(box[3], y)};
            }
        }
        return box;
    }
};

TEST_F(LuaDrawPrimitivesBindingsTest, eachEntryDrawsItsPrimitive) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"dp.drawPoint({x = 0, y = 0})", {drawArrays(GL_POINTS, 1)}},
        {"dp.drawPoints({{x = 0, y = 0}, {x = 1}, {y = 1}, 'unread'}, 3)", {drawArrays(GL_POINTS, 3)}},
        {"dp.drawLine({x = 0, y = 0}, {x = 1, y = 1})", {drawArrays(GL_LINES, 2)}},
        {"dp.drawRect({x = 0, y = 0}, {x = 1, y = 1})", std::vector<std::string>(4, drawArrays(GL_LINES, 2))},
        {"dp.drawSolidRect({x = 0, y = 0}, {x = 1, y = 1}, {r = 1, g = 0, b = 0, a = 1})",
         {drawArrays(GL_TRIANGLE_FAN, 4)}},
        {"dp.drawPoly({{x = 0}, {x = 1}, {y = 1}}, 3, true)", {drawArrays(GL_LINE_LOOP, 3)}},
        {"dp.drawPoly({{x = 0}, {x = 1}, {y = 1}}, 2, nil)", {drawArrays(GL_LINE_STRIP, 2)}},
        {"dp.drawSolidPoly({{x = 0}, {x = 1}, {y = 1}}, 3, {r = 1, a = 1})", {drawArrays(GL_TRIANGLE_FAN, 3)}},
        {"dp.drawCircle({x = 0, y = 0}, 0.5, 0, 10, true)", {drawArrays(GL_LINE_STRIP, 12)}},
        {"dp.drawSolidCircle({x = 0, y = 0}, 0.5, 0, 10, 2)", {drawArrays(GL_TRIANGLE_FAN, 11)}},
        {"dp.drawQuadBezier({x = 0}, {x = 0.5, y = 1}, {x = 1}, 8)", {drawArrays(GL_LINE_STRIP, 9)}},
        {"dp.drawCubicBezier({x = 0}, {y = 1}, {x = 1, y = 1}, {x = 1}, 8)", {drawArrays(GL_LINE_STRIP, 9)}},
        {"dp.drawCatmullRom({{x = -1}, {y = 1}, {x = 1}}, 6)", {drawArrays(GL_LINE_STRIP, 7)}},
        {"dp.drawCardinalSpline({{x = -1}, {y = 1}, {x = 1}}, 0.2, '12')", {drawArrays(GL_LINE_STRIP, 13)}},
        // Nothing asked for, or nothing to draw from: no call and no error.
        {"dp.drawPoints('anything', 0)", {}},
        {"dp.drawPoints(nil, 0)", {}},
        {"dp.drawPoly(7, 0, false)", {}},
        {"dp.drawSolidPoly({}, 0, {})", {}},
        {"dp.drawCatmullRom({}, 6)", {}},
        {"dp.drawCardinalSpline({{x = 0}, 'not a point'}, 0.5, 6)", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(draws(c.first), c.second) << c.first;
}

TEST_F(LuaDrawPrimitivesBindingsTest, wrongArgumentListsRaiseTheEntrysError) {
    const std::pair<const char*, const char*> cases[] = {
        // Counted lists: raised at the first missing entry, before anything is drawn.
        {"dp.drawPoly({{x = 0}, {x = 1}}, 3, true)", "geDrawPoly"},
        {"dp.drawPoints({{x = 0}, 5}, 2)", "drawPoints"},
        {"dp.drawSolidPoly({{x = 0}}, 2, {r = 1})", "drawSolidPoly"},
        {"dp.drawPoints({}, 1)", "drawPoints"},
        {"dp.drawPoints({{x = 0}})", "drawPoints"},
        {"dp.drawPoint()", "drawPoint"},
        {"dp.drawPoint({}, {})", "drawPoint"},
        {"dp.drawLine({x = 0}, 1)", "drawLine"},
        {"dp.drawRect({})", "drawRect"},
        {"dp.drawSolidRect({}, {}, 1)", "drawSolidRect"},
        {"dp.drawPoly({{x = 0}}, 1, 1)", "geDrawPoly"},
        {"dp.drawCircle({}, 1, 0, 10)", "drawCircle"},
        {"dp.drawCircle({}, 1, 0, 10, false, 1, 1, 1)", "drawCircle"},
        {"dp.drawCircle({}, 1, 0, 10, false, nil, 1)", "drawCircle"},
        {"dp.drawSolidCircle({}, 1, 0, 10, false)", "drawSolidCircle"},
        {"dp.drawQuadBezier({}, {}, {})", "drawQuadBezier"},
        {"dp.drawCubicBezier({}, {}, {}, {}, 'x')", "drawCubicBezier"},
        {"dp.drawCatmullRom(1, 6)", "drawCatmullRom"},
        {"dp.drawCardinalSpline({}, 0.5)", "drawCardinalSpline"},
        {"dp.drawColor4B(255, 0, 0)", "drawColor4B"},
        {"dp.drawColor4F(1, 0, 0, 1, 1)", "drawColor4F"},
        {"dp.setPointSize('big')", "setPointSize"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(draws(c.first, &error), std::vector<std::string>{}) << c.first;
        EXPECT_NE(error.find(std::string("error in function '") + c.second + "'."), std::string::npos)
            << c.first << "\n" << error;
    }
    // An error of the script's own while the points are read goes to the caller as it is.
    const std::string error = run("local seen = {}\n"
                                  "local proxy = setmetatable({}, {__index = function(_, i)\n"
                                  "  if seen[i] then error('read twice') end\n"
                                  "  seen[i] = true\n"
                                  "  return {x = i}\n"
                                  "end})\n"
                                  "dp.drawPoints(proxy, 2)");
    EXPECT_NE(error.find("read twice"), std::string::npos) << error;
}

// A primitive draws from its own memory, which is gone when it returns: the script's gl draws
// after it, whatever their count or indices, are refused rather than read through it.
TEST_F(LuaDrawPrimitivesBindingsTest, aGlDrawAfterAPrimitiveReadsNothingThePrimitiveLeft) {
    const char* const primitives[] = {
        "dp.drawPoint({x = 0, y = 0})",
        "dp.drawSolidRect({x = 0, y = 0}, {x = 1, y = 1}, {r = 1, g = 0, b = 0, a = 1})",
        "dp.drawCircle({x = 0, y = 0}, 0.5, 0, 10, true)",
    };
    const std::pair<const char*, const char*> glDraws[] = {
        {"gl.drawArrays(0, 0, 1000000)", "glDrawArrays"},
        {"gl.drawArrays(0, 0, 1)", "glDrawArrays"},
        {"gl.drawElements(0, 1, 0x1405, 1, {2000000000})", "glDrawElements"},
        {"gl.drawElements(0, 1, 0x1403, 1, {0})", "glDrawElements"},
    };
    for (const char* primitive : primitives) {
        for (const auto& draw : glDraws) {
            ASSERT_EQ(run(primitive), "") << primitive;
            GLCallLog::start();
            const std::string error = run(draw.first);
            const int drawn = GLCallLog::drawCount();
            GLCallLog::stop();
            EXPECT_NE(error.find(std::string("error in function '") + draw.second + "'."), std::string::npos)
                << primitive << " " << draw.first << "\n" << error;
            EXPECT_NE(error.find("not a client-side array"), std::string::npos) << draw.first << "\n" << error;
            EXPECT_EQ(drawn, 0) << primitive << " " << draw.first;
        }
    }
    // The engine's own next primitive draws as before.
    EXPECT_EQ(draws("dp.drawPoint({x = 0, y = 0})"), std::vector<std::string>{drawArrays(GL_POINTS, 1)});
}

TEST_F(LuaDrawPrimitivesBindingsTest, theScalesStretchTheCircleOnlyWhenGiven) {
    ASSERT_EQ(run("dp.drawCircle({x = 0, y = 0}, 0.5, 0, 32, false)"), "");
    const std::array<int, 4> circle = litBox();
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(run("dp.drawCircle({x = 0, y = 0}, 0.5, 0, 32, false, 1.75, 1)"), "");
    const std::array<int, 4> ellipse = litBox();
    ASSERT_GE(circle[1], 0) << "nothing drawn";
    // The circle is as wide as it is high; the ellipse 1.75 times as wide and as high as the circle.
    EXPECT_NEAR(circle[1] - circle[0], circle[3] - circle[2], 1);
    EXPECT_NEAR(ellipse[2], circle[2], 1);
    EXPECT_NEAR(ellipse[3], circle[3], 1);
    EXPECT_GE(ellipse[1] - ellipse[0], circle[1] - circle[0] + 5);
}

TEST_F(LuaDrawPrimitivesBindingsTest, theColourHoldsForTheFollowingPrimitivesAndAMissingYIsZero) {
    ASSERT_EQ(run("dp.setPointSize(2)\n"
                  "dp.drawColor4B(255, 0, 0, 255)\n"
                  "dp.drawPoint({x = 0.5625})\n"
                  "dp.drawLine({x = -1, y = -0.4375}, {x = 1, y = -0.4375})"),
              "");
    // The point covers pixels 11-12 of rows 7-8 (y 0 is row 8's lower edge).
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(12, 7), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(12, 11), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(3, 4), (std::array<int, 4>{255, 0, 0, 255}));
    // Bytes use their low 8 bits; the float form changes the colour again.
    ASSERT_EQ(run("dp.drawColor4B(256, 511, '0', 255) dp.drawPoint({x = -0.4375, y = 0.5625})\n"
                  "dp.drawColor4F(0, 0, 1, 1) dp.drawPoint({y = -0.8125})"),
              "");
    EXPECT_EQ(pixel(4, 12), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(8, 1), (std::array<int, 4>{0, 0, 255, 255}));
}

} // namespace
