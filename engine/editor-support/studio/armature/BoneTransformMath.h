// studio::BoneTransformMath: conversions between a bone's transform record (position, skews in
// radians, scales) and 2D affine or 4x4 matrices, and studio::spriteContainsPoint, the hit test
// of a sprite. Pure functions with no shared state: they run on the main thread and the
// armature loader's thread at once.
#pragma once

#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace ge {
class Sprite;
}

namespace studio {

class BaseData;

// pi / 180 in single precision, as the armature files' degree angles are read and tweened.
constexpr float kDegreesToRadians = 0.017453292f;

class BoneTransformMath {
public:
    static void nodeToAffine(const BaseData& node, ge::AffineTransform& out);
    // Writes position, skews and scales only.
    static void affineToNode(const ge::AffineTransform& transform, BaseData& out);
    // The affine form in the 2D slots of an identity matrix.
    static void nodeToMat4(const BaseData& node, ge::Mat4& out);
    // Writes position, skews and scales only.
    static void mat4ToNode(const ge::Mat4& matrix, BaseData& out);
    // Re-expresses node (given in the parent's space) relative to the parent transform; a
    // parent without an inverse (a zero scale) leaves node as it was.
    static void relativeToParent(BaseData& node, const BaseData& parent);
    // Component-wise on x, y, skewX, skewY, scaleX, scaleY (scales too are added, not multiplied).
    static void addNodeTransform(BaseData& target, const BaseData& source);
    static void subtractNodeTransform(BaseData& target, const BaseData& source);
};

// Whether point (world space) lies on the sprite, edges included; out gets it in the sprite's
// own space.
bool spriteContainsPoint(ge::Sprite* sprite, const ge::Vec2& point, ge::Vec2& out);

} // namespace studio
