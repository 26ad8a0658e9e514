// Curve points shared by the draw node and the draw primitives.
#include "2d/effects/CurvePoints.h"

#include <sys/types.h>

#include <cmath>
#include <cstddef>

#include "2d/effects/PointArray.h"

namespace ge {
namespace curve {

// Writes the points of circles, Bezier curves and cardinal splines into a buffer owned by the
// caller, which must have room for segments + 1 points. The circle and the Beziers evaluate their
// formula step by step, while the spline turns each step into a progress value and lets
// cardinalSplineProgress find the control points around it.
void circleRim(const Vec2& center, float radius, float angle, unsigned int segments, float scaleX, float scaleY,
               Vec2* out) {
    const float coef = kTwoPi / static_cast<float>(segments);
    for (size_t i = 0; i <= segments; ++i) {
        const float rads = coef * static_cast<float>(i) + angle;
        out[i] = Vec2(center.x + std::cos(rads) * radius * scaleX, center.y + std::sin(rads) * radius * scaleY);
    }
}

void quadBezier(const Vec2& origin, const Vec2& control, const Vec2& destination, unsigned int segments, Vec2* out) {
    float t = 0;
    for (size_t i = 0; i < segments; ++i) {
        const float u = 1 - t;
        out[i] = Vec2(u * u * origin.x + 2.0f * u * t * control.x + t * t * destination.x,
                      u * u * origin.y + 2.0f * u * t * control.y + t * t * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    // Adding up 1 / segments gathers rounding error, so the end is written directly. With 0
    // segments the loop is skipped and this is the only point.
    out[segments] = destination;
}

void cubicBezier(const Vec2& origin, const Vec2& control1, const Vec2& control2, const Vec2& destination,
                 unsigned int segments, Vec2* out) {
    float t = 0;
    for (size_t i = 0; i < segments; ++i) {
        const float u = 1 - t;
        // The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        out[i] = Vec2(a * origin.x + b * control1.x + c * control2.x + d * destination.x,
                      a * origin.y + b * control1.y + c * control2.y + d * destination.y);
        t += 1.0f / static_cast<float>(segments);
    }
    out[segments] = destination;
}

Vec2 cardinalSplineProgress(const PointArray& config, float tension, float deltaT, float t) {
    ssize_t p;
    float lt;
    // Exactly the end: t / deltaT may truncate below the last segment.
    if (t == 1) {
        p = config.count() - 1;
        lt = 1;
    } else {
        // Splits the progress into a segment and the position within it: t = 0.6 with deltaT =
        // 0.25 gives p = 2 and lt = 0.4.
        p = static_cast<ssize_t>(t / deltaT);
        lt = (t - deltaT * static_cast<float>(p)) / deltaT;
    }
    // The indexes range from -1 at the start to count + 1 at the end, so the lookup has to accept
    // values outside the array.
    return cardinalSplineAt(config.getControlPointAtIndex(p - 1), config.getControlPointAtIndex(p),
                            config.getControlPointAtIndex(p + 1), config.getControlPointAtIndex(p + 2), tension, lt);
}

void cardinalSpline(const PointArray& config, float tension, unsigned int segments, Vec2* out) {
    // The drawn curve spreads the progress over count segments, not count - 1: its last stretch
    // stays on the final point.
    const float deltaT = 1.0f / static_cast<float>(config.count());
    for (size_t i = 0; i <= segments; ++i) {
        // Dividing afresh each time makes the last value exactly 1, which selects the end case in
        // cardinalSplineProgress.
        const float dt = static_cast<float>(i) / static_cast<float>(segments);
        out[i] = cardinalSplineProgress(config, tension, deltaT, dt);
    }
}

} // namespace curve
} // namespace ge
