// ge::DrawPrimitives: points, lines, rectangles, polygons, circles, Bezier curves and splines
// drawn at once with one GL call each, in one shared colour, from client-side vertex arrays.
// Only meaningful inside a render command's callback: the matrices come from the director's
// current model-view and projection. Main thread only; the module state is not locked.
#pragma once

#include <cstdint>

#include "math/Color.h"
#include "math/Vec2.h"

namespace ge {

class PointArray;

namespace DrawPrimitives {

void drawPoint(const Vec2& point);
void drawPoints(const Vec2* points, unsigned int numberOfPoints);
void drawLine(const Vec2& origin, const Vec2& destination);
void drawRect(const Vec2& origin, const Vec2& destination);
// In the colour given; the current colour stays as it was.
void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
// A line loop when closed (the last point joins the first), else a line strip.
void drawPoly(const Vec2* vertices, unsigned int numberOfPoints, bool closePolygon);
// A triangle fan in the colour given; the current colour stays as it was.
void drawSolidPoly(const Vec2* vertices, unsigned int numberOfPoints, const Color4F& color);
// The rim as a strip of segments + 1 points, and on to the centre when asked.
void drawCircle(const Vec2& center, float radius, float angle, unsigned int segments, bool drawLineToCenter,
                float scaleX = 1.0f, float scaleY = 1.0f);
// A fan over the segments + 1 rim points.
void drawSolidCircle(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX = 1.0f,
                     float scaleY = 1.0f);
void drawQuadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments);
void drawCubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                     unsigned int segments);
void drawCardinalSpline(PointArray* config, float tension, unsigned int segments);
void drawCatmullRom(PointArray* points, unsigned int segments);

// The current colour, kept across frames until changed.
void drawColor4F(float r, float g, float b, float a);
// Each byte divided by 255.
void drawColor4B(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
// Stored in pixels: size times the director's content scale factor.
void setPointSize(float pointSize);

// Takes the shared program and its uniform locations on first use; every draw call runs it.
void ensureShader();
// Lets the shared program go; the next draw call sets it up again (the director's end).
void releaseShader();

} // namespace DrawPrimitives
} // namespace ge
