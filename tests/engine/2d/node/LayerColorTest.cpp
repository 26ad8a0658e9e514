// ge::LayerColor and ge::LayerGradient: corner colours, corner positions, blend and gradient weights.
#include <gtest/gtest.h>

#include "2d/node/LayerColor.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// These tests read back the corner colours and corner positions that the layers compute, without
// drawing anything. The fixture installs a fake 480 by 320 view, which supplies the size of layers
// created without one. LayerGradientTest builds on the same fixture and runs a table of
// directions, each with the share of the start colour expected at the four corners.
class LayerColorTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        ge::Director::getInstance()->setOpenGLView(FakeGLView::create(480, 320));
    }
};

// Colour bytes become fractions of 255, so the comparison allows a difference of 0.001 per
// channel.
void expectLayerColor(const ge::Color4F& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-3f);
    EXPECT_NEAR(c.g, g, 1e-3f);
    EXPECT_NEAR(c.b, b, 1e-3f);
    EXPECT_NEAR(c.a, a, 1e-3f);
}

TEST_F(LayerColorTest, colourGivesFourEqualCornersAndAlphaBlend) {
    ge::LayerColor* layer = ge::LayerColor::create(ge::Color4B(255, 0, 0, 128));
    ASSERT_NE(layer, nullptr);
    // Alpha 128 becomes 128 / 255 = 0.50196, while red stays at 1 and is not multiplied by alpha.
    for (int i = 0; i < 4; i++) expectLayerColor(layer->getSquareColors()[i], 1, 0, 0, 0.50196f);
    EXPECT_EQ(layer->getBlendFunc(), ge::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    layer->setBlendFunc(ge::BlendFunc{1, 1});
    EXPECT_EQ(layer->getBlendFunc(), (ge::BlendFunc{1, 1}));
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");
}

// Corners are stored bottom left, bottom right, top left, top right, so a new width moves indices
// 1 and 3. The height of 320 comes from the fixture's view until changeHeight sets 50.
TEST_F(LayerColorTest, changeWidthMovesTheRightCorners) {
    ge::LayerColor* layer = ge::LayerColor::create();
    layer->changeWidth(100);
    const ge::Vec2* v = layer->getSquareVertices();
    EXPECT_EQ(v[0], ge::Vec2(0, 0));
    EXPECT_EQ(v[1], ge::Vec2(100, 0));
    EXPECT_EQ(v[2], ge::Vec2(0, 320));
    EXPECT_EQ(v[3], ge::Vec2(100, 320));
    layer->changeHeight(50);
    EXPECT_EQ(layer->getSquareVertices()[3], ge::Vec2(100, 50));
}

TEST_F(LayerColorTest, opacityChangeRecolours) {
    ge::LayerColor* layer = ge::LayerColor::create(ge::Color4B(0, 255, 0, 255), 10, 10);
    // The corner colours must follow at once: alpha drops to 0 and green stays at 1.
    layer->setOpacity(0);
    expectLayerColor(layer->getSquareColors()[2], 0, 1, 0, 0);
}

struct LayerGradientCase {
    const char* name;
    ge::Vec2 vector;
    bool compressed;
    float redWeight[4];  // share of the start colour at each corner
};

class LayerGradientTest : public LayerColorTest, public ::testing::WithParamInterface<LayerGradientCase> {};

TEST_P(LayerGradientTest, cornersMixStartAndEnd) {
    const LayerGradientCase& c = GetParam();
    ge::LayerGradient* layer =
        ge::LayerGradient::create(ge::Color4B(255, 0, 0, 255), ge::Color4B(0, 0, 255, 255), c.vector);
    layer->setCompressedInterpolation(c.compressed);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        // Blue is what red leaves over, so a red share of 0.854 goes with 0.146 blue.
        expectLayerColor(layer->getSquareColors()[i], c.redWeight[i], 0, c.vector == ge::Vec2(0, 0) ? 0 : 1 - c.redWeight[i], 1);
    }
}

// Compressed interpolation reaches the pure colours at the corners. Without it, the direction (1,
// 0) gives 0.5 + 0.707 / 2 = 0.854 on the left and 0.146 on the right. A zero vector leaves the
// start colour everywhere, and (0, -1) puts it at the top.
INSTANTIATE_TEST_SUITE_P(
    Vectors, LayerGradientTest,
    ::testing::Values(LayerGradientCase{"compressed", ge::Vec2(1, 0), true, {1, 0, 1, 0}},
                      LayerGradientCase{"uncompressed", ge::Vec2(1, 0), false, {0.854f, 0.146f, 0.854f, 0.146f}},
                      LayerGradientCase{"zeroVector", ge::Vec2(0, 0), true, {1, 1, 1, 1}},
                      LayerGradientCase{"defaultDown", ge::Vec2(0, -1), true, {0, 0, 1, 1}}),
    [](const ::testing::TestParamInfo<LayerGradientCase>& info) { return std::string(info.param.name); });

} // namespace
