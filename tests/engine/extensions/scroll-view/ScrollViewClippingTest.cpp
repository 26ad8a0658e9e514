// ge::extension::ScrollView drawing on a real GL context: the scissor box its container draws
// with (alone, inside a scissor already on, mirrored, or with clipping off), what is left
// behind afterwards, and the pixels the box lets through.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <vector>

#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "engine/renderer/ScissorProbe.h"
#include "extensions/scroll-view/ScrollView.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

namespace {

using gltest::currentScissor;
using gltest::ScissorProbeNode;
using gltest::ScissorSeen;

// The tests build a root through makeView, draw it with drawFrame, then look at the scissor state
// the probe recorded in the middle of the draw and, mostly, at the state left once the frame is
// rendered. SetUp first puts GL in a known state, scissor off with box 1, 2, 3, 4, so that a box
// that was set or left alone can be told apart. makeView replaces the probe pointer, so it has to
// run before a test reads probe->seen.
class ScrollViewClippingTest : public gltest::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the GL calls below would still run after it.
        if (HasFatalFailure()) return;
        view = getest::FakeGLView::create(kSize, kSize);
        // The design size equals the frame size, so one point is one pixel and the expected boxes
        // can be written in the view's own points.
        view->setDesignResolutionSize(kSize, kSize, 0);
        ge::Director::getInstance()->setOpenGLView(view);
        renderer = ge::Director::getInstance()->getRenderer();
        glDisable(GL_SCISSOR_TEST);
        glScissor(1, 2, 3, 4);
    }
    // A view of 8 x 6 points at (4, 5) under root, with a probe in its container.
    ge::extension::ScrollView* makeView(ge::Node* root) {
        ge::extension::ScrollView* scroll = ge::extension::ScrollView::create(ge::Size(8, 6));
        scroll->setPosition(ge::Vec2(4, 5));
        probe = ScissorProbeNode::create();
        scroll->addChild(probe);
        root->addChild(scroll);
        return scroll;
    }
    void drawFrame(ge::Node* root) {
        root->visit(renderer, ge::Mat4::IDENTITY, ge::Node::kFlagTransformDirty);
        renderer->render();
    }

    getest::FakeGLView* view = nullptr;
    ge::Renderer* renderer = nullptr;
    ScissorProbeNode* probe = nullptr;
};

TEST_F(ScrollViewClippingTest, scissorIsTheViewRectangleAndIsSwitchedOffAfterwards) {
    ge::Node* root = ge::Node::create();
    makeView(root);
    drawFrame(root);
    // This asserts rather than expects because seen[0] is read next; one entry also means the
    // probe drew once in the frame.
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_TRUE(probe->seen[0].enabled);
    EXPECT_EQ(probe->seen[0].box, (std::array<GLint, 4>{4, 5, 8, 6}));
    EXPECT_FALSE(currentScissor().enabled);

    // Only the window was painted.
    EXPECT_EQ(pixel(5, 6), (std::array<int, 4>{255, 0, 0, 255}));
    // The box covers x 4 to 11 and y 5 to 10, so this is its last pixel; x 12 (4 + 8) and y 11 (5
    // + 6) are already outside.
    EXPECT_EQ(pixel(11, 10), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(3, 6), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(12, 6), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(5, 11), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(ScrollViewClippingTest, insideAScissorAlreadyOnItDrawsInTheOverlapAndRestoresTheOuterBox) {
    ge::Node* root = ge::Node::create();
    makeView(root);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 9);
    drawFrame(root);
    ASSERT_EQ(probe->seen.size(), 1u);
    EXPECT_TRUE(probe->seen[0].enabled);
    // The view spans x 4 to 12 and y 5 to 11, the outer box x 0 to 10 and y 0 to 9. They share x 4
    // to 10 and y 5 to 9, which is 6 x 4.
    EXPECT_EQ(probe->seen[0].box, (std::array<GLint, 4>{4, 5, 6, 4}));
    EXPECT_EQ(currentScissor(), (ScissorSeen{true, {0, 0, 10, 9}}));
}

TEST_F(ScrollViewClippingTest, mirroredViewStillGetsAPositiveBox) {
    ge::Node* root = ge::Node::create();
    ge::extension::ScrollView* scroll = makeView(root);
    // Mirrored about its centre (8, 8): the window stays where it was.
    scroll->setScaleX(-1);
    drawFrame(root);
    ASSERT_EQ(probe->seen.size(), 1u);
    // The mirror sends the left edge to x 12 and the right edge to x 4. Taken unsorted, the width
    // would be 4 - 12 = -8, and glScissor rejects a negative size.
    EXPECT_EQ(probe->seen[0].box, (std::array<GLint, 4>{4, 5, 8, 6}));
}

TEST_F(ScrollViewClippingTest, withClippingOffTheScissorIsLeftAlone) {
    ge::Node* root = ge::Node::create();
    ge::extension::ScrollView* scroll = makeView(root);
    scroll->setClippingToBounds(false);
    drawFrame(root);
    ASSERT_EQ(probe->seen.size(), 1u);
    // These are the values from SetUp, so the view has neither enabled the test nor touched the
    // box.
    EXPECT_EQ(probe->seen[0], (ScissorSeen{false, {1, 2, 3, 4}}));
    EXPECT_EQ(currentScissor(), (ScissorSeen{false, {1, 2, 3, 4}}));
}

} // namespace
