// ge::AffineTransform: the 2D affine form [a c tx; b d ty; 0 0 1] applied to column vectors,
// with the point and rectangle transforms (also through a Mat4). Plain value; any thread.
#pragma once

#include "math/Mat4.h"
#include "math/Rect.h"
#include "math/Vec2.h"

namespace ge {

struct AffineTransform {
    float a, b, c, d;
    float tx, ty;

    static const AffineTransform IDENTITY;
};

AffineTransform affineTransformMake(float a, float b, float c, float d, float tx, float ty);

// x' = a x + c y + tx, y' = b x + d y + ty, evaluated in double.
Vec2 pointApplyAffineTransform(const Vec2& point, const AffineTransform& t);
// The bounding rectangle of the four transformed corners.
Rect rectApplyAffineTransform(const Rect& rect, const AffineTransform& t);

// t with a translation or rotation applied first, in t's own space.
AffineTransform affineTransformTranslate(const AffineTransform& t, float tx, float ty);
AffineTransform affineTransformRotate(const AffineTransform& t, float angle);
// t1 applied first, then t2.
AffineTransform affineTransformConcat(const AffineTransform& t1, const AffineTransform& t2);
// No guard: a singular transform yields infinities or NaN, as callers have always seen.
AffineTransform affineTransformInvert(const AffineTransform& t);

void affineTransformToMat4(const AffineTransform& t, float* dst16);
void mat4ToAffineTransform(const float* m16, AffineTransform* t);

// First two components of matrix * (x, y, 0, 1); no division by w.
Vec2 pointApplyTransform(const Vec2& point, const Mat4& transform);
// The bounding rectangle of the four corners through the matrix.
Rect rectApplyTransform(const Rect& rect, const Mat4& transform);

} // namespace ge
