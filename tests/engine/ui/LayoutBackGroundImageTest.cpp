// Layout background image on a real Mesa context: the image node made on demand, centred and
// tinted, loaded from a file or a sprite frame, sized by nine-slice, following size changes,
// removed, cloned, and the pixels it draws behind the children.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <string>

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/UILayout.h"
#include "ui/UIScale9Sprite.h"

namespace {

using ge::Rect;
using ge::Size;
using ge::Vec2;
using ge::ui::Layout;
using ge::ui::Scale9Sprite;
using TexType = ge::ui::Widget::TextureResType;

// Follows a layout's background picture from the first load through restyling and resizing to
// removal, cloning and drawing. Set-up writes two opaque one-colour PNGs, 4 x 2 red and 6 x 6
// blue, whose sizes show which one is loaded. The layout keeps its own settings and a separate
// image node made on demand, so the tests compare the two: what is stored before the node exists,
// what reaches it later and what stays behind. The drawing test visits the layout directly and
// reads the pixels back.
class LayoutBackGroundImageTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        gatherGPUInfo();  // texture limits from this context
        ASSERT_TRUE(writeImage("bg.png", 4, 2, 255, 0, 0));
        ASSERT_TRUE(writeImage("other.png", 6, 6, 0, 0, 255));
    }
    void TearDown() override {
        // Both caches outlast a test. They are emptied while the GL context still exists, since
        // the textures they hold belong to it; hence the base tear-down comes last.
        ge::SpriteFrameCache::getInstance()->removeSpriteFrames();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        GLTest::TearDown();
    }
    bool writeImage(const std::string& name, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
        getest::Bytes rgba;
        // Four bytes a pixel with alpha 255, so w x h x 4 bytes in all, the length the encoder is
        // given for a w x h picture.
        for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, 255});
        const getest::Bytes png = getest::makeRgbaPng(w, h, rgba);
        return ge_test::writeFile(dir / name, std::string(png.begin(), png.end()));
    }
    std::string path(const std::string& name) const { return dir / name; }
    static Layout* sized(float w, float h) {
        Layout* l = Layout::create();
        l->setContentSize(Size(w, h));
        return l;
    }
    ge_test::TempDir dir;
};

TEST_F(LayoutBackGroundImageTest, imageNodeIsMadeCentredTintedAndSizedByTheImage) {
    Layout* l = sized(20, 10);
    l->setBackGroundImage("");
    EXPECT_EQ(l->getBackGroundImageNode(), nullptr) << "an empty name is ignored";

    // Set while there is no image node: the layout has to remember both values and hand them to
    // the node when the load makes it.
    l->setBackGroundImageColor(ge::Color3B(10, 20, 30));
    l->setBackGroundImageOpacity(90);
    l->setBackGroundImage(path("bg.png"));
    Scale9Sprite* node = l->getBackGroundImageNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), l);
    // Below the default order of 0, so the picture lies behind the layout's children.
    EXPECT_EQ(node->getLocalZOrder(), -1);
    EXPECT_EQ(node->getTag(), -1);
    EXPECT_FALSE(node->isScale9Enabled());
    // Half of 20 x 10, which is the middle of the layout.
    EXPECT_EQ(node->getPosition(), Vec2(10, 5));
    EXPECT_EQ(l->getBackGroundImageTextureSize(), Size(4, 2));
    EXPECT_EQ(node->getColor(), ge::Color3B(10, 20, 30));
    EXPECT_EQ(node->getOpacity(), 90);

    // A second image reuses the node.
    l->setBackGroundImage(path("other.png"));
    // Loading again swaps the picture inside the same node, so a pointer taken earlier stays valid
    // until the background is removed.
    EXPECT_EQ(l->getBackGroundImageNode(), node);
    EXPECT_EQ(l->getBackGroundImageTextureSize(), Size(6, 6));
    l->setBackGroundImageColor(ge::Color3B(1, 2, 3));
    EXPECT_EQ(node->getColor(), ge::Color3B(1, 2, 3));

    l->setContentSize(Size(30, 40));
    // The resize alone moves the node to the new middle, half of 30 x 40; no reload is needed.
    EXPECT_EQ(node->getPosition(), Vec2(15, 20));
    EXPECT_EQ(node->getContentSize(), Size(6, 6)) << "not stretched without nine-slice";

    l->removeBackGroundImage();
    EXPECT_EQ(l->getBackGroundImageNode(), nullptr);
    EXPECT_EQ(l->getBackGroundImageTextureSize(), Size::ZERO);
    // An empty list shows that the node was taken out of the layout and not merely forgotten by
    // it.
    EXPECT_EQ(l->getProtectedChildren().size(), 0u);
    l->removeBackGroundImage();  // nothing left to remove
}

TEST_F(LayoutBackGroundImageTest, imageComesFromASpriteFrameOrNothingForUnknownKinds) {
    ge::Texture2D* texture = ge::Director::getInstance()->getTextureCache()->addImage(path("other.png"));
    ASSERT_NE(texture, nullptr);
    // The frame covers only 3 x 5 of the 6 x 6 texture, so the size reported below can come only
    // from the frame's rectangle.
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(ge::SpriteFrame::createWithTexture(texture, Rect(0, 0, 3, 5)),
                                                        "panel_bg");
    Layout* l = sized(8, 8);
    l->setBackGroundImage("panel_bg", TexType::PLIST);
    ASSERT_NE(l->getBackGroundImageNode(), nullptr);
    EXPECT_EQ(l->getBackGroundImageTextureSize(), Size(3, 5));

    Layout* unknown = sized(8, 8);
    // A kind outside the enum still makes the node but loads nothing into it, which leaves a node
    // with no sprite and a size of zero.
    unknown->setBackGroundImage(path("bg.png"), static_cast<TexType>(5));
    ASSERT_NE(unknown->getBackGroundImageNode(), nullptr);
    EXPECT_EQ(unknown->getBackGroundImageTextureSize(), Size::ZERO);
    EXPECT_EQ(unknown->getBackGroundImageNode()->getSprite(), nullptr);
}

TEST_F(LayoutBackGroundImageTest, nineSliceStretchesTheImageToTheLayout) {
    Layout* l = sized(20, 10);
    l->setBackGroundImageCapInsets(Rect(1, 0, 2, 2));  // stored only while nine-slice is off
    l->setBackGroundImageScale9Enabled(true);
    ASSERT_NE(l->getBackGroundImageNode(), nullptr) << "an empty node waits for an image";
    EXPECT_EQ(l->getBackGroundImageNode()->getSprite(), nullptr);

    // With slicing on, the node takes the layout's 20 x 10 at once, and the reported texture size
    // is that stretched size, not the file's 4 x 2.
    l->setBackGroundImage(path("bg.png"));
    Scale9Sprite* node = l->getBackGroundImageNode();
    EXPECT_TRUE(node->isScale9Enabled());
    EXPECT_EQ(node->getContentSize(), Size(20, 10));
    EXPECT_EQ(l->getBackGroundImageTextureSize(), Size(20, 10));
    l->setContentSize(Size(12, 6));
    // When slicing, a resize stretches the node as well as moving it to the new middle.
    EXPECT_EQ(node->getContentSize(), Size(12, 6));
    EXPECT_EQ(node->getPosition(), Vec2(6, 3));

    // While slicing, new insets go to the layout and the node together.
    l->setBackGroundImageCapInsets(Rect(1, 0, 1, 1));
    EXPECT_TRUE(node->getCapInsets().equals(Rect(1, 0, 1, 1)));
    l->setBackGroundImageScale9Enabled(false);
    EXPECT_FALSE(node->isScale9Enabled());
    // With slicing off only the layout's copy changes, so the two now differ: (0, 0, 3, 1) in the
    // layout and (1, 0, 1, 1) in the node.
    l->setBackGroundImageCapInsets(Rect(0, 0, 3, 1));
    EXPECT_TRUE(l->getBackGroundImageCapInsets().equals(Rect(0, 0, 3, 1)));
    EXPECT_TRUE(node->getCapInsets().equals(Rect(1, 0, 1, 1))) << "off: the node keeps its insets";
}

TEST_F(LayoutBackGroundImageTest, cloneTakesTheImageAndItsSettings) {
    Layout* model = sized(20, 10);
    model->setBackGroundImageScale9Enabled(true);
    model->setBackGroundImage(path("bg.png"));
    model->setBackGroundImageCapInsets(Rect(1, 0, 2, 2));
    auto* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->getBackGroundImageNode(), nullptr);
    // The copy owns a node of its own; sharing one would tie the two layouts together, as a node
    // has a single parent.
    EXPECT_NE(copy->getBackGroundImageNode(), model->getBackGroundImageNode());
    EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
    EXPECT_TRUE(copy->getBackGroundImageCapInsets().equals(Rect(1, 0, 2, 2)));
    // The copied node is sized and centred by the copy's own 20 x 10, without any later resize.
    EXPECT_EQ(copy->getBackGroundImageNode()->getContentSize(), Size(20, 10));
    EXPECT_EQ(copy->getBackGroundImageNode()->getPosition(), Vec2(10, 5));
}

TEST_F(LayoutBackGroundImageTest, imageIsDrawnBehindTheChildrenAtTheCentre) {
    // Window and design size both equal the target, so one point is one pixel and layout
    // coordinates can be read as pixels.
    auto* view = getest::FakeGLView::create(kSize, kSize);
    view->setDesignResolutionSize(kSize, kSize, 0);
    ge::Director* director = ge::Director::getInstance();
    director->setOpenGLView(view);
    director->setProjection(ge::Director::Projection::_2D);
    ge::Renderer* renderer = director->getRenderer();
    renderer->setupForGLView();

    Layout* l = sized(8, 8);
    // The layout covers pixels 2 to 9 and its centre is at 6. A picture 4 wide then spans 6 - 2 =
    // 4 to 7, and one 2 high spans 5 to 6.
    l->setPosition(Vec2(2, 2));
    l->setBackGroundImage(path("bg.png"));  // 4 x 2 red, centred: pixels 4-7 across, 5-6 up
    l->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    l->setBackGroundColor(ge::Color3B(0, 0, 255));
    // Visiting only queues commands, and render carries them out, so pixels may be read only after
    // both. The clear in front keeps one frame from showing through in the next.
    const auto draw = [&] {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        l->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    };
    draw();
    const std::array<int, 4> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, none{0, 0, 0, 0};
    EXPECT_EQ(pixel(4, 5), red);
    EXPECT_EQ(pixel(7, 6), red);
    // One pixel left of the picture but inside the layout, so it shows the fill.
    EXPECT_EQ(pixel(3, 5), blue) << "the colour lies under the image";
    EXPECT_EQ(pixel(4, 7), blue);
    EXPECT_EQ(pixel(1, 1), none);

    l->setBackGroundImageScale9Enabled(true);
    l->setContentSize(Size(8, 8));  // nine-slice now fills the layout at the next size change
    // The line above repeats the current size, so the detour through 9 x 9 makes real changes on
    // the way back to 8 x 8.
    l->setContentSize(Size(9, 9));
    l->setContentSize(Size(8, 8));
    draw();
    // The first and last pixels of the 8 x 8 layout, both blue fill before, are now covered by the
    // stretched picture.
    EXPECT_EQ(pixel(2, 2), red);
    EXPECT_EQ(pixel(9, 9), red);
    EXPECT_EQ(pixel(10, 10), none);
}

} // namespace
