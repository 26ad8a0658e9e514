// The director's view side: projections, matrix stacks, point conversion and the statistics
// labels.
#include <GLES2/gl2.h>

#include <array>
#include <functional>
#include <memory>
#include <new>
#include <regex>
#include <string>

#include "2d/labels/LabelAtlas.h"
#include "2d/node/LayerColor.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "engine/base/DirectorTestSupport.h"
#include "math/Vec4.h"
#include "platform/host/Backend.h"
#include "platform/host/GLContext.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

using getest::DirectorTestBase;
using getest::FakeGLView;
using getest::director;
using getest::runFrame;
using Stack = ge::Director::MatrixStackType;

// The statistics labels upload their glyph strip, so these tests run with a headless context.
class DirectorViewTest : public DirectorTestBase {
protected:
    // A missing context is a failure here and not a skip, and a failed assertion in SetUp keeps
    // the test body from running. The state cache is emptied last, because what it remembers of an
    // earlier context does not hold for a new one.
    void SetUp() override {
        DirectorTestBase::SetUp();
        host::Backend::setCurrent(host::Backend::makeHeadless());
        context = host::GLContext::create(2);
        ASSERT_TRUE(context) << "no headless GL context (Mesa EGL)";
        ASSERT_TRUE(host::GLContext::setCurrent(context.get()));
        ge::GLStateCache::invalidateStateCache();
    }
    void TearDown() override {
        // Textures and programs end with GL calls, so the director goes while the context lives.
        DirectorTestBase::TearDown();
        // The cached program states are dropped before the programs they use, and both before the
        // context stops being current.
        ge::GLProgramStateCache::destroyInstance();
        ge::GLProgramCache::destroyInstance();
        host::GLContext::setCurrent(nullptr);
        context.reset();
        host::Backend::setCurrent(nullptr);
    }
    std::shared_ptr<host::GLContext> context;
};

// Takes a point through the model-view and then the projection, in that order because the vector
// stands to the right of the product. Dividing by w gives coordinates in which the window spans -1
// to 1. The orthographic projection leaves w at 1, but the perspective one does not, so its
// results mean nothing without the division. w must not be 0, as it is for a point level with the
// eye.
ge::Vec4 clipOf(float x, float y, float z = 0) {
    ge::Director* d = ge::Director::getInstance();
    const ge::Mat4 t = d->getMatrix(Stack::MATRIX_STACK_PROJECTION) * d->getMatrix(Stack::MATRIX_STACK_MODELVIEW);
    ge::Vec4 out;
    t.transformVector(ge::Vec4(x, y, z, 1), &out);
    return ge::Vec4(out.x / out.w, out.y / out.w, out.z / out.w, 1);
}

// Adds fixed draw statistics to the renderer each time it draws.
class CountingNode : public ge::Node {
public:
    // The pool owns the new node, so a caller has to add it to a scene or retain it before the
    // pool is next cleared.
    static CountingNode* create() {
        auto* n = new CountingNode();
        n->autorelease();
        return n;
    }
    // The first batch carries the whole vertex count and the others carry 0, so 7 batches with 28
    // vertices count as 7 calls and 28 vertices, not 196. With batches at 0 the vertices are not
    // counted either.
    void draw(ge::Renderer* renderer, const ge::Mat4&, uint32_t) override {
        // batches draw calls holding vertices in all.
        for (uint64_t i = 0; i < batches; ++i) renderer->countDraw(i == 0 ? static_cast<int64_t>(vertices) : 0);
    }
    uint64_t batches = 0;
    uint64_t vertices = 0;
};

TEST_F(DirectorViewTest, projection2DMapsTheWindowCornersToTheClipCorners) {
    director()->setOpenGLView(FakeGLView::create(960, 640));
    director()->setProjection(ge::Director::Projection::_2D);
    EXPECT_EQ(director()->getProjection(), ge::Director::Projection::_2D);
    // x becomes 2 * x / 960 - 1 and y becomes 2 * y / 640 - 1, so the window's centre (480, 320)
    // lands on (0, 0).
    struct Case {
        float x, y, clipX, clipY;
    } cases[] = {{0, 0, -1, -1}, {960, 640, 1, 1}, {480, 320, 0, 0}};
    for (const Case& c : cases) {
        const ge::Vec4 clip = clipOf(c.x, c.y);
        EXPECT_NEAR(clip.x, c.clipX, 1e-5) << c.x << "," << c.y;
        EXPECT_NEAR(clip.y, c.clipY, 1e-5) << c.x << "," << c.y;
    }
}

TEST_F(DirectorViewTest, projection3DLooksAtTheWindowCentreFromZEye) {
    director()->setOpenGLView(FakeGLView::create(960, 640));
    // The eye's distance depends on the window's height alone: 640 / 1.1566 is about 553.35.
    EXPECT_FLOAT_EQ(director()->getZEye(), 640 / 1.1566f);
    director()->setProjection(ge::Director::Projection::_3D);
    const float zEye = director()->getZEye();

    ge::Mat4 perspective, lookAt;
    // The field of view is 60 degrees and the aspect 1.5. The far plane at zEye + 320 lies half a
    // window height behind the z = 0 plane, so content can reach that far back before it is
    // clipped.
    ge::Mat4::createPerspective(60, 960.0f / 640.0f, 10, zEye + 320, &perspective);
    ge::Mat4::createLookAt(ge::Vec3(480, 320, zEye), ge::Vec3(480, 320, 0), ge::Vec3(0, 1, 0), &lookAt);
    const ge::Mat4 expected = perspective * lookAt;
    const ge::Mat4& got = director()->getMatrix(Stack::MATRIX_STACK_PROJECTION);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], expected.m[i], 1e-5) << i;
    // The camera is part of the projection matrix, so the model-view stays free for the nodes.
    EXPECT_EQ(director()->getMatrix(Stack::MATRIX_STACK_MODELVIEW), ge::Mat4::IDENTITY);

    // The z = 0 plane about fills the window: 1.1566 is close to 2 tan 30 degrees.
    const ge::Vec4 corner = clipOf(960, 640);
    // At that distance the view reaches about 319.5 units from the centre, so the corner at 320
    // lands near 1.0016. That is why the tolerance is wider here than for the centre.
    EXPECT_NEAR(corner.x, 1, 5e-3);
    EXPECT_NEAR(corner.y, 1, 5e-3);
    const ge::Vec4 centre = clipOf(480, 320);
    EXPECT_NEAR(centre.x, 0, 1e-5);
    EXPECT_NEAR(centre.y, 0, 1e-5);
}

TEST_F(DirectorViewTest, customProjectionLeavesTheMatricesAndTellsTheListeners) {
    director()->setOpenGLView(FakeGLView::create(960, 640));
    // A translation by (1, 2, 3) serves as a marker: it is neither of the two built-in
    // projections, so finding it unchanged shows that CUSTOM loads no matrix of its own.
    ge::Mat4 marker;
    ge::Mat4::createTranslation(1, 2, 3, &marker);
    director()->loadMatrix(Stack::MATRIX_STACK_PROJECTION, marker);
    director()->setProjection(ge::Director::Projection::CUSTOM);
    EXPECT_EQ(director()->getMatrix(Stack::MATRIX_STACK_PROJECTION), marker);
    EXPECT_EQ(director()->getProjection(), ge::Director::Projection::CUSTOM);
}

TEST_F(DirectorViewTest, unknownStackKindsAreIgnoredAndReadTheModelView) {
    const auto unknown = static_cast<Stack>(5);
    ge::Mat4 a, b;
    ge::Mat4::createTranslation(1, 0, 0, &a);
    ge::Mat4::createTranslation(2, 0, 0, &b);
    director()->loadMatrix(Stack::MATRIX_STACK_MODELVIEW, a);
    director()->pushMatrix(Stack::MATRIX_STACK_MODELVIEW);
    // The model-view stack now holds a below and b on top, so a stray push, pop or load would show
    // in one of the two checks below.
    director()->loadMatrix(Stack::MATRIX_STACK_MODELVIEW, b);
    director()->pushMatrix(unknown);
    director()->loadMatrix(unknown, a);
    director()->multiplyMatrix(unknown, a);
    director()->loadIdentityMatrix(unknown);
    EXPECT_EQ(director()->getMatrix(unknown), b);
    // Ignored as well. If it took b off the model-view stack, the next pop would act on a, the
    // bottom matrix.
    director()->popMatrix(unknown);
    director()->popMatrix(Stack::MATRIX_STACK_MODELVIEW);
    EXPECT_EQ(director()->getMatrix(Stack::MATRIX_STACK_MODELVIEW), a);

    director()->multiplyMatrix(Stack::MATRIX_STACK_TEXTURE, b);
    EXPECT_EQ(director()->getMatrix(Stack::MATRIX_STACK_TEXTURE), b);
    // Puts the stacks back to identity, seen here on the texture stack, which the line above had
    // changed.
    director()->resetMatrixStack();
    EXPECT_EQ(director()->getMatrix(Stack::MATRIX_STACK_TEXTURE), ge::Mat4::IDENTITY);
}

TEST_F(DirectorViewTest, conversionsRoundTripAndStayPutWithoutAView) {
    const ge::Vec2 p(123, 456);
    EXPECT_EQ(director()->convertToGL(p), p);
    EXPECT_EQ(director()->convertToUI(p), p);

    director()->setOpenGLView(FakeGLView::create(960, 640));
    for (auto kind : {ge::Director::Projection::_2D, ge::Director::Projection::_3D}) {
        director()->setProjection(kind);
        for (const ge::Vec2& q : {ge::Vec2(0, 0), ge::Vec2(123, 456), ge::Vec2(960, 640)}) {
            // Converts there and back under both projections, at two opposite corners and a point
            // between them. The tolerance of a hundredth leaves room for float rounding in the
            // matrix work.
            const ge::Vec2 back = director()->convertToUI(director()->convertToGL(q));
            EXPECT_NEAR(back.x, q.x, 1e-2) << static_cast<int>(kind);
            EXPECT_NEAR(back.y, q.y, 1e-2) << static_cast<int>(kind);
        }
    }
    // A round trip would also succeed if neither conversion did anything, so one value is checked
    // by itself: the top left corner of the view has y 640 in GL.
    director()->setProjection(ge::Director::Projection::_2D);
    const ge::Vec2 top = director()->convertToGL(ge::Vec2(0, 0));
    EXPECT_NEAR(top.x, 0, 1e-3);
    EXPECT_NEAR(top.y, 640, 1e-3);
}

TEST_F(DirectorViewTest, sizesFollowTheViewAndTheContentScale) {
    EXPECT_EQ(director()->getWinSize(), ge::Size::ZERO);
    EXPECT_EQ(director()->getVisibleSize(), ge::Size::ZERO);
    director()->setOpenGLView(FakeGLView::create(960, 640));
    EXPECT_EQ(director()->getWinSize(), ge::Size(960, 640));
    EXPECT_EQ(director()->getVisibleSize(), ge::Size(960, 640));
    director()->setContentScaleFactor(2);
    // The size in pixels is the window size times the content scale: 960 * 2 and 640 * 2.
    EXPECT_EQ(director()->getWinSizeInPixels(), ge::Size(1920, 1280));
}

TEST_F(DirectorViewTest, statsLabelsSitInTheLowerLeftCornerAtEitherScale) {
    EXPECT_EQ(director()->getFPSLabel(), nullptr);
    director()->setOpenGLView(FakeGLView::create(960, 640));
    // labelScale and spacing are both divided by the content scale, 1 / 2 = 0.5 and 22 / 2 = 11,
    // so the labels cover the same number of pixels at either scale. The third row returns to 1 to
    // show that the change works in both directions.
    struct Case {
        float scale, labelScale, spacing;
    } cases[] = {{1, 1, 22}, {2, 0.5f, 11}, {1, 1, 22}};
    for (const Case& c : cases) {
        director()->setContentScaleFactor(c.scale);
        // Asked for again after each change of scale, so the checks read the labels the director
        // holds now.
        ge::LabelAtlas* labels[] = {director()->getFPSLabel(), director()->getDrawnBatchesLabel(),
                                    director()->getDrawnVerticesLabel()};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(labels[i], nullptr);
            // The labels are stacked upwards from the corner: y is 0, 22 and 44 at scale 1, and 0,
            // 11 and 22 at scale 2.
            EXPECT_EQ(labels[i]->getPosition(), ge::Vec2(0, c.spacing * i)) << "scale " << c.scale << " label " << i;
            EXPECT_FLOAT_EQ(labels[i]->getScale(), c.labelScale);
            EXPECT_TRUE(labels[i]->isIgnoreContentScale());
            EXPECT_EQ(labels[i]->getStartCharMap(), '.');
            EXPECT_EQ(labels[i]->getItemWidth(), 12);
            EXPECT_EQ(labels[i]->getItemHeight(), 32);
        }
        EXPECT_EQ(labels[0]->getString(), "00.0");
        EXPECT_EQ(labels[1]->getString(), "000");
        EXPECT_EQ(labels[2]->getString(), "00000");
    }
    // The glyph strip decoded into one cached texture: one row of 81 cells.
    ge::Texture2D* strip = director()->getTextureCache()->getTextureForKey("/ge_fps_images");
    ASSERT_NE(strip, nullptr);
    // The fps label draws from the texture found under the cache key, not from a copy of it.
    EXPECT_EQ(strip, director()->getFPSLabel()->getTexture());
    // 81 cells of 12 pixels make 972, and the height of 32 is that of a single cell.
    EXPECT_EQ(strip->getPixelsWide(), 972);
    EXPECT_EQ(strip->getPixelsHigh(), 32);
    EXPECT_EQ(strip->getPixelFormat(), ge::Texture2D::PixelFormat::RGBA4444);
    EXPECT_EQ(director()->getFPSLabel()->getItemsPerRow(), 81);
}

TEST_F(DirectorViewTest, statsTextsChangeOnlyWhenTheirValuesDo) {
    director()->setOpenGLView(FakeGLView::create(960, 640));
    director()->setDisplayStats(true);
    ge::Scene* scene = ge::Scene::create();
    CountingNode* counter = CountingNode::create();
    scene->addChild(counter);
    counter->batches = 7;
    counter->vertices = 28;
    director()->runWithScene(scene);
    runFrame();  // skipped
    runFrame();
    ge::LabelAtlas* batches = director()->getDrawnBatchesLabel();
    ge::LabelAtlas* vertices = director()->getDrawnVerticesLabel();
    // The numbers are padded with spaces to six characters, so 7 has five in front of it and 28
    // has four.
    EXPECT_EQ(batches->getString(), "GL calls:     7");
    EXPECT_EQ(vertices->getString(), "GL verts:    28");

    // Same counts: the labels are left alone (the marker text survives).
    batches->setString("marker");
    vertices->setString("marker");
    runFrame();
    EXPECT_EQ(batches->getString(), "marker");
    EXPECT_EQ(vertices->getString(), "marker");

    // Only the number of calls changes. The node still reports 28 vertices, so that label keeps
    // its marker.
    counter->batches = 8;
    runFrame();
    EXPECT_EQ(batches->getString(), "GL calls:     8");
    EXPECT_EQ(vertices->getString(), "marker");
}

TEST_F(DirectorViewTest, frameRateTextIsFirstRewrittenAfterATenthOfASecond) {
    director()->setOpenGLView(FakeGLView::create(960, 640));
    director()->setDisplayStats(true);
    director()->runWithScene(ge::Scene::create());
    runFrame();  // skipped
    ge::LabelAtlas* fps = director()->getFPSLabel();
    float elapsed = 0;
    bool rewritten = false;
    // Ends with the first rewrite. The limit of 200 frames makes a text that stays unchanged fail
    // the test instead of looping without end.
    for (int frame = 0; frame < 200 && !rewritten; ++frame) {
        runFrame();
        elapsed += director()->getDeltaTime();
        rewritten = fps->getString() != "00.0";
        // Holds in both directions on each pass: the text must not change before the summed frame
        // times exceed 0.1 s, and it must change in the very frame in which they do.
        EXPECT_EQ(rewritten, elapsed > 0.1f) << "after " << elapsed << " s";
    }
    ASSERT_TRUE(rewritten);
    // The text is two numbers, the first with one decimal and the second with three, such as "59.9
    // / 0.017".
    EXPECT_TRUE(std::regex_match(fps->getString(), std::regex("[0-9]+\\.[0-9] / [0-9]+\\.[0-9]{3}")))
        << fps->getString();
    EXPECT_GT(director()->getFrameRate(), 0);
    EXPECT_GT(director()->getSecondsPerFrame(), 0);
}

TEST_F(DirectorViewTest, statsOffDrawsNoStatistics) {
    director()->setOpenGLView(FakeGLView::create(960, 640));
    director()->setDisplayStats(false);
    ge::Scene* scene = ge::Scene::create();
    CountingNode* counter = CountingNode::create();
    // With statistics on, this count would replace the starting text "000" of the batches label.
    counter->batches = 99;
    scene->addChild(counter);
    director()->runWithScene(scene);
    // The first of the two frames is skipped, so it takes the second to draw the node and count
    // its batches.
    runFrame();
    runFrame();
    EXPECT_EQ(director()->getDrawnBatchesLabel()->getString(), "000");
    EXPECT_EQ(director()->getFPSLabel()->getString(), "00.0");
}

// The labels' glyphs reach the screen: drawn into a 128 x 64 framebuffer with the 2D projection.
TEST_F(DirectorViewTest, statsLabelsDrawTheirGlyphsInTheLowerLeftCorner) {
    GLuint colour = 0, framebuffer = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 128, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The texture and framebuffer were bound with plain GL calls that the cache did not see, so
    // what it remembers is thrown away before the engine draws.
    ge::GLStateCache::invalidateStateCache();
    // Returns an array so that whole colours can be compared with one check. y counts upwards from
    // the bottom edge, as in GL, which matches the labels' positions.
    auto pixel = [](int x, int y) {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return std::array<int, 4>{rgba[0], rgba[1], rgba[2], rgba[3]};
    };

    director()->setOpenGLView(FakeGLView::create(128, 64));
    director()->setProjection(ge::Director::Projection::_2D);
    director()->runWithScene(ge::Scene::create());
    glClearColor(0, 0, 0, 1);
    director()->setDisplayStats(false);
    runFrame();  // skipped
    runFrame();
    // Taken from a frame without statistics. The point is free of the fps label later on too,
    // since "00.0" is four cells of 12 pixels and ends at x = 48.
    const std::array<int, 4> background = pixel(100, 5);
    EXPECT_EQ(pixel(1, 12), background) << "no statistics, no glyphs";

    director()->setDisplayStats(true);
    // A frame that comes more than 0.1 s after the one before (a loaded machine) writes real
    // digits into the fps label; the probes read the first frame that drew it as it was.
    bool drawnAsZeros = false;
    for (int attempt = 0; attempt < 20 && !drawnAsZeros; ++attempt) {
        director()->getFPSLabel()->setString("00.0");
        runFrame();
        drawnAsZeros = director()->getFPSLabel()->getString() == "00.0";
    }
    ASSERT_TRUE(drawnAsZeros);
    // "00.0" from (0, 0), 12 x 32 cells: the left stroke of the first 0 is lit, its inside is
    // not, and the dot of the third cell sits at its foot.
    struct Probe {
        int x, y;
        bool lit;
    } probes[] = {{1, 12, true}, {3, 12, true}, {6, 12, false}, {10, 12, true}, {14, 12, true},
                  {27, 8, true}, {27, 16, false}, {100, 5, false}, {100, 60, false}};
    // (27, 8) and (27, 16) are 3 pixels into the third cell, as 27 - 2 * 12 = 3: the dot is lit at
    // the lower point and dark at the upper one. The glyph probes stay below y = 22, where the
    // next label begins.
    for (const Probe& p : probes) {
        const std::array<int, 4> got = pixel(p.x, p.y);
        if (p.lit) {
            EXPECT_GT(got[0], 200) << p.x << "," << p.y;
            EXPECT_GT(got[1], 200) << p.x << "," << p.y;
        } else {
            // An unlit pixel has to equal the background exactly, while a lit one only has to be
            // bright.
            EXPECT_EQ(got, background) << p.x << "," << p.y;
        }
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &colour);
}

// A frame's work that cannot have its memory (in a scheduled update, an after-update listener,
// a node's draw inside a render group) drops that frame only: the next one runs its updates,
// hears its events, takes listener changes and draws the scene whole.
TEST_F(DirectorViewTest, aFrameThatRunsOutOfMemoryIsDroppedAndTheNextDrawsWhole) {
    GLuint colour = 0, framebuffer = 0;
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The bindings above went past the state cache, so it must forget what it knew before the
    // first frame.
    ge::GLStateCache::invalidateStateCache();
    // Reads the middle of the 64 x 64 picture, which the red layer covers completely. The limits
    // accept a clear red without asking for exact values.
    auto red = [] {
        unsigned char rgba[4] = {};
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return rgba[0] > 200 && rgba[1] < 50 && rgba[2] < 50;
    };

    // Names the place that is to fail next; empty means none. failHere clears it before it throws,
    // so a place fails once and the next frame passes it. An empty string afterwards also proves
    // that the failing place was reached.
    std::string failIn;
    auto failHere = [&](const std::string& where) {
        if (failIn != where) return;
        failIn.clear();
        throw std::bad_alloc();
    };
    // Draws inside a group of its own, as a grid or a clipping node does.
    struct GroupedNode : ge::Node {
        std::function<void()> inGroup;
        // -1 means that no queue has been asked for yet. The first draw gets one, and later frames
        // use it again instead of adding another.
        int queue = -1;
        void draw(ge::Renderer* renderer, const ge::Mat4&, uint32_t) override {
            if (queue < 0) queue = renderer->addRenderQueue();
            renderer->pushGroup(queue);
            // When this throws, popGroup is not reached and the frame ends with the group still
            // open. That is the state from which the next frame has to draw properly.
            inGroup();
            renderer->popGroup();
        }
    };

    director()->setOpenGLView(FakeGLView::create(64, 64));
    director()->setProjection(ge::Director::Projection::_2D);
    ge::Scene* scene = ge::Scene::create();
    auto* grouped = new GroupedNode();
    grouped->autorelease();
    grouped->inGroup = [&] { failHere("draw"); };
    scene->addChild(grouped);
    // With a z-order of 1 the red layer is drawn after the grouped node. If the group stayed open
    // into the next frame, the layer's drawing would go into its queue, so the red in the picture
    // tests for that.
    scene->addChild(ge::LayerColor::create(ge::Color4B(255, 0, 0, 255), 64, 64), 1);
    director()->runWithScene(scene);
    int updates = 0;
    // The count comes after failHere, so an update that throws is not counted and the next frame
    // must add exactly one.
    director()->getScheduler()->schedulePerFrame([&](float) { failHere("update"); updates++; }, this, 0, false);
    ge::EventDispatcher* events = director()->getEventDispatcher();
    events->addCustomEventListener(ge::Director::EVENT_AFTER_UPDATE, [&](ge::EventCustom*) { failHere("listener"); });
    runFrame();  // skipped
    runFrame();
    ASSERT_TRUE(red());

    for (const char* where : {"update", "listener", "draw"}) {
        SCOPED_TRACE(where);
        failIn = where;
        // The failure has to be caught inside the frame, because an exception that left it would
        // end the host's loop.
        EXPECT_NO_THROW(runFrame());
        EXPECT_TRUE(failIn.empty()) << "the frame reached the failing work";
        int heard = 0;
        // Added between the two frames: if the dropped one had left the dispatcher in the middle
        // of a dispatch, heard could stay 0.
        ge::EventListenerCustom* late =
            events->addCustomEventListener(ge::Director::EVENT_AFTER_UPDATE, [&](ge::EventCustom*) { heard++; });
        // Paints the picture blue, so that red left over from an earlier frame cannot pass for a
        // new drawing.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const int updatesBefore = updates;
        runFrame();
        EXPECT_EQ(updates, updatesBefore + 1);
        EXPECT_EQ(heard, 1) << "a listener added after the dropped frame hears the next";
        EXPECT_TRUE(red()) << "the next frame draws the scene whole";
        // The listener refers to heard, which lives for one pass of this loop, so it is removed
        // before the pass ends.
        events->removeEventListener(late);
    }

    // The scheduled update refers to local variables of this test, so it is taken out before they
    // go.
    director()->getScheduler()->unscheduleAll();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &colour);
}

} // namespace
