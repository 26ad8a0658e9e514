// 2D affine transforms and rectangle bounds.
#include "math/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace ge {

// Builds, combines and inverts 2D affine transforms and sends points and rectangles through them
// or through a Mat4. Both rectangle functions transform four corners and hand them to one bounds
// helper, so a rotated rectangle comes back as its axis-aligned box. The transforms are returned
// as new values and the inputs stay as they were, which lets calls be chained. Order matters in
// such chains: translate and rotate act before the transform they are given.
const AffineTransform AffineTransform::IDENTITY = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

AffineTransform affineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return AffineTransform{a, b, c, d, tx, ty};
}

Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t) {
    // The product of two floats is exact in double, so rounding is left to the sums and the final
    // narrowing to float.
    const double x = point.x, y = point.y;
    return Vec2(static_cast<float>(static_cast<double>(t.tx) + (static_cast<double>(t.a) * x + static_cast<double>(t.c) * y)),
                static_cast<float>(static_cast<double>(t.ty) + (static_cast<double>(t.b) * x + static_cast<double>(t.d) * y)));
}

namespace {

// Takes minima and maxima over all four corners because a rotation or a negative scale can swap
// which corner is lowest. A quarter turn of the rectangle (0, 0, 2, 1) gives x from -1 to 0 and y
// from 0 to 2, hence Rect(-1, 0, 1, 2).
Rect boundsOfCorners(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    const float minX = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
    const float maxX = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
    const float minY = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
    const float maxY = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    const float l = rect.getMinX(), r = rect.getMaxX(), b = rect.getMinY(), top = rect.getMaxY();
    return boundsOfCorners(pointApplyAffineTransform(Vec2(l, b), t), pointApplyAffineTransform(Vec2(r, b), t),
                           pointApplyAffineTransform(Vec2(l, top), t), pointApplyAffineTransform(Vec2(r, top), t));
}

AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty) {
    // The offset passes through t's linear part: with scale 2 and t.tx 10, translating by 3 gives
    // 10 + 2 * 3 = 16.
    return AffineTransform{t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty};
}

AffineTransform affineTransformRotate(const AffineTransform& t, float angle) {
    // The angle is in radians.
    const float s0 = std::sin(angle), c0 = std::cos(angle);
    return AffineTransform{c0 * t.a + s0 * t.c, c0 * t.b + s0 * t.d, c0 * t.c - s0 * t.a, c0 * t.d - s0 * t.b,
                           t.tx, t.ty};
}

AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    // Swapping the arguments changes the result: a translation by 5 and then a scale of 2 gives tx
    // 10, the other way round 5.
    return AffineTransform{t1.a * t2.a + t1.b * t2.c,
                           t1.a * t2.b + t1.b * t2.d,
                           t1.c * t2.a + t1.d * t2.c,
                           t1.c * t2.b + t1.d * t2.d,
                           t1.tx * t2.a + t1.ty * t2.c + t2.tx,
                           t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform affineTransformInvert(const AffineTransform& t) {
    // For scale 2 and tx 10, k is 1/4, so a becomes 0.5 and tx -5; the point 3 goes to 16 and back
    // to 3.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return AffineTransform{k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx),
                           k * (t.b * t.tx - t.a * t.ty)};
}

void affineTransformToMat4(const AffineTransform& t, float* m) {
    for (int i = 0; i < 16; ++i) m[i] = 0.0f;
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    // Passes z through unchanged; with 0 here the matrix would be singular.
    m[10] = 1.0f;
    m[12] = t.tx;
    m[13] = t.ty;
    m[15] = 1.0f;
}

void mat4ToAffineTransform(const float* m, AffineTransform* t) {
    // Only these six entries are read, so z, perspective and the rest of the matrix are dropped.
    t->a = m[0];
    t->b = m[1];
    t->c = m[4];
    t->d = m[5];
    t->tx = m[12];
    t->ty = m[13];
}

Vec2 pointApplyTransform(const Vec2& point, const Mat4& transform) {
    Vec3 out;
    transform.transformVector(point.x, point.y, 0.0f, 1.0f, &out);
    return Vec2(out.x, out.y);
}

Rect rectApplyTransform(const Rect& rect, const Mat4& transform) {
    const float l = rect.getMinX(), r = rect.getMaxX(), b = rect.getMinY(), top = rect.getMaxY();
    return boundsOfCorners(pointApplyTransform(Vec2(l, b), transform), pointApplyTransform(Vec2(r, b), transform),
                           pointApplyTransform(Vec2(l, top), transform), pointApplyTransform(Vec2(r, top), transform));
}

} // namespace ge
