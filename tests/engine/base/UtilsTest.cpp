// The script-facing matrix-stack functions.
#include <gtest/gtest.h>

#include "base/Director.h"
#include "base/Utils.h"
#include "engine/base/DirectorTestSupport.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

using namespace getest;

namespace {

// Calls the free matrix functions and reads the result back through the Director, whose stacks
// they share, to show that they change the top of the model-view stack and leave the projection
// stack alone.
class UtilsTest : public DirectorTestBase {};

TEST_F(UtilsTest, matrixFunctionsActOnTheModelViewStack) {
    ge::Director* d = ge::Director::getInstance();
    const auto mv = ge::Director::MatrixStackType::MATRIX_STACK_MODELVIEW;
    const auto proj = ge::Director::MatrixStackType::MATRIX_STACK_PROJECTION;
    // A known start, so that the expected results contain nothing but the calls below.
    d->loadIdentityMatrix(mv);
    const ge::Mat4 projectionBefore = d->getMatrix(proj);

    ge::kmGLPushMatrix();
    ge::kmGLTranslatef(1, 2, 3);
    ge::kmGLTranslatef(10, 0, 0);
    ge::Mat4 expected;
    // Translations accumulate: 1 + 10 gives 11 in x.
    ge::Mat4::createTranslation(11, 2, 3, &expected);
    EXPECT_EQ(d->getMatrix(mv), expected);

    ge::Mat4 loaded;
    ge::Mat4::createScale(ge::Vec3(2, 2, 2), &loaded);
    // Loading replaces the top. If it multiplied, the translation would still show in the result.
    ge::kmGLLoadMatrix(loaded);
    EXPECT_EQ(d->getMatrix(mv), loaded);

    ge::kmGLPopMatrix();
    // The pop brings back the identity from before the push, so the changes in between touched the
    // pushed copy only.
    EXPECT_EQ(d->getMatrix(mv), ge::Mat4::IDENTITY);
    EXPECT_EQ(d->getMatrix(proj), projectionBefore);
}

} // namespace
