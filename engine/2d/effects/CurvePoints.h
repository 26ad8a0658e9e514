// Points along circles, Bezier curves and cardinal splines, in single precision: the one rule
// the draw node and the immediate draw primitives both draw by. No state: any thread.
#pragma once

#include "math/Vec2.h"

namespace ge {

class PointArray;

namespace curve {

constexpr float kTwoPi = 6.2831855f;

// The rim points 0 ... segments (segments + 1 of them) of an ellipse, starting at angle;
// segments must not be 0.
void circleRim(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY,
               Vec2* out);
// segments + 1 points; the last is the destination itself.
void quadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments, Vec2* out);
void cubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                 unsigned int segments, Vec2* out);
// The point at progress t (0 to 1) of a cardinal spline through the control points, each
// segment taking deltaT of the progress; t = 1 is the last point itself. config must hold at
// least one point.
Vec2 cardinalSplineProgress(const PointArray& config, float tension, float deltaT, float t);
// segments + 1 points through the control points; config must hold at least one and segments
// must not be 0.
void cardinalSpline(const PointArray& config, float tension, unsigned int segments, Vec2* out);

} // namespace curve
} // namespace ge
