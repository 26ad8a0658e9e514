// ge::DrawPrimitives: the GL primitive and vertex count of every call, the colour each one uses,
// the point size in pixels, refusals of empty counts, the shared program's life, and pixels on
// a real Mesa context (identity matrices: points are in clip space).
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/effects/DrawPrimitives.h"
#include "2d/effects/PointArray.h"
#include "base/Director.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace {

namespace dp = ge::DrawPrimitives;
using ge::Vec2;
using gltest::GLCallLog;

// Colour, point size and the held program belong to the namespace and not to an object, so they
// carry over from one test to the next. The fixture sets the first two and gives back the third.
class DrawPrimitivesTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp() returns from that function only. Without this check
        // the code below would go on to use GL without a working context.
        if (HasFatalFailure()) return;
        renderer = setUpRenderer();
        dp::drawColor4F(1, 1, 1, 1);
        dp::setPointSize(1);
    }
    void TearDown() override {
        // Released before the base TearDown(), while the test's GL setup still stands. The content
        // scale is put back because the director is shared with later tests.
        dp::releaseShader();
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        GLTest::TearDown();
    }
    static ge::GLProgram* shader() {
        return ge::GLProgramCache::getInstance()->getGLProgram(ge::GLProgram::SHADER_NAME_POSITION_U_COLOR);
    }
    static std::vector<float> uniform(const char* name, int count) {
        // Reads the value back from the GL program, so it shows what the last upload left there
        // and not what the caller asked for.
        return gltest::uniformFloats(shader()->getProgram(), name, count);
    }
    static std::string drawArrays(GLenum mode, int count) {
        // Builds the text in the form the call log uses: GL_LINES with 2 vertices becomes
        // "glDrawArrays(1, 0, 2)".
        return "glDrawArrays(" + std::to_string(mode) + ", 0, " + std::to_string(count) + ")";
    }

    ge::Renderer* renderer = nullptr;
};

TEST_F(DrawPrimitivesTest, eachCallIsOneDrawOfItsPrimitiveAndCount) {
    const Vec2 five[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.8f}, {-0.5f, 0.5f}};
    ge::PointArray* spline = ge::PointArray::create(3);
    for (const Vec2& p : {Vec2(-1, 0), Vec2(0, 1), Vec2(1, 0)}) spline->addControlPoint(p);
    ge::PointArray* empty = ge::PointArray::create(0);
    const struct Case {
        const char* name;
        std::function<void()> call;
        // Expected calls in order, none when the input is refused. A strip of n segments needs n +
        // 1 points: 9 for a bezier of 8, 11 for a circle of 10, and 12 when the line to the centre
        // is added. A rectangle outline is four separate lines.
        std::vector<std::string> draws;
    } cases[] = {
        {"point", [] { dp::drawPoint(Vec2(0, 0)); }, {drawArrays(GL_POINTS, 1)}},
        {"points", [&] { dp::drawPoints(five, 3); }, {drawArrays(GL_POINTS, 3)}},
        {"line", [] { dp::drawLine(Vec2(0, 0), Vec2(1, 1)); }, {drawArrays(GL_LINES, 2)}},
        {"rect", [] { dp::drawRect(Vec2(0, 0), Vec2(1, 1)); }, std::vector<std::string>(4, drawArrays(GL_LINES, 2))},
        {"solid rect", [] { dp::drawSolidRect(Vec2(0, 0), Vec2(1, 1), ge::Color4F(1, 0, 0, 1)); },
         {drawArrays(GL_TRIANGLE_FAN, 4)}},
        // Closed: a loop of the points as given, the first not repeated at the end.
        {"closed poly", [&] { dp::drawPoly(five, 3, true); }, {drawArrays(GL_LINE_LOOP, 3)}},
        {"open poly", [&] { dp::drawPoly(five, 3, false); }, {drawArrays(GL_LINE_STRIP, 3)}},
        {"solid poly", [&] { dp::drawSolidPoly(five, 5, ge::Color4F(1, 0, 0, 1)); }, {drawArrays(GL_TRIANGLE_FAN, 5)}},
        {"circle", [] { dp::drawCircle(Vec2(0, 0), 0.5f, 0, 10, false); }, {drawArrays(GL_LINE_STRIP, 11)}},
        {"circle to centre", [] { dp::drawCircle(Vec2(0, 0), 0.5f, 0, 10, true, 2, 1); },
         {drawArrays(GL_LINE_STRIP, 12)}},
        {"solid circle", [] { dp::drawSolidCircle(Vec2(0, 0), 0.5f, 0, 10); }, {drawArrays(GL_TRIANGLE_FAN, 11)}},
        {"quad bezier", [] { dp::drawQuadBezier(Vec2(0, 0), Vec2(0.5f, 1), Vec2(1, 0), 8); },
         {drawArrays(GL_LINE_STRIP, 9)}},
        {"cubic bezier", [] { dp::drawCubicBezier(Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), 8); },
         {drawArrays(GL_LINE_STRIP, 9)}},
        {"cardinal spline", [&] { dp::drawCardinalSpline(spline, 0.2f, 12); }, {drawArrays(GL_LINE_STRIP, 13)}},
        {"catmull-rom", [&] { dp::drawCatmullRom(spline, 6); }, {drawArrays(GL_LINE_STRIP, 7)}},
        // Nothing to draw, or no step to take: no call at all, and no NaN points.
        {"no points", [&] { dp::drawPoints(five, 0); }, {}},
        {"null points", [] { dp::drawPoints(nullptr, 4); }, {}},
        {"empty poly", [&] { dp::drawPoly(five, 0, true); }, {}},
        {"empty solid poly", [] { dp::drawSolidPoly(nullptr, 3, ge::Color4F(1, 0, 0, 1)); }, {}},
        {"circle of 0 segments", [] { dp::drawCircle(Vec2(0, 0), 1, 0, 0, true); }, {}},
        {"solid circle of 0 segments", [] { dp::drawSolidCircle(Vec2(0, 0), 1, 0, 0); }, {}},
        {"bezier of 0 segments", [] { dp::drawQuadBezier(Vec2(0, 0), Vec2(1, 1), Vec2(1, 0), 0); }, {}},
        {"cubic of 0 segments", [] { dp::drawCubicBezier(Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0), 0); }, {}},
        {"spline without points", [&] { dp::drawCardinalSpline(empty, 0.5f, 4); }, {}},
        {"spline of no array", [] { dp::drawCatmullRom(nullptr, 4); }, {}},
        {"spline of 0 segments", [&] { dp::drawCatmullRom(spline, 0); }, {}},
        {"circle past one draw call", [] { dp::drawCircle(Vec2(0, 0), 1, 0, 4000000000u, false); }, {}},
    };
    for (const Case& c : cases) {
        // Both the renderer's counters and the log cover one case only, so a failure points to the
        // call named in it.
        renderer->resetDrawCounters();
        GLCallLog::start();
        c.call();
        GLCallLog::stop();
        EXPECT_EQ(GLCallLog::callsOf("glDrawArrays"), c.draws) << c.name;
        int64_t vertices = 0;
        // Takes the count from the expected text: after the last space of "glDrawArrays(3, 0, 11)"
        // comes "11)", and stoi stops at the bracket.
        for (const std::string& d : c.draws) vertices += std::stoi(d.substr(d.rfind(' ') + 1));
        // The renderer's own statistics must agree with the GL calls, and a refused call must add
        // to neither.
        EXPECT_EQ(renderer->getDrawCallCount(), static_cast<int64_t>(c.draws.size())) << c.name;
        EXPECT_EQ(renderer->getDrawnVertexCount(), vertices) << c.name;
        if (!c.draws.empty()) {
            // Checked only where something was drawn. Position is the sole attribute in use, since
            // the colour is a uniform.
            EXPECT_EQ(ge::GLStateCache::getEnabledVertexAttribs(), ge::GLStateCache::kVertexAttribFlagPosition)
                << c.name;
            EXPECT_EQ(ge::GLStateCache::getCurrentProgram(), shader()->getProgram()) << c.name;
        }
    }
}

TEST_F(DrawPrimitivesTest, solidShapesUseTheirOwnColourAndLeaveTheCurrentOne) {
    dp::drawColor4B(0, 255, 0, 255);
    dp::drawSolidRect(Vec2(-1, -1), Vec2(0, 0), ge::Color4F(1, 0, 0, 1));
    // Red is what was uploaded, although the current colour is green. The line below has to bring
    // green back without another drawColor call.
    EXPECT_EQ(uniform("u_color", 4), (std::vector<float>{1, 0, 0, 1}));
    // In clip space -1 to 0 is the lower left quarter, pixels 0 to 7 of 16, so (3, 3) is inside
    // and (12, 3) is not.
    EXPECT_EQ(pixel(3, 3), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(12, 3), (std::array<int, 4>{0, 0, 0, 0}));

    // A line across row 12 in the colour set before the rectangle.
    dp::drawLine(Vec2(-1, 0.5625f), Vec2(1, 0.5625f));
    EXPECT_EQ(uniform("u_color", 4), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(pixel(8, 12), (std::array<int, 4>{0, 255, 0, 255}));

    // In pixels the corners are (8, 8), (16, 8) and (16, 16), so (14, 9) is inside and (14, 3)
    // lies below the shape.
    const Vec2 triangle[] = {{0, 0}, {1, 0}, {1, 1}};
    dp::drawColor4F(0, 0, 1, 1);
    dp::drawSolidPoly(triangle, 3, ge::Color4F(1, 1, 0, 1));
    EXPECT_EQ(pixel(14, 3), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(14, 9), (std::array<int, 4>{255, 255, 0, 255}));
    // Takes no colour of its own, so it must use the blue set before the yellow polygon.
    dp::drawPoly(triangle, 3, true);
    EXPECT_EQ(uniform("u_color", 4), (std::vector<float>{0, 0, 1, 1}));

    dp::drawColor4B(255, 128, 0, 255);
    dp::drawLine(Vec2(-1, -1), Vec2(1, 1));
    const std::vector<float> orange = uniform("u_color", 4);
    // Bytes are divided by 255, which makes 128 about 0.502. The comparison allows for float
    // rounding.
    const std::vector<float> expected{1, 128 / 255.0f, 0, 1};
    for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(orange[i], expected[i]) << i;
}

TEST_F(DrawPrimitivesTest, theLineToTheCentreClosesTheCircle) {
    // Rim from angle 0 at (0.6875, y) round to itself; the flag adds the segment to the centre on row 8.
    for (bool toCentre : {false, true}) {
        glClear(GL_COLOR_BUFFER_BIT);
        // The centre maps to (8, 8.5) in pixels and the radius to 0.6875 x 8 = 5.5, so the rim
        // crosses row 8 near 2.5 and 13.5. Pixel (11, 8) lies between centre and rim, where only
        // the line to the centre can light it.
        dp::drawCircle(Vec2(0, 0.0625f), 0.6875f, 0, 32, toCentre);
        EXPECT_EQ(pixel(2, 9), (std::array<int, 4>{255, 255, 255, 255})) << toCentre;  // the rim near angle pi
        EXPECT_EQ(pixel(11, 8)[0], toCentre ? 255 : 0) << toCentre;
    }
}

TEST_F(DrawPrimitivesTest, pointSizeIsKeptInPixels) {
    const struct Case {
        // The stored value is the size times the content scale: 2 x 2 = 4, 1 x 3 = 3, 1.5 x 2 = 3.
        // All are exact in float, so they can be compared for equality.
        float contentScale, size, stored;
    } cases[] = {{2, 2, 4}, {1, 3, 3}, {1.5f, 2, 3}};
    for (const Case& c : cases) {
        // Has to be set before setPointSize(), whose result depends on it. The draw that follows
        // makes the size reach the program before it is read back.
        ge::Director::getInstance()->setContentScaleFactor(c.contentScale);
        dp::setPointSize(c.size);
        dp::drawPoint(Vec2(0, 0));
        EXPECT_EQ(uniform("u_pointSize", 1), std::vector<float>{c.stored}) << c.contentScale << " x " << c.size;
    }
}

TEST_F(DrawPrimitivesTest, theProgramIsHeldFromTheFirstCallUntilReleasedAndTakenAgain) {
    ge::GLProgram* program = shader();
    // The count while DrawPrimitives holds nothing; the checks below are relative to it.
    const unsigned int cacheOnly = program->getReferenceCount();
    GLCallLog::start();
    dp::drawLine(Vec2(0, 0), Vec2(1, 1));
    dp::drawLine(Vec2(0, 0), Vec2(1, 0));
    GLCallLog::stop();
    // One more reference after two draws: the program is retained on first use and not again for
    // each call.
    EXPECT_EQ(program->getReferenceCount(), cacheOnly + 1);
    const std::string lookup = std::to_string(program->getProgram()) + ":u_color";
    auto lookups = [&] {
        int n = 0;
        // Adds 1 for each logged lookup equal to this program's u_color, because the comparison
        // yields 0 or 1.
        for (const std::string& l : GLCallLog::uniformLookups()) n += l == lookup;
        return n;
    };
    EXPECT_EQ(lookups(), 1);  // once, not per call

    dp::releaseShader();
    EXPECT_EQ(program->getReferenceCount(), cacheOnly);
    dp::releaseShader();  // twice is harmless
    EXPECT_EQ(program->getReferenceCount(), cacheOnly);
    GLCallLog::start();
    dp::drawPoint(Vec2(0, 0));
    GLCallLog::stop();
    EXPECT_EQ(program->getReferenceCount(), cacheOnly + 1);
    // The log was started anew, so this is a fresh lookup: releasing drops the remembered uniform
    // location together with the program.
    EXPECT_EQ(lookups(), 1);
    EXPECT_EQ(GLCallLog::drawCount(), 1);

    // The director's end lets it go along with the program cache.
    program->retain();
    ge::Director::getInstance()->end();
    ge::Director::getInstance()->mainLoop();
    // Only the test's reference is left, so both the cache and DrawPrimitives have given up
    // theirs. The release() that follows drops the last one, and program must not be used after
    // it.
    EXPECT_EQ(program->getReferenceCount(), 1u);
    program->release();
}

} // namespace
