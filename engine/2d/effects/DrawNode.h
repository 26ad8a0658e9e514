// ge::DrawNode: collects 2D primitives in node space (points, lines, polylines, circles, curves,
// splines, dots, segments, polygons, rectangles, triangles) into three vertex arrays and draws
// each non-empty array with one GL draw from a custom render command, every frame until clear.
// Filled shapes go to the triangle array, points to the point array, thin lines to the line
// array. Main thread only; the passes run inside the renderer's draw.
#pragma once

#include <cstdint>

#include "2d/node/Node.h"
#include "math/BlendFunc.h"
#include "math/Color.h"
#include "renderer/CustomCommand.h"
#include "renderer/TexturedQuad.h"

namespace ge {

class FrameRecord;

class PointArray;

class DrawNode : public Node {
public:
    static DrawNode* create();
    ~DrawNode() override;

    bool init() override;

    // Every point is drawn in the colour and size stored last (the size truncated).
    void drawPoint(const Vec2& point, float pointSize, const Color4F& color);
    void drawPoints(const Vec2* position, unsigned int numberOfPoints, const Color4F& color);
    void drawLine(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // The outline, as four lines.
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Two triangles p1 p2 p3 and p1 p3 p4, showing as the quad's inscribed ellipse.
    void drawRect(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4, const Color4F& color);
    void drawPoly(const Vec2* poli, unsigned int numberOfPoints, bool closePolygon, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    float scaleX, float scaleY, const Color4F& color);
    void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                    const Color4F& color);
    void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments,
                        const Color4F& color);
    void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                         unsigned int segments, const Color4F& color);
    // An empty point array or no segments add nothing.
    void drawCardinalSpline(PointArray* config, float tension, unsigned int segments, const Color4F& color);
    void drawCatmullRom(PointArray* points, unsigned int segments, const Color4F& color);
    // A disc of the radius.
    void drawDot(const Vec2& pos, float radius, const Color4F& color);
    // A capsule: a band 2 x radius wide with half discs beyond both ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // A fan around the first vertex (concave polygons are not split), plus a mitred band
    // borderWidth wide on each side of every edge when the width and the border alpha are
    // above zero. Fewer than 2 vertices add nothing; 2 add only the border.
    void drawPolygon(const Vec2* verts, int count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidPoly(const Vec2* poli, unsigned int numberOfPoints, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX,
                         float scaleY, const Color4F& color);
    void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, const Color4F& color);
    void drawTriangle(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Color4F& color);
    // Drops every primitive; the grown vertex memory stays for the next ones.
    void clear();

    // Used by the triangle pass only.
    void setBlendFunc(const BlendFunc& func) { blendFunc = func; }
    const BlendFunc& getBlendFunc() const { return blendFunc; }

    // Queues one command for each non-empty array: triangles, then points, then lines.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Node::draw;
    void onDraw(const Mat4& transform, uint32_t flags);
    void onDrawGLPoint(const Mat4& transform, uint32_t flags);
    void onDrawGLLine(const Mat4& transform, uint32_t flags);

    int32_t getTriangleVertexCount() const { return triangles.count; }
    int32_t getTriangleVertexCapacity() const { return triangles.capacity; }
    const TexturedVertex2D* getTriangleVertices() const { return triangles.vertices; }
    int32_t getPointVertexCount() const { return points.count; }
    int32_t getPointVertexCapacity() const { return points.capacity; }
    int32_t getLineVertexCount() const { return lines.count; }
    int32_t getLineVertexCapacity() const { return lines.capacity; }
    const TexturedVertex2D* getLineVertices() const { return lines.vertices; }

protected:
    // One growing array with its GL buffer and, where supported, its vertex array object.
    struct VertexArray {
        int32_t capacity = 0;
        int32_t count = 0;
        TexturedVertex2D* vertices = nullptr;  // owned, malloc'd
        uint32_t vbo = 0;
        uint32_t vao = 0;
        bool dirty = false;
    };

    DrawNode() = default;

    // Room for n more vertices; false (and the array as it was) when the memory cannot be had.
    bool reserveTriangleVertices(int64_t count) { return reserve(triangles, count); }
    bool reservePointVertices(int64_t count) { return reserve(points, count); }
    bool reserveLineVertices(int64_t count) { return reserve(lines, count); }
    static bool reserve(VertexArray& array, int64_t count);
    // Makes the array's buffer (and vertex array object); a node made without a current context
    // gets them at its first draw.
    static void setupBuffer(VertexArray& array);
    // Binds the array for drawing, uploading it first when it changed.
    static void bindForDrawing(VertexArray& array, uint32_t attributeFlags);
    // What drawing the array reads, for the frame's record.
    static void describeArray(FrameRecord& record, const VertexArray& array, const Mat4& transform);
    void appendLines(const Vec2* poli, int64_t numberOfPoints, bool closePolygon, const Color4F& color);
    // Triangles (a, b, c) and (a, c, d) with the corners' unit coordinates.
    void appendQuad(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Color4F& color);

    VertexArray triangles;
    VertexArray points;
    Color4F pointColor = Color4F(1, 1, 1, 1);
    int32_t pointSize = 1;
    VertexArray lines;
    BlendFunc blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    CustomCommand customCommand;
    CustomCommand customCommandGLPoint;
    CustomCommand customCommandGLLine;
};

} // namespace ge
