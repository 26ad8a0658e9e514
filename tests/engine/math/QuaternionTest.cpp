// Quaternions: normalising and the polynomial slerp.
#include <gtest/gtest.h>

#include <cmath>

#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace {

// Checks the quaternion type against values worked out by hand: construction, normalising, slerp
// in its two call forms and the way back from a rotation matrix. The constant is the slerp target
// shared by several tests: a quarter turn about z has a half angle of 45 degrees, so z = sin 45
// and w = cos 45, both 0.70710677. Interpolated values are compared with a tolerance, while the
// end points and the second call form must match with ==.
const ge::Quaternion kQuarterTurnZ(0, 0, 0.70710677f, 0.70710677f);

void expectQuatNear(const ge::Quaternion& a, const ge::Quaternion& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
    EXPECT_NEAR(a.w, b.w, tol) << what;
}

TEST(Quaternion, defaultsAndShapes) {
    EXPECT_EQ(ge::Quaternion(), ge::Quaternion(0, 0, 0, 1));
    EXPECT_EQ(ge::Quaternion::identity(), ge::Quaternion());
    EXPECT_TRUE(ge::Quaternion(0, 0, 0, 0).isZero());
    EXPECT_FALSE(ge::Quaternion().isZero());
    const float raw[4] = {1, 2, 3, 4};
    EXPECT_EQ(ge::Quaternion(raw), ge::Quaternion(1, 2, 3, 4));
    EXPECT_EQ(sizeof(ge::Quaternion), 16u);
}

TEST(Quaternion, normalizeLeavesUnitAndTinyQuaternionsAlone) {
    // Below a norm of 1e-6 normalize must change nothing, so zero never leads to a division.
    // Otherwise it divides by the norm: (0, 0, 3, 4) has norm 5 and gives 0.6 and 0.8.
    const struct {
        ge::Quaternion in, expected;
    } cases[] = {
        {{0, 0, 0, 1e-7f}, {0, 0, 0, 1e-7f}},   // norm below 1e-6
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{0, 0, 0, 1}, {0, 0, 0, 1}},
        {{0, 0, 3, 4}, {0, 0, 0.6f, 0.8f}},
        {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const auto& c : cases) {
        ge::Quaternion q = c.in;
        q.normalize();
        EXPECT_FLOAT_EQ(q.x, c.expected.x);
        EXPECT_FLOAT_EQ(q.y, c.expected.y);
        EXPECT_FLOAT_EQ(q.z, c.expected.z);
        EXPECT_FLOAT_EQ(q.w, c.expected.w);
    }
}

TEST(Quaternion, slerpEndsAreExact) {
    const ge::Quaternion q1(0.1f, 0.2f, 0.3f, 0.9273618f), q2 = kQuarterTurnZ;
    ge::Quaternion r;
    ge::Quaternion::slerp(q1, q2, 0.0f, &r);
    // Compared with ==, so a rounding error from the weighted sum may not show at the ends or
    // between equal inputs.
    EXPECT_EQ(r, q1);
    ge::Quaternion::slerp(q1, q2, 1.0f, &r);
    EXPECT_EQ(r, q2);
    ge::Quaternion::slerp(q1, q1, 0.3f, &r);
    EXPECT_EQ(r, q1);
}

TEST(Quaternion, slerpMatchesSphericalInterpolation) {
    // The two quaternions lie 45 degrees apart, half of the turn they describe. At t = 0.5 the
    // half angle is 22.5 degrees, so z = sin 22.5 = 0.38268 and w = cos 22.5 = 0.92388.
    const struct {
        float t;
        ge::Quaternion expected;
    } cases[] = {
        {0.5f, {0, 0, 0.38268343f, 0.92387953f}},
        // At t = 0.25 the weights are 0.78569 (identity) and 0.27590 (quarter turn).
        {0.25f, {0, 0, 0.27590f * 0.70710677f, 0.78569f + 0.27590f * 0.70710677f}},
        {0.75f, {0, 0, 0.55557023f, 0.83146961f}},
        {0.1f, {0, 0, std::sin(0.07853982f), std::cos(0.07853982f)}},   // 9 degrees about z
    };
    for (const auto& c : cases) {
        ge::Quaternion r;
        ge::Quaternion::slerp(ge::Quaternion(), kQuarterTurnZ, c.t, &r);
        expectQuatNear(r, c.expected, 2e-5f, "identity to quarter turn");
    }
}

TEST(Quaternion, slerpTakesTheShorterArc) {
    // -q1 is the same rotation: the midpoint is that rotation again, as -q1.
    const ge::Quaternion q1 = kQuarterTurnZ;
    const ge::Quaternion q2(-q1.x, -q1.y, -q1.z, -q1.w);
    ge::Quaternion r;
    // The dot product of the inputs is -1; the result must carry the sign of the target, not of
    // the start.
    ge::Quaternion::slerp(q1, q2, 0.5f, &r);
    expectQuatNear(r, q2, 1e-5f, "q2 = -q1");
    // A negated target gives the same rotation as the plain target (as the negated quaternion).
    ge::Quaternion plain, negated;
    ge::Quaternion::slerp(ge::Quaternion(), kQuarterTurnZ, 0.3f, &plain);
    ge::Quaternion::slerp(ge::Quaternion(), ge::Quaternion(0, 0, -0.70710677f, -0.70710677f), 0.3f, &negated);
    expectQuatNear(plain, ge::Quaternion(-negated.x, -negated.y, -negated.z, -negated.w), 1e-6f, "negated target");
}

TEST(Quaternion, slerpComponentFormMatches) {
    float x, y, z, w;
    ge::Quaternion::slerp(0, 0, 0, 1, 0, 0, 0.70710677f, 0.70710677f, 0.5f, &x, &y, &z, &w);
    ge::Quaternion r;
    ge::Quaternion::slerp(ge::Quaternion(), kQuarterTurnZ, 0.5f, &r);
    EXPECT_EQ(ge::Quaternion(x, y, z, w), r);
}

TEST(Quaternion, fromRotationMatrix) {
    ge::Mat4 m;
    ge::Mat4::createRotation(kQuarterTurnZ, &m);
    ge::Quaternion q;
    // q and -q build the same matrix, so the expected value also fixes which of them comes back:
    // the one with positive w.
    ge::Quaternion::createFromRotationMatrix(m, &q);
    expectQuatNear(q, kQuarterTurnZ, 1e-6f, "round trip");
}

} // namespace
