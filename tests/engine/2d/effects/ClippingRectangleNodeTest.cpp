// ge::ClippingRectangleNode on a real GL context: the scissor box its subtree draws with, the
// node without a rectangle, the disabled node leaving the scissor state alone, and pixels.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <vector>

#include "2d/effects/ClippingRectangleNode.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "engine/renderer/ScissorProbe.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

namespace {

using gltest::currentScissor;
using gltest::ScissorProbeNode;
using gltest::ScissorSeen;

// Tests share one known starting state: a view of kSize by kSize whose design resolution is the
// same size, so a region given in node units can be compared with pixels one to one.
class ClippingRectangleNodeTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        view = getest::FakeGLView::create(kSize, kSize);
        view->setDesignResolutionSize(kSize, kSize, 0);
        ge::Director::getInstance()->setOpenGLView(view);
        renderer = ge::Director::getInstance()->getRenderer();
        // The scissor test starts off with a box that no clipping region here would produce. The
        // disabled-node test later looks for exactly 1, 2, 3, 4 to tell that nobody touched it.
        glDisable(GL_SCISSOR_TEST);
        glScissor(1, 2, 3, 4);
    }
    // Visits the tree and draws it, as one frame does.
    void drawFrame(ge::Node* root) {
        // visit() only queues commands; the scissor calls and the probe's recording happen in
        // render(). Both steps are needed before probe->seen holds anything.
        root->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    }

    getest::FakeGLView* view = nullptr;
    ge::Renderer* renderer = nullptr;
};

TEST_F(ClippingRectangleNodeTest, scissorIsTheRegionScaledByEveryAncestor) {
    ge::Node* parent = ge::Node::create();
    parent->setScale(2.0f);
    ge::ClippingRectangleNode* clip = ge::ClippingRectangleNode::create(ge::Rect(10, 10, 100, 50));
    ASSERT_NE(clip, nullptr);
    parent->addChild(clip);
    ScissorProbeNode* probe = ScissorProbeNode::create();
    clip->addChild(probe);
    EXPECT_TRUE(clip->convertToWorldSpace(ge::Vec2(10, 10)).equals(ge::Vec2(20, 20)));

    drawFrame(parent);
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_TRUE(probe->seen[0].enabled);
    EXPECT_EQ(probe->seen[0].box, (std::array<GLint, 4>{40, 40, 200, 100}));
    EXPECT_FALSE(currentScissor().enabled);  // turned off after the subtree
}

TEST_F(ClippingRectangleNodeTest, nodeWithoutRectangleClipsEverything) {
    ge::ClippingRectangleNode* clip = ge::ClippingRectangleNode::create();
    ASSERT_NE(clip, nullptr);
    // No rectangle means a region of zero size, while clipping stays on. The scissor box is then
    // empty, and GL discards every fragment of the subtree, although the probe itself still runs.
    EXPECT_EQ(clip->getClippingRegion().size.width, 0);
    EXPECT_TRUE(clip->isClippingEnabled());
    ScissorProbeNode* probe = ScissorProbeNode::create();
    clip->addChild(probe);
    drawFrame(clip);
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_TRUE(probe->seen[0].enabled);
    EXPECT_EQ(probe->seen[0].box, (std::array<GLint, 4>{0, 0, 0, 0}));
    // Samples every fifth pixel in both directions; each must still hold the cleared value, since
    // an empty box lets nothing through.
    for (int y = 0; y < kSize; y += 5)
        for (int x = 0; x < kSize; x += 5) EXPECT_EQ(pixel(x, y), (std::array<int, 4>{0, 0, 0, 0})) << x << "," << y;
}

TEST_F(ClippingRectangleNodeTest, disabledNodeLeavesScissorStateUntouched) {
    struct Case {
        // The second case changes the flag while the commands are already queued. It passes only
        // if the flag is looked at when the commands run, not when the node was visited.
        bool disableBeforeVisit;  // else after the visit, before the frame is drawn
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        ge::ClippingRectangleNode* clip = ge::ClippingRectangleNode::create(ge::Rect(4, 4, 8, 8));
        ScissorProbeNode* probe = ScissorProbeNode::create();
        clip->addChild(probe);
        if (c.disableBeforeVisit) clip->setClippingEnabled(false);
        clip->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        if (!c.disableBeforeVisit) clip->setClippingEnabled(false);
        renderer->render();
        ASSERT_EQ(probe->seen.size(), 1u);
        EXPECT_FALSE(probe->seen[0].enabled);
        EXPECT_EQ(probe->seen[0].box, (std::array<GLint, 4>{1, 2, 3, 4}));
        EXPECT_EQ(currentScissor().box, (std::array<GLint, 4>{1, 2, 3, 4}));
        // Pixel (0, 0) lies outside the region, which begins at (4, 4), so it can be red only if
        // no clipping took place.
        EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{255, 0, 0, 255}));  // drawn unclipped
    }
}

TEST_F(ClippingRectangleNodeTest, onlyTheRegionIsDrawn) {
    ge::ClippingRectangleNode* clip = ge::ClippingRectangleNode::create(ge::Rect(4, 4, 8, 8));
    clip->addChild(ScissorProbeNode::create());
    drawFrame(clip);
    const std::array<int, 4> red{255, 0, 0, 255}, none{0, 0, 0, 0};
    struct Case {
        int x, y;
        bool inside;
    };
    // The region starts at 4 and is 8 wide, so it covers pixels 4 to 11 and 4 + 8 = 12 is the
    // first one outside. The cases sit on both sides of these edges.
    const Case cases[] = {{4, 4, true}, {11, 11, true}, {8, 6, true}, {3, 4, false},
                          {4, 3, false}, {12, 11, false}, {11, 12, false}, {0, 15, false}};
    for (const Case& c : cases) EXPECT_EQ(pixel(c.x, c.y), c.inside ? red : none) << c.x << "," << c.y;
}

} // namespace
