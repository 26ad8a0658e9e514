// A frame that cannot look different from the one on screen is neither drawn nor presented; one
// that can is. Every change a scene can make between frames (a moved or recoloured sprite, new
// text, new texture pixels, shapes, clipping, the clear colour, the scene's scale)
// shows at once: the window's picture then equals a frame drawn in full from the same scene.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <vector>

#include "2d/effects/ClippingRectangleNode.h"
#include "2d/effects/DrawNode.h"
#include "2d/labels/Label.h"
#include "2d/node/LayerColor.h"
#include "2d/sprites/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "engine/ui/DeviceViewTestSupport.h"
#include "platform/host/GLContext.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "ui/UILayout.h"

namespace getest {
namespace {

// A node whose drawing notes whether the node still lived when its command ran.
class ProbeNode : public ge::Node {
public:
    static ProbeNode* create() {
        auto* node = new ProbeNode();
        node->autorelease();
        return node;
    }
    ~ProbeNode() override { gone = true; }
    void draw(ge::Renderer* renderer, const ge::Mat4&, uint32_t) override {
        command.init(0);
        command.func = [] { drawnAfterItWent = drawnAfterItWent || gone; ++draws; };
        renderer->addCommand(&command);
    }
    static bool gone;
    static bool drawnAfterItWent;
    static int draws;

private:
    ge::CustomCommand command;
};
bool ProbeNode::gone = false;
bool ProbeNode::drawnAfterItWent = false;
int ProbeNode::draws = 0;

class UnchangedFrameTest : public DeviceViewTestBase {
protected:
    void SetUp() override {
        DeviceViewTestBase::SetUp();
        ASSERT_NO_FATAL_FAILURE(makeView());
        ASSERT_NE(eagl->context(), nullptr);
        eagl->context()->setCaptureEnabled(true);
        renderer()->setSkippingUnchangedFrames(true);
        std::vector<uint8_t> white(16 * 16 * 4, 255);
        texture = new ge::Texture2D();
        ASSERT_TRUE(texture->initWithData(white.data(), white.size(), ge::Texture2D::PixelFormat::RGBA8888, 16, 16,
                                          ge::Size(16, 16)));
        // Updated pixels make a texture count as not opaque: from the start, so that a case's
        // update changes nothing but the pixels.
        ASSERT_TRUE(texture->updateSubImage(white.data(), 0, 0, 16, 16));
        sprite = ge::Sprite::createWithTexture(texture);
        texture->release();
        sprite->setPosition(100, 100);
        sprite->setScale(4);
        scene->addChild(sprite);
        label = ge::Label::createWithSystemFont("frame", "Arial", 30);
        label->setPosition(160, 300);
        scene->addChild(label);
        // Paused, the scene only changes where a case changes it.
        director()->pause();
    }
    void TearDown() override {
        director()->resume();
        DeviceViewTestBase::TearDown();
    }
    static ge::Renderer* renderer() { return director()->getRenderer(); }
    // Frames until one is left undrawn: what the first frames load (a label's texture) is done.
    static void settle() {
        const uint64_t skipped = renderer()->getSkippedFrameCount();
        for (int i = 0; i < 30 && renderer()->getSkippedFrameCount() == skipped; ++i) runFrame();
        ASSERT_GT(renderer()->getSkippedFrameCount(), skipped) << "a still scene is drawn at every frame";
    }
    static uint64_t presented(const GEEAGLView& view) { return view.context()->presentedFrames(); }
    // The window's picture after a frame, and the picture of a frame drawn in full from the same
    // scene right after.
    void compareWithFullFrame(const char* what) {
        runFrame();
        const std::vector<uint8_t> shown = eagl->context()->lastFrame().rgba;
        renderer()->setSkippingUnchangedFrames(false);
        runFrame();
        renderer()->setSkippingUnchangedFrames(true);
        EXPECT_TRUE(shown == eagl->context()->lastFrame().rgba) << what << ": the window shows an old picture";
        // Settled again: the next frames are the same.
        runFrame();
    }

    ge::Texture2D* texture = nullptr;
    ge::Sprite* sprite = nullptr;
    ge::Label* label = nullptr;
    ge::DrawNode* drawn = nullptr;
    ge::ui::Layout* clip = nullptr;
    ge::ClippingRectangleNode* rectangle = nullptr;
};

TEST_F(UnchangedFrameTest, aStillSceneIsPresentedOnceAndThenLeftUndrawn) {
    ASSERT_NO_FATAL_FAILURE(settle());
    const uint64_t before = presented(*eagl);
    const uint64_t skipped = renderer()->getSkippedFrameCount();
    for (int i = 0; i < 5; ++i) runFrame();
    EXPECT_EQ(presented(*eagl), before);
    EXPECT_EQ(renderer()->getSkippedFrameCount(), skipped + 5);

    // The setting's way: every frame drawn.
    renderer()->setSkippingUnchangedFrames(false);
    for (int i = 0; i < 3; ++i) runFrame();
    EXPECT_EQ(presented(*eagl), before + 3);
}

TEST_F(UnchangedFrameTest, everyChangeBetweenFramesShowsAtOnce) {
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a moved sprite", [this] { sprite->setPosition(140, 120); }},
        {"a recoloured sprite", [this] { sprite->setColor(ge::Color3B(255, 0, 0)); }},
        {"a hidden sprite", [this] { sprite->setVisible(false); }},
        {"a shown sprite again", [this] { sprite->setVisible(true); }},
        {"a label's new text", [this] { label->setString("another text"); }},
        {"a label's colour", [this] { label->setTextColor(ge::Color4B(0, 255, 0, 255)); }},
        {"new pixels in the sprite's texture",
         [this] {
             std::vector<uint8_t> blue(16 * 16 * 4, 0);
             for (size_t i = 2; i < blue.size(); i += 4) blue[i] = blue[i + 1] = 255;
             texture->updateSubImage(blue.data(), 0, 0, 16, 16);
         }},
        {"the sprite's blend",
         [this] { sprite->setBlendFunc(ge::BlendFunc{GL_ONE, GL_ONE}); }},
        {"a node added over the rest",
         [this] {
             auto* layer = ge::LayerColor::create(ge::Color4B(0, 0, 255, 128), 80, 80);
             scene->addChild(layer);
         }},
        {"a shape drawn on a draw node",
         [this] {
             auto* shapes = ge::DrawNode::create();
             shapes->drawSolidRect(ge::Vec2(200, 40), ge::Vec2(260, 90), ge::Color4F(1, 1, 0, 1));
             scene->addChild(shapes);
             drawn = shapes;
         }},
        {"the shape drawn elsewhere",
         [this] {
             drawn->clear();
             drawn->drawSolidRect(ge::Vec2(180, 140), ge::Vec2(240, 190), ge::Color4F(1, 1, 0, 1));
         }},
        {"a scissor-clipped layout over the sprite",
         [this] {
             clip = ge::ui::Layout::create();
             clip->setClippingEnabled(true);
             clip->setClippingType(ge::ui::Layout::ClippingType::SCISSOR);
             clip->setContentSize(ge::Size(40, 40));
             clip->setPosition(ge::Vec2(60, 60));
             auto* inside = ge::Sprite::createWithTexture(texture);
             inside->setScale(8);
             clip->addChild(inside);
             scene->addChild(clip);
         }},
        {"the clipped layout moved", [this] { clip->setPosition(ge::Vec2(90, 70)); }},
        {"the clipped layout grown", [this] { clip->setContentSize(ge::Size(70, 50)); }},
        {"the layout clipped by a stencil",
         [this] { clip->setClippingType(ge::ui::Layout::ClippingType::STENCIL); }},
        {"the stencil-clipped layout shrunk", [this] { clip->setContentSize(ge::Size(30, 45)); }},
        {"a clipping rectangle over a sprite",
         [this] {
             rectangle = ge::ClippingRectangleNode::create(ge::Rect(0, 0, 30, 30));
             rectangle->setPosition(200, 300);
             auto* inside = ge::Sprite::createWithTexture(texture);
             inside->setScale(6);
             rectangle->addChild(inside);
             scene->addChild(rectangle);
         }},
        {"the clipping region grown", [this] { rectangle->setClippingRegion(ge::Rect(0, 0, 60, 45)); }},
        {"the clear colour", [] { glClearColor(0.2f, 0.4f, 0.6f, 1.0f); }},
        {"the scene's scale", [this] { scene->setScale(0.5f); }},
    };
    ASSERT_NO_FATAL_FAILURE(settle());
    for (const auto& c : cases) {
        c.change();
        compareWithFullFrame(c.what);
    }
}

// A node of its own kind drawing a square of its colour by a custom command, whose describe
// records the colour or (the fault a new kind can have) leaves it out.
class SquareNode : public ge::Node {
public:
    static SquareNode* create(bool describesColour) {
        auto* node = new SquareNode();
        node->describesColour = describesColour;
        node->autorelease();
        return node;
    }
    void draw(ge::Renderer* renderer, const ge::Mat4&, uint32_t) override {
        command.init(0);
        command.func = [this] {
            GLfloat clearColour[4] = {};
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
            glEnable(GL_SCISSOR_TEST);
            glScissor(10, 10, 40, 40);
            glClearColor(red, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
        };
        command.describe = [this](ge::FrameRecord& record) {
            if (describesColour) record.add(red);
        };
        renderer->addCommand(&command);
    }
    float red = 1;
    bool describesColour = true;

private:
    ge::CustomCommand command;
};

// The check of frames judged unchanged finds a kind whose describe leaves out a drawn field.
TEST_F(UnchangedFrameTest, aDescribeThatLeavesOutADrawnFieldIsFoundByTheCheck) {
    for (bool describesColour : {true, false}) {
        SCOPED_TRACE(describesColour ? "the colour described" : "the colour left out");
        SquareNode* square = SquareNode::create(describesColour);
        scene->addChild(square);
        ASSERT_NO_FATAL_FAILURE(settle());
        const uint64_t stale = renderer()->getStaleFrameCount();
        square->red = 0.25f;
        runFrame();
        runFrame();
        EXPECT_EQ(renderer()->getStaleFrameCount(), stale + (describesColour ? 0 : 2));
        square->removeFromParent();
        runFrame();
    }
    expectedStaleFrames = 2;
}

// A listener after the visit removes a node whose command the renderer still holds: the node
// lives until its frame was drawn, and goes then.
TEST_F(UnchangedFrameTest, aNodeRemovedWhileItsFrameIsHeldLivesUntilItIsDrawn) {
    ASSERT_NO_FATAL_FAILURE(settle());
    ProbeNode::gone = ProbeNode::drawnAfterItWent = false;
    ProbeNode::draws = 0;
    ProbeNode* probe = ProbeNode::create();
    scene->addChild(probe);
    clearPool();  // the scene its only owner
    auto* listener = director()->getEventDispatcher()->addCustomEventListener(
        ge::Director::EVENT_AFTER_VISIT, [probe](ge::EventCustom*) {
            if (probe->getParent()) probe->removeFromParent();
        });
    runFrame();
    director()->getEventDispatcher()->removeEventListener(listener);
    EXPECT_EQ(ProbeNode::draws, 1);
    EXPECT_FALSE(ProbeNode::drawnAfterItWent) << "the held command ran after its node was freed";
    EXPECT_TRUE(ProbeNode::gone) << "kept past its frame";
}

// The window exposed or the view resized: the picture is drawn anew though the scene is the same.
TEST_F(UnchangedFrameTest, aLostPictureIsDrawnAgain) {
    ASSERT_NO_FATAL_FAILURE(settle());
    const uint64_t before = presented(*eagl);
    eagl->setNeedsLayout();
    eagl->layoutIfNeeded();
    runFrame();
    EXPECT_GT(presented(*eagl), before);
    const uint64_t after = presented(*eagl);
    runFrame();
    EXPECT_EQ(presented(*eagl), after);
}

} // namespace
} // namespace getest
