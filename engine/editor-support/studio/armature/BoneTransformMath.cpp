// studio::BoneTransformMath: the bone transform conversions. Sines, cosines and their products
// in double, stored as float; the way back in single precision.
#include "studio/armature/BoneTransformMath.h"

#include <cmath>

#include "2d/sprites/Sprite.h"
#include "studio/armature/BaseData.h"

namespace studio {

namespace {

// Converts transform records to matrices and back, and combines records. Both matrix forms share
// one pair of helpers, so affine and 4x4 results agree: (a, b) is where the x axis lands, governed
// by scaleX and skewY, and (c, d) is where the y axis lands, governed by scaleY and skewX.
// relativeToParent makes the full round trip through matrices, while adding and subtracting work
// on the fields directly.
struct BoneLinearPart {
    float a, b, c, d;
};

BoneLinearPart boneLinearPart(const BaseData& node) {
    const double sx = node.scaleX;
    const double sy = node.scaleY;
    // Unrotated records also come this way, since 0 equals -0. With skewX = pi/2, skewY = -pi/2
    // and scales 2 and 3, the result is about a = 0, b = -2, c = 3, d = 0.
    if (node.skewX == -node.skewY) {
        // A pure rotation: one sine and cosine serve both axes.
        const double s = std::sin(static_cast<double>(node.skewX));
        const double c = std::cos(static_cast<double>(node.skewX));
        return {static_cast<float>(sx * c), static_cast<float>(-sx * s), static_cast<float>(sy * s),
                static_cast<float>(sy * c)};
    }
    return {static_cast<float>(sx * std::cos(static_cast<double>(node.skewY))),
            static_cast<float>(sx * std::sin(static_cast<double>(node.skewY))),
            static_cast<float>(sy * std::sin(static_cast<double>(node.skewX))),
            static_cast<float>(sy * std::cos(static_cast<double>(node.skewX)))};
}

// p1 is the image of (0, 1), p2 of (1, 0), both without the translation.
void writeBoneTransform(float a, float b, float c, float d, float tx, float ty, BaseData& out) {
    constexpr float kHalfPi = 1.5707964f;
    // c and d hold the sine and cosine of skewX, so atan2f(d, c) is pi/2 - skewX and the
    // subtraction recovers the angle. For c = 3, d = 0 it gives 0 and skewX is pi/2.
    out.skewX = -(atan2f(d, c) - kHalfPi);
    out.skewY = atan2f(b, a);
    // Lengths are never negative: a scale of -1 comes back as 1, with its skew turned by pi.
    out.scaleX = sqrtf(a * a + b * b);
    out.scaleY = sqrtf(c * c + d * d);
    out.x = tx;
    out.y = ty;
}

} // namespace

void BoneTransformMath::nodeToAffine(const BaseData& node, ge::AffineTransform& out) {
    const BoneLinearPart l = boneLinearPart(node);
    out = ge::AffineTransform{l.a, l.b, l.c, l.d, node.x, node.y};
}

void BoneTransformMath::affineToNode(const ge::AffineTransform& t, BaseData& out) {
    writeBoneTransform(t.a, t.b, t.c, t.d, t.tx, t.ty, out);
}

void BoneTransformMath::nodeToMat4(const BaseData& node, ge::Mat4& out) {
    const BoneLinearPart l = boneLinearPart(node);
    out.setIdentity();
    out.m[0] = l.a;
    out.m[1] = l.b;
    out.m[4] = l.c;
    out.m[5] = l.d;
    out.m[12] = node.x;
    out.m[13] = node.y;
}

void BoneTransformMath::mat4ToNode(const ge::Mat4& m, BaseData& out) {
    writeBoneTransform(m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13], out);
}

void BoneTransformMath::relativeToParent(BaseData& node, const BaseData& parent) {
    ge::AffineTransform n;
    ge::AffineTransform p;
    nodeToAffine(node, n);
    nodeToAffine(parent, p);
    // A singular parent would fill the node with infinities and NaN.
    if (p.a * p.d - p.b * p.c == 0.0f) return;
    // Applies the node's transform first, then the parent's inverse. A node at x = 14 with scale
    // 2, under an unrotated parent at x = 10 with scale 2, becomes x = 2 with scale 1.
    affineToNode(ge::affineTransformConcat(n, ge::affineTransformInvert(p)), node);
}

void BoneTransformMath::addNodeTransform(BaseData& target, const BaseData& source) {
    target.x += source.x;
    target.y += source.y;
    target.skewX += source.skewX;
    target.skewY += source.skewY;
    // Because scales add, a source that should change nothing needs scale 0, not 1: 1 + 0.5 gives
    // 1.5.
    target.scaleX += source.scaleX;
    target.scaleY += source.scaleY;
}

void BoneTransformMath::subtractNodeTransform(BaseData& target, const BaseData& source) {
    target.x -= source.x;
    target.y -= source.y;
    target.skewX -= source.skewX;
    target.skewY -= source.skewY;
    target.scaleX -= source.scaleX;
    target.scaleY -= source.scaleY;
}

bool spriteContainsPoint(ge::Sprite* sprite, const ge::Vec2& point, ge::Vec2& out) {
    if (!sprite) return false;
    // In the sprite's own space the bounds are a plain rectangle from (0, 0) to the content size,
    // however the sprite is turned. The point is written on a miss too; only a null sprite leaves
    // it untouched.
    out = sprite->convertToNodeSpace(point);
    const ge::Size& size = sprite->getContentSize();
    return out.x >= 0.0f && out.y >= 0.0f && out.x <= size.width && out.y <= size.height;
}

} // namespace studio
