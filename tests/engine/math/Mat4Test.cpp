// 4x4 matrices: storage order, projections, inversion, products and decomposition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "math/MathUtil.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"

namespace {

// Checks ge::Mat4 and the MathUtil kernels against numbers worked by hand, against a second way of
// building the same matrix, or against a rule such as m * inv = identity. Storage is by column,
// element (row r, column c) at m[c * 4 + r], and points are column vectors, so the right operand
// of a product acts first. expectMatNear is for results whose two routes may round differently;
// EXPECT_EQ on whole matrices demands equal elements. sampleMatrix returns a fresh value, so tests
// can change their copy in place.
void expectMatNear(const ge::Mat4& a, const ge::Mat4& b, float tol, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << what << " m" << i;
}

// A well-conditioned matrix with rotation, scale, skew and translation in it.
ge::Mat4 sampleMatrix() {
    // The arguments go by rows, so the translation (3, -1, 4) is the last of each row, and the
    // bottom row 0, 0, 0, 1 keeps the matrix affine.
    return ge::Mat4(2, 0.5f, 0, 3, 0.25f, 1.5f, -0.5f, -1, 0, 0.75f, 1, 4, 0, 0, 0, 1);
}

TEST(Mat4, sixteenFloatConstructorTakesRowsAndStoresColumns) {
    const ge::Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const struct {
        int index;
        float value;
    } cases[] = {{0, 1}, {1, 5}, {2, 9}, {3, 13}, {4, 2}, {12, 4}, {13, 8}, {15, 16}};
    for (const auto& c : cases) EXPECT_EQ(m.m[c.index], c.value) << "m" << c.index;
    // The array constructor takes storage order as it is, so this lists the columns of m; passing
    // the rows here would give the transpose.
    const float raw[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    EXPECT_EQ(ge::Mat4(raw), m);
    EXPECT_EQ(sizeof(ge::Mat4), 64u);
    EXPECT_EQ(ge::Mat4(), ge::Mat4::IDENTITY);
    EXPECT_TRUE(ge::Mat4().isIdentity());
}

TEST(Mat4, lookAtDownTheZAxisIsTranslationByMinusEye) {
    ge::Mat4 view;
    ge::Mat4::createLookAt(ge::Vec3(0, 0, 10), ge::Vec3(0, 0, 0), ge::Vec3(0, 1, 0), &view);
    ge::Mat4 expected;
    // With the eye on +z and y up, the camera axes match the world axes, which leaves only the
    // move of -10 in z.
    expected.m[14] = -10;
    expectMatNear(view, expected, 1e-6f, "lookAt");
    ge::Mat4 nine;
    ge::Mat4::createLookAt(0, 0, 10, 0, 0, 0, 0, 1, 0, &nine);
    EXPECT_EQ(nine, view);
    // The eye maps to the origin and the target lies straight ahead on -z.
    ge::Mat4::createLookAt(ge::Vec3(3, 4, 5), ge::Vec3(3, 4, -5), ge::Vec3(0, 2, 0), &view);
    ge::Vec3 eye(3, 4, 5), target(3, 4, -5);
    view.transformPoint(&eye);
    view.transformPoint(&target);
    EXPECT_NEAR(eye.length(), 0, 1e-5f);
    // The target is 5 - (-5) = 10 units in front of the eye.
    EXPECT_NEAR(target.z, -10, 1e-5f);
}

TEST(Mat4, perspectiveProjection) {
    ge::Mat4 p;
    ge::Mat4::createPerspective(60, 1.5f, 1, 100, &p);
    // With a half angle of 30 degrees, m[5] is 1 / tan(30) = 1.732 and m[0] is that over the
    // aspect 1.5. Near 1 and far 100 give m[10] = -101 / 99 and m[14] = -200 / 99. The -1 in m[11]
    // puts -z into w for the perspective division.
    const struct {
        int index;
        float value;
    } cases[] = {{0, 1.1547005f}, {5, 1.7320508f}, {10, -1.0202020f}, {11, -1}, {14, -2.0202020f},
                 {1, 0}, {12, 0}, {15, 0}};
    for (const auto& c : cases) EXPECT_NEAR(p.m[c.index], c.value, 1e-6f) << "m" << c.index;
}

TEST(Mat4, perspectiveWithoutUsableTangentLeavesDstAlone) {
    // The half angles are 0, 90 and 180 degrees, where the tangent is zero or has no finite value.
    // dst starts with sixteen different numbers so that a partial write would show.
    const float fovs[] = {0.0f, 180.0f, 360.0f};
    for (float fov : fovs) {
        ge::Mat4 dst(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        const ge::Mat4 before = dst;
        ge::Mat4::createPerspective(fov, 1.5f, 1, 100, &dst);
        EXPECT_EQ(dst, before) << "fov " << fov;
    }
}

TEST(Mat4, orthographicMapsTheWindowCornersToClipCorners) {
    ge::Mat4 p;
    // Width and height map to -1 to 1, so 480 of 960 lands on 0. Depth changes sign: z is divided
    // by -1024, which takes 1024 to -1.
    ge::Mat4::createOrthographicOffCenter(0, 960, 0, 640, -1024, 1024, &p);
    const struct {
        ge::Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {-1, -1, 0}},
        {{960, 640, 0}, {1, 1, 0}},
        {{480, 320, 0}, {0, 0, 0}},
        {{0, 0, 1024}, {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        ge::Vec3 v;
        p.transformPoint(c.in, &v);
        EXPECT_NEAR(v.x, c.out.x, 1e-6f);
        EXPECT_NEAR(v.y, c.out.y, 1e-6f);
        EXPECT_NEAR(v.z, c.out.z, 1e-6f);
    }
}

TEST(Mat4, inverseTimesMatrixIsIdentity) {
    ge::Mat4 rotation;
    // The quaternion is (1, 2, 3, 4) divided by its length, the square root of 30, so it is a pure
    // rotation that mixes all three axes.
    ge::Mat4::createRotation(ge::Quaternion(0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f), &rotation);
    const ge::Mat4 matrices[] = {sampleMatrix(), rotation, sampleMatrix() * rotation};
    for (const auto& m : matrices) {
        ge::Mat4 inv = m;
        // inverse() works in place and reports success; after a failure inv would still equal m
        // and the products below would mean nothing.
        ASSERT_TRUE(inv.inverse());
        expectMatNear(m * inv, ge::Mat4::IDENTITY, 1e-5f, "m * inv");
        expectMatNear(inv * m, ge::Mat4::IDENTITY, 1e-5f, "inv * m");
        EXPECT_EQ(m.getInversed(), inv);
    }
    // The bottom row 0, 0, 0, 1 reduces the determinant to that of the upper 3 x 3 part: 3.75 -
    // 0.125 = 3.625.
    EXPECT_NEAR(sampleMatrix().determinant(), 2 * (1.5f + 0.375f) - 0.25f * 0.5f, 1e-5f);
}

TEST(Mat4, singularMatrixIsNotInverted) {
    ge::Mat4 zeroRow(1, 2, 3, 4, 0, 0, 0, 0, 9, 10, 11, 12, 13, 14, 15, 16);
    const ge::Mat4 before = zeroRow;
    EXPECT_EQ(zeroRow.determinant(), 0.0f);
    EXPECT_FALSE(zeroRow.inverse());
    EXPECT_EQ(zeroRow, before);
    // getInversed has no result flag, so for a singular matrix the caller gets the same matrix
    // back and must test the determinant or use inverse() to notice.
    EXPECT_EQ(zeroRow.getInversed(), before);
    // Nearly singular: |det| at or below 2e-37 counts as zero.
    ge::Mat4 tiny;
    // The determinant is 1e-13 cubed, about 1e-39: under the limit although no element on the
    // diagonal is zero.
    tiny.m[0] = tiny.m[5] = tiny.m[10] = 1e-13f;
    EXPECT_FALSE(tiny.inverse());
}

TEST(Mat4, productAppliesTheRightOperandFirst) {
    ge::Mat4 t, r;
    ge::Mat4::createTranslation(10, 0, 0, &t);
    ge::Mat4::createRotationZ(1.5707964f, &r);
    ge::Vec3 p(1, 0, 0);
    (t * r).transformPoint(&p);   // rotate to (0,1,0), then move to (10,1,0)
    EXPECT_NEAR(p.x, 10, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    ge::Mat4 m = t;
    m.rotateZ(1.5707964f);
    // rotateZ on a translation equals t * r, so the new rotation acts on points before the move
    // that was already there.
    EXPECT_EQ(m, t * r);
    ge::Mat4 dst;
    ge::Mat4::multiply(t, r, &dst);
    EXPECT_EQ(dst, m);
    // Multiplying into an operand gives the same answer.
    ge::Mat4 a = sampleMatrix(), b = sampleMatrix();
    // Computed before a is overwritten. In the next call the output is both inputs, so storing
    // elements before all sums are done would feed new values into later ones.
    const ge::Mat4 expected = a * a;
    ge::Mat4::multiply(a, a, &a);
    EXPECT_EQ(a, expected);
    b.multiply(b);
    EXPECT_EQ(b, expected);
}

TEST(Mat4, productMatchesTheTextbookSum) {
    const ge::Mat4 a = sampleMatrix();
    ge::Mat4 b;
    ge::Mat4::createRotationX(0.3f, &b);
    b.translate(1, 2, 3);
    b.scale(ge::Vec3(2, 3, 4));
    const ge::Mat4 p = a * b;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            // Row r of a is read in steps of four and column c of b in consecutive elements, which
            // follows from storage by column.
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + r] * b.m[c * 4 + k];
            EXPECT_NEAR(p.m[c * 4 + r], sum, 1e-5f);
        }
    }
}

TEST(Mat4, inPlaceTransformsMultiplyOnTheRight) {
    const struct {
        const char* name;
        // apply changes a matrix in place and create builds the same operation alone; the lambdas
        // capture nothing, so they convert to plain function pointers.
        void (*apply)(ge::Mat4*);
        void (*create)(ge::Mat4*);
    } cases[] = {
        {"translate", [](ge::Mat4* m) { m->translate(ge::Vec3(1, 2, 3)); },
         [](ge::Mat4* d) { ge::Mat4::createTranslation(ge::Vec3(1, 2, 3), d); }},
        {"scale", [](ge::Mat4* m) { m->scale(ge::Vec3(2, 3, 4)); },
         [](ge::Mat4* d) { ge::Mat4::createScale(ge::Vec3(2, 3, 4), d); }},
        {"rotateZ", [](ge::Mat4* m) { m->rotateZ(0.7f); }, [](ge::Mat4* d) { ge::Mat4::createRotationZ(0.7f, d); }},
        {"rotate", [](ge::Mat4* m) { m->rotate(ge::Quaternion(0, 0.6f, 0, 0.8f)); },
         [](ge::Mat4* d) { ge::Mat4::createRotation(ge::Quaternion(0, 0.6f, 0, 0.8f), d); }},
    };
    for (const auto& c : cases) {
        ge::Mat4 m = sampleMatrix();
        c.apply(&m);
        ge::Mat4 op;
        c.create(&op);
        // sampleMatrix does not commute with these operations, so multiplying on the left would
        // give a different matrix.
        expectMatNear(m, sampleMatrix() * op, 1e-6f, c.name);
    }
}

// The node transforms translate by their anchor and back: the short form must give exactly the
// full product, not just nearly.
TEST(Mat4, translateGivesExactlyTheProductWithATranslation) {
    ge::Mat4 turned;
    ge::Mat4::createRotationZ(0.3f, &turned);
    turned.scale(ge::Vec3(1.7f, 0.9f, 1));
    // 0.1 and -7.3 have no exact float form, and 1e-3 next to 1e5 makes the order of the additions
    // show in the last bits. Small whole numbers alone could hide a difference.
    const ge::Vec3 moves[] = {{1, 2, 3}, {0.1f, -7.3f, 0}, {-16.5f, 12.25f, 0}, {1e-3f, 1e5f, -2}};
    for (const ge::Mat4& start : {sampleMatrix(), turned}) {
        for (const ge::Vec3& t : moves) {
            ge::Mat4 m = start;
            m.translate(t.x, t.y, t.z);
            ge::Mat4 op;
            ge::Mat4::createTranslation(t, &op);
            EXPECT_EQ(m, start * op) << t.x << ", " << t.y << ", " << t.z;
        }
    }
}

TEST(Mat4, rotationsTurnAxesCounterClockwise) {
    const float q = 1.5707964f;
    // The axes follow in a cycle: about x, y goes to z; about y, z goes to x; about z, x goes to
    // y. A reversed angle would give the negated axis.
    const struct {
        void (*create)(float, ge::Mat4*);
        ge::Vec3 in, out;
    } cases[] = {
        {ge::Mat4::createRotationX, {0, 1, 0}, {0, 0, 1}},
        {ge::Mat4::createRotationY, {0, 0, 1}, {1, 0, 0}},
        {ge::Mat4::createRotationZ, {1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        ge::Mat4 m;
        c.create(q, &m);
        ge::Vec3 v = c.in;
        m.transformVector(&v);
        EXPECT_NEAR(v.x, c.out.x, 1e-6f);
        EXPECT_NEAR(v.y, c.out.y, 1e-6f);
        EXPECT_NEAR(v.z, c.out.z, 1e-6f);
    }
    // The quarter turn about z as a quaternion gives the same matrix.
    ge::Mat4 fromQ, fromAngle;
    // A quaternion holds the half angle: sin 45 and cos 45 degrees are both 0.7071.
    ge::Mat4::createRotation(ge::Quaternion(0, 0, 0.70710677f, 0.70710677f), &fromQ);
    ge::Mat4::createRotationZ(q, &fromAngle);
    expectMatNear(fromQ, fromAngle, 1e-6f, "quaternion vs angle");
}

TEST(Mat4, transformVectorTreatsDirectionsAndPoints) {
    ge::Mat4 m;
    ge::Mat4::createTranslation(5, 6, 7, &m);
    // The scale is multiplied on the right, so it acts before the move and the translation itself
    // stays 5, 6, 7.
    m.scale(2);
    ge::Vec3 dir(1, 1, 1);
    m.transformVector(&dir);
    // A Vec3 alone is taken as a direction, with w = 0, so only the scale reaches it.
    EXPECT_EQ(dir, ge::Vec3(2, 2, 2));
    ge::Vec3 point;
    // The fourth argument is w; with 1 the translation counts, so x becomes 1 x 2 + 5 = 7.
    m.transformVector(1, 1, 1, 1, &point);
    EXPECT_EQ(point, ge::Vec3(7, 8, 9));
    ge::Vec4 v(1, 1, 1, 1);
    m.transformVector(&v);
    EXPECT_EQ(v, ge::Vec4(7, 8, 9, 1));
    ge::Vec4 out;
    m.transformVector(ge::Vec4(1, 0, 0, 0), &out);
    EXPECT_EQ(out, ge::Vec4(2, 0, 0, 0));
}

TEST(Mat4, transposeSwapsRowsAndColumns) {
    ge::Mat4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    m.transpose();
    // The 2 of row 0, column 1 changes places with the 5 of row 1, column 0, while the diagonal 1,
    // 6, 11, 16 stays.
    EXPECT_EQ(m, ge::Mat4(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
    EXPECT_EQ(m.getTransposed().getTransposed(), m);
}

// A matrix and the parts it should split into, where matrix = translation * rotation * scale. The
// rotation is fixed only up to its sign.
struct DecomposeCase {
    const char* name;
    ge::Mat4 matrix;
    ge::Vec3 scale;
    ge::Quaternion rotation;
    ge::Vec3 translation;
};

TEST(Mat4, decomposeRecoversScaleRotationAndTranslation) {
    ge::Mat4 uniform;
    ge::Mat4::createTranslation(1, 2, 3, &uniform);
    uniform.scale(2);
    ge::Mat4 mirrored;
    // Its determinant is -1, which no rotation can have, so the reflection must come back as a
    // negative scale factor, here on z.
    ge::Mat4::createScale(ge::Vec3(1, 1, -1), &mirrored);
    ge::Mat4 turned;
    ge::Mat4::createTranslation(-4, 0, 9, &turned);
    turned.rotate(ge::Quaternion(0, 0, 0.70710677f, 0.70710677f));
    turned.scale(ge::Vec3(3, 1, 0.5f));
    // Half turns have trace 0: each takes the branch of its dominant axis.
    ge::Mat4 halfX, halfY, halfZ;
    ge::Mat4::createRotationX(3.1415927f, &halfX);
    ge::Mat4::createRotationY(3.1415927f, &halfY);
    ge::Mat4::createRotationY(3.1415927f, &halfZ);
    // A half turn about y negates x and z, and one about x negates y and z. Together they negate x
    // and y, which is a half turn about z.
    halfZ.rotateX(3.1415927f);
    const DecomposeCase cases[] = {
        {"translation x uniform scale 2", uniform, {2, 2, 2}, {0, 0, 0, 1}, {1, 2, 3}},
        {"mirror on z", mirrored, {1, 1, -1}, {0, 0, 0, 1}, {0, 0, 0}},
        {"quarter turn about z", turned, {3, 1, 0.5f}, {0, 0, 0.70710677f, 0.70710677f}, {-4, 0, 9}},
        {"half turn about x", halfX, {1, 1, 1}, {1, 0, 0, 0}, {0, 0, 0}},
        {"half turn about y", halfY, {1, 1, 1}, {0, 1, 0, 0}, {0, 0, 0}},
        {"half turns about y and x", halfZ, {1, 1, 1}, {0, 0, 1, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        ge::Vec3 s, t;
        ge::Quaternion r;
        // This asserts because the checks below, and the rebuilt matrix, use all three outputs.
        ASSERT_TRUE(c.matrix.decompose(&s, &r, &t)) << c.name;
        EXPECT_NEAR(s.x, c.scale.x, 1e-5f) << c.name;
        EXPECT_NEAR(s.y, c.scale.y, 1e-5f) << c.name;
        EXPECT_NEAR(s.z, c.scale.z, 1e-5f) << c.name;
        // q and -q are the same rotation.
        const float sign = (r.x * c.rotation.x + r.y * c.rotation.y + r.z * c.rotation.z + r.w * c.rotation.w) < 0 ? -1.f : 1.f;
        // If the half turn about x comes back as (-1, 0, 0, 0), the dot product with the expected
        // value is -1 and the sign turns it into (1, 0, 0, 0).
        EXPECT_NEAR(sign * r.x, c.rotation.x, 1e-5f) << c.name;
        EXPECT_NEAR(sign * r.y, c.rotation.y, 1e-5f) << c.name;
        EXPECT_NEAR(sign * r.z, c.rotation.z, 1e-5f) << c.name;
        EXPECT_NEAR(sign * r.w, c.rotation.w, 1e-5f) << c.name;
        // Exact, since rotating and scaling on the right leave the last column as
        // createTranslation wrote it.
        EXPECT_EQ(t, c.translation) << c.name;
        // Rebuilding T * R * S gives the matrix back.
        ge::Mat4 rebuilt;
        ge::Mat4::createTranslation(t, &rebuilt);
        rebuilt.rotate(r);
        rebuilt.scale(s);
        expectMatNear(rebuilt, c.matrix, 1e-5f, c.name);
    }
}

TEST(Mat4, decomposeWithZeroScaleAnswersFalseAndKeepsTheRotation) {
    ge::Mat4 flat;
    // The y axis shrinks to length zero and has no direction left, so no rotation can be worked
    // out.
    ge::Mat4::createScale(ge::Vec3(1, 0, 1), &flat);
    // A recognisable value, not even of unit length, that shows whether a failed call wrote to r.
    ge::Quaternion r(0.1f, 0.2f, 0.3f, 0.4f);
    ge::Vec3 s;
    EXPECT_FALSE(flat.decompose(&s, &r, nullptr));
    EXPECT_EQ(r, ge::Quaternion(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FALSE(flat.getRotation(&r));
    // Without a rotation out there is nothing to fail.
    EXPECT_TRUE(flat.decompose(&s, nullptr, nullptr));
    // The scale is still delivered, zero included, when only the rotation is impossible.
    EXPECT_EQ(s, ge::Vec3(1, 0, 1));
    EXPECT_TRUE(flat.decompose(nullptr, nullptr, nullptr));
}

TEST(MathUtil, kernelsAllowTheOutputToAliasAnInput) {
    const ge::Mat4 m = sampleMatrix();
    float v[4] = {1, 2, 3, 1};
    float expected[4];
    // The separate output is computed first as the reference for the call that writes over its own
    // input.
    ge::MathUtil::transformVec4(m.m, v, expected);
    ge::MathUtil::transformVec4(m.m, v, v);
    EXPECT_EQ(std::memcmp(v, expected, sizeof v), 0);
    float three[3];
    // This overload takes x, y, z and w one by one and may write only three floats, as the array
    // has no room for a fourth.
    ge::MathUtil::transformVec4(m.m, 1, 2, 3, 1, three);
    EXPECT_EQ(std::memcmp(three, expected, sizeof three), 0);
    // The first row times (1, 2, 3, 1): 2 x 1 + 0.5 x 2 + 0 x 3 + 3 x 1 = 6.
    EXPECT_FLOAT_EQ(expected[0], 2 + 1 + 0 + 3);
    EXPECT_FLOAT_EQ(expected[3], 1);

    float scaled[16];
    ge::MathUtil::multiplyMatrix(m.m, 2.0f, scaled);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(scaled[i], m.m[i] * 2.0f);

    float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    // The output is also the first operand. If a[0] were stored as -3 too early, a[1] would become
    // 3 x 4 - (-3) x 6 = 30 instead of 6.
    ge::MathUtil::crossVec3(a, b, a);
    EXPECT_EQ(a[0], -3);
    EXPECT_EQ(a[1], 6);
    EXPECT_EQ(a[2], -3);

    // Unaligned arrays work too.
    alignas(16) float buffer[17];
    // One float past a 16-byte boundary is always 4 bytes off, so the address is unaligned on
    // every run; the 17th element leaves room for the shift.
    float* unaligned = buffer + 1;
    std::memcpy(unaligned, m.m, sizeof m.m);
    // Multiplying by the identity must return the same bytes, here with the output lying over the
    // left operand as well.
    ge::MathUtil::multiplyMatrix(unaligned, ge::Mat4::IDENTITY.m, unaligned);
    EXPECT_EQ(std::memcmp(unaligned, m.m, sizeof m.m), 0);
}

} // namespace
