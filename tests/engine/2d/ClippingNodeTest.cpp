// Clipping node on a real Mesa context with a stencil buffer: children show only where the
// stencil's geometry lies, nested nodes show the intersection, the stencil state is restored,
// and without a stencil nothing of the children is drawn.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <vector>

#include "2d/ClippingNode.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

// Draws solid quads through clipping nodes into a small framebuffer and reads single pixels back
// to see which parts of the children survive. The fixture adds a stencil buffer to the framebuffer
// prepared by its base class, then gives the shared Director a view of the same size and takes the
// renderer from it. A test builds its scene from the texture and quad helpers, passes the root to
// draw() and checks chosen pixels with isRed() and isEmpty(). Each draw() starts from cleared
// buffers, so one test can draw the same node several times.
ge::Texture2D* clippingTestTexture(unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
    auto* texture = new ge::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, 2, 2, ge::Size(2, 2));
    texture->setAliasTexParameters();
    texture->autorelease();
    return texture;
}

// A sprite covering the rectangle (x, y, w, h) of the 16 x 16 view.
ge::Sprite* clippingTestQuad(ge::Texture2D* texture, float x, float y, float w, float h) {
    ge::Sprite* sprite = ge::Sprite::createWithTexture(texture, ge::Rect(0, 0, 2, 2));
    // With the anchor at zero the position is the quad's corner, not its middle.
    sprite->setAnchorPoint(ge::Vec2::ZERO);
    sprite->setPosition(x, y);
    // The texture is 2 units wide and high, so a width of 8 needs a scale of 4.
    sprite->setScale(w / 2, h / 2);
    return sprite;
}

class ClippingNodeTest : public gltest::GLTest {
protected:
    void SetUp() override {
        gltest::GLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the GL calls below would still run.
        if (HasFatalFailure()) return;
        glGenRenderbuffers(1, &stencilBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, stencilBuffer);
        // OpenGL ES 2 wants all attached images of a framebuffer to have the same size, hence
        // kSize again.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilBuffer);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        auto* view = getest::FakeGLView::create(kSize, kSize);
        // View and design resolution are equal, so one scene unit is one pixel and the tests can
        // use scene coordinates for pixels.
        view->setDesignResolutionSize(kSize, kSize, 0);
        ge::Director::getInstance()->setOpenGLView(view);
        ge::Director::getInstance()->setProjection(ge::Director::Projection::_2D);
        renderer = ge::Director::getInstance()->getRenderer();
        red = clippingTestTexture(255, 0, 0);
        white = clippingTestTexture(255, 255, 255);
    }
    void TearDown() override {
        // The name is still 0 when SetUp stopped early. The buffer is deleted before the base
        // class does its own teardown.
        if (stencilBuffer) glDeleteRenderbuffers(1, &stencilBuffer);
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }
    void draw(ge::Node* node) {
        // The stencil is cleared with the colour, so marks left by an earlier frame can't let
        // children through.
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        // Visiting only queues the draw commands; render() on the next line carries them out, and
        // pixels read before it would show the cleared buffer.
        node->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    }
    // Adds its own failure with the colour found, because the caller's EXPECT_TRUE could only say
    // that the result was false.
    bool isRed(int x, int y) {
        const auto p = pixel(x, y);
        const bool red = p == std::array<int, 4>{255, 0, 0, 255};
        if (!red) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << p[0] << "," << p[1] << "," << p[2] << "," << p[3];
        return red;
    }
    bool isEmpty(int x, int y) {
        const auto p = pixel(x, y);
        // Only the clear colour: the renderer leaves alpha as it likes.
        const bool empty = p[0] == 0 && p[1] == 0 && p[2] == 0;
        if (!empty) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << p[0] << "," << p[1] << "," << p[2] << "," << p[3];
        return empty;
    }

    GLuint stencilBuffer = 0;
    ge::Renderer* renderer = nullptr;
    ge::Texture2D* red = nullptr;
    ge::Texture2D* white = nullptr;
};

TEST_F(ClippingNodeTest, childrenShowOnlyWhereTheStencilDraws) {
    // The stencil covers the left half, columns 0 to 7, so 7 is the last column where the child
    // shows and 8 the first without it.
    ge::ClippingNode* clipper = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, 8, 16));
    ASSERT_NE(clipper, nullptr);
    EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(clipper->isInverted());
    clipper->addChild(clippingTestQuad(red, 0, 0, 16, 16));
    draw(clipper);
    EXPECT_TRUE(isRed(2, 8));
    EXPECT_TRUE(isRed(7, 15));
    EXPECT_TRUE(isEmpty(8, 8)) << "the stencil itself draws no colour";
    EXPECT_TRUE(isEmpty(14, 2));
    // The count is static and so shared by all clipping nodes; it has to be back at 0 once the
    // drawing is done.
    EXPECT_EQ(ge::ClippingNode::getActiveLayerCount(), 0);
    EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), GL_FALSE) << "state restored";
}

TEST_F(ClippingNodeTest, nestedNodesShowTheIntersection) {
    ge::ClippingNode* outer = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, 8, 16));
    // The outer stencil is 8 x 16 and the inner 16 x 8, which leaves the 8 x 8 square at the
    // origin. The points below test that square and each of the three areas around it.
    ge::ClippingNode* inner = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, 16, 8));
    inner->addChild(clippingTestQuad(red, 0, 0, 16, 16));
    outer->addChild(inner);
    draw(outer);
    EXPECT_TRUE(isRed(3, 3));
    EXPECT_TRUE(isEmpty(3, 12)) << "outside the inner stencil";
    EXPECT_TRUE(isEmpty(12, 3)) << "outside the outer stencil";
    EXPECT_TRUE(isEmpty(12, 12));
}

TEST_F(ClippingNodeTest, withoutAStencilTheChildrenAreNotDrawn) {
    // A node made without a stencil must hide its children, not draw them unclipped.
    ge::ClippingNode* clipper = ge::ClippingNode::create();
    clipper->addChild(clippingTestQuad(red, 0, 0, 16, 16));
    draw(clipper);
    EXPECT_TRUE(isEmpty(8, 8));
    ge::Sprite* stencil = clippingTestQuad(white, 0, 0, 16, 16);
    // The stencil can be set after a frame was drawn and takes effect in the next one. It covers
    // the whole view, so the centre pixel turns red.
    clipper->setStencil(stencil);
    EXPECT_EQ(clipper->getStencil(), stencil);
    draw(clipper);
    EXPECT_TRUE(isRed(8, 8));
    // A hidden stencil adds no geometry, so the result is the same as with no stencil at all.
    stencil->setVisible(false);
    draw(clipper);
    EXPECT_TRUE(isEmpty(8, 8));
}

} // namespace
