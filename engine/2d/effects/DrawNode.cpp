// ge::DrawNode. Main thread only; the three passes run inside the renderer's draw.
// Sections: Points and lines; Curves; Filled shapes; Drawing.
#include "2d/effects/DrawNode.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#include "2d/effects/CurvePoints.h"
#include "2d/effects/PointArray.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "renderer/FrameRecord.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"

namespace ge {

namespace {

// Collects shapes as coloured vertices in three growing arrays, for triangles, points and lines,
// and draws each array with a single GL call. The shape methods reserve room, append vertices and
// mark the array dirty; what they add stays until clear(). draw() queues one command per non-empty
// array, and when the renderer runs it, the callback uploads the array if it is dirty and draws
// it. Texture coordinates carry no image position here: they measure the distance from a shape's
// centre, by which the length shader cuts round edges.
constexpr int32_t kInitialTriangleVertices = 512;
constexpr int32_t kInitialPointVertices = 64;
constexpr int32_t kInitialLineVertices = 256;

// The default coordinates of zero length keep a vertex clear of the length rule, so plain fills
// and lines are not rounded off.
TexturedVertex2D vertex(const Vec2& p, const Color4B& color, const Vec2& uv = Vec2::ZERO) {
    TexturedVertex2D v;
    v.x = p.x;
    v.y = p.y;
    v.colors = color;
    v.texCoords.u = uv.x;
    v.texCoords.v = uv.y;
    return v;
}

// The most vertices an array can grow to: the GL upload takes its size as a signed 32-bit byte count.
constexpr int64_t kMaxArrayVertices = INT32_MAX / static_cast<int64_t>(sizeof(TexturedVertex2D));

// Temporary points of the curve calls; null when the memory cannot be had, or when their lines
// could never fit an array (so that a huge segment count costs nothing).
std::unique_ptr<Vec2[]> curvePoints(size_t count) {
    // Tested before allocating, as the comparison is all that a huge segment count should cost.
    if (static_cast<int64_t>(count) > kMaxArrayVertices) return nullptr;
    return std::unique_ptr<Vec2[]>(new (std::nothrow) Vec2[count]);
}

// The pointers are byte offsets into the buffer bound to GL_ARRAY_BUFFER at the time of the call,
// so the array's vbo must be bound first. Colour bytes are normalized, so 255 reaches the shader
// as 1.0.
void setAttributePointers(uint32_t attributeFlags) {
    const GLsizei stride = sizeof(TexturedVertex2D);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex2D, x)));
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(TexturedVertex2D, colors)));
    if (attributeFlags & GLStateCache::kVertexAttribFlagTexCoord)
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(TexturedVertex2D, texCoords)));
}

void countDraw(int32_t vertices) {
    if (Renderer* renderer = Director::getInstance()->getRenderer()) renderer->countDraw(vertices);
}

} // namespace

// If init fails, deleting the node runs the destructor, which releases whatever had been reserved
// by then.
DrawNode* DrawNode::create() {
    auto* node = new (std::nothrow) DrawNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Deletes GL objects, so the GL context must be current. Names of 0 are skipped, which covers
// arrays whose buffers were not created.
DrawNode::~DrawNode() {
    const bool vertexArrayObjects = Configuration::getInstance()->supportsVertexArrayObject();
    for (VertexArray* array : {&triangles, &points, &lines}) {
        std::free(array->vertices);
        array->vertices = nullptr;
        if (array->vbo) glDeleteBuffers(1, &array->vbo);
        if (array->vao) GLExtensions::deleteVertexArraysOES(1, &array->vao);
    }
    if (vertexArrayObjects) GLStateCache::bindVAO(0);
}

bool DrawNode::init() {
    if (!Node::init()) return false;
    blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR));
    // Memory comes first because setupBuffer uploads the full capacity of each array.
    if (!reserveTriangleVertices(kInitialTriangleVertices) || !reservePointVertices(kInitialPointVertices) ||
        !reserveLineVertices(kInitialLineVertices))
        return false;
    for (VertexArray* array : {&triangles, &points, &lines}) {
        setupBuffer(*array);
        array->dirty = true;
    }
    return true;
}

// Makes room for count more vertices, at least doubling the capacity to keep repeated small
// appends cheap. With 510 of 512 used, asking for 6 grows the array to 1024; asking an empty array
// of 512 for 2000 grows it to 2512. On failure the old block, its contents and the capacity stay
// as they were. Growth can move the block, so callers take pointers into it only after this call.
bool DrawNode::reserve(VertexArray& array, int64_t count) {
    if (count <= 0 || static_cast<int64_t>(array.capacity) >= array.count + count) return true;
    const int64_t grown = static_cast<int64_t>(array.capacity) + std::max(static_cast<int64_t>(array.capacity), count);
    // Keeps the later byte size within a signed 32-bit value and the cast of the capacity below
    // lossless.
    if (grown > kMaxArrayVertices) return false;
    void* memory = std::realloc(array.vertices, static_cast<size_t>(grown) * sizeof(TexturedVertex2D));
    if (!memory) return false;
    array.vertices = static_cast<TexturedVertex2D*>(memory);
    array.capacity = static_cast<int32_t>(grown);
    return true;
}

// Creates the buffer and, where supported, a vertex array object that remembers the attribute
// layout. Without one, vao is left alone and bindForDrawing sets the layout at each draw.
void DrawNode::setupBuffer(VertexArray& array) {
    if (Configuration::getInstance()->supportsVertexArrayObject()) {
        GLExtensions::genVertexArraysOES(1, &array.vao);
        GLStateCache::bindVAO(array.vao);
    }
    glGenBuffers(1, &array.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, array.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TexturedVertex2D)) * array.capacity,
                 array.vertices, GL_STREAM_DRAW);
    // The vertex array object notes which buffer is bound when the pointers are set, so this has
    // to come after glBindBuffer; unbinding the buffer afterwards does not undo it.
    if (array.vao) {
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        glEnableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        setAttributePointers(GLStateCache::kVertexAttribFlagPosColorTex);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (array.vao) GLStateCache::bindVAO(0);
}

// Brings the GL buffer up to date and selects the vertex layout. Uploading here rather than in the
// shape methods means that many appends between two draws cost one upload. attributeFlags matters
// only without a vertex array object, because setupBuffer stored all three attributes in the
// object.
void DrawNode::bindForDrawing(VertexArray& array, uint32_t attributeFlags) {
    if (!array.vbo) {
        setupBuffer(array);
        array.dirty = true;
    }
    if (array.dirty) {
        glBindBuffer(GL_ARRAY_BUFFER, array.vbo);
        // The whole capacity, so the buffer's size follows the array's.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(TexturedVertex2D)) * array.capacity,
                     array.vertices, GL_STREAM_DRAW);
        array.dirty = false;
    }
    if (array.vao) {
        GLStateCache::bindVAO(array.vao);
    } else {
        GLStateCache::enableVertexAttribs(attributeFlags);
        // Bound again because the upload above is skipped for a clean array, and the pointers need
        // this buffer.
        glBindBuffer(GL_ARRAY_BUFFER, array.vbo);
        setAttributePointers(attributeFlags);
    }
}

// [SECTION] Points and lines

void DrawNode::drawPoint(const Vec2& position, float size, const Color4F& color) {
    // Without room the call has no effect, and the colour and size of the earlier points stay too.
    if (!reservePointVertices(1)) return;
    points.vertices[points.count++] = vertex(position, Color4B(color));
    // Colour and size are held once for the node and handed to the shader as uniforms, so the
    // latest call sets them for all points collected so far.
    pointColor = color;
    // Fractions are cut off: a size of 2.9 is stored as 2.
    pointSize = static_cast<int32_t>(size);
    points.dirty = true;
}

// Takes no size, so the one from the last drawPoint stays in force. A null array is accepted only
// with a count of 0, which adds no points but still replaces the shared colour.
void DrawNode::drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color) {
    if (!position && numberOfPoints) return;
    if (!reservePointVertices(numberOfPoints)) return;
    const Color4B bytes(color);
    for (unsigned int i = 0; i < numberOfPoints; ++i) points.vertices[points.count + i] = vertex(position[i], bytes);
    points.count += static_cast<int32_t>(numberOfPoints);
    pointColor = color;
    points.dirty = true;
}

void DrawNode::drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    if (!reserveLineVertices(2)) return;
    const Color4B bytes(color);
    lines.vertices[lines.count] = vertex(origin, bytes);
    lines.vertices[lines.count + 1] = vertex(destination, bytes);
    lines.count += 2;
    lines.dirty = true;
}

// Outlines the rectangle between two opposite corners with four separate lines, eight vertices in
// all.
void DrawNode::drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    drawLine(origin, Vec2(destination.x, origin.y), color);
    drawLine(Vec2(destination.x, origin.y), destination, color);
    drawLine(destination, Vec2(origin.x, destination.y), color);
    drawLine(Vec2(origin.x, destination.y), origin, color);
}

void DrawNode::drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color) {
    appendLines(poli, numberOfPoints, closePolygon, color);
}

// GL_LINES takes vertices in pairs, so each inner point is written twice, as the end of one line
// and the start of the next. Four points give 6 vertices when open and 8 when closed. A single
// open point gives none and is dropped.
void DrawNode::appendLines(const Vec2* poli, int64_t numberOfPoints, bool closePolygon, const Color4F& color) {
    if (!poli || numberOfPoints <= 0) return;
    // Computed in 64 bits, so doubling the largest unsigned count cannot overflow before reserve
    // checks it.
    const int64_t vertexCount = closePolygon ? 2 * numberOfPoints : 2 * (numberOfPoints - 1);
    if (vertexCount <= 0 || !reserveLineVertices(vertexCount)) return;
    const Color4B bytes(color);
    TexturedVertex2D* cursor = lines.vertices + lines.count;
    for (int64_t i = 0; i + 1 < numberOfPoints; ++i) {
        *cursor++ = vertex(poli[i], bytes);
        *cursor++ = vertex(poli[i + 1], bytes);
    }
    if (closePolygon) {
        *cursor++ = vertex(poli[numberOfPoints - 1], bytes);
        *cursor++ = vertex(poli[0], bytes);
    }
    // Raised only after the vertices are written, and by the same number that was reserved.
    lines.count += static_cast<int32_t>(vertexCount);
    lines.dirty = true;
}

// [SECTION] Curves

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          float scaleX, float scaleY, const Color4F& color) {
    // No segments would give no angle step, only points of NaN.
    if (segments == 0) return;
    // The rim's last point falls on its first again. One extra slot is requested below for the
    // centre.
    const size_t rim = static_cast<size_t>(segments) + 1;
    std::unique_ptr<Vec2[]> vertices = curvePoints(rim + 1);
    if (!vertices) return;
    curve::circleRim(center, radius, angle, segments, scaleX, scaleY, vertices.get());
    size_t count = rim;
    if (drawLineToCenter) vertices[count++] = center;
    // Closed so that the path can come back from the centre: 4 segments with a centre make 6
    // points and 12 vertices, the last two lines running along the same radius. Without the centre
    // the closing line has practically no length.
    appendLines(vertices.get(), static_cast<int64_t>(count), true, color);
}

void DrawNode::drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                          const Color4F& color) {
    drawCircle(center, radius, angle, segments, drawLineToCenter, 1.0f, 1.0f, color);
}

// With 0 segments the only point is the destination, and appendLines draws nothing for a single
// open point.
void DrawNode::drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                              const Color4F& color) {
    const size_t count = static_cast<size_t>(segments) + 1;
    std::unique_ptr<Vec2[]> vertices = curvePoints(count);
    if (!vertices) return;
    curve::quadBezier(origin, control, destination, segments, vertices.get());
    appendLines(vertices.get(), static_cast<int64_t>(count), false, color);
}

void DrawNode::drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                               unsigned int segments, const Color4F& color) {
    // Widened before adding 1, so the largest segment count does not wrap to 0 where size_t is 64
    // bits.
    const size_t count = static_cast<size_t>(segments) + 1;
    std::unique_ptr<Vec2[]> vertices = curvePoints(count);
    if (!vertices) return;
    curve::cubicBezier(origin, control1, control2, destination, segments, vertices.get());
    appendLines(vertices.get(), static_cast<int64_t>(count), false, color);
}

void DrawNode::drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color) {
    // Without points the curve has nothing to pass through; without segments no step to take.
    if (!config || config->count() == 0 || segments == 0) return;
    const size_t count = static_cast<size_t>(segments) + 1;
    std::unique_ptr<Vec2[]> vertices = curvePoints(count);
    if (!vertices) return;
    curve::cardinalSpline(*config, tension, segments, vertices.get());
    appendLines(vertices.get(), static_cast<int64_t>(count), false, color);
}

// A cardinal spline with its tension fixed at 0.5; null, empty and zero-segment input is turned
// away there.
void DrawNode::drawCatmullRom(PointArray* pointArray, unsigned int segments, const Color4F& color) {
    drawCardinalSpline(pointArray, 0.5f, segments, color);
}

// [SECTION] Filled shapes

void DrawNode::drawDot(const Vec2& pos, float radius, const Color4F& color) {
    // A square with sides of twice the radius, which the length rule trims to a disc: at the
    // middle of a side the coordinates have length 1, at a corner about 1.41.
    appendQuad(Vec2(pos.x - radius, pos.y - radius), Vec2(pos.x - radius, pos.y + radius),
               Vec2(pos.x + radius, pos.y + radius), Vec2(pos.x + radius, pos.y - radius), color);
}

void DrawNode::drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color) {
    appendQuad(p1, p2, p3, p4, color);
}

// The corners must go round the quad in order, because the two triangles share the diagonal from a
// to c.
void DrawNode::appendQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4F& color) {
    if (!reserveTriangleVertices(6)) return;
    const Color4B bytes(color);
    // Coordinates of length 1 at the corners' edges: the length rule cuts the quad to its
    // inscribed ellipse.
    const TexturedVertex2D va = vertex(a, bytes, Vec2(-1, -1));
    const TexturedVertex2D vb = vertex(b, bytes, Vec2(-1, 1));
    const TexturedVertex2D vc = vertex(c, bytes, Vec2(1, 1));
    const TexturedVertex2D vd = vertex(d, bytes, Vec2(1, -1));
    TexturedVertex2D* cursor = triangles.vertices + triangles.count;
    for (const TexturedVertex2D& v : {va, vb, vc, va, vc, vd}) *cursor++ = v;
    triangles.count += 6;
    triangles.dirty = true;
}

// Builds a thick line with round ends from six triangles: two for the cap at to, two for the body
// and two for the cap at from. For (0,0) to (10,0) with radius 2 the box reaches from x = -2 to 12
// and from y = -2 to 2, and the length rule rounds off its four corners.
void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (!reserveTriangleVertices(18)) return;
    const Color4B bytes(color);
    const Vec2 n = (to - from).getPerp().getNormalized();
    // Two quarter turns reverse a vector, so t points from to back towards from; subtracting tw
    // therefore moves beyond to, and adding it moves beyond from.
    const Vec2 t = n.getPerp();
    const Vec2 nw = n * radius;
    const Vec2 tw = t * radius;
    const Vec2 v0 = to - (nw + tw);
    const Vec2 v1 = to + (nw - tw);
    const Vec2 v2 = to - nw;
    const Vec2 v3 = to + nw;
    const Vec2 v4 = from - nw;
    const Vec2 v5 = from + nw;
    const Vec2 v6 = from - (nw - tw);
    const Vec2 v7 = from + (nw + tw);
    // Along the body the coordinates run from -n to n, with length 1 right at the edges. The outer
    // cap corners add or subtract t, which makes them longer than 1 and so cut away.
    const TexturedVertex2D corners[18] = {
        vertex(v0, bytes, -(n + t)), vertex(v1, bytes, n - t), vertex(v2, bytes, -n),
        vertex(v3, bytes, n),        vertex(v1, bytes, n - t), vertex(v2, bytes, -n),
        vertex(v3, bytes, n),        vertex(v4, bytes, -n),    vertex(v2, bytes, -n),
        vertex(v3, bytes, n),        vertex(v4, bytes, -n),    vertex(v5, bytes, n),
        vertex(v6, bytes, t - n),    vertex(v4, bytes, -n),    vertex(v5, bytes, n),
        vertex(v6, bytes, t - n),    vertex(v7, bytes, n + t), vertex(v5, bytes, n),
    };
    std::copy(corners, corners + 18, triangles.vertices + triangles.count);
    triangles.count += 18;
    triangles.dirty = true;
}

// Fills the polygon as a fan around verts[0], which suits convex shapes, and can lay a border over
// its edge. The border reaches borderWidth to both sides of the outline, so its full thickness is
// twice that.
void DrawNode::drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    if (!verts || count < 2) return;
    const bool outline = borderColor.a > 0.0f && borderWidth > 0.0f;
    // The fan takes count - 2 triangles and the border two per edge. A bordered square needs 3 * 4
    // - 2 = 10 triangles, or 30 vertices; without a border it needs 2. Two points with a border
    // still give 4 triangles, but without one nothing is left to draw.
    const int64_t triangleCount = outline ? 3 * static_cast<int64_t>(count) - 2 : static_cast<int64_t>(count) - 2;
    if (triangleCount <= 0) return;
    const int64_t vertexCount = 3 * triangleCount;
    if (!reserveTriangleVertices(vertexCount)) return;

    // For each corner, offset is the direction and relative length in which the border is pushed
    // out, and normal belongs to the edge from this corner to the next.
    struct Extrude {
        Vec2 offset;
        Vec2 normal;
    };
    std::unique_ptr<Extrude[]> extrude;
    if (outline) {
        extrude.reset(new (std::nothrow) Extrude[static_cast<size_t>(count)]);
        // The reserved room may stay unused: the vertex count has not been raised yet, so no
        // half-built shape appears.
        if (!extrude) return;
    }

    const Color4B fill(fillColor);
    TexturedVertex2D* cursor = triangles.vertices + triangles.count;
    for (int i = 0; i + 2 < count; ++i) {
        *cursor++ = vertex(verts[0], fill);
        *cursor++ = vertex(verts[i + 1], fill);
        *cursor++ = vertex(verts[i + 2], fill);
    }

    if (outline) {
        for (int i = 0; i < count; ++i) {
            // Adding count keeps the index from going negative: for i = 0 and count = 4 it is 3,
            // the last corner.
            const Vec2 v0 = verts[(i - 1 + count) % count];
            const Vec2 v1 = verts[i];
            const Vec2 v2 = verts[(i + 1) % count];
            const Vec2 n1 = (v1 - v0).getPerp().getNormalized();
            const Vec2 n2 = (v2 - v1).getPerp().getNormalized();
            // The cosine of the angle by which the outline turns here: 1 when it runs straight on,
            // 0 at a right angle, -1 when it reverses.
            const float dot = n1.dot(n2);
            // Where the outline turns straight back the mitre would be infinitely long.
            if (std::fabs(1.0f + dot) < 1e-6f) {
                // The next edge's normal serves as the offset, so the border keeps its plain width
                // at this point.
                extrude[i] = {n2, n2};
                continue;
            }
            // Scales the sum of the normals so that its part along each normal is exactly 1, which
            // keeps the border equally wide on both edges. A right angle gives scale 1 and an
            // offset of length 1.41; a straight run gives 0.5 and the normal itself.
            const double scale = 1.0 / (static_cast<double>(dot) + 1.0);
            const Vec2 sum = n1 + n2;
            extrude[i] = {Vec2(static_cast<float>(sum.x * scale), static_cast<float>(sum.y * scale)), n2};
        }
        const Color4B border(borderColor);
        for (int i = 0; i < count; ++i) {
            // Wraps to 0 for the last corner, which closes the border.
            const int j = (i + 1) % count;
            const Vec2 n0 = extrude[i].normal;
            // Neighbouring edges use the same offset at their shared corner, so their strips meet
            // there without gap or overlap.
            const Vec2 inner0 = verts[i] - extrude[i].offset * borderWidth;
            const Vec2 inner1 = verts[j] - extrude[j].offset * borderWidth;
            const Vec2 outer0 = verts[i] + extrude[i].offset * borderWidth;
            const Vec2 outer1 = verts[j] + extrude[j].offset * borderWidth;
            *cursor++ = vertex(inner0, border, -n0);
            *cursor++ = vertex(inner1, border, -n0);
            *cursor++ = vertex(outer1, border, n0);
            *cursor++ = vertex(inner0, border, -n0);
            *cursor++ = vertex(outer0, border, n0);
            *cursor++ = vertex(outer1, border, n0);
        }
    }
    // Covers fill and border together; it has to match what the two loops wrote, or the draw call
    // would read unset vertices.
    triangles.count += static_cast<int32_t>(vertexCount);
    triangles.dirty = true;
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 vertices[] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(vertices, 4, color);
}

void DrawNode::drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color) {
    // The count would turn negative in the cast to int.
    if (numberOfPoints > static_cast<unsigned int>(INT32_MAX)) return;
    // A border width of 0 turns the outline off, leaving only the fan.
    drawPolygon(poli, static_cast<int>(numberOfPoints), color, 0.0f, Color4F(0, 0, 0, 0));
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                               float scaleY, const Color4F& color) {
    if (segments == 0) return;
    // circleRim writes segments + 1 points, although only the first segments of them are used.
    std::unique_ptr<Vec2[]> vertices = curvePoints(static_cast<size_t>(segments) + 1);
    if (!vertices) return;
    curve::circleRim(center, radius, angle, segments, scaleX, scaleY, vertices.get());
    // Leaves out the last rim point, which repeats the first and would add an empty triangle. With
    // fewer than 3 segments drawPolygon finds no triangle to draw.
    drawSolidPoly(vertices.get(), segments, color);
}

void DrawNode::drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments,
                               const Color4F& color) {
    drawSolidCircle(center, radius, angle, segments, 1.0f, 1.0f, color);
}

void DrawNode::drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color) {
    if (!reserveTriangleVertices(3)) return;
    const Color4B bytes(color);
    TexturedVertex2D* cursor = triangles.vertices + triangles.count;
    cursor[0] = vertex(p1, bytes);
    cursor[1] = vertex(p2, bytes);
    cursor[2] = vertex(p3, bytes);
    triangles.count += 3;
    triangles.dirty = true;
}

// Only the counts are reset; the memory and its capacity stay for the next shapes, as do the
// shared point colour and size.
void DrawNode::clear() {
    for (VertexArray* array : {&triangles, &points, &lines}) {
        array->count = 0;
        array->dirty = true;
    }
}

// [SECTION] Drawing

void DrawNode::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    if (triangles.count) {
        customCommand.init(globalZOrder);
        customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
        // Records what the pass draws with: program, blending, transform and vertices. State newly
        // used by onDraw belongs here as well.
        customCommand.describe = [this, transform](FrameRecord& record) {
            record.addProgram(getGLProgram());
            record.add(blendFunc);
            describeArray(record, triangles, transform);
        };
        renderer->addCommand(&customCommand);
    }
    if (points.count) {
        customCommandGLPoint.init(globalZOrder);
        customCommandGLPoint.func = [this, transform, flags] { onDrawGLPoint(transform, flags); };
        customCommandGLPoint.describe = [this, transform](FrameRecord& record) {
            record.add(pointColor);
            record.add(pointSize);
            describeArray(record, points, transform);
        };
        renderer->addCommand(&customCommandGLPoint);
    }
    if (lines.count) {
        customCommandGLLine.init(globalZOrder);
        customCommandGLLine.func = [this, transform, flags] { onDrawGLLine(transform, flags); };
        customCommandGLLine.describe = [this, transform](FrameRecord& record) {
            describeArray(record, lines, transform);
        };
        renderer->addCommand(&customCommandGLLine);
    }
}

// The count goes in before the raw vertex bytes, and an empty array adds no bytes at all.
void DrawNode::describeArray(FrameRecord& record, const VertexArray& array, const Mat4& transform) {
    record.addMatrix(transform);
    record.add(array.count);
    if (array.vertices && array.count > 0)
        record.add(array.vertices, static_cast<size_t>(array.count) * sizeof(TexturedVertex2D));
}

// The only pass that uses the node's own program and blend function; the other two look up their
// programs by name. If the array was cleared after the command was queued, the count is 0 and GL
// draws nothing.
void DrawNode::onDraw(const Mat4& transform, uint32_t) {
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    GLStateCache::blendFunc(blendFunc.src, blendFunc.dst);
    bindForDrawing(triangles, GLStateCache::kVertexAttribFlagPosColorTex);
    glDrawArrays(GL_TRIANGLES, 0, triangles.count);
    // Left bound, the buffer would turn client-side vertex pointers set by later code into
    // offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    countDraw(triangles.count);
}

void DrawNode::onDrawGLPoint(const Mat4& transform, uint32_t) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_U_COLOR);
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    // Passes the address of r as four consecutive floats, so Color4F must keep its components
    // together and in the order r, g, b, a.
    program->setUniformLocationWith4fv(program->getUniformLocation("u_color"), &pointColor.r, 1);
    program->setUniformLocationWith1f(program->getUniformLocation("u_pointSize"), static_cast<float>(pointSize));
    bindForDrawing(points, GLStateCache::kVertexAttribFlagPosition | GLStateCache::kVertexAttribFlagColor);
    glDrawArrays(GL_POINTS, 0, points.count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    countDraw(points.count);
}

void DrawNode::onDrawGLLine(const Mat4& transform, uint32_t) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR);
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(transform);
    bindForDrawing(lines, GLStateCache::kVertexAttribFlagPosColorTex);
    // GL limits the width to the range the device supports, so lines can come out thinner than 2
    // pixels.
    glLineWidth(2.0f);
    glDrawArrays(GL_LINES, 0, lines.count);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    countDraw(lines.count);
}

} // namespace ge
