// Clipping node on a real Mesa context with a stencil buffer: children show only where the
// stencil's geometry lies (outside it when inverted, where its texels are opaque enough under an
// alpha threshold), nested nodes use one bit each and show the intersection, the GL state is
// restored, and the cases without children, without a stencil and past the stencil's bits.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "2d/effects/ClippingNode.h"
#include "2d/effects/DrawNode.h"
#include "2d/sprites/Sprite.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/FakeScriptEngine.h"
#include "engine/base/StdoutCapture.h"
#include "engine/renderer/GLCallLog.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

// A 4 x 4 white texture whose four corner texels have the given alpha (fully transparent by default).
ge::Texture2D* clippingTestCorneredTexture(unsigned char cornerAlpha = 0) {
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // The other twelve texels, edges included, stay fully opaque, so a test can tell
            // clipping by texel from clipping by rectangle.
            const bool corner = (x == 0 || x == 3) && (y == 0 || y == 3);
            pixels.insert(pixels.end(), {255, 255, 255, static_cast<unsigned char>(corner ? cornerAlpha : 255)});
        }
    auto* texture = new ge::Texture2D();
    texture->initWithData(pixels.data(), pixels.size(), ge::Texture2D::PixelFormat::RGBA8888, 4, 4, ge::Size(4, 4));
    // Without smoothing between texels the alpha changes sharply at texel borders, so the tests
    // can name exact pixels on either side.
    texture->setAliasTexParameters();
    // The caller gets a pointer it does not own. Whoever needs the texture beyond the pool's next
    // drain must retain it.
    texture->autorelease();
    return texture;
}

// Reads the stencil test its children see, when the renderer reaches it.
class StencilProbe : public ge::Node {
public:
    static StencilProbe* create() {
        auto* probe = new StencilProbe();
        probe->init();
        probe->autorelease();
        return probe;
    }
    // Queues the reading instead of doing it here. visit() only collects commands, and the stencil
    // state the children see exists only while the renderer runs them. The command is a member and
    // its function captures this, so the probe must live until render() has finished.
    void draw(ge::Renderer* renderer, const ge::Mat4&, uint32_t) override {
        command.init(globalZOrder);
        command.func = [this] {
            glGetIntegerv(GL_STENCIL_FUNC, &func);
            glGetIntegerv(GL_STENCIL_REF, &ref);
            glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
        };
        renderer->addCommand(&command);
    }
    // The starting values match no expected result: func 0 is not GL_EQUAL and ref is -1. A probe
    // whose command never ran therefore fails the test instead of passing by chance.
    GLint func = 0, ref = -1, valueMask = 0;

private:
    ge::CustomCommand command;
};

// A 2 x 2 opaque texture of one colour. Full alpha keeps the alpha threshold out of the tests that
// only look at geometry.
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
    // With the anchor at the lower left corner, the position is that corner and scaling grows the
    // quad right and up only.
    sprite->setAnchorPoint(ge::Vec2::ZERO);
    sprite->setPosition(x, y);
    // The sprite is 2 units wide and high before scaling, so a width of 8 needs a scale of 4.
    sprite->setScale(w / 2, h / 2);
    return sprite;
}

// The once-per-process note of nesting past the stencil bits, reset so each test sees its own.
class ClippingNodeLogReset : public ge::ClippingNode {
public:
    // The flag is a static inherited from ClippingNode, so clearing it through this subclass
    // clears the one the real nodes use. No object is needed.
    static void reset() { layerDepthLogged = false; }
};

// Adds a stencil buffer and a Director with a matching view to the GL fixture. Tests build a small
// node tree, pass it to draw() and then read single pixels back with isRed() and isEmpty(). The
// nodes are not part of a running scene, so a test that needs onEnter() or onExit() calls it
// itself.
class ClippingNodeTest : public gltest::GLTest {
protected:
    void SetUp() override {
        ClippingNodeLogReset::reset();
        gltest::GLTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Without this check the GL
        // calls below would run on a setup that did not succeed.
        if (HasFatalFailure()) return;
        glGenRenderbuffers(1, &stencilBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, stencilBuffer);
        // Eight bits per pixel set the limit of eight clipping levels that the nesting tests count
        // on. The size matches the colour target, as GLES2 requires of the attachments of one
        // framebuffer.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, kSize, kSize);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilBuffer);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        auto* view = getest::FakeGLView::create(kSize, kSize);
        // Design size and view size are equal and the projection is flat, so one node unit is one
        // pixel and the tests can use the same numbers for both.
        view->setDesignResolutionSize(kSize, kSize, 0);
        ge::Director::getInstance()->setOpenGLView(view);
        ge::Director::getInstance()->setProjection(ge::Director::Projection::_2D);
        renderer = ge::Director::getInstance()->getRenderer();
        // Textures can be made only now that the GL context is ready.
        red = clippingTestTexture(255, 0, 0);
        white = clippingTestTexture(255, 255, 255);
    }
    void TearDown() override {
        // The name is still 0 if SetUp returned early. What this fixture added is released before
        // the base TearDown, the reverse of the order in SetUp.
        if (stencilBuffer) glDeleteRenderbuffers(1, &stencilBuffer);
        ge::Director::getInstance()->getTextureCache()->removeAllTextures();
        gltest::GLTest::TearDown();
    }
    // Draws one whole frame. The stencil is cleared with the colour so that bits from an earlier
    // draw() in the same test do not count. visit() queues the commands and render() carries them
    // out, so pixels and GL state may be checked only after both. The dirty flag makes the nodes
    // work out their transforms anew.
    void draw(ge::Node* node) {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        node->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    }
    // Wants an exact match, alpha included. On a miss it reports the colour it found and also
    // returns false, so the EXPECT_TRUE around it adds its own line and message.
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
    // The stencil covers columns 0 to 7. Column 7 is the last that may show red and column 8 the
    // first that must stay empty. As the stencil is white, any colour it wrote would show up in
    // isEmpty().
    ge::ClippingNode* clipper = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, 8, 16));
    ASSERT_NE(clipper, nullptr);
    // The default of 1 leaves the texels' alpha out of it: the stencil clips by its geometry
    // alone.
    EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), 1.0f);
    EXPECT_FALSE(clipper->isInverted());
    clipper->addChild(clippingTestQuad(red, 0, 0, 16, 16));
    draw(clipper);
    EXPECT_TRUE(isRed(2, 8));
    EXPECT_TRUE(isRed(7, 15));
    EXPECT_TRUE(isEmpty(8, 8)) << "the stencil itself draws no colour";
    EXPECT_TRUE(isEmpty(14, 2));
    EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), GL_FALSE) << "state restored";
}

TEST_F(ClippingNodeTest, nestedNodesShowTheIntersection) {
    // The outer stencil is the left half and the inner one the bottom half, so only the lower left
    // 8 x 8 square may show. The four pixels below take one sample from each quarter.
    ge::ClippingNode* outer = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, 8, 16));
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
    // With no stencil the shape is empty, so no pixel passes. The same node is then drawn again
    // with a stencil, which shows that setStencil() works after creation.
    ge::ClippingNode* clipper = ge::ClippingNode::create();
    clipper->addChild(clippingTestQuad(red, 0, 0, 16, 16));
    draw(clipper);
    EXPECT_TRUE(isEmpty(8, 8));
    ge::Sprite* stencil = clippingTestQuad(white, 0, 0, 16, 16);
    clipper->setStencil(stencil);
    EXPECT_EQ(clipper->getStencil(), stencil);
    draw(clipper);
    EXPECT_TRUE(isRed(8, 8));
    // An invisible stencil marks no pixels and acts like an empty shape. It does not switch the
    // clipping off.
    stencil->setVisible(false);
    draw(clipper);
    EXPECT_TRUE(isEmpty(8, 8));

    // The node itself or one above it as its stencil would draw forever: refused.
    ge::Node* holder = ge::Node::create();
    holder->addChild(clipper);
    // Tries the node itself and then its parent. Each refusal must leave the earlier stencil in
    // place, not clear it.
    for (ge::Node* loop : {static_cast<ge::Node*>(clipper), holder}) {
        clipper->setStencil(loop);
        EXPECT_EQ(clipper->getStencil(), stencil);
    }
    // Draws once more to show that the refused calls did no harm to the node.
    stencil->setVisible(true);
    draw(clipper);
    EXPECT_TRUE(isRed(8, 8));
}

TEST_F(ClippingNodeTest, nestedNodesTestOneMoreBitEachLevel) {
    ge::Node* parent = nullptr;
    ge::ClippingNode* outermost = nullptr;
    std::vector<StencilProbe*> probes;
    for (int level = 0; level < 3; ++level) {
        ge::ClippingNode* clipper = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, 16, 16));
        StencilProbe* probe = StencilProbe::create();
        // The probe is added before the next clipping node, so its command runs while only the
        // levels down to its own are in force.
        clipper->addChild(probe);
        probes.push_back(probe);
        if (parent) parent->addChild(clipper);
        else outermost = clipper;
        parent = clipper;
    }
    draw(outermost);
    // Each level adds the next bit and keeps those below it: 1, then 1 + 2 = 3, then 3 + 4 = 7.
    // Reference and mask are equal, so a pixel passes only if all levels so far have marked it.
    const GLint expected[3] = {0x1, 0x3, 0x7};
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(probes[level]->func, GL_EQUAL) << level;
        EXPECT_EQ(probes[level]->ref, expected[level]) << level;
        EXPECT_EQ(probes[level]->valueMask, expected[level]) << level;
    }
}

TEST_F(ClippingNodeTest, leavesTheStencilAndDepthStateAsItFoundIt) {
    struct Case {
        bool testOn;
        GLenum func;
        GLint ref;
        GLuint valueMask, writeMask;
        GLenum fail, depthFail, depthPass;
        GLboolean depthWrite;
    };
    // The first row is GL's default state. The second differs from it in everything but the
    // function, so a node that reset to defaults instead of restoring what it found would pass the
    // first row and fail the second.
    const Case cases[] = {
        {false, GL_ALWAYS, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, GL_KEEP, GL_KEEP, GL_KEEP, GL_TRUE},
        {true, GL_ALWAYS, 0x20, 0xF0, 0x3C, GL_INCR, GL_DECR, GL_INVERT, GL_FALSE},
    };
    for (const Case& c : cases) {
        if (c.testOn) glEnable(GL_STENCIL_TEST);
        else glDisable(GL_STENCIL_TEST);
        glStencilFunc(c.func, c.ref, c.valueMask);
        glStencilOp(c.fail, c.depthFail, c.depthPass);
        glStencilMask(c.writeMask);
        glDepthMask(c.depthWrite);

        // As GL reports it (a full 32-bit mask reads back clamped to the largest GLint).
        auto state = [] {
            GLint v[8] = {};
            glGetIntegerv(GL_STENCIL_FUNC, &v[0]);
            glGetIntegerv(GL_STENCIL_REF, &v[1]);
            glGetIntegerv(GL_STENCIL_VALUE_MASK, &v[2]);
            glGetIntegerv(GL_STENCIL_WRITEMASK, &v[3]);
            glGetIntegerv(GL_STENCIL_FAIL, &v[4]);
            glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &v[5]);
            glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &v[6]);
            GLboolean depthWrite = GL_TRUE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
            v[7] = depthWrite;
            std::vector<GLint> out(v, v + 8);
            out.push_back(glIsEnabled(GL_STENCIL_TEST));
            return out;
        };
        const std::vector<GLint> before = state();
        // Makes sure the settings arrived in GL. If they had not, equal states before and after
        // would prove little.
        EXPECT_EQ(before[0], static_cast<GLint>(c.func));
        EXPECT_EQ(before[4], static_cast<GLint>(c.fail));
        EXPECT_EQ(before[7], c.depthWrite);

        ge::ClippingNode* clipper = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, 8, 8));
        clipper->addChild(clippingTestQuad(red, 0, 0, 16, 16));
        draw(clipper);
        // Shows that the node really clipped and drew in between. A node that did nothing would
        // leave the state alone too.
        EXPECT_TRUE(isRed(3, 3)) << c.testOn;
        EXPECT_EQ(state(), before) << c.testOn;
    }
    // The second row leaves unusual masks and operations behind, since the node restores exactly
    // those. They go back to GL's defaults by hand, because a masked stencil or depth write would
    // also limit later clears.
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFFu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0xFFFFFFFFu);
    glDepthMask(GL_TRUE);
}

TEST_F(ClippingNodeTest, invertedShowsTheChildrenEverywhereButInTheShape) {
    const ge::Vec2 centre(8, 8);
    const float radius = 5;
    ge::DrawNode* circle = ge::DrawNode::create();
    circle->drawSolidCircle(centre, radius, 0, 48, ge::Color4F(1, 1, 1, 1));
    ge::ClippingNode* clipper = ge::ClippingNode::create(circle);
    clipper->setInverted(true);
    EXPECT_TRUE(clipper->isInverted());
    clipper->addChild(clippingTestQuad(red, 0, 0, 16, 16));
    draw(clipper);
    int inside = 0, outside = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Measures from the pixel's centre. Pixel (8, 8) is about 0.7 from the middle and must
            // be empty, while (0, 8) is about 7.5 away and must be red.
            const float d = (ge::Vec2(x + 0.5f, y + 0.5f) - centre).length();
            // The circle is a polygon of 48 segments, so pixels within one unit of the radius may
            // fall either way. They are skipped: (12, 8), at about 4.5, is not checked.
            if (d < radius - 1) {
                ++inside;
                EXPECT_TRUE(isEmpty(x, y));
            } else if (d > radius + 1) {
                ++outside;
                EXPECT_TRUE(isRed(x, y));
            }
        }
    // Ensures that both branches ran often enough, as a loop that skipped every pixel would pass
    // without testing anything.
    EXPECT_GT(inside, 20);
    EXPECT_GT(outside, 60);
}

TEST_F(ClippingNodeTest, alphaThresholdClipsToThePictureAndOneToTheRectangle) {
    // The 4 x 4 stencil texture scaled to the whole view: each texel covers 4 x 4 pixels.
    struct Case {
        float threshold;
        bool cornersShow;
    };
    // At 0.05 the corner texels with alpha 0 are dropped from the stencil and the child is cut
    // there. At 1 alpha is not looked at, and the whole rectangle counts.
    for (const Case c : {Case{0.05f, false}, Case{1.0f, true}}) {
        ge::Sprite* stencil = ge::Sprite::createWithTexture(clippingTestCorneredTexture(), ge::Rect(0, 0, 4, 4));
        stencil->setAnchorPoint(ge::Vec2::ZERO);
        stencil->setScale(4);
        ge::ClippingNode* clipper = ge::ClippingNode::create(stencil);
        clipper->setAlphaThreshold(c.threshold);
        EXPECT_FLOAT_EQ(clipper->getAlphaThreshold(), c.threshold);
        clipper->addChild(clippingTestQuad(red, 0, 0, 16, 16));
        draw(clipper);
        // At four pixels per texel, pixel 1 falls in texel 0 and pixel 14 in texel 3, so these
        // four points are the transparent corners.
        for (const auto& corner : {std::make_pair(1, 1), std::make_pair(14, 1), std::make_pair(1, 14), std::make_pair(14, 14)}) {
            if (c.cornersShow) EXPECT_TRUE(isRed(corner.first, corner.second)) << c.threshold;
            else EXPECT_TRUE(isEmpty(corner.first, corner.second)) << c.threshold;
        }
        EXPECT_TRUE(isRed(8, 8)) << c.threshold;
        // Pixel (1, 8) lies in texel (0, 2), on the edge but not in a corner.
        EXPECT_TRUE(isRed(1, 8)) << c.threshold << ": an edge texel that is opaque";
    }
}

TEST_F(ClippingNodeTest, twoNodesInOneFrameEachClipWithTheirOwnAlphaThreshold) {
    // Half-transparent corners: kept above a threshold of 0.25, discarded at 0.75. The node
    // visited last must not lend its threshold to the first.
    ge::Node* root = ge::Node::create();
    struct Case {
        float x;
        float threshold;
        bool cornersShow;
    };
    // An alpha of 128 is 128 / 255, about 0.5, which lies between the two thresholds. The same
    // texture data must therefore give opposite corners in the two nodes.
    const Case cases[] = {{0, 0.25f, true}, {8, 0.75f, false}};
    for (const Case& c : cases) {
        ge::Sprite* stencil = ge::Sprite::createWithTexture(clippingTestCorneredTexture(128), ge::Rect(0, 0, 4, 4));
        stencil->setAnchorPoint(ge::Vec2::ZERO);
        // Two pixels per texel make the stencil 8 x 8, so the two nodes sit side by side without
        // overlap.
        stencil->setScale(2);
        ge::ClippingNode* clipper = ge::ClippingNode::create(stencil);
        clipper->setAlphaThreshold(c.threshold);
        // The stencil is drawn in the node's own space, so moving the node moves the stencil and
        // the child together.
        clipper->setPosition(c.x, 0);
        clipper->addChild(clippingTestQuad(red, 0, 0, 8, 8));
        root->addChild(clipper);
    }
    // Both nodes go through a single draw(), so the commands of both are queued before the first
    // one runs. Two separate draws would not show a threshold shared between them.
    draw(root);
    for (const Case& c : cases) {
        const int x = static_cast<int>(c.x);
        // The lower left and upper right pixels of each node's square, in texels (0, 0) and (3,
        // 3).
        for (const auto& corner : {std::make_pair(x, 0), std::make_pair(x + 7, 7)}) {
            if (c.cornersShow) EXPECT_TRUE(isRed(corner.first, corner.second)) << c.threshold;
            else EXPECT_TRUE(isEmpty(corner.first, corner.second)) << c.threshold;
        }
        EXPECT_TRUE(isRed(x + 4, 4)) << c.threshold;
    }
}

TEST_F(ClippingNodeTest, withoutChildrenNothingIsDrawnNotEvenTheStencil) {
    ge::ClippingNode* clipper = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, 16, 16));
    EXPECT_FALSE(clipper->hasContent());
    // Counts the draw calls from here on. The clear in draw() is not one of them.
    gltest::ScopedGLCallLog log;
    draw(clipper);
    // The pixel check below could not find this on its own: a stencil drawn for nothing writes no
    // colour and would still look empty.
    EXPECT_EQ(gltest::GLCallLog::drawCount(), 0);
    EXPECT_TRUE(isEmpty(8, 8));
}

TEST_F(ClippingNodeTest, withoutAStencilInvertedShowsAllTheChildren) {
    ge::ClippingNode* clipper = ge::ClippingNode::create();
    // The opposite of the plain case without a stencil: an empty shape leaves everything outside
    // it, so all of the children show.
    clipper->setInverted(true);
    clipper->addChild(clippingTestQuad(red, 0, 0, 16, 16));
    draw(clipper);
    EXPECT_TRUE(isRed(1, 1));
    EXPECT_TRUE(isRed(14, 14));
}

TEST_F(ClippingNodeTest, nestedPastTheStencilBitsDrawsUnclippedAndLogsOnce) {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    // The level counts below are built on eight bits. With any other number they would test
    // something else, so the test stops here.
    ASSERT_EQ(bits, 8);
    // Eight levels over the whole view, then two more whose stencils cover only the left half.
    ge::ClippingNode* outermost = nullptr;
    ge::Node* parent = nullptr;
    for (int level = 0; level < 10; ++level) {
        const float width = level < 8 ? 16 : 8;
        ge::ClippingNode* clipper = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, width, 16));
        if (parent) parent->addChild(clipper);
        else outermost = clipper;
        parent = clipper;
    }
    // The innermost child covers the bottom half only, so the stencils' own colour would show above.
    parent->addChild(clippingTestQuad(red, 0, 0, 16, 8));
    // Only the drawing is captured, so the text holds what one frame wrote to stderr.
    const std::string out = getest::captureStderr([&] { draw(outermost); });
    // Column 12 lies outside the left-half stencils of the last two levels. Red here means those
    // two did not clip, while (3, 4) is inside every stencil.
    EXPECT_TRUE(isRed(12, 4)) << "the levels without a bit clip nothing";
    EXPECT_TRUE(isRed(3, 4));
    EXPECT_TRUE(isEmpty(3, 12)) << "their stencils draw no colour";
    EXPECT_TRUE(isEmpty(12, 12));
    size_t logged = 0;
    // Counts how often the note appears. Two levels lack a bit in this frame, so a note for each
    // would give 2. Searching from at + 1 moves past the match just found.
    for (size_t at = out.find("ClippingNode: nested"); at != std::string::npos; at = out.find("ClippingNode: nested", at + 1))
        ++logged;
    EXPECT_EQ(logged, 1u) << out;
    EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), GL_FALSE);

    // The eight with a bit still clip: an eighth-level stencil of the left half.
    ge::ClippingNode* eight = nullptr;
    parent = nullptr;
    for (int level = 0; level < 8; ++level) {
        // Now only the last level that still has a bit is narrowed to the left half, so a clipped
        // right half can come from that level alone.
        ge::ClippingNode* clipper = ge::ClippingNode::create(clippingTestQuad(white, 0, 0, level == 7 ? 8 : 16, 16));
        if (parent) parent->addChild(clipper);
        else eight = clipper;
        parent = clipper;
    }
    parent->addChild(clippingTestQuad(red, 0, 0, 16, 16));
    draw(eight);
    EXPECT_TRUE(isRed(3, 8));
    EXPECT_TRUE(isEmpty(12, 8));
}

TEST_F(ClippingNodeTest, swappingTheStencilRunsNoEnterOrExit) {
    ge::Sprite* first = clippingTestQuad(white, 0, 0, 8, 16);
    ge::ClippingNode* clipper = ge::ClippingNode::create(first);
    clipper->addChild(clippingTestQuad(red, 0, 0, 16, 16));
    // Called by hand, as no scene is running that would do it.
    clipper->onEnter();
    EXPECT_TRUE(first->isRunning()) << "the stencil enters with the node";
    ge::Sprite* second = clippingTestQuad(white, 8, 0, 8, 16);
    // Swaps while the node is running. The new stencil is not entered and the old one is not
    // exited, so each keeps the running state it had.
    clipper->setStencil(second);
    EXPECT_FALSE(second->isRunning());
    EXPECT_TRUE(first->isRunning());
    draw(clipper);
    EXPECT_TRUE(isRed(12, 8)) << "the new shape counts from the next frame";
    EXPECT_TRUE(isEmpty(3, 8));
    clipper->onExit();
    // The node no longer refers to the first stencil, so its own onExit() does not reach it. The
    // test has to end what onEnter() began.
    first->onExit();
}

// Stencils that lead back round through each other's stencils pass each call round once.
TEST_F(ClippingNodeTest, clippingNodesThatAreEachOthersStencilsEnterAndExitOnce) {
    ge::ClippingNode* first = ge::ClippingNode::create();
    ge::ClippingNode* second = ge::ClippingNode::create();
    ge::ClippingNode* third = ge::ClippingNode::create();
    // None of the three is a parent of another, so setStencil() takes each link. The ring closes
    // only through the stencil links.
    first->setStencil(second);
    second->setStencil(third);
    third->setStencil(first);
    // The call passes from first to second to third and must stop on coming back to first. Without
    // that it would recurse until the stack ran out.
    first->onEnter();
    EXPECT_TRUE(first->isRunning());
    EXPECT_TRUE(second->isRunning());
    EXPECT_TRUE(third->isRunning());
    // These two have no result to check. Returning at all is the test, since they travel round the
    // same ring.
    first->onEnterTransitionDidFinish();
    first->onExitTransitionDidStart();
    first->onExit();
    EXPECT_FALSE(first->isRunning());
    EXPECT_FALSE(second->isRunning());
    EXPECT_FALSE(third->isRunning());
    // The round broken, or no one would free them.
    third->setStencil(nullptr);
}

TEST_F(ClippingNodeTest, aScriptTakingOverTheEnterKeepsNodeAndStencilOut) {
    // 1 stands for a script that has dealt with the event and 0 for one that has not. Running both
    // shows that the answer alone decides.
    for (const int handled : {1, 0}) {
        getest::InstalledEngine engine(2);
        engine->sendEventResult = handled;
        ge::Sprite* stencil = clippingTestQuad(white, 0, 0, 8, 16);
        ge::ClippingNode* clipper = ge::ClippingNode::create(stencil);
        clipper->onEnter();
        // Stops the test here if no event came, as the lines below read the first element.
        ASSERT_FALSE(engine->events.empty());
        EXPECT_EQ(engine->events[0].nativeObject, clipper);
        EXPECT_EQ(engine->events[0].value, ge::kNodeOnEnter);
        // With 1 the node skips its own enter, and its stencil stays out with it. With 0 both are
        // running.
        EXPECT_EQ(clipper->isRunning(), !handled);
        EXPECT_EQ(stencil->isRunning(), !handled);
        // Exits only a node that did enter, so each round ends with nothing running.
        if (!handled) clipper->onExit();
    }
}

} // namespace
