// View points to GL points through the director's projection and model-view.
#include "engine/base/DirectorTestSupport.h"

namespace {

using getest::DirectorTestBase;
using getest::FakeGLView;
using Stack = ge::Director::MatrixStackType;

// Checks convertToGL twice: with no view, where the point comes back unchanged, and with a 960 x
// 640 view and matrices loaded by hand, so that the expected values do not depend on the
// projection the director sets up.
class DirectorConvertTest : public DirectorTestBase {};

TEST_F(DirectorConvertTest, withoutAViewPointsStayAsTheyAre) {
    const ge::Vec2 p = ge::Director::getInstance()->convertToGL(ge::Vec2(12, 34));
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 34);
}

TEST_F(DirectorConvertTest, orthographicViewFlipsTheYAxis) {
    ge::Director* director = ge::Director::getInstance();
    director->setOpenGLView(FakeGLView::create(960, 640));
    ge::Mat4 ortho;
    ge::Mat4::createOrthographicOffCenter(0, 960, 0, 640, -1024, 1024, &ortho);
    director->loadMatrix(Stack::MATRIX_STACK_PROJECTION, ortho);
    director->loadIdentityMatrix(Stack::MATRIX_STACK_MODELVIEW);
    // With an orthographic box 640 high and an identity model-view, x is kept and y becomes 640 -
    // y: 160 gives 480.
    struct Case {
        float x, y, glX, glY;
    } cases[] = {{0, 0, 0, 640}, {480, 160, 480, 480}, {960, 640, 960, 0}};
    for (const auto& c : cases) {
        const ge::Vec2 p = director->convertToGL(ge::Vec2(c.x, c.y));
        EXPECT_NEAR(p.x, c.glX, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.glY, 1e-3) << c.x << "," << c.y;
    }
}

} // namespace
