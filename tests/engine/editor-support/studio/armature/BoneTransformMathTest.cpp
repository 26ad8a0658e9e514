// Bone transform math: records to matrices and back, relative-to-parent, and the sprite hit test.
#include <gtest/gtest.h>

#include <cmath>

#include "2d/sprites/Sprite.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "studio/armature/BaseData.h"
#include "studio/armature/BoneTransformMath.h"

namespace bone_transform_math_test {

using studio::BaseData;
using studio::BoneTransformMath;

// Checks how a bone record turns into a matrix and back, how a parent's transform is taken out of
// a node, the component-wise sums, and a sprite's point test. setNode fills the six transform
// fields and expectSameTransform compares the same six, so a test can state its input and its
// result as plain records. The tests share no state. The functions under test write their result
// into a record, matrix or point passed by the caller, so a test that needs the old values builds
// them a second time.
void setNode(BaseData& n, float x, float y, float skewX, float skewY, float scaleX, float scaleY) {
    n.x = x;
    n.y = y;
    n.skewX = skewX;
    n.skewY = skewY;
    n.scaleX = scaleX;
    n.scaleY = scaleY;
}

// Compares the transform fields alone; zOrder and r need checks of their own. A tolerance of 0
// demands equal values.
void expectSameTransform(const BaseData& expected, const BaseData& actual, float tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.skewX, actual.skewX, tolerance);
    EXPECT_NEAR(expected.skewY, actual.skewY, tolerance);
    EXPECT_NEAR(expected.scaleX, actual.scaleX, tolerance);
    EXPECT_NEAR(expected.scaleY, actual.scaleY, tolerance);
}

TEST(BoneTransformMath, scaleAndPositionMakeADiagonalAffineAndComeBack) {
    BaseData node;
    setNode(node, 10, 20, 0, 0, 2, 3);
    ge::AffineTransform t;
    BoneTransformMath::nodeToAffine(node, t);
    EXPECT_EQ(2.0f, t.a);
    EXPECT_EQ(0.0f, t.b);
    EXPECT_EQ(0.0f, t.c);
    EXPECT_EQ(3.0f, t.d);
    EXPECT_EQ(10.0f, t.tx);
    EXPECT_EQ(20.0f, t.ty);

    BaseData back;
    // Set before the conversion, so that a conversion which reset the whole record would show up
    // below.
    back.zOrder = 5;
    back.r = 7;
    BoneTransformMath::affineToNode(t, back);
    expectSameTransform(node, back, 1e-6f);
    EXPECT_EQ(5, back.zOrder) << "only the transform is written";
    EXPECT_EQ(7, back.r);
}

TEST(BoneTransformMath, aRotationGivesTheRotationMatrixAndRecoversItsSkew) {
    const float theta = 0.6f;
    BaseData node;
    // Skews of equal size and opposite sign make a pure rotation. With 0.6 and scales 2 and 1.5
    // the matrix is about a 1.651, b -1.129, c 0.847, d 1.238: a and b carry scaleX, c and d carry
    // scaleY.
    setNode(node, 0, 0, theta, -theta, 2, 1.5f);
    ge::AffineTransform t;
    BoneTransformMath::nodeToAffine(node, t);
    EXPECT_NEAR(2 * std::cos(theta), t.a, 1e-6);
    EXPECT_NEAR(-2 * std::sin(theta), t.b, 1e-6);
    EXPECT_NEAR(1.5 * std::sin(theta), t.c, 1e-6);
    EXPECT_NEAR(1.5 * std::cos(theta), t.d, 1e-6);
    BaseData back;
    BoneTransformMath::affineToNode(t, back);
    EXPECT_NEAR(-theta, back.skewY, 1e-6);
    EXPECT_NEAR(theta, back.skewX, 1e-6);
}

TEST(BoneTransformMath, mat4RoundTripKeepsEveryTransformValue) {
    // Columns follow setNode: x, y, skewX, skewY, scaleX, scaleY. The last two rows have skews
    // that are not opposites, so the way back must recover each skew separately instead of
    // assuming a rotation.
    const float cases[][6] = {
        {10, 20, 0, 0, 2, 3}, {-4, 8, 0.3f, -0.3f, 1, 1}, {1, 2, 0.5f, 0.2f, 0.7f, 1.8f}, {0, 0, -1.2f, 1.4f, 3, 0.25f},
    };
    for (const auto& c : cases) {
        BaseData node;
        setNode(node, c[0], c[1], c[2], c[3], c[4], c[5]);
        ge::Mat4 m;
        m.m[2] = 9.0f;  // overwritten: the rest of the matrix is the identity
        BoneTransformMath::nodeToMat4(node, m);
        EXPECT_EQ(0.0f, m.m[2]);
        EXPECT_EQ(1.0f, m.m[10]);
        EXPECT_EQ(1.0f, m.m[15]);
        // The matrix is stored by columns: the offset sits in elements 12 and 13, and a, b, c, d
        // of the affine form go to 0, 1, 4 and 5.
        EXPECT_EQ(c[0], m.m[12]);
        EXPECT_EQ(c[1], m.m[13]);
        ge::AffineTransform t;
        BoneTransformMath::nodeToAffine(node, t);
        EXPECT_EQ(t.a, m.m[0]);
        EXPECT_EQ(t.b, m.m[1]);
        EXPECT_EQ(t.c, m.m[4]);
        EXPECT_EQ(t.d, m.m[5]);
        BaseData back;
        BoneTransformMath::mat4ToNode(m, back);
        SCOPED_TRACE(testing::Message() << "skews " << c[2] << ", " << c[3]);
        expectSameTransform(node, back, 1e-5f);
    }
}

TEST(BoneTransformMath, relativeToParentUndoesTheParentTransform) {
    BaseData node;
    setNode(node, 5, 6, 0.4f, 0.1f, 1.5f, 2);
    // A default record acts as the identity, so taking it out must change nothing beyond rounding.
    BaseData identity;
    BaseData same;
    same.copy(&node);
    BoneTransformMath::relativeToParent(same, identity);
    expectSameTransform(node, same, 1e-5f);

    // A parent moved by (2, 3) and scaled by 2: the child relative to it.
    BaseData parent;
    setNode(parent, 2, 3, 0, 0, 2, 2);
    BaseData world;
    // Worked through: the offset from the parent is (6 - 2, 11 - 3) = (4, 8), divided by the
    // parent's scale 2 gives (2, 4), and the scales 4 and 2 become 2 and 1.
    setNode(world, 6, 11, 0, 0, 4, 2);
    BoneTransformMath::relativeToParent(world, parent);
    BaseData expected;
    setNode(expected, 2, 4, 0, 0, 2, 1);
    expectSameTransform(expected, world, 1e-5f);
}

TEST(BoneTransformMath, aParentWithoutInverseLeavesTheNodeAsItWas) {
    BaseData node;
    setNode(node, 5, 6, 0.4f, 0.1f, 1.5f, 2);
    BaseData flat;
    // scaleX 0 makes the determinant 0, so there is no inverse; dividing by it would fill the node
    // with infinities or NaN.
    setNode(flat, 1, 1, 0, 0, 0, 1);
    BoneTransformMath::relativeToParent(node, flat);
    BaseData expected;
    setNode(expected, 5, 6, 0.4f, 0.1f, 1.5f, 2);
    // Tolerance 0 shows that the node was left alone, not sent through a matrix and back, which
    // could round.
    expectSameTransform(expected, node, 0.0f);
    EXPECT_TRUE(std::isfinite(node.x));
}

TEST(BoneTransformMath, addAndSubtractWorkComponentWiseScalesIncluded) {
    BaseData target;
    setNode(target, 1, 2, 0.1f, 0.2f, 1, 1);
    BaseData source;
    setNode(source, 10, 20, 0.5f, 0.5f, 2, 3);
    // Scales are summed, not multiplied: 1 and 2 give 3, where a product would give 2.
    BoneTransformMath::addNodeTransform(target, source);
    BaseData sum;
    setNode(sum, 11, 22, 0.6f, 0.7f, 3, 4);
    expectSameTransform(sum, target, 1e-6f);
    BoneTransformMath::subtractNodeTransform(target, source);
    BaseData back;
    setNode(back, 1, 2, 0.1f, 0.2f, 1, 1);
    expectSameTransform(back, target, 1e-6f);
}

class SpriteHitTest : public StudioTest {};

TEST_F(SpriteHitTest, pointsOnTheEdgesHitAndOutsideMiss) {
    ge::Sprite* sprite = ge::Sprite::create();
    ASSERT_NE(nullptr, sprite);
    sprite->setContentSize(ge::Size(10, 20));
    // With the anchor at the corner the sprite covers x 100 to 110 and y 50 to 70, and a local
    // point is the given point minus (100, 50).
    sprite->setAnchorPoint(ge::Vec2(0, 0));
    sprite->setPosition(ge::Vec2(100, 50));
    const struct {
        float x, y;
        bool inside;
    } cases[] = {
        {105, 60, true}, {110, 70, true}, {100, 50, true}, {110.5f, 60, false}, {105, 49, false},
    };
    for (const auto& c : cases) {
        ge::Vec2 local;
        // The local point is filled in on a miss too: (105, 49) is outside and still gives (5,
        // -1).
        EXPECT_EQ(c.inside, studio::spriteContainsPoint(sprite, ge::Vec2(c.x, c.y), local)) << c.x << "," << c.y;
        EXPECT_NEAR(c.x - 100, local.x, 1e-4);
        EXPECT_NEAR(c.y - 50, local.y, 1e-4);
    }
}

} // namespace bone_transform_math_test
