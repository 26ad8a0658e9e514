// Layout clipping on a real Mesa context with a stencil buffer: nested stencil layers and the
// bits they test, the GL state put back, the bit clear's counted quad, nesting past the stencil
// bits, the stencil shape's life, scissor boxes for anchored, scaled and nested layouts, the
// enclosing scissor restored after an inner one, and unknown clipping types.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <string>
#include <vector>

#include "2d/effects/DrawNode.h"
#include "2d/node/LayerColor.h"
#include "2d/node/Scene.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/renderer/GLTestSupport.h"
#include "engine/ui/StencilTargetSupport.h"
#include "math/Mat4.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "ui/UILayout.h"

namespace {

using ge::Rect;
using ge::Size;
using ge::Vec2;
using ge::ui::Layout;
using getest::Pixel;

// Draws clipped layouts into a target with a stencil buffer and checks both the pixels and the GL
// state behind them. A probe node placed inside a layout queues a command that records a snapshot
// of the state when the renderer runs it, which shows the clip in force at that point of the
// frame. Snapshots taken outside the frame are compared to prove that clipping puts the state
// back. The stencil tests follow one bit for each nesting level; the scissor tests compare a
// computed box with the drawn one.
struct StencilSeen {
    bool enabled = false;
    GLint func = 0, ref = 0, valueMask = 0, writeMask = 0;
    GLint fail = 0, depthFail = 0, depthPass = 0;
    GLboolean depthWrite = GL_TRUE;
    GLboolean colorWrite[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    bool scissor = false;
    std::array<GLint, 4> scissorBox{};
};

// Reads the live state back from the current context, so the moment of the call decides what it
// shows: between frames it is the caller's state, inside a render command it is the clip's. The
// colour mask and the scissor box fill four values each, and the box holds x, y, width and height.
StencilSeen currentStencil() {
    StencilSeen s;
    s.enabled = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    glGetIntegerv(GL_STENCIL_FUNC, &s.func);
    glGetIntegerv(GL_STENCIL_REF, &s.ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
    glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthWrite);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colorWrite);
    s.scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, s.scissorBox.data());
    return s;
}

// A node whose draw notes the GL state it runs under.
class StateProbe : public ge::Node {
public:
    // Made in the engine's usual way: the pool holds the only reference until a parent takes one,
    // so a probe has to be added to the tree before the pool is cleared.
    static StateProbe* create() {
        auto* node = new StateProbe();
        node->init();
        node->autorelease();
        return node;
    }
    void draw(ge::Renderer* renderer, const ge::Mat4&, uint32_t) override {
        // The command takes the node's global order, so it sorts among the other commands the way
        // the node's own drawing would.
        command.init(globalZOrder);
        // The state is read when the command runs. Reading it directly in draw would show the
        // state before the queued clip commands had taken effect.
        command.func = [this] { seen.push_back(currentStencil()); };
        // The queue gets the address of a member, so the probe must outlive the render that
        // follows.
        renderer->addCommand(&command);
    }
    ge::CustomCommand command;
    // One entry for each time the command runs: with one draw a frame, index 0 is the first frame
    // and index 1 the second.
    std::vector<StencilSeen> seen;
};

class LayoutClippingTest : public getest::StencilTargetTest {
protected:
    void SetUp() override {
        StencilTargetTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it is checked
        // here before any GL call relies on the context.
        if (HasFatalFailure()) return;
        glDisable(GL_SCISSOR_TEST);
        // A recognisable box with the test switched off. A layout that restored only the switch,
        // or only the box, would fail the comparison with this state.
        glScissor(1, 2, 3, 4);
        before = currentStencil();
    }
    // Makes a clipping layout. The type is chosen before clipping is switched on, so a scissor
    // layout does not first build a stencil shape. A null parent leaves the layout for the caller
    // to attach.
    static Layout* layout(ge::Node* parent, float x, float y, float w, float h, Layout::ClippingType type) {
        Layout* l = Layout::create();
        l->setContentSize(Size(w, h));
        l->setPosition(Vec2(x, y));
        l->setClippingType(type);
        l->setClippingEnabled(true);
        if (parent) parent->addChild(l);
        return l;
    }
    // Compares field by field, so a failure names the piece of state that was not put back.
    static void expectSameState(const StencilSeen& a, const StencilSeen& b) {
        EXPECT_EQ(a.enabled, b.enabled);
        EXPECT_EQ(a.func, b.func);
        EXPECT_EQ(a.ref, b.ref);
        EXPECT_EQ(a.valueMask, b.valueMask);
        EXPECT_EQ(a.writeMask, b.writeMask);
        EXPECT_EQ(a.fail, b.fail);
        EXPECT_EQ(a.depthFail, b.depthFail);
        EXPECT_EQ(a.depthPass, b.depthPass);
        EXPECT_EQ(a.depthWrite, b.depthWrite);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(a.colorWrite[i], b.colorWrite[i]);
        EXPECT_EQ(a.scissor, b.scissor);
        EXPECT_EQ(a.scissorBox, b.scissorBox);
    }

    StencilSeen before;
};

// [SECTION] Stencil

TEST_F(LayoutClippingTest, nestedStencilLayersDrawOnlyWhereBothShapesAre) {
    ge::Node* root = ge::Node::create();
    Layout* outer = layout(root, 2, 2, 8, 8, Layout::ClippingType::STENCIL);  // pixels 2-9
    // The order -1 keeps the red fill under the inner layout, which would otherwise be hidden by
    // it.
    flood(outer, ge::Color4B(255, 0, 0, 255), -1);
    StateProbe* outerProbe = StateProbe::create();
    outer->addChild(outerProbe);
    Layout* inner = layout(outer, 4, 4, 8, 8, Layout::ClippingType::STENCIL);  // pixels 6-13
    flood(inner, ge::Color4B(0, 0, 255, 255));
    StateProbe* innerProbe = StateProbe::create();
    inner->addChild(innerProbe);

    drawFrame(root);
    // The outer shape covers 2 to 9. The inner one starts at 2 + 4 = 6 and covers 6 to 13, so blue
    // may appear only where they overlap, from 6 to 9.
    expectPixels({{{2, 2}, kRed},
                  {{9, 5}, kRed},
                  {{6, 6}, kBlue},
                  {{9, 9}, kBlue},
                  {{10, 10}, kNone},  // inside the inner shape, outside the outer one
                  {{12, 7}, kNone},
                  {{1, 1}, kNone},
                  {{5, 12}, kNone}});

    ASSERT_EQ(outerProbe->seen.size(), 1u);
    ASSERT_EQ(innerProbe->seen.size(), 1u);
    const StencilSeen& o = outerProbe->seen[0];
    const StencilSeen& i = innerProbe->seen[0];
    EXPECT_TRUE(o.enabled);
    EXPECT_EQ(o.func, GL_EQUAL);
    // The first level uses bit 0, so reference and mask are both 1.
    EXPECT_EQ(o.ref, 1);
    EXPECT_EQ(o.valueMask, 1);
    EXPECT_EQ(o.writeMask, 1);  // the outer's own bit
    EXPECT_EQ(o.depthWrite, GL_TRUE);
    EXPECT_EQ(i.func, GL_EQUAL);
    // The second level owns bit 1, of value 2. Its content is tested for its own bit and the one
    // below, 1 + 2 = 3, so a pixel needs both shapes. The write mask of 2 keeps the inner layout
    // from touching the outer one's bit.
    EXPECT_EQ(i.ref, 3);
    EXPECT_EQ(i.valueMask, 3);
    EXPECT_EQ(i.writeMask, 2);
    // While content is drawn the stencil is only tested. Any other operation would let the content
    // alter the shape that clips it.
    for (const StencilSeen& s : {o, i}) {
        EXPECT_EQ(s.fail, GL_KEEP);
        EXPECT_EQ(s.depthFail, GL_KEEP);
        EXPECT_EQ(s.depthPass, GL_KEEP);
    }
    expectSameState(currentStencil(), before);

    // The layer counter came back down: the next frame starts again at bit 0.
    drawFrame(root);
    // Had the two levels stayed counted, the outer layout would start this frame at the bit of
    // value 4 instead of 1.
    ASSERT_EQ(outerProbe->seen.size(), 2u);
    EXPECT_EQ(outerProbe->seen[1].ref, 1);
    EXPECT_EQ(innerProbe->seen[1].ref, 3);
    EXPECT_EQ(pixel(10, 10), kNone);
}

TEST_F(LayoutClippingTest, stencilStateFoundBeforeIsPutBack) {
    // A caller's own stencil set-up, not the GL defaults, survives the layout.
    glEnable(GL_STENCIL_TEST);
    // The function, reference, masks and operations are all chosen unlike the GL defaults, so a
    // layout that simply reset the state to defaults would be caught.
    glStencilFunc(GL_LEQUAL, 0x40, 0xF0);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    glStencilMask(0x80);
    glDepthMask(GL_FALSE);
    // Taken before the layout runs and compared with the state after the frame; the fixture's own
    // snapshot does not fit here, as the state was changed since.
    const StencilSeen custom = currentStencil();
    ASSERT_TRUE(custom.enabled);

    ge::Node* root = ge::Node::create();
    Layout* clip = layout(root, 0, 0, 8, 8, Layout::ClippingType::STENCIL);
    flood(clip, ge::Color4B(255, 0, 0, 255));
    drawFrame(root);
    expectSameState(currentStencil(), custom);
}

TEST_F(LayoutClippingTest, bitClearCountsOneDrawOfFourVertices) {
    ge::Node* root = ge::Node::create();
    Layout* clip = layout(root, 0, 0, 8, 8, Layout::ClippingType::STENCIL);
    flood(clip, ge::Color4B(255, 0, 0, 255));

    // The same tree is drawn unclipped first, so the difference between the two counts is the cost
    // of clipping alone.
    clip->setClippingEnabled(false);
    renderer->resetDrawCounters();
    drawFrame(root);
    const int64_t plainDraws = renderer->getDrawCallCount();
    const int64_t plainVertices = renderer->getDrawnVertexCount();
    // Outside the 8 x 8 layout yet red, which shows that the fill is larger than the layout and
    // that the clip below has something to cut.
    EXPECT_EQ(pixel(12, 12), kRed);

    clip->setClippingEnabled(true);
    // The counters add up over frames, so they are reset again before the second measurement.
    renderer->resetDrawCounters();
    drawFrame(root);
    // The bit clear (one quad of four) and the shape (two triangles of the draw node).
    EXPECT_EQ(renderer->getDrawCallCount(), plainDraws + 2);
    EXPECT_EQ(renderer->getDrawnVertexCount(), plainVertices + 4 + 6);
    EXPECT_EQ(pixel(12, 12), kNone);
    EXPECT_EQ(pixel(4, 4), kRed);
}

TEST_F(LayoutClippingTest, nestingPastTheStencilBitsClipsOnlyByTheOuterLayers) {
    // Nine stencil layouts in eight bits: the ninth neither clips by itself nor disturbs the
    // buffer, and its shape does not reach the picture.
    ge::Node* root = ge::Node::create();
    ge::Node* parent = root;
    std::vector<Layout*> chain;
    for (int depth = 0; depth < 9; ++depth) {
        // If the ninth shape did clip, only pixels 0 and 1 would remain of the blue. Its small
        // size makes the missing clip visible.
        const float size = depth < 8 ? 10.0f : 2.0f;  // the ninth is much smaller
        Layout* l = layout(parent, 0, 0, size, size, Layout::ClippingType::STENCIL);
        chain.push_back(l);
        parent = l;
    }
    // The fill starts at x 3, so the corner under the 2 x 2 shape stays empty. If that shape were
    // painted in colour, pixel (1, 1) would show it.
    flood(chain.back(), ge::Color4B(0, 0, 255, 255))->setPosition(Vec2(3, -100));  // from x 3
    StateProbe* probe = StateProbe::create();
    chain.back()->addChild(probe);

    drawFrame(root);
    expectPixels({{{1, 1}, kNone},  // the ninth shape left no trace
                  {{3, 1}, kBlue},
                  {{5, 5}, kBlue},
                  {{9, 9}, kBlue},
                  {{10, 10}, kNone},
                  {{12, 3}, kNone}});
    ASSERT_EQ(probe->seen.size(), 1u);
    // Eight levels add up 1 + 2 + 4 and so on to 128, which is 255 or 0xFF. A ninth bit would be
    // 256, more than an 8-bit stencil can hold, so the ninth layout's content runs under the test
    // of the eighth.
    EXPECT_EQ(probe->seen[0].ref, 0xFF);  // the eighth layer's test still holds
    EXPECT_EQ(probe->seen[0].valueMask, 0xFF);
    expectSameState(currentStencil(), before);

    // The counter is balanced: a lone layout afterwards uses bit 0 again.
    ge::Node* other = ge::Node::create();
    Layout* lone = layout(other, 0, 0, 4, 4, Layout::ClippingType::STENCIL);
    StateProbe* loneProbe = StateProbe::create();
    lone->addChild(loneProbe);
    drawFrame(other);
    ASSERT_EQ(loneProbe->seen.size(), 1u);
    EXPECT_EQ(loneProbe->seen[0].ref, 1);
}

TEST_F(LayoutClippingTest, stencilShapeExistsExactlyWhileStencilClippingIsOn) {
    ge::Node* root = ge::Node::create();
    Layout* l = Layout::create();
    l->setContentSize(Size(6, 4));
    root->addChild(l);
    // There is no shape as long as clipping is off, even though the type a new layout starts with
    // is the stencil one.
    EXPECT_EQ(l->getStencilNode(), nullptr);

    l->setClippingEnabled(true);
    ge::DrawNode* first = l->getStencilNode();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTriangleVertexCount(), 6);  // one rectangle of the content size
    // Index 2 is the corner opposite the origin, so its coordinates are the layout's width and
    // height.
    EXPECT_EQ(first->getTriangleVertices()[2].x, 6.0f);
    EXPECT_EQ(first->getTriangleVertices()[2].y, 4.0f);
    // The extra reference serves two checks. The count can still be read after the layout lets go,
    // and the memory cannot be reused, so the later comparison of addresses really tells a new
    // shape from the old one.
    first->retain();
    const unsigned held = first->getReferenceCount();

    l->setClippingType(Layout::ClippingType::SCISSOR);
    EXPECT_EQ(l->getStencilNode(), nullptr);
    EXPECT_EQ(first->getReferenceCount(), held - 1) << "released by the layout";
    // Coming back to the stencil type builds a fresh shape; the earlier one is not kept for reuse.
    l->setClippingType(Layout::ClippingType::STENCIL);
    ASSERT_NE(l->getStencilNode(), nullptr);
    EXPECT_NE(l->getStencilNode(), first);
    first->release();

    l->setContentSize(Size(3, 5));  // the shape follows the size
    EXPECT_EQ(l->getStencilNode()->getTriangleVertices()[2].x, 3.0f);
    EXPECT_EQ(l->getStencilNode()->getTriangleVertices()[2].y, 5.0f);

    l->setClippingEnabled(false);
    EXPECT_EQ(l->getStencilNode(), nullptr);
    l->setClippingType(Layout::ClippingType::SCISSOR);
    l->setClippingEnabled(true);
    // Clipping is on again, but the scissor type needs no shape, so none is made.
    EXPECT_EQ(l->getStencilNode(), nullptr);
}

TEST_F(LayoutClippingTest, stencilShapeFollowsTheLayoutsRunningState) {
    ge::Scene* scene = ge::Scene::create();
    Layout* l = Layout::create();
    scene->addChild(l);
    l->setClippingEnabled(true);
    // Made before the scene is entered, so the shape must not run yet; it starts when the layout
    // around it does.
    EXPECT_FALSE(l->getStencilNode()->isRunning());
    // Entered by hand, without the director, so the matching onExit below has to follow before the
    // scene goes away.
    scene->onEnter();
    EXPECT_TRUE(l->getStencilNode()->isRunning());
    l->setClippingEnabled(false);
    l->setClippingEnabled(true);  // made while running: entered at once
    EXPECT_TRUE(l->getStencilNode()->isRunning());
    scene->onExit();
    // The layout passes the exit on to its shape too; otherwise it would still count as running
    // after the scene has stopped.
    EXPECT_FALSE(l->getStencilNode()->isRunning());
}

// [SECTION] Scissor

TEST_F(LayoutClippingTest, scissorBoxIsTheDrawnRectangleWhateverTheAnchor) {
    struct Case {
        Vec2 anchor;
        Vec2 position;
        float parentScale;
        Rect expected;  // world points
    };
    // The box begins at the position less the anchor's share of the size: for the centred case 8 -
    // 3 = 5 and 8 - 2 = 6. A parent scale acts on both position and size: (4 - 3) x 2 = 2 across,
    // (4 - 2) x 2 = 4 up, and 6 x 4 grows to 12 x 8.
    const Case cases[] = {
        {Vec2(0, 0), Vec2(2, 3), 1.0f, Rect(2, 3, 6, 4)},
        {Vec2(0.5f, 0.5f), Vec2(8, 8), 1.0f, Rect(5, 6, 6, 4)},
        {Vec2(1, 1), Vec2(10, 10), 1.0f, Rect(4, 6, 6, 4)},
        {Vec2(0, 0), Vec2(1, 1), 2.0f, Rect(2, 2, 12, 8)},
        {Vec2(0.5f, 0.5f), Vec2(4, 4), 2.0f, Rect(2, 4, 12, 8)},
    };
    for (const Case& c : cases) {
        ge::Node* root = ge::Node::create();
        root->setScale(c.parentScale);
        Layout* l = layout(root, c.position.x, c.position.y, 6, 4, Layout::ClippingType::SCISSOR);
        l->setAnchorPoint(c.anchor);
        flood(l, ge::Color4B(255, 0, 0, 255));
        // Computed from the node tree before any frame is drawn, so it does not depend on an
        // earlier visit.
        const Rect r = l->getClippingRect();
        EXPECT_TRUE(r.equals(c.expected)) << "anchor " << c.anchor.x << " scale " << c.parentScale << ": "
                                          << r.origin.x << "," << r.origin.y << " " << r.size.width << "x"
                                          << r.size.height;
        drawFrame(root);
        // The upper edges of the rectangle lie just outside it, so the last covered pixel is one
        // less: from 5 with width 6 the edge is 11 and the last pixel 10. The corners are checked
        // together with their neighbours one pixel out.
        const int x0 = static_cast<int>(c.expected.getMinX());
        const int y0 = static_cast<int>(c.expected.getMinY());
        const int x1 = static_cast<int>(c.expected.getMaxX()) - 1;
        const int y1 = static_cast<int>(c.expected.getMaxY()) - 1;
        expectPixels({{{x0, y0}, kRed}, {{x1, y1}, kRed}, {{x0 - 1, y0}, kNone}, {{x0, y0 - 1}, kNone},
                      {{x1 + 1, y1}, kNone}, {{x1, y1 + 1}, kNone}});
        expectSameState(currentStencil(), before);
    }
}

TEST_F(LayoutClippingTest, nestedScissorIsCutToTheOuterBoxAndTheOuterBoxComesBack) {
    ge::Node* root = ge::Node::create();
    Layout* outer = layout(root, 4, 4, 8, 8, Layout::ClippingType::SCISSOR);  // 4-11
    // Sticks out left of and below the outer box (world 1-8 across, 2-6 up): cut to 4-8, 4-6.
    Layout* inner = layout(outer, -3, -2, 8, 5, Layout::ClippingType::SCISSOR);
    // The orders 1, 2 and 3 draw the inner layout first, then the red fill, then the probe, so the
    // last two run after the inner clip has ended.
    inner->setLocalZOrder(1);
    flood(inner, ge::Color4B(0, 0, 255, 255));
    // A later sibling of the inner layout: still inside the outer clip after the inner one.
    ge::LayerColor* later = flood(outer, ge::Color4B(255, 0, 0, 255), 2);
    later->setPosition(Vec2(5, -100));  // world x from 9
    StateProbe* laterProbe = StateProbe::create();
    outer->addChild(laterProbe, 3);

    // The inner layout spans 4 - 3 = 1 to 9 across and 4 - 2 = 2 to 7 up. Cut to the outer box
    // from 4 to 12, it keeps 4 to 9 and 4 to 7, which is 5 x 3.
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(4, 4, 5, 3)));
    EXPECT_EQ(inner->getClippingParent(), outer);

    drawFrame(root);
    expectPixels({{{4, 4}, kBlue},
                  {{8, 6}, kBlue},
                  {{3, 4}, kNone},
                  {{4, 3}, kNone},
                  {{7, 7}, kNone},
                  {{9, 4}, kRed},
                  {{11, 11}, kRed},
                  {{12, 11}, kNone},
                  {{11, 12}, kNone}});
    ASSERT_EQ(laterProbe->seen.size(), 1u);
    // The inner layout must leave the test switched on, since it was on when that layout began,
    // and give back the outer box rather than the one from before the frame.
    EXPECT_TRUE(laterProbe->seen[0].scissor);
    EXPECT_EQ(laterProbe->seen[0].scissorBox, (std::array<GLint, 4>{4, 4, 8, 8}));
    expectSameState(currentStencil(), before);
}

TEST_F(LayoutClippingTest, scissorBoxFollowsAMovedLayoutAndALostClippingParent) {
    ge::Node* root = ge::Node::create();
    Layout* outer = layout(root, 4, 4, 8, 8, Layout::ClippingType::SCISSOR);
    Layout* inner = layout(outer, -2, 0, 4, 4, Layout::ClippingType::SCISSOR);
    // In the world the inner layout spans 2 to 6 across; the outer box starts at 4, so a width of
    // 2 is left.
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(4, 4, 2, 4)));

    outer->setPosition(Vec2(6, 4));  // the cached box must not stay behind
    // Now the inner layout spans 4 to 8 and the outer box starts at 6. No frame is drawn in
    // between, so the query itself has to notice the move.
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(6, 4, 2, 4)));

    outer->setClippingEnabled(false);
    // With no clip above it the inner layout gets its full 4 x 4 back, at 6 - 2 = 4 across.
    EXPECT_TRUE(inner->getClippingRect().equals(Rect(4, 4, 4, 4)));
    EXPECT_EQ(inner->getClippingParent(), nullptr);
}

TEST_F(LayoutClippingTest, unknownClippingTypeDrawsNothingOnlyWhileClippingIsOn) {
    ge::Node* root = ge::Node::create();
    // A value outside the enum. Clipping is switched on with it, but no stencil shape is built.
    Layout* l = layout(root, 0, 0, 8, 8, static_cast<Layout::ClippingType>(7));
    EXPECT_EQ(l->getStencilNode(), nullptr);
    flood(l, ge::Color4B(255, 0, 0, 255));
    drawFrame(root);
    EXPECT_EQ(pixel(4, 4), kNone);
    // With clipping off the type is not consulted, so the whole fill appears, even at (12, 12)
    // beyond the layout's 8 x 8.
    l->setClippingEnabled(false);
    drawFrame(root);
    EXPECT_EQ(pixel(4, 4), kRed);
    EXPECT_EQ(pixel(12, 12), kRed);
}

} // namespace
