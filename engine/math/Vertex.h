// Line helpers that turn a polyline into a strip of quads (motion streaks); any thread.
#pragma once

#include "math/Vec2.h"

namespace ge {

// Writes two vertices per point (vertices[2i], vertices[2i+1]), one on each side of the
// polyline at half the stroke width, for points first .. first + count - 1; then swaps pairs
// whose quads would be twisted. vertices must hold 2 * (first + count) entries.
void vertexLineToPolygon(const Vec2* points, float stroke, Vec2* vertices, unsigned int first,
                         unsigned int count);

// Where line CD crosses line AB, as a fraction T of AB. False for a degenerate or parallel line.
bool vertexLineIntersect(float Ax, float Ay, float Bx, float By, float Cx, float Cy, float Dx, float Dy,
                         float* T);

} // namespace ge
