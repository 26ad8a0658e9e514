// ge::DrawPrimitives: immediate draw calls over the shared uniform-colour program. Main thread only.
#include "2d/effects/DrawPrimitives.h"

#include <GLES2/gl2.h>

#include <climits>
#include <cstddef>
#include <memory>
#include <new>

#include "2d/effects/CurvePoints.h"
#include "2d/effects/PointArray.h"
#include "base/Director.h"
#include "base/RefPtr.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {
namespace DrawPrimitives {

namespace {

// State shared by every draw call here. The program and its two uniform locations are filled by
// ensureShader() and count as valid only while initialized is true; the colour and point size
// belong to the caller and are read at each draw.
struct SharedState {
    RefPtr<GLProgram> shader;
    int32_t colorLocation = -1;
    int32_t pointSizeLocation = -1;
    bool initialized = false;
    // Kept from the start of the process until changed, through releases of the program.
    Color4F color{1, 1, 1, 1};
    // Already multiplied by the content scale factor when set through setPointSize(); begin()
    // sends it as it stands.
    float pointSize = 1;
};

// Never destroyed: a program still held at exit is not released among the static destructors,
// when its cache and the GL context may be gone.
SharedState& state() {
    // Built on the first call, so static initialisation order does not matter. The RefPtr inside
    // holds the program until releaseShader() clears it.
    static SharedState* shared = new SharedState();
    return *shared;
}

// Temporary points of the curve calls: null when the memory cannot be had or the count would
// not fit one GL draw call.
std::unique_ptr<Vec2[]> curvePoints(size_t count) {
    // The largest count accepted is INT_MAX because glDrawArrays takes a signed count. The callers
    // return without drawing on null.
    if (count > static_cast<size_t>(INT_MAX)) return nullptr;
    return std::unique_ptr<Vec2[]>(new (std::nothrow) Vec2[count]());
}

// Program current, built-in matrices, colour (and point size) set, only the position attribute on.
bool begin(const Color4F& color, bool points) {
    // Repeated on every draw, so the first draw after releaseShader() fetches the program again.
    ensureShader();
    SharedState& s = state();
    if (!s.shader) return false;
    s.shader->use();
    s.shader->setUniformsForBuiltins();
    // Reads four consecutive floats starting at r, so the members of Color4F must stay adjacent in
    // r, g, b, a order.
    s.shader->setUniformLocationWith4fv(s.colorLocation, &color.r, 1);
    if (points) s.shader->setUniformLocationWith1f(s.pointSizeLocation, s.pointSize);
    GLStateCache::enableVertexAttribs(GLStateCache::kVertexAttribFlagPosition);
    return true;
}

// The vertices need to live only until glDrawArrays returns, which lets callers pass stack arrays
// and temporary buffers. begin() must have succeeded first, since the program and the enabled
// attribute come from there.
void submit(GLenum mode, const Vec2* vertices, size_t count) {
    static_assert(sizeof(Vec2) == 2 * sizeof(float), "vertices are tightly packed float pairs");
    // Client memory: no buffer object may be bound while the pointer is read.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Stride 0 tells GL that the pairs follow each other without gaps, 8 bytes apart with 4-byte
    // floats, which is what the assertion above guards.
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    // The cast keeps the value because draw() has already refused counts above INT_MAX.
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    if (Renderer* renderer = Director::getInstance()->getRenderer())
        renderer->countDraw(static_cast<int64_t>(count));
}

// Common path of all the shapes: checks the input, then begin(), then submit(). When no program
// can be had, nothing is submitted and the call has no effect.
void draw(GLenum mode, const Vec2* vertices, size_t count, const Color4F& color, bool points = false) {
    // Nothing to draw from; a count past what GL takes in one call is refused whole.
    if (!vertices || count == 0 || count > static_cast<size_t>(INT_MAX)) return;
    if (begin(color, points)) submit(mode, vertices, count);
}

} // namespace

void ensureShader() {
    SharedState& s = state();
    if (s.initialized) return;
    GLProgram* shader = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    // initialized stays false here, so the next draw tries the cache again.
    if (!shader) return;
    s.shader = shader;
    s.colorLocation = shader->getUniformLocation("u_color");
    s.pointSizeLocation = shader->getUniformLocation("u_pointSize");
    s.initialized = true;
}

// Drops this reference and forces a new lookup. The old locations may remain because
// ensureShader() overwrites both before begin() can use them; colour and point size are kept.
void releaseShader() {
    SharedState& s = state();
    s.shader = nullptr;
    s.initialized = false;
}

void drawPoint(const Vec2& point) {
    draw(GL_POINTS, &point, 1, state().color, true);
}

void drawPoints(const Vec2* points, unsigned int numberOfPoints) {
    draw(GL_POINTS, points, numberOfPoints, state().color, true);
}

void drawLine(const Vec2& origin, const Vec2& destination) {
    const Vec2 vertices[] = {origin, destination};
    draw(GL_LINES, vertices, 2, state().color);
}

// Four separate draw calls of two vertices each, so one rectangle is counted as 4 draws and 8
// vertices.
void drawRect(const Vec2& origin, const Vec2& destination) {
    drawLine(origin, Vec2(destination.x, origin.y));
    drawLine(Vec2(destination.x, origin.y), destination);
    drawLine(destination, Vec2(origin.x, destination.y));
    drawLine(Vec2(origin.x, destination.y), origin);
}

// The corners go around the rectangle, as the fan needs: (0,0) to (2,1) gives (0,0), (2,0), (2,1),
// (0,1), split into two triangles along the diagonal from origin to destination.
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

// Only the mode differs: the loop makes GL add the edge from the last point to the first, so
// callers need not repeat the first point.
void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon) {
    draw(closePolygon ? GL_LINE_LOOP : GL_LINE_STRIP, vertices, numberOfPoints, state().color);
}

// Every triangle shares the first vertex, so the fill matches the outline for convex polygons; a
// concave one may be covered outside its edges. Fewer than three points draw nothing visible. Uses
// the colour passed in and leaves the shared one alone.
void drawSolidPoly(const Vec2* vertices, unsigned int numberOfPoints, const Color4F& color) {
    draw(GL_TRIANGLE_FAN, vertices, numberOfPoints, color);
}

void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX, float scaleY) {
    // No segments would give no angle step, only points of NaN.
    if (segments == 0) return;
    // An arc of n segments has n + 1 end points. With 4 segments, the rim takes indices 0 to 4 and
    // the centre index 5.
    const size_t rim = static_cast<size_t>(segments) + 1;
    std::unique_ptr<Vec2[]> vertices = curvePoints(rim + 1);
    if (!vertices) return;
    curve::circleRim(center, radius, angle, segments, scaleX, scaleY, vertices.get());
    vertices[rim] = center;
    // The centre comes last, so including it adds one line from the final rim point to the centre:
    // 6 vertices instead of 5 for 4 segments.
    draw(GL_LINE_STRIP, vertices.get(), drawLineToCenter ? rim + 1 : rim, state().color);
}

void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                     float scaleY) {
    if (segments == 0) return;
    const size_t rim = static_cast<size_t>(segments) + 1;
    std::unique_ptr<Vec2[]> vertices = curvePoints(rim + 1);
    if (!vertices) return;
    curve::circleRim(center, radius, angle, segments, scaleX, scaleY, vertices.get());
    // The fan starts at the first rim point, not at the centre, so an angle short of a full turn
    // fills the area between arc and chord rather than a pie slice.
    draw(GL_TRIANGLE_FAN, vertices.get(), rim, state().color);
}

void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments) {
    if (segments == 0) return;
    // Widened before the addition so that, where size_t is 64 bits, the largest segments value
    // does not wrap to 0 but is refused by curvePoints().
    const size_t count = static_cast<size_t>(segments) + 1;
    std::unique_ptr<Vec2[]> vertices = curvePoints(count);
    if (!vertices) return;
    curve::quadBezier(origin, control, destination, segments, vertices.get());
    draw(GL_LINE_STRIP, vertices.get(), count, state().color);
}

void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments) {
    if (segments == 0) return;
    const size_t count = static_cast<size_t>(segments) + 1;
    std::unique_ptr<Vec2[]> vertices = curvePoints(count);
    if (!vertices) return;
    curve::cubicBezier(origin, control1, control2, destination, segments, vertices.get());
    draw(GL_LINE_STRIP, vertices.get(), count, state().color);
}

void drawCardinalSpline(PointArray* config, float tension, unsigned int segments) {
    // segments is the total for the whole spline, not per pair of control points: the buffer holds
    // segments + 1 points however many config has.
    if (!config || config->count() == 0 || segments == 0) return;
    const size_t count = static_cast<size_t>(segments) + 1;
    std::unique_ptr<Vec2[]> vertices = curvePoints(count);
    if (!vertices) return;
    curve::cardinalSpline(*config, tension, segments, vertices.get());
    draw(GL_LINE_STRIP, vertices.get(), count, state().color);
}

void drawCatmullRom(PointArray* points, unsigned int segments) {
    // Catmull-Rom is the cardinal spline with tension 0.5; a null or empty array is turned away
    // there.
    drawCardinalSpline(points, 0.5f, segments);
}

void drawColor4F(float r, float g, float b, float a) {
    state().color = Color4F(r, g, b, a);
}

void drawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Maps 0..255 to 0..1, so 51 becomes 0.2 and 255 exactly 1.
    state().color = Color4F(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void setPointSize(float pointSize) {
    // Scaled once, at the time of the call: size 4 at factor 2 stores 8, and a later change of the
    // factor does not alter it until the size is set again.
    state().pointSize = pointSize * Director::getInstance()->getContentScaleFactor();
}

} // namespace DrawPrimitives
} // namespace ge
