// 2D affine transforms and the rectangle bounds through affine and 4x4 transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "math/AffineTransform.h"

namespace {

// Compares the affine functions with points and rectangles worked out by hand. The cases pin down
// one convention: x' = a * x + c * y + tx and y' = b * x + d * y + ty, with a positive angle
// turning +x towards +y. Results that pass through a rotation or an inverse get a tolerance, since
// the cosine of this rounded quarter turn is not exactly zero. The 4x4 conversion uses whole
// numbers and is compared exactly.
const float kHalfPi = 1.5707964f;

void expectRectNear(const ge::Rect& a, const ge::Rect& b, const char* what) {
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-6f) << what;
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-6f) << what;
    EXPECT_NEAR(a.size.width, b.size.width, 1e-6f) << what;
    EXPECT_NEAR(a.size.height, b.size.height, 1e-6f) << what;
}

TEST(AffineTransform, concatAppliesTheFirstTransformFirst) {
    const ge::AffineTransform move = ge::affineTransformTranslate(ge::AffineTransform::IDENTITY, 10, 0);
    const ge::AffineTransform turn = ge::affineTransformRotate(ge::AffineTransform::IDENTITY, kHalfPi);
    // Concat applies its first argument first: the origin moves to (10, 0) and then turns to (0,
    // 10), while in the other order the turn leaves it in place and it ends at (10, 0).
    // affineTransformTranslate works the other way round: the new move comes before the existing
    // turn, so a step of (1, 0) ends at (0, 1).
    const struct {
        const char* name;
        ge::AffineTransform t;
        ge::Vec2 in, out;
    } cases[] = {
        {"translate then rotate", ge::affineTransformConcat(move, turn), {0, 0}, {0, 10}},
        {"rotate then translate", ge::affineTransformConcat(turn, move), {0, 0}, {10, 0}},
        {"rotate then translate, (1,0)", ge::affineTransformConcat(turn, move), {1, 0}, {10, 1}},
        {"identity", ge::AffineTransform::IDENTITY, {3, -4}, {3, -4}},
        {"translate in rotated space", ge::affineTransformTranslate(turn, 1, 0), {0, 0}, {0, 1}},
    };
    for (const auto& c : cases) {
        const ge::Vec2 p = ge::pointApplyAffineTransform(c.in, c.t);
        EXPECT_NEAR(p.x, c.out.x, 1e-5f) << c.name;
        EXPECT_NEAR(p.y, c.out.y, 1e-5f) << c.name;
    }
}

TEST(AffineTransform, rectBoundsAfterRotation) {
    const ge::AffineTransform turn = ge::affineTransformRotate(ge::AffineTransform::IDENTITY, kHalfPi);
    // Corner (2, 0) turns to (0, 2) and (0, 1) to (-1, 0), so the bounds run from x -1 to 0 and y
    // 0 to 2.
    expectRectNear(ge::rectApplyAffineTransform(ge::Rect(0, 0, 2, 1), turn), ge::Rect(-1, 0, 1, 2), "quarter turn");
    const ge::AffineTransform scaled = ge::affineTransformMake(2, 0, 0, -3, 5, 5);
    // y 1 goes to -3 + 5 = 2 and y 2 to -6 + 5 = -1. The edges swap, so the origin must take the
    // smaller one for the height to stay positive.
    expectRectNear(ge::rectApplyAffineTransform(ge::Rect(1, 1, 1, 1), scaled), ge::Rect(7, -1, 2, 3), "flip y");
}

TEST(AffineTransform, invertUndoesTheTransform) {
    const ge::AffineTransform t = ge::affineTransformMake(2, 0.5f, -1, 3, 7, -2);
    const ge::AffineTransform inv = ge::affineTransformInvert(t);
    const ge::Vec2 points[] = {{0, 0}, {1, 2}, {-5, 3.5f}};
    for (const auto& p : points) {
        const ge::Vec2 back = ge::pointApplyAffineTransform(ge::pointApplyAffineTransform(p, t), inv);
        EXPECT_NEAR(back.x, p.x, 1e-5f);
        EXPECT_NEAR(back.y, p.y, 1e-5f);
    }
}

TEST(AffineTransform, invertOfASingularTransformIsNotFinite) {
    // No guard on purpose: callers see infinities or NaN rather than a silent stand-in.
    const ge::AffineTransform flat = ge::affineTransformMake(1, 2, 2, 4, 1, 1);
    // The determinant is 1 x 4 - 2 x 2 = 0.
    const ge::AffineTransform inv = ge::affineTransformInvert(flat);
    EXPECT_FALSE(std::isfinite(inv.a));
    EXPECT_FALSE(std::isfinite(inv.tx));
}

TEST(AffineTransform, mat4RoundTripAndMatrixTransforms) {
    const ge::AffineTransform t = ge::affineTransformMake(0, 1, -1, 0, 4, 5);
    float m[16];
    ge::affineTransformToMat4(t, m);
    // Column order: a and b open the first column, c and d the second, and tx and ty sit at 12 and
    // 13. The z row and column stay as in the identity.
    const float expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 4, 5, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], expected[i]) << "m" << i;
    ge::AffineTransform back = ge::AffineTransform::IDENTITY;
    ge::mat4ToAffineTransform(m, &back);
    EXPECT_EQ(back.a, t.a);
    EXPECT_EQ(back.c, t.c);
    EXPECT_EQ(back.tx, t.tx);
    EXPECT_EQ(back.ty, t.ty);

    const ge::Mat4 mat(m);
    const ge::Rect r(0, 0, 2, 1);
    expectRectNear(ge::rectApplyTransform(r, mat), ge::rectApplyAffineTransform(r, t), "same bounds");
    const ge::Vec2 p = ge::pointApplyTransform(ge::Vec2(1, 0), mat);
    EXPECT_EQ(p, ge::Vec2(4, 6));
    // No division by w: a projective row is ignored for x and y.
    ge::Mat4 projective;
    // m[3] feeds x into w, so (2, 3) gets w = 2 + 1 = 3; a division would give (2/3, 1).
    projective.m[3] = 1;
    EXPECT_EQ(ge::pointApplyTransform(ge::Vec2(2, 3), projective), ge::Vec2(2, 3));
}

} // namespace
