// Nine-slice sprite on a real Mesa context: the cut of plain, trimmed and rotated frames, the
// slice layout (mirrored when too small, guarded when the centre is empty), flipping, insets,
// slicing off, creation failures and the drawn pixels.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "math/Mat4.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "ui/UIScale9Sprite.h"

namespace {

using ge::Rect;
using ge::Size;
using ge::Vec2;
using ge::ui::Scale9Sprite;
using Slice = ge::ui::Scale9Sprite::Slice;

// A w x h texture whose 3 x 3 blocks each carry their own colour: red grows with the block
// column, green with the block row (row 0 is the top of the image), blue is 0.
ge::Texture2D* makeBlockTexture(int w, int h) {
    // Filled row by row from the top of the image, four bytes a pixel.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer division picks the block: for w = 90, x = 29 gives 0, x = 30 gives 1 and x =
            // 89 gives 2. A width that three does not divide gives uneven blocks, for w = 64
            // columns of 22, 21 and 21.
            const int col = x * 3 / w;
            const int row = y * 3 / h;
            // The steps give 40, 140 and 240, which fit a byte and lie far enough apart to tell
            // the blocks by one pixel. Full alpha keeps the colour as written when it is blended.
            pixels.insert(pixels.end(), {static_cast<unsigned char>(40 + col * 100),
                                         static_cast<unsigned char>(40 + row * 100), 0, 255});
        }
    }
    auto* texture = new ge::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, w, h,
                          Size(static_cast<float>(w), static_cast<float>(h)));
    // Nearest sampling keeps the colours exact when a block is stretched. Linear filtering would
    // mix neighbours at the block borders and break the pixel comparisons of the drawing test.
    texture->setAliasTexParameters();
    // The reference from new goes to the autorelease pool, so whoever needs the texture for longer
    // has to retain it.
    texture->autorelease();
    return texture;
}

// Compares field by field, so that a failure shows which of the four numbers is off, with the
// label telling which slice or case it belongs to.
void expectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x) << what;
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y) << what;
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width) << what;
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height) << what;
}

const char* sliceName(Slice s) {
    // Indexed by the numeric value of the slice, so this order has to match the enum. A mismatch
    // would only mislabel the failure messages, since no check depends on the text.
    static const char* const names[] = {"top-left", "top",    "top-right", "left",        "centre",
                                        "right",    "bottom-left", "bottom", "bottom-right"};
    return names[static_cast<int>(s)];
}

// Written out by hand: a slice missing here would be skipped silently by the loops that go over
// all of them.
constexpr Slice kAllSlices[] = {Slice::TopLeft, Slice::Top,        Slice::TopRight, Slice::Left,       Slice::Center,
                                Slice::Right,   Slice::BottomLeft, Slice::Bottom,   Slice::BottomRight};

// The view and the design resolution have the same size and the projection is 2D, so one point of
// a node covers one framebuffer pixel. The drawing test counts on this when it reads single
// pixels.
class Scale9SpriteTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // The base SetUp can fail without leaving this function, and the view must not be set up
        // after that.
        if (HasFatalFailure()) return;
        view = getest::FakeGLView::create(kSize, kSize);
        view->setDesignResolutionSize(kSize, kSize, 0);
        ge::Director::getInstance()->setOpenGLView(view);
        ge::Director::getInstance()->setProjection(ge::Director::Projection::_2D);
        renderer = ge::Director::getInstance()->getRenderer();
    }
    void TearDown() override {
        // The frame registered as panel.png and any cached textures must not reach the next test.
        ge::SpriteFrameCache::destroyInstance();
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }

    // A node on a whole 90 x 90 texture with the given insets, laid out at the given size.
    Scale9Sprite* node90(const Rect& insets, const Size& size) {
        // The side of 90 splits into thirds of 30, which keeps the expected numbers whole. Each
        // call makes its own texture, so two nodes share one only when the code under test makes
        // them do so.
        ge::SpriteFrame* frame = ge::SpriteFrame::createWithTexture(makeBlockTexture(90, 90), Rect(0, 0, 90, 90));
        Scale9Sprite* node = Scale9Sprite::createWithSpriteFrame(frame, insets);
        // A failed creation goes back as null, for the ASSERT_NE in the calling test to report.
        if (node) {
            node->setContentSize(size);
            // The slices are placed in this step, not when the size is set. A test that changes
            // the size or the insets later calls it again before it reads positions or scales.
            node->sortAllProtectedChildren();
        }
        return node;
    }

    // Neither this pointer nor the next is released by the fixture, which only borrows them.
    getest::FakeGLView* view = nullptr;
    ge::Renderer* renderer = nullptr;
};

TEST_F(Scale9SpriteTest, zeroInsetsCutThirdsAndLayOutEverySliceByTheTable) {
    // The size differs between the axes on purpose: the scales 8 and 2 would show up a mix-up of
    // horizontal and vertical.
    Scale9Sprite* node = node90(Rect::ZERO, Size(300, 120));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getProtectedChildren().size(), 9u);
    EXPECT_EQ(node->getOriginalSize(), Size(90, 90));

    // Thirds of 90: hScale = (300 - 60) / 30 = 8, vScale = (120 - 60) / 30 = 2.
    struct Row {
        Slice slice;
        // Texture rectangles count y from the top of the image, positions count it from the bottom
        // of the node. That is why BottomLeft is cut at y = 60 but placed at y = 30.
        Rect textureRect;
        // The anchor is the point of the slice that touches the centre. BottomLeft has (1, 1) at
        // (30, 30), so its top-right corner meets the lower left corner of the centre, which spans
        // 150 - 120 = 30 to 150 + 120 = 270 across.
        Vec2 anchor;
        Vec2 position;
        float scaleX, scaleY;
    };
    const Row rows[] = {
        {Slice::BottomLeft, Rect(0, 60, 30, 30), Vec2(1, 1), Vec2(30, 30), 1, 1},
        {Slice::BottomRight, Rect(60, 60, 30, 30), Vec2(0, 1), Vec2(270, 30), 1, 1},
        {Slice::TopLeft, Rect(0, 0, 30, 30), Vec2(1, 0), Vec2(30, 90), 1, 1},
        {Slice::TopRight, Rect(60, 0, 30, 30), Vec2(0, 0), Vec2(270, 90), 1, 1},
        {Slice::Left, Rect(0, 30, 30, 30), Vec2(1, 0.5f), Vec2(30, 60), 1, 2},
        {Slice::Right, Rect(60, 30, 30, 30), Vec2(0, 0.5f), Vec2(270, 60), 1, 2},
        {Slice::Top, Rect(30, 0, 30, 30), Vec2(0.5f, 0), Vec2(150, 90), 8, 1},
        {Slice::Bottom, Rect(30, 60, 30, 30), Vec2(0.5f, 1), Vec2(150, 30), 8, 1},
        {Slice::Center, Rect(30, 30, 30, 30), Vec2(0.5f, 0.5f), Vec2(150, 60), 8, 2},
    };
    for (const Row& row : rows) {
        ge::Sprite* s = node->getSlice(row.slice);
        ASSERT_NE(s, nullptr) << sliceName(row.slice);
        expectRect(s->getTextureRect(), row.textureRect, sliceName(row.slice));
        EXPECT_EQ(s->getAnchorPoint(), row.anchor) << sliceName(row.slice);
        EXPECT_FLOAT_EQ(s->getPositionX(), row.position.x) << sliceName(row.slice);
        EXPECT_FLOAT_EQ(s->getPositionY(), row.position.y) << sliceName(row.slice);
        EXPECT_FLOAT_EQ(s->getScaleX(), row.scaleX) << sliceName(row.slice);
        EXPECT_FLOAT_EQ(s->getScaleY(), row.scaleY) << sliceName(row.slice);
        EXPECT_EQ(s->getTexture(), node->getSprite()->getTexture()) << "slices share the texture";
        EXPECT_EQ(s->getParent(), nullptr) << "slices stay out of the node tree";
    }
    // The slices are held as protected children, so code that walks the ordinary children does not
    // meet them.
    EXPECT_EQ(node->getChildrenCount(), 0);
}

TEST_F(Scale9SpriteTest, aNodeSmallerThanItsCapsIsMirroredNotClamped) {
    // The caps need 30 + 30 = 60 points each way, more than the node has. The scales become -20 /
    // 30 and -10 / 30, and the negative sign has to survive instead of being cut to zero.
    Scale9Sprite* node = node90(Rect::ZERO, Size(40, 50));
    ASSERT_NE(node, nullptr);
    ge::Sprite* centre = node->getSlice(Slice::Center);
    ASSERT_NE(centre, nullptr);
    EXPECT_FLOAT_EQ(centre->getScaleX(), (40.0f - 60.0f) / 30.0f);
    EXPECT_FLOAT_EQ(centre->getScaleY(), (50.0f - 60.0f) / 30.0f);
    // The top edge shares the horizontal scale of the centre and the left edge the vertical one,
    // so the edges turn over together with it.
    EXPECT_FLOAT_EQ(node->getSlice(Slice::Top)->getScaleX(), (40.0f - 60.0f) / 30.0f);
    EXPECT_FLOAT_EQ(node->getSlice(Slice::Left)->getScaleY(), (50.0f - 60.0f) / 30.0f);
    // The right column starts where the mirrored centre ends: 30 + 30 * hScale.
    EXPECT_FLOAT_EQ(node->getSlice(Slice::TopRight)->getPositionX(), 10.0f);
}

TEST_F(Scale9SpriteTest, emptyColumnsAndRowsMakeNoSliceAndAnEmptyCentreStretchesToNothing) {
    struct Case {
        const char* what;
        Rect insets;
        std::vector<Slice> absent;
        // With no left column the centre is 60 wide and the right cap 30, so hScale = (300 - 30) /
        // 60 = 4.5. With no top row, vScale = (120 - 30) / 60 = 1.5 in the same way.
        float hScale, vScale;  // of the edges that exist
    };
    const Case cases[] = {
        {"no left column", Rect(0, 30, 60, 30), {Slice::TopLeft, Slice::Left, Slice::BottomLeft}, 270.0f / 60, 2},
        {"no top row", Rect(30, 0, 30, 60), {Slice::TopLeft, Slice::Top, Slice::TopRight}, 8, 90.0f / 60},
        {"empty centre column", Rect(30, 30, 0, 30), {Slice::Top, Slice::Center, Slice::Bottom}, 0, 2},
        {"empty centre row", Rect(30, 30, 30, 0), {Slice::Left, Slice::Center, Slice::Right}, 8, 0},
    };
    for (const Case& c : cases) {
        Scale9Sprite* node = node90(c.insets, Size(300, 120));
        ASSERT_NE(node, nullptr) << c.what;
        // Each case empties one column or one row, so three slices are absent and six remain.
        EXPECT_EQ(node->getProtectedChildren().size(), 9u - c.absent.size()) << c.what;
        for (Slice s : c.absent) EXPECT_EQ(node->getSlice(s), nullptr) << c.what << ": " << sliceName(s);
        for (Slice s : kAllSlices) {
            ge::Sprite* slice = node->getSlice(s);
            if (!slice) continue;
            // Dividing by the width or height of an empty centre would give infinity or NaN, which
            // could spread from the scale to the positions of the neighbouring slices.
            EXPECT_TRUE(std::isfinite(slice->getPositionX()) && std::isfinite(slice->getPositionY()))
                << c.what << ": " << sliceName(s);
            EXPECT_TRUE(std::isfinite(slice->getScaleX()) && std::isfinite(slice->getScaleY()))
                << c.what << ": " << sliceName(s);
        }
        // Top is absent when the top row or the centre column is empty, and Left when the left
        // column or the centre row is, so each is compared only in the cases that leave it in
        // place.
        if (ge::Sprite* top = node->getSlice(Slice::Top)) {
            EXPECT_FLOAT_EQ(top->getScaleX(), c.hScale) << c.what;
        }
        if (ge::Sprite* left = node->getSlice(Slice::Left)) {
            EXPECT_FLOAT_EQ(left->getScaleY(), c.vScale) << c.what;
        }
    }
}

TEST_F(Scale9SpriteTest, trimmedFrameIsClippedToItsPixelsAndItsCentreShifted) {
    // A 90 x 90 image trimmed to a 20-wide strip at (10, 5) of the texture, 5 points right of
    // centre: only the middle column has pixels, and that column is 5 points off centre.
    ge::Texture2D* texture = makeBlockTexture(64, 128);
    // The strip starts at (90 - 20) / 2 + 5 = 40 in the untrimmed image and ends at 60. The middle
    // column covers 30 to 60 and so holds all of it, while the columns 0 to 30 and 60 to 90 get no
    // pixels.
    ge::SpriteFrame* frame =
        ge::SpriteFrame::createWithTexture(texture, Rect(10, 5, 20, 90), false, Vec2(5, 0), Size(90, 90));
    Scale9Sprite* node = Scale9Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(node, nullptr);
    // The node takes the untrimmed size of the image, not the 20 x 90 that is stored in the
    // texture.
    EXPECT_EQ(node->getContentSize(), Size(90, 90));
    for (Slice s : {Slice::TopLeft, Slice::Left, Slice::BottomLeft, Slice::TopRight, Slice::Right,
                    Slice::BottomRight}) {
        EXPECT_EQ(node->getSlice(s), nullptr) << sliceName(s);
    }
    ASSERT_NE(node->getSlice(Slice::Center), nullptr);
    // The three rows split the height of 90 into thirds from the strip's own origin, giving y = 5,
    // 35 and 65. The width is the clipped 20, not the 30 of the column.
    expectRect(node->getSlice(Slice::Top)->getTextureRect(), Rect(10, 5, 20, 30), "top");
    expectRect(node->getSlice(Slice::Center)->getTextureRect(), Rect(10, 35, 20, 30), "centre");
    expectRect(node->getSlice(Slice::Bottom)->getTextureRect(), Rect(10, 65, 20, 30), "bottom");

    node->setContentSize(Size(180, 90));
    node->sortAllProtectedChildren();
    // hScale 4 (the unclipped centre is 30 wide): the 5-point shift becomes 20.
    ge::Sprite* centre = node->getSlice(Slice::Center);
    EXPECT_FLOAT_EQ(centre->getScaleX(), 4.0f);
    // The left cap is 30, half of the stretched centre is 30 * 4 / 2 = 60, and the shift is 5 * 4
    // = 20, together 110. The strip is drawn 80 wide, from 70 to 150, and so ends exactly where
    // the right column would begin.
    EXPECT_FLOAT_EQ(centre->getPositionX(), 30 + 60 + 20);
    EXPECT_FLOAT_EQ(node->getSlice(Slice::Top)->getPositionX(), 30 + 60 + 20);
}

TEST_F(Scale9SpriteTest, rotatedFrameSlicesAreRotatedAndItsOffsetsExchangeRoles) {
    ge::Texture2D* texture = makeBlockTexture(128, 128);
    struct Case {
        const char* what;
        Rect rect;
        Vec2 offset;
        // The sizes are those of the upright image, although the texels lie turned. For the
        // untrimmed top-left slice, y ends at 20, so the texel x is 10 + 60 - 20 = 50, and a size
        // of 30 x 20 covers 20 texels across and 30 down.
        Rect topLeft, centre, bottomRight;
    };
    // The frame sits turned a quarter in the texture: image (x, y) is texel (ox + h - y, oy + x).
    const Case cases[] = {
        {"untrimmed", Rect(10, 5, 90, 60), Vec2(0, 0), Rect(50, 5, 30, 20), Rect(30, 35, 30, 20),
         Rect(10, 65, 30, 20)},
        // 80 of 90 wide, one point right of centre: the horizontal trim of 6 moves the texture
        // origin vertically.
        {"trimmed", Rect(10, 5, 80, 60), Vec2(1, 0), Rect(50, 5, 24, 20), Rect(30, 29, 30, 20),
         Rect(10, 59, 26, 20)},
    };
    for (const Case& c : cases) {
        ge::SpriteFrame* frame = ge::SpriteFrame::createWithTexture(texture, c.rect, true, c.offset, Size(90, 60));
        // These insets are the thirds of 90 x 60. In the trimmed case the left trim is (90 - 80) /
        // 2 + 1 = 6 and the right one 4, so the outer columns keep 24 and 26. The centre starts 30
        // - 6 = 24 into the frame, at texel y = 5 + 24 = 29.
        Scale9Sprite* node = Scale9Sprite::createWithSpriteFrame(frame, Rect(30, 20, 30, 20));
        ASSERT_NE(node, nullptr) << c.what;
        ge::Sprite* topLeft = node->getSlice(Slice::TopLeft);
        ge::Sprite* centre = node->getSlice(Slice::Center);
        ge::Sprite* bottomRight = node->getSlice(Slice::BottomRight);
        ASSERT_TRUE(topLeft && centre && bottomRight) << c.what;
        // Without the rotated flag, the same rectangle would read 30 texels across and 20 down,
        // which is another part of the texture.
        EXPECT_TRUE(topLeft->isTextureRectRotated()) << c.what;
        expectRect(topLeft->getTextureRect(), c.topLeft, std::string(c.what) + " top-left");
        expectRect(centre->getTextureRect(), c.centre, std::string(c.what) + " centre");
        expectRect(bottomRight->getTextureRect(), c.bottomRight, std::string(c.what) + " bottom-right");
    }
}

TEST_F(Scale9SpriteTest, flippingLivesInTheStoredSignOnly) {
    Scale9Sprite* node = node90(Rect::ZERO, Size(90, 90));
    ASSERT_NE(node, nullptr);
    node->setScale(2.0f);
    node->setFlippedX(true);
    // The qualified call goes past the override in Scale9Sprite and reads the signed value that
    // the node stores. The plain getters below return it without the sign of the flip.
    EXPECT_FLOAT_EQ(node->ge::Node::getScaleX(), -2.0f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 2.0f);
    // A new scale set while the node is flipped has to keep the flip, so 3 is stored as -3.
    node->setScaleX(3.0f);
    EXPECT_FLOAT_EQ(node->ge::Node::getScaleX(), -3.0f);
    node->setFlippedX(false);
    EXPECT_FLOAT_EQ(node->ge::Node::getScaleX(), 3.0f);

    node->setFlippedY(true);
    // Only the y axis is flipped at this point, so the two values given in one call are stored
    // with different signs: 1.5 and -4.
    node->setScale(1.5f, 4.0f);
    EXPECT_FLOAT_EQ(node->ge::Node::getScaleY(), -4.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 4.0f);
    EXPECT_FLOAT_EQ(node->ge::Node::getScaleX(), 1.5f);
    // Element 5 is the y entry on the diagonal of the matrix, which is the plain y scale here
    // because the node is not rotated. It shows that the stored sign reaches the transform.
    EXPECT_FLOAT_EQ(node->getNodeToParentTransform().m[5], -4.0f) << "drawn mirrored";
}

TEST_F(Scale9SpriteTest, newInsetsRecutTheImageButKeepTheSize) {
    Scale9Sprite* node = node90(Rect::ZERO, Size(200, 100));
    ASSERT_NE(node, nullptr);
    // The right and bottom margins are what the rectangle leaves of the 90 x 90 image: 90 - 10 -
    // 50 = 30 and 90 - 20 - 40 = 30.
    node->setCapInsets(Rect(10, 20, 50, 40));
    EXPECT_EQ(node->getContentSize(), Size(200, 100));
    expectRect(node->getCapInsets(), Rect(10, 20, 50, 40), "insets");
    EXPECT_FLOAT_EQ(node->getInsetLeft(), 10);
    EXPECT_FLOAT_EQ(node->getInsetTop(), 20);
    EXPECT_FLOAT_EQ(node->getInsetRight(), 30);
    EXPECT_FLOAT_EQ(node->getInsetBottom(), 30);
    expectRect(node->getSlice(Slice::Center)->getTextureRect(), Rect(10, 20, 50, 40), "centre");

    // One margin changed: the insets are rebuilt from all four.
    node->setInsetRight(20);
    expectRect(node->getCapInsets(), Rect(10, 20, 60, 40), "rebuilt insets");
    EXPECT_EQ(node->getContentSize(), Size(200, 100));
    // The scale is read next, so the layout has to run with the new margins first.
    node->sortAllProtectedChildren();
    EXPECT_FLOAT_EQ(node->getSlice(Slice::Center)->getScaleX(), (200.0f - 10 - 20) / 60);

    // A copy on the same image with other insets shares the source sprite.
    Scale9Sprite* copy = node->resizableSpriteWithCapInsets(Rect(5, 5, 80, 80));
    ASSERT_NE(copy, nullptr);
    // The pointers are compared, so an equal but separate sprite would not pass. The copy still
    // has slices of its own, as the different centre rectangle shows.
    EXPECT_EQ(copy->getSprite(), node->getSprite());
    expectRect(copy->getSlice(Slice::Center)->getTextureRect(), Rect(5, 5, 80, 80), "copy centre");
}

TEST_F(Scale9SpriteTest, rebuildKeepsColourAndOpacityAndSlicesFollowThem) {
    Scale9Sprite* node = node90(Rect::ZERO, Size(90, 90));
    ASSERT_NE(node, nullptr);
    node->setColor(ge::Color3B(200, 100, 50));
    node->setOpacity(128);
    // Read without a visit or a sort, so the setters themselves have to pass the colour on to the
    // slices.
    EXPECT_EQ(node->getSlice(Slice::Center)->getDisplayedColor(), ge::Color3B(200, 100, 50));
    // The new cut has to carry over the colour and opacity set before it. The margins of 10 on
    // each side leave no column or row empty, so all nine slices exist and the loop can use them
    // without a null check.
    node->setCapInsets(Rect(10, 10, 70, 70));
    EXPECT_EQ(node->getColor(), ge::Color3B(200, 100, 50));
    for (Slice s : kAllSlices) {
        EXPECT_EQ(node->getSlice(s)->getDisplayedColor(), ge::Color3B(200, 100, 50)) << sliceName(s);
        EXPECT_EQ(node->getSlice(s)->getDisplayedOpacity(), 128) << sliceName(s);
    }
    // The source sprite follows too, so switching slicing off later would show the image with the
    // same opacity.
    EXPECT_EQ(node->getSprite()->getDisplayedOpacity(), 128);
}

TEST_F(Scale9SpriteTest, withSlicingOffTheWholeImageFollowsTheNodeAnchor) {
    Scale9Sprite* node = node90(Rect::ZERO, Size(90, 90));
    ASSERT_NE(node, nullptr);
    node->setScale9Enabled(false);
    // The protected list must be emptied along with the slice pointers, or the old slices would
    // still be drawn with the whole image.
    EXPECT_TRUE(node->getProtectedChildren().empty());
    for (Slice s : kAllSlices) EXPECT_EQ(node->getSlice(s), nullptr);
    node->setAnchorPoint(Vec2(0.2f, 0.7f));
    node->setContentSize(Size(200, 100));
    node->sortAllProtectedChildren();
    ge::Sprite* image = node->getSprite();
    // The image takes the same anchor as the node and is placed at the node's anchor point, 200 *
    // 0.2 = 40 and 100 * 0.7 = 70. Unequal anchor values make a swap of x and y visible.
    EXPECT_EQ(image->getAnchorPoint(), Vec2(0.2f, 0.7f));
    EXPECT_FLOAT_EQ(image->getPositionX(), 40);
    EXPECT_FLOAT_EQ(image->getPositionY(), 70);

    // Switching slicing on again has to rebuild the nine slices from the source sprite, which the
    // node keeps while slicing is off.
    node->setScale9Enabled(true);
    EXPECT_EQ(node->getProtectedChildren().size(), 9u);
}

TEST_F(Scale9SpriteTest, emptyNodesSucceedAndUnknownFramesFail) {
    // A node without an image is a valid result, not a failure, so the calls up to the visit must
    // all cope with a null source sprite.
    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getSprite(), nullptr);
    EXPECT_TRUE(empty->getProtectedChildren().empty());
    EXPECT_EQ(empty->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(empty->init(nullptr, Rect(0, 0, 10, 10), Rect::ZERO));
    empty->setCapInsets(Rect(1, 1, 1, 1));  // nothing to cut
    empty->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);

    // The capture covers just the first failing call, whose message is compared. It is closed by
    // GetCapturedStderr before the other failures run.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nope"), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Could not allocate Scale9Sprite()"), std::string::npos);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nope", Rect(1, 1, 1, 1)), nullptr);
    // A missing frame fails the creation, unlike the null sprite passed to init above, which
    // succeeds.
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);

    // A known name goes through the frame.
    ge::SpriteFrame* frame = ge::SpriteFrame::createWithTexture(makeBlockTexture(30, 30), Rect(0, 0, 30, 30));
    // The name is only a key in the cache. The frame comes from a texture made in memory, so no
    // file of that name is needed.
    ge::SpriteFrameCache::getInstance()->addSpriteFrame(frame, "panel.png");
    Scale9Sprite* named = Scale9Sprite::createWithSpriteFrameName("panel.png");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getContentSize(), Size(30, 30));
    EXPECT_EQ(named->getProtectedChildren().size(), 9u);
}

TEST_F(Scale9SpriteTest, slicesEnterAndLeaveWithTheNode) {
    Scale9Sprite* node = node90(Rect::ZERO, Size(90, 90));
    ASSERT_NE(node, nullptr);
    // Called directly, without a running scene. The slices are not ordinary children, so the node
    // has to pass the call on to them itself, and the same goes for leaving.
    node->onEnter();
    for (Slice s : kAllSlices) EXPECT_TRUE(node->getSlice(s)->isRunning()) << sliceName(s);
    EXPECT_FALSE(node->getSprite()->isRunning()) << "the source sprite is not told";
    node->onExit();
    for (Slice s : kAllSlices) EXPECT_FALSE(node->getSlice(s)->isRunning()) << sliceName(s);
}

TEST_F(Scale9SpriteTest, drawnCornersKeepTheirSizeWhileTheMiddleStretches) {
    // A 12 x 12 image (4-texel blocks) drawn 16 x 16: corners stay 4 pixels, the middle
    // band grows from 4 to 8.
    ge::SpriteFrame* frame = ge::SpriteFrame::createWithTexture(makeBlockTexture(12, 12), Rect(0, 0, 12, 12));
    Scale9Sprite* node = Scale9Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(node, nullptr);
    // With the anchor in the lower left corner, the node covers the framebuffer pixels 0 to 15
    // both ways, so the coordinates below can be read as offsets in the node.
    node->setAnchorPoint(Vec2(0, 0));
    node->setContentSize(Size(16, 16));
    // The visit also does the layout, so no separate sort is needed. It only queues the drawing,
    // and the pixels are there to read after render().
    node->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
    renderer->render();

    // Drops blue and alpha, because red and green are enough to tell which block of the image a
    // pixel came from.
    auto rg = [this](int x, int y) {
        const auto p = pixel(x, y);
        return std::make_pair(p[0], p[1]);
    };
    // (red, green): red by image column, green by image row; framebuffer row 15 is the top.
    EXPECT_EQ(rg(1, 14), std::make_pair(40, 40)) << "top-left corner";
    // Pixels 3 and 4 lie on the two sides of the first border, and 11 and 12 on those of the
    // second. Checking both sides fixes the bands at 4, 8 and 4 pixels, where one sample in each
    // would let a border drift.
    EXPECT_EQ(rg(3, 14), std::make_pair(40, 40)) << "corner keeps 4 pixels";
    EXPECT_EQ(rg(4, 14), std::make_pair(140, 40)) << "top edge starts after the corner";
    EXPECT_EQ(rg(11, 14), std::make_pair(140, 40)) << "top edge stretched to 8 pixels";
    EXPECT_EQ(rg(12, 14), std::make_pair(240, 40)) << "top-right corner";
    EXPECT_EQ(rg(8, 8), std::make_pair(140, 140)) << "centre";
    EXPECT_EQ(rg(1, 8), std::make_pair(40, 140)) << "left edge";
    // Row 1 is near the bottom of the framebuffer, so it shows the last image row, with a green of
    // 40 + 2 * 100 = 240.
    EXPECT_EQ(rg(14, 1), std::make_pair(240, 240)) << "bottom-right corner";
}

} // namespace
