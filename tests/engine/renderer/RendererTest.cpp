// The renderer on a real Mesa context, with and without vertex array objects: ordering, groups,
// quad batching by material, batch limits, the transparent pass, culling and the draw counters
// against the GL shim, and the pixels of a drawn frame.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/node/Camera.h"
#include "2d/node/Scene.h"
#include "GLTestSupport.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/base/StdoutCapture.h"
#include "math/Mat4.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"

namespace {

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

// Quads covering a clip-space rectangle in one colour, textured with white.
std::vector<ge::TexturedQuad> makeQuads(size_t n, float x0 = -1, float y0 = -1, float x1 = 1, float y1 = 1,
                                        ge::Color4B colour = ge::Color4B(255, 255, 255, 255)) {
    ge::TexturedQuad q;
    q.tl.vertices = ge::Vec3(x0, y1, 0);
    q.bl.vertices = ge::Vec3(x0, y0, 0);
    q.tr.vertices = ge::Vec3(x1, y1, 0);
    q.br.vertices = ge::Vec3(x1, y0, 0);
    for (ge::TexturedVertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) v->colors = colour;
    // v runs downwards: 0 at the top edge and 1 at the bottom.
    q.tl.texCoords = {0, 0};
    q.bl.texCoords = {0, 1};
    q.tr.texCoords = {1, 0};
    q.br.texCoords = {1, 1};
    // All n quads are equal and lie on top of each other. Commands are given a pointer into this
    // vector, so callers keep it until render has returned.
    return std::vector<ge::TexturedQuad>(n, q);
}

// Shared set-up for the renderer tests: the director's renderer, one program with one state, and
// two textures that make two different materials. The parameter works as a switch for vertex array
// objects, so expectations that depend on them ask GetParam first.
class RendererTest : public gltest::GLTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (GetParam()) gatherGPUInfo();
        renderer = ge::Director::getInstance()->getRenderer();
        renderer->setupForGLView();
        // This program applies no matrix of its own, so vertices have to reach it already moved by
        // their command's model-view.
        program = ge::GLProgramCache::getInstance()->getGLProgram(
            ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
        // A failure here leaves SetUp with the state still null and both textures 0. TearDown runs
        // all the same: safeRelease tests for null, and glDeleteTextures ignores the name 0.
        ASSERT_NE(program, nullptr);
        state = ge::GLProgramState::create(program);
        state->retain();
        white = makeTexture(255, 255, 255, 255);
        grey = makeTexture(128, 128, 128, 255);
    }
    void TearDown() override {
        safeRelease();
        glDeleteTextures(1, &white);
        glDeleteTextures(1, &grey);
        GLTest::TearDown();
    }
    void safeRelease() {
        if (state) state->release();
        state = nullptr;
    }
    // Each entry reads mode, index count, index type and byte offset. 4 is GL_TRIANGLES and 5123
    // is GL_UNSIGNED_SHORT, so an offset of 24 means that twelve indices come before it.
    std::vector<std::string> drawElements() const { return GLCallLog::callsOf("glDrawElements"); }

    ge::Renderer* renderer = nullptr;
    ge::GLProgram* program = nullptr;
    ge::GLProgramState* state = nullptr;
    GLuint white = 0;
    GLuint grey = 0;
};

// Negative orders come first, ascending, then the zeros as they were queued, then the positive
// ones. NaN is neither below nor above zero and keeps its queue place among the zeros, which puts
// it after "0b" and before "2".
TEST_P(RendererTest, commandsDrawInGlobalOrderWithZeroInQueueOrder) {
    std::vector<std::string> seen;
    struct Entry {
        float order;
        const char* name;
    } entries[] = {{-1, "-1"}, {0, "0a"}, {0, "0b"}, {2, "2"}, {-5, "-5"}, {NAN, "nan"}};
    // Held by pointer, so the addresses handed to the renderer stay valid while the vector grows.
    std::vector<std::unique_ptr<ge::CustomCommand>> commands;
    for (const Entry& e : entries) {
        auto c = std::make_unique<ge::CustomCommand>();
        c->init(e.order);
        std::string name = e.name;
        c->func = [&seen, name] { seen.push_back(name); };
        renderer->addCommand(c.get());
        commands.push_back(std::move(c));
    }
    renderer->render();
    EXPECT_EQ(seen, (std::vector<std::string>{"-5", "-1", "0a", "0b", "nan", "2"}));
    // Emptied: a second render draws nothing again.
    seen.clear();
    renderer->render();
    EXPECT_TRUE(seen.empty());
}

TEST_P(RendererTest, groupDrawsItsQueueBetweenItsNeighboursAfterTheBatchIsFlushed) {
    auto quads = makeQuads(1);
    ge::QuadCommand a, b;
    a.init(0, white, state, ge::BlendFunc::DISABLE, quads.data(), 1, ge::Mat4::IDENTITY);
    b.init(0, white, state, ge::BlendFunc::DISABLE, quads.data(), 1, ge::Mat4::IDENTITY);
    ge::GroupCommand group;
    group.init(0);
    ge::CustomCommand inner;
    // -1 tells a function that never ran from one that ran before any draw.
    int64_t drawsWhenInnerRan = -1;
    inner.func = [&] { drawsWhenInnerRan = GLCallLog::drawCount(); };

    ScopedGLCallLog log;
    renderer->addCommand(&a);
    renderer->addCommand(&group);
    // Until popGroup, commands go to the group's queue instead of the one that holds the group
    // itself.
    renderer->pushGroup(group.getQueueId());
    renderer->addCommand(&inner);
    renderer->popGroup();
    renderer->addCommand(&b);
    renderer->render();
    EXPECT_EQ(drawsWhenInnerRan, 1);   // a was drawn before the group's contents
    EXPECT_EQ(drawElements().size(), 2u);  // a and b are not merged across the group
}

// A quad takes 4 vertices and 6 indices. 16,384 quads make 65,536 vertices, the most that 16-bit
// indices can reach, and 98,304 indices, the count in the expected calls.
TEST_P(RendererTest, quadBatchHoldsSixteenThousandQuadsAndOneMoreStartsANewBatch) {
    auto many = makeQuads(ge::Renderer::kMaxQuadsInBatch);
    auto one = makeQuads(1);
    ge::QuadCommand full, extra;
    full.init(0, white, state, ge::BlendFunc::DISABLE, many.data(), static_cast<int64_t>(many.size()),
              ge::Mat4::IDENTITY);
    extra.init(0, white, state, ge::BlendFunc::DISABLE, one.data(), 1, ge::Mat4::IDENTITY);
    {
        // Each block has a log of its own, so the second list does not include the draw of the
        // first.
        ScopedGLCallLog log;
        renderer->addCommand(&full);
        renderer->render();
        EXPECT_EQ(drawElements(), (std::vector<std::string>{"glDrawElements(4, 98304, 5123, 0)"}));
    }
    {
        ScopedGLCallLog log;
        renderer->addCommand(&full);
        renderer->addCommand(&extra);
        renderer->render();
        // Both draws start at offset 0: the extra quad opens a new batch at the front of the
        // buffers instead of following the full one.
        EXPECT_EQ(drawElements(), (std::vector<std::string>{"glDrawElements(4, 98304, 5123, 0)",
                                                            "glDrawElements(4, 6, 5123, 0)"}));
    }
}

TEST_P(RendererTest, oversizedCommandDrawsInSlicesOfAWholeBatch) {
    auto huge = makeQuads(20000);
    auto one = makeQuads(1);
    ge::QuadCommand first, big;
    // Grey and drawn first, so the white pixel at the end also shows that the large command was
    // drawn over it.
    first.init(0, grey, state, ge::BlendFunc::DISABLE, one.data(), 1, ge::Mat4::IDENTITY);
    big.init(0, white, state, ge::BlendFunc::DISABLE, huge.data(), 20000, ge::Mat4::IDENTITY);
    ScopedGLCallLog log;
    renderer->resetDrawCounters();
    renderer->addCommand(&first);
    renderer->addCommand(&big);
    renderer->render();
    // 1 + 16,384 quads do not fit: the first quad goes alone, then 16,384 and 3,616.
    EXPECT_EQ(drawElements(), (std::vector<std::string>{"glDrawElements(4, 6, 5123, 0)",
                                                        "glDrawElements(4, 98304, 5123, 0)",
                                                        "glDrawElements(4, 21696, 5123, 0)"}));
    EXPECT_EQ(renderer->getDrawCallCount(), GLCallLog::drawCount());
    // The three slices add up to 120,006 indices, six for each of the 20,001 quads: none is lost
    // or drawn twice at a slice border.
    EXPECT_EQ(renderer->getDrawnVertexCount(), 6 + 98304 + 21696);
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 255, 255, 255}));
}

// The quads of a case share one batch, and only the draw calls split. Two merged white quads use
// 12 indices, so the grey draw begins at byte 24.
TEST_P(RendererTest, equalMaterialsMergeAndOthersSplit) {
    auto quads = makeQuads(1);
    ge::GLProgramState* own = ge::GLProgramState::create(
        ge::GLProgramCache::getInstance()->getGLProgram(ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR));
    ASSERT_NE(own, nullptr);
    // A state with a uniform value of its own gets material id 0, and id 0 does not merge even
    // with itself. Two commands of the same texture and state therefore give two draws, the second
    // at byte 12, after the six indices of the first.
    own->setUniformVec4("u_color", ge::Vec4(1, 1, 1, 1));
    struct Case {
        const char* name;
        std::vector<std::pair<GLuint, ge::GLProgramState*>> commands;
        std::vector<std::string> draws;
    } cases[] = {
        {"7 7 9", {{white, state}, {white, state}, {grey, state}},
         {"glDrawElements(4, 12, 5123, 0)", "glDrawElements(4, 6, 5123, 24)"}},
        {"0 0", {{white, own}, {white, own}}, {"glDrawElements(4, 6, 5123, 0)", "glDrawElements(4, 6, 5123, 12)"}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<ge::QuadCommand>> commands;
        ScopedGLCallLog log;
        for (const auto& entry : c.commands) {
            auto q = std::make_unique<ge::QuadCommand>();
            q->init(0, entry.first, entry.second, ge::BlendFunc::DISABLE, quads.data(), 1, ge::Mat4::IDENTITY);
            renderer->addCommand(q.get());
            // Moving the pointer into the vector leaves the command where it is, so the address
            // queued above stays good until render.
            commands.push_back(std::move(q));
        }
        if (c.commands[0].second == own) {
            EXPECT_EQ(commands[0]->getMaterialId(), 0u);
        }
        renderer->render();
        EXPECT_EQ(drawElements(), c.draws) << c.name;
    }
}

// Equal ids alone must not let the second quad skip its set-up. Whatever the custom command bound
// in between, the renderer has to apply the material again.
TEST_P(RendererTest, customCommandBetweenEqualMaterialsSplitsAndReappliesTheMaterial) {
    auto quads = makeQuads(1);
    ge::QuadCommand a, b;
    a.init(0, white, state, ge::BlendFunc::DISABLE, quads.data(), 1, ge::Mat4::IDENTITY);
    b.init(0, white, state, ge::BlendFunc::DISABLE, quads.data(), 1, ge::Mat4::IDENTITY);
    // The premise of the test: with different ids the split and the second bind would happen
    // anyway.
    ASSERT_EQ(a.getMaterialId(), b.getMaterialId());
    ge::CustomCommand between;
    between.func = [this] { ge::GLStateCache::bindTexture2D(grey); };
    ScopedGLCallLog log;
    renderer->addCommand(&a);
    renderer->addCommand(&between);
    renderer->addCommand(&b);
    renderer->render();
    EXPECT_EQ(drawElements().size(), 2u);
    // b binds its texture again after the custom command's bind: white, grey, white.
    EXPECT_EQ(GLCallLog::callsOf("glBindTexture"),
              (std::vector<std::string>{"glBindTexture(3553, " + std::to_string(white) + ")",
                                        "glBindTexture(3553, " + std::to_string(grey) + ")",
                                        "glBindTexture(3553, " + std::to_string(white) + ")"}));
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{255, 255, 255, 255}));
}

TEST_P(RendererTest, transparentPassReappliesMaterialsAndKeepsItsDepthTest) {
    auto quads = makeQuads(1);
    // Larger orders are farther and draw first: first (-1), mesh (-5), probe (-7), last (-10).
    ge::QuadCommand last, first;
    last.init(-10, white, state, ge::BlendFunc::DISABLE, quads.data(), 1, ge::Mat4::IDENTITY);
    first.init(-1, white, state, ge::BlendFunc::DISABLE, quads.data(), 1, ge::Mat4::IDENTITY);
    last.setTransparent(true);
    first.setTransparent(true);
    ge::MeshCommand mesh;
    // No buffers and no indices: the mesh draws nothing visible, but it goes through its set-up
    // and restore, binds grey and still counts as one of the three glDrawElements calls.
    mesh.init(-5, grey, state, ge::BlendFunc::DISABLE, 0, 0, GL_TRIANGLES, GL_UNSIGNED_SHORT, 0,
              ge::Mat4::IDENTITY);
    mesh.setDepthTestEnabled(true);
    mesh.setTransparent(true);
    ge::CustomCommand probe;
    // An order of -7 places the probe right after the mesh, where the depth flag shows what the
    // mesh's restore left behind.
    probe.init(-7);
    probe.setTransparent(true);
    // Starts false, so a probe that never ran fails the check below.
    GLboolean depthInPass = GL_FALSE;
    probe.func = [&] { depthInPass = glIsEnabled(GL_DEPTH_TEST); };

    ScopedGLCallLog log;
    // Queued out of drawing order, so the result depends on the sorting of the transparent pass.
    renderer->addCommand(&last);
    renderer->addCommand(&probe);
    renderer->addCommand(&mesh);
    renderer->addCommand(&first);
    renderer->render();
    // The mesh ended by restoring the pass's depth test, not by switching it off.
    EXPECT_EQ(depthInPass, GL_TRUE);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // Each transparent quad is its own draw; the last one binds white again after the mesh's grey.
    EXPECT_EQ(GLCallLog::callsOf("glBindTexture").back(), "glBindTexture(3553, " + std::to_string(white) + ")");
    EXPECT_EQ(GLCallLog::count("glDrawElements"), 3);
}

TEST_P(RendererTest, nothingIsDrawnBeforeTheGLViewAndTheQueuesEmpty) {
    // A renderer of its own, because the fixture has already set up the director's.
    ge::Renderer fresh;
    EXPECT_FALSE(fresh.isReady());
    int runs = 0;
    ge::CustomCommand c;
    c.func = [&runs] { runs++; };
    fresh.addCommand(&c);
    // Not ready yet, so render empties the queue without running it. The command has to be added
    // again later to be drawn.
    fresh.render();
    EXPECT_EQ(runs, 0);
    fresh.setupForGLView();
    fresh.render();
    EXPECT_EQ(runs, 0);  // dropped by the first render
    fresh.addCommand(&c);
    fresh.render();
    EXPECT_EQ(runs, 1);
}

TEST_P(RendererTest, renderQueuesAndGroupIdsAreHandedOutAndReused) {
    ge::Renderer fresh;
    // The first added queue is number 1: index 0 is already taken by the queue that is current
    // when no group is pushed.
    EXPECT_EQ(fresh.addRenderQueue(), 1);
    EXPECT_EQ(fresh.addRenderQueue(), 2);
    EXPECT_EQ(fresh.addRenderQueue(), 3);

    // The director's renderer is fresh in every test.
    const size_t queues = renderer->getRenderQueueCount();
    auto g1 = std::make_unique<ge::GroupCommand>();
    auto g2 = std::make_unique<ge::GroupCommand>();
    auto g3 = std::make_unique<ge::GroupCommand>();
    EXPECT_EQ(g1->getQueueId(), 1);
    EXPECT_EQ(g2->getQueueId(), 2);
    EXPECT_EQ(g3->getQueueId(), 3);
    EXPECT_EQ(renderer->getRenderQueueCount(), queues + 3);
    // Destroying a group hands back its id but keeps the queue. The next group takes id 2 again,
    // and the queue count does not grow.
    g2.reset();
    auto g4 = std::make_unique<ge::GroupCommand>();
    EXPECT_EQ(g4->getQueueId(), 2);
    EXPECT_EQ(renderer->getRenderQueueCount(), queues + 3);
    g4->init(0);  // the only free id is its own
    EXPECT_EQ(g4->getQueueId(), 2);
}

TEST_P(RendererTest, badGroupUseIsLoggedAndIgnored) {
    int runs = 0;
    ge::CustomCommand c;
    c.func = [&runs] { runs++; };
    ge::GroupCommand loop;
    // In every build type: a log line each, no abort.
    std::string out = getest::captureStderr([&] {
        renderer->popGroup();
        EXPECT_EQ(renderer->getCurrentGroup(), 0);
        // Dropped, since no such queue exists. The single run counted below is therefore the one
        // queued inside the group.
        renderer->addCommand(&c, 99);
        renderer->addCommand(nullptr);
        // A group queued inside its own queue is drawn once, not forever.
        renderer->addCommand(&loop);
        renderer->pushGroup(loop.getQueueId());
        renderer->addCommand(&loop);
        renderer->addCommand(&c);
        renderer->popGroup();
        renderer->render();
    });
    // The command was queued twice, once for queue 99 and once in the group. A single run means
    // that the first was refused and that the group's queue was drawn only once.
    EXPECT_EQ(runs, 1);
    EXPECT_NE(out.find("popGroup on the bottom entry"), std::string::npos) << out;
    EXPECT_NE(out.find("no render queue 99"), std::string::npos) << out;
    EXPECT_NE(out.find("holds its own group command"), std::string::npos) << out;
}

TEST_P(RendererTest, cullingTestsOnlyForTheDefaultCamera) {
    ge::Director* director = ge::Director::getInstance();
    director->setOpenGLView(getest::FakeGLView::create(960, 640));
    ASSERT_EQ(director->getRunningScene(), nullptr);
    const ge::Size win = director->getWinSize();
    ASSERT_EQ(win, ge::Size(960, 640));
    ge::Mat4 inside, outside;
    ge::Mat4::createTranslation(win.width / 2, win.height / 2, 0, &inside);
    // At x = 960 * 2 + 100 = 2020 the 50-wide box lies far to the right of the window, wherever in
    // the box its origin sits.
    ge::Mat4::createTranslation(win.width * 2 + 100, win.height / 2, 0, &outside);
    const ge::Size box(50, 50);
    EXPECT_TRUE(renderer->isVisibleOnScreen(inside, box));
    EXPECT_FALSE(renderer->isVisibleOnScreen(outside, box));

    ge::Scene* scene = ge::Scene::create();
    director->runWithScene(scene);
    getest::runFrame();
    getest::runFrame();
    // Confirms that the scene has really taken over; the checks below would otherwise repeat the
    // case without a scene.
    ASSERT_EQ(director->getRunningScene(), scene);
    ge::Camera* other = ge::Camera::create();
    ge::Camera::setVisitingCamera(scene->getDefaultCamera());
    EXPECT_FALSE(renderer->isVisibleOnScreen(outside, box));
    ge::Camera::setVisitingCamera(other);
    // The same box that the default camera rejects counts as visible for any other camera, so
    // nothing is culled there.
    EXPECT_TRUE(renderer->isVisibleOnScreen(outside, box));
    // The visiting camera is global, so it is cleared before other tests run.
    ge::Camera::setVisitingCamera(nullptr);
}

TEST_P(RendererTest, withoutARenderEnvironmentEveryTestIsAgainstTheWindow) {
    ge::Director* director = ge::Director::getInstance();
    director->setOpenGLView(getest::FakeGLView::create(960, 640));
    ge::Scene* scene = ge::Scene::create();
    director->runWithScene(scene);
    getest::runFrame();
    getest::runFrame();
    ASSERT_EQ(director->getRunningScene(), scene);
    ge::RenderEnvironment* installed = ge::RenderEnvironment::getCurrent();
    ASSERT_NE(installed, nullptr);
    ge::Mat4 outside;
    ge::Mat4::createTranslation(director->getWinSize().width * 2 + 100, 0, 0, &outside);
    ge::Camera* other = ge::Camera::create();
    ge::Camera::setVisitingCamera(other);
    // With the environment in place the foreign camera switches culling off. The same call after
    // the environment is removed gives false, because the camera is no longer asked and the window
    // decides.
    EXPECT_TRUE(renderer->isVisibleOnScreen(outside, ge::Size(50, 50)));
    ge::RenderEnvironment::setCurrent(nullptr);
    EXPECT_FALSE(renderer->isVisibleOnScreen(outside, ge::Size(50, 50)));
    // Put back because the current environment is global too.
    ge::RenderEnvironment::setCurrent(installed);
    ge::Camera::setVisitingCamera(nullptr);
}

TEST_P(RendererTest, frameOfTwoQuadsDrawsTheirPixelsAndCountsEveryDraw) {
    // Left half red; the right quad is made on the left and moved by its model-view.
    auto left = makeQuads(1, -1, -1, 0, 1, ge::Color4B(255, 0, 0, 255));
    // Covers x from -1 to 0 like the left quad. The shift by 1 takes it to 0 to 1, so green at x =
    // 12 appears only if the model-view was applied.
    auto right = makeQuads(1, -1, -1, 0, 1, ge::Color4B(0, 255, 0, 255));
    ge::Mat4 shift;
    ge::Mat4::createTranslation(1, 0, 0, &shift);
    ge::QuadCommand a, b;
    a.init(0, white, state, ge::BlendFunc::DISABLE, left.data(), 1, ge::Mat4::IDENTITY);
    b.init(0, white, state, ge::BlendFunc::DISABLE, right.data(), 1, shift);

    ScopedGLCallLog log;
    renderer->resetDrawCounters();
    renderer->addCommand(&a);
    renderer->addCommand(&b);
    renderer->render();
    EXPECT_EQ(pixel(4, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{0, 255, 0, 255}));
    // The renderer's own counter has to agree with the calls that were recorded.
    EXPECT_EQ(renderer->getDrawCallCount(), GLCallLog::drawCount());
    EXPECT_EQ(renderer->getDrawCallCount(), 1);  // one material, one draw
    EXPECT_EQ(renderer->getDrawnVertexCount(), 12);
    // The command's own quads stay as they were.
    EXPECT_FLOAT_EQ(right[0].tr.vertices.x, 0);
    // Four vertices a quad in the order top-left, bottom-left, top-right, bottom-right: index 6 is
    // 4 + 2, the second quad's top-right, moved from x = 0 to 1.
    EXPECT_FLOAT_EQ(renderer->getBatchVertices()[6].vertices.x, 1);  // b's top-right, moved
    if (GetParam() && ge::Configuration::getInstance()->supportsVertexArrayObject()) {
        EXPECT_EQ(GLCallLog::count("glMapBufferOES"), 1);
    } else {
        // One call each for position, colour and texture coordinates.
        EXPECT_EQ(GLCallLog::count("glVertexAttribPointer"), 3);
    }
}

// The batch holds each corner through its command's model-view exactly as Mat4::transformPoint
// gives it, whatever the matrix.
TEST_P(RendererTest, batchVerticesAreTheModelViewOfEveryCornerToTheBit) {
    auto quads = makeQuads(3, -0.7f, -0.3f, 0.45f, 0.9f);
    // One corner leaves the plane of the others, so that z takes part in the transforms too.
    quads[1].tr.vertices.z = 0.25f;
    ge::Mat4 turned, scaled, tilted, moved;
    ge::Mat4::createRotationZ(0.7f, &turned);
    // A negative y factor mirrors the quads as well as scaling them.
    ge::Mat4::createScale(ge::Vec3(1.5f, -0.25f, 3), &scaled);
    ge::Mat4::createRotationX(0.3f, &tilted);
    tilted.translate(0.1f, 0.2f, -0.3f);
    ge::Mat4::createTranslation(0.125f, -0.5f, 0.75f, &moved);
    moved.m[3] = 0.01f;  // a projective row: w is dropped as transformPoint drops it
    for (const ge::Mat4& modelView : {ge::Mat4::IDENTITY, turned, scaled, tilted, moved}) {
        ge::QuadCommand command;
        command.init(0, white, state, ge::BlendFunc::DISABLE, quads.data(), 3, modelView);
        renderer->addCommand(&command);
        renderer->render();
        // Read after each render. Every pass of the loop fills the batch from its start, so corner
        // k of quad q is at q * 4 + k.
        const ge::TexturedVertex* batch = renderer->getBatchVertices();
        for (size_t q = 0; q < quads.size(); ++q) {
            const ge::TexturedVertex* corners[] = {&quads[q].tl, &quads[q].bl, &quads[q].tr, &quads[q].br};
            for (int k = 0; k < 4; ++k) {
                ge::Vec3 expected;
                modelView.transformPoint(corners[k]->vertices, &expected);
                const ge::TexturedVertex& got = batch[q * 4 + static_cast<size_t>(k)];
                // Compares bits, with no tolerance: even 0 and -0, which are equal as floats,
                // would count as different.
                EXPECT_EQ(std::memcmp(&got.vertices, &expected, sizeof expected), 0) << "quad " << q << " corner " << k;
                EXPECT_EQ(std::memcmp(&got.colors, &corners[k]->colors, sizeof got.colors), 0);
                EXPECT_EQ(got.texCoords.u, corners[k]->texCoords.u);
                EXPECT_EQ(got.texCoords.v, corners[k]->texCoords.v);
            }
        }
    }
}

// Neighbours of one material draw as one whatever their kind; a run with a corner that is not
// white, or not at z = 0, draws all of it through the material's own program.
TEST_P(RendererTest, runsOfOneMaterialDrawOnceAndThroughTheOwnProgramUnlessAllArePlain) {
    // Plain quads cover the left half; the tinted and raised ones cover the right half, where the
    // second pixel is read.
    auto plain = makeQuads(1, -1, -1, 0, 1);
    auto tinted = makeQuads(1, 0, -1, 1, 1, ge::Color4B(255, 0, 0, 255));
    auto raised = makeQuads(1, 0, -1, 1, 1);
    for (ge::TexturedVertex* v : {&raised[0].tl, &raised[0].bl, &raised[0].tr, &raised[0].br}) v->vertices.z = 0.5f;
    struct Case {
        const char* name;
        std::vector<const ge::TexturedQuad*> quads;
        std::array<int, 4> right;
        bool ownProgram;
    } cases[] = {
        {"plain plain", {plain.data(), plain.data()}, {0, 0, 0, 0}, false},
        {"plain tinted plain", {plain.data(), tinted.data(), plain.data()}, {255, 0, 0, 255}, true},
        {"plain raised", {plain.data(), raised.data()}, {255, 255, 255, 255}, true},
        {"tinted plain plain", {tinted.data(), plain.data(), plain.data()}, {255, 0, 0, 255}, true},
    };
    for (const Case& c : cases) {
        // Cleared to transparent black, so a right half that no quad covers reads 0, 0, 0, 0 and
        // not the colour of the case before.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        ge::GLStateCache::invalidateStateCache();  // each case binds its program afresh
        std::vector<std::unique_ptr<ge::QuadCommand>> commands;
        ScopedGLCallLog log;
        for (const ge::TexturedQuad* q : c.quads) {
            commands.push_back(std::make_unique<ge::QuadCommand>());
            commands.back()->init(0, white, state, ge::BlendFunc::DISABLE, q, 1, ge::Mat4::IDENTITY);
            renderer->addCommand(commands.back().get());
        }
        renderer->render();
        // A single draw for the whole run: 12 indices for two quads, 18 for three.
        const std::string vertices = std::to_string(6 * c.quads.size());
        EXPECT_EQ(drawElements(), (std::vector<std::string>{"glDrawElements(4, " + vertices + ", 5123, 0)"})) << c.name;
        const std::string ownUse = "glUseProgram(" + std::to_string(program->getProgram()) + ")";
        const auto uses = GLCallLog::callsOf("glUseProgram");
        // One tinted or raised quad decides for its whole run, whether it comes first, in the
        // middle or last. Its own program has to be absent from the log when all are plain.
        EXPECT_EQ(std::find(uses.begin(), uses.end(), ownUse) != uses.end(), c.ownProgram) << c.name;
        EXPECT_EQ(pixel(4, 8), (std::array<int, 4>{255, 255, 255, 255})) << c.name;
        EXPECT_EQ(pixel(12, 8), c.right) << c.name;
    }
}

// The benchmarks split a frame's CPU with this: only while asked for, only GL submission, and
// back to nothing with the draw counters.
TEST_P(RendererTest, submissionTimeAddsUpOnlyWhileTimingIsOn) {
    auto quads = makeQuads(2000);
    ge::QuadCommand command;
    command.init(0, white, state, ge::BlendFunc::DISABLE, quads.data(), 2000, ge::Mat4::IDENTITY);
    renderer->resetDrawCounters();
    renderer->addCommand(&command);
    renderer->render();
    // Exactly zero after a real draw, since nothing is timed until timing is switched on.
    EXPECT_EQ(renderer->getSubmissionSeconds(), 0.0);
    renderer->setSubmissionTiming(true);
    renderer->addCommand(&command);
    renderer->render();
    const double once = renderer->getSubmissionSeconds();
    EXPECT_GT(once, 0.0);
    renderer->render();  // nothing queued: nothing submitted
    // Exact equality is right here: an empty render adds nothing at all to the sum, not even a
    // tiny amount.
    EXPECT_EQ(renderer->getSubmissionSeconds(), once);
    renderer->setSubmissionTiming(false);
    renderer->resetDrawCounters();
    EXPECT_EQ(renderer->getSubmissionSeconds(), 0.0);
}

// Opaque runs nearest first against the cleared depth buffer: the target gets a depth and
// stencil buffer, quads show different texels of a 4 x 4 texture at fractional places.
class RendererDepthRunTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // An ASSERT_ in the base SetUp only leaves that method, so the failure has to be asked for
        // before going on.
        if (HasFatalFailure()) return;
        glGenRenderbuffers(1, &depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
        // One packed buffer serves both purposes, and attachDepth therefore attaches it at the
        // depth point and at the stencil point.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kSize, kSize);
        attachDepth(true);
        ASSERT_TRUE(target->complete());
        for (GLuint* texture : {&red, &blue}) {
            std::vector<unsigned char> texels;
            const unsigned char other = texture == &red ? 40 : 200;
            for (int i = 0; i < 16; ++i) {
                // v climbs from 8 to 248 in steps of 16, so all 16 texels differ. The texture
                // named red holds (v, v, 40) and the one named blue (200, v, v), which lets a
                // wrong texture or a shifted coordinate show in the pixels.
                const auto v = static_cast<unsigned char>(i * 16 + 8);
                texels.insert(texels.end(), {texture == &red ? v : other, v, texture == &red ? other : v, 255});
            }
            glGenTextures(1, texture);
            glBindTexture(GL_TEXTURE_2D, *texture);
            // GL's default minifying filter needs mipmaps, and these textures have a single level;
            // linear filtering makes them usable and blends neighbouring texels.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        // The binds above went straight to GL, so what the state cache remembers no longer holds.
        ge::GLStateCache::invalidateStateCache();
    }
    void TearDown() override {
        glDeleteTextures(1, &red);
        glDeleteTextures(1, &blue);
        // Taken off the target before it is deleted.
        attachDepth(false);
        glDeleteRenderbuffers(1, &depthStencil);
        RendererTest::TearDown();
    }
    // Attaching renderbuffer 0 detaches whatever was there, so the one method serves both ways.
    void attachDepth(bool on) {
        for (GLenum point : {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT})
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, on ? depthStencil : 0);
    }
    // n quads of about a third of the target each, at places and texels that differ.
    static std::vector<ge::TexturedQuad> scatteredQuads(size_t n, int seed) {
        std::vector<ge::TexturedQuad> quads;
        for (size_t i = 0; i < n; ++i) {
            const float k = static_cast<float>(i * 7 + static_cast<size_t>(seed) * 3);
            // The remainder lies in 0 to 1.3, so x lies in -1 to 0.3, and with a width of 0.7 the
            // quad stays inside clip space. For i = 1 and seed 0, k is 7 and x is 0.959 - 1 =
            // -0.041.
            const float x = std::fmod(k * 0.137f, 1.3f) - 1.0f;
            const float y = std::fmod(k * 0.291f, 1.3f) - 1.0f;
            ge::TexturedQuad q = makeQuads(1, x, y, x + 0.7f, y + 0.7f)[0];
            // u stays below 0.5, which keeps 0.5 + u below 1: each quad shows half the texture's
            // width from a different start.
            const float u = std::fmod(k * 0.05f, 0.5f);
            q.tl.texCoords = {u, 0};
            q.bl.texCoords = {u, 0.5f + u};
            q.tr.texCoords = {0.5f + u, 0};
            q.br.texCoords = {0.5f + u, 0.5f + u};
            quads.push_back(q);
        }
        return quads;
    }
    std::vector<unsigned char> frame() const {
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return rgba;
    }
    // Asks the log, not GL: the renderer switches the test off again before it returns, so
    // glIsEnabled would miss it. A recording has to be active or just finished.
    static bool depthTested() {
        const std::vector<std::string> enables = GLCallLog::callsOf("glEnable");
        return std::find(enables.begin(), enables.end(), "glEnable(" + std::to_string(GL_DEPTH_TEST) + ")") !=
               enables.end();
    }

    GLuint depthStencil = 0;
    GLuint red = 0;
    GLuint blue = 0;
};

// Draws each scene twice, once with depth runs and once in plain queue order, and demands
// identical bytes. The quads overlap heavily, so a wrong order would show.
TEST_P(RendererDepthRunTest, opaqueRunsDrawnNearestFirstGiveThePaintersPixels) {
    struct Run {
        bool blue;
        size_t quads;
        bool customBefore;  // a command of another kind ends the depth runs
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;
    };
    const Case cases[] = {
        {"one run", {{false, 40, false}}},
        {"runs of two textures in turn", {{false, 30, false}, {true, 30, false}, {false, 30, false}}},
        {"a run over two batches", {{true, ge::Renderer::kMaxQuadsInBatch + 40, false}}},
        {"a custom command between runs", {{false, 30, false}, {true, 30, true}, {false, 30, false}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<ge::TexturedQuad>> quads;
        std::vector<std::unique_ptr<ge::QuadCommand>> commands;
        std::vector<std::unique_ptr<ge::CustomCommand>> customs;
        // All quads are stored before any command points at them. The seed is the run's index, so
        // runs are scattered differently and both passes draw the same scene.
        for (size_t r = 0; r < c.runs.size(); ++r) quads.push_back(scatteredQuads(c.runs[r].quads, static_cast<int>(r)));
        std::vector<unsigned char> drawn[2];
        bool tested[2] = {false, false};
        for (int pass = 0; pass < 2; ++pass) {
            ScopedGLCallLog log;
            // Pass 0 as the director clears, arming the depth runs; pass 1 without them.
            if (pass == 0) {
                // Only the renderer's own clear arms the depth runs. The direct glClear in the
                // other pass leaves the same buffers but tells the renderer nothing.
                renderer->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            } else {
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            }
            // The commands of the pass before were drawn by its render and are no longer queued,
            // so they can go now.
            commands.clear();
            customs.clear();
            for (size_t r = 0; r < c.runs.size(); ++r) {
                if (c.runs[r].customBefore) {
                    customs.push_back(std::make_unique<ge::CustomCommand>());
                    customs.back()->init(0);
                    // Draws nothing: its place in the queue is what matters, and the pixels stay
                    // comparable.
                    customs.back()->func = [] {};
                    renderer->addCommand(customs.back().get());
                }
                // Each quad its own command, as sprites are.
                for (ge::TexturedQuad& q : quads[r]) {
                    commands.push_back(std::make_unique<ge::QuadCommand>());
                    commands.back()->init(0, c.runs[r].blue ? blue : red, state, ge::BlendFunc::DISABLE, &q, 1,
                                          ge::Mat4::IDENTITY);
                    renderer->addCommand(commands.back().get());
                }
            }
            renderer->render();
            drawn[pass] = frame();
            tested[pass] = depthTested();
        }
        // Without this check the comparison would prove little, since both passes could have been
        // drawn without depth.
        EXPECT_TRUE(tested[0]) << c.what;
        EXPECT_FALSE(tested[1]) << c.what;
        EXPECT_EQ(drawn[0], drawn[1]) << c.what;
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST)) << c.what;
    }
}

TEST_P(RendererDepthRunTest, theDepthBufferAndItsStateAreAsClearedAfterTheFrame) {
    // A mask and a comparison that differ from GL's defaults, so that a restore to the defaults
    // instead of the former values is noticed.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GEQUAL);
    // The clear writes depth only through an open mask: closed, nothing is armed.
    for (GLboolean mask : {GL_FALSE, GL_TRUE}) {
        glDepthMask(mask);
        auto quads = scatteredQuads(40, 0);
        ge::QuadCommand command;
        command.init(0, red, state, ge::BlendFunc::DISABLE, quads.data(), 40, ge::Mat4::IDENTITY);
        ScopedGLCallLog log;
        renderer->clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        renderer->addCommand(&command);
        renderer->render();
        EXPECT_EQ(depthTested(), mask == GL_TRUE);
        GLboolean written = GL_TRUE;
        GLint func = 0;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &written);
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        // Both settings have to come back as they were, in the armed frame just as in the one that
        // was not.
        EXPECT_EQ(written, mask);
        EXPECT_EQ(func, GL_GEQUAL);
    }
    // Every pixel still holds depth 1: a quad at the far plane passes an equal test everywhere.
    auto far = makeQuads(1, -1, -1, 1, 1, ge::Color4B(0, 255, 0, 255));
    // With w = 1, z = 1 in clip space becomes depth 1, the value of the clear. Where a run had
    // left a nearer depth, the equal test would reject the green quad and the pixel check would
    // fail.
    for (ge::TexturedVertex* v : {&far[0].tl, &far[0].bl, &far[0].tr, &far[0].br}) v->vertices.z = 1;
    ge::QuadCommand probe;
    probe.init(0, white, state, ge::BlendFunc::DISABLE, far.data(), 1, ge::Mat4::IDENTITY);
    // Set by hand: with the depth test already on, the renderer starts no depth run of its own and
    // the comparison stays GL_EQUAL.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_EQUAL);
    renderer->addCommand(&probe);
    renderer->render();
    glDisable(GL_DEPTH_TEST);
    // GL's default comparison again; the loop above ended with the mask open, which is the default
    // as well.
    glDepthFunc(GL_LESS);
    const std::vector<unsigned char> rgba = frame();
    for (size_t i = 0; i < rgba.size(); i += 4) {
        ASSERT_EQ((std::array<int, 4>{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]}),
                  (std::array<int, 4>{0, 255, 0, 255}))
            << "pixel " << i / 4;
    }
}

// Each case takes away one condition for drawing with depth and expects an ordinary single draw. A
// quad spans 0.35 of each side, about 0.12 of the target: three cover some 0.37 of it, well under
// the one and a half needed, while forty come to about 4.9, so only the named condition can stop
// them.
TEST_P(RendererDepthRunTest, runsAreDrawnWithoutDepthWhereItDoesNotApplyOrPay) {
    struct Case {
        const char* what;
        size_t quads;
        std::function<void()> before;  // state set up before the clear
        GLbitfield clear;
        std::function<void()> after;
    };
    const auto none = [] {};
    const Case cases[] = {
        {"quads covering less than the viewport and a half", 3, none, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
         none},
        {"a clear without depth", 40, none, GL_COLOR_BUFFER_BIT, none},
        {"a target without a depth buffer", 40, [this] { attachDepth(false); },
         GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, [this] { attachDepth(true); }},
        {"the depth test on", 40, [] { glEnable(GL_DEPTH_TEST); }, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
         [] { glDisable(GL_DEPTH_TEST); }},
        {"the stencil test on", 40, [] { glEnable(GL_STENCIL_TEST); }, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
         [] { glDisable(GL_STENCIL_TEST); }},
        {"a depth cleared to less than 1", 40, [] { glClearDepthf(0.5f); }, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT,
         [] { glClearDepthf(1.0f); }},
    };
    for (const Case& c : cases) {
        auto quads = scatteredQuads(c.quads, 0);
        ge::QuadCommand command;
        command.init(0, red, state, ge::BlendFunc::DISABLE, quads.data(), static_cast<int64_t>(c.quads),
                     ge::Mat4::IDENTITY);
        // Has to come before the clear, which is where the renderer arms the depth runs or leaves
        // them off.
        c.before();
        ScopedGLCallLog log;
        renderer->resetDrawCounters();
        renderer->clear(c.clear);
        renderer->addCommand(&command);
        renderer->render();
        EXPECT_FALSE(depthTested()) << c.what;
        EXPECT_EQ(renderer->getDrawCallCount(), 1) << c.what;
        // Undoes the case's state, so that the next one differs from the normal set-up in a single
        // point.
        c.after();
    }
}

// The derived fixture is a suite of its own and does not inherit the base's parameters; without
// this its tests would not run. The prefix can be the same because the suite names differ.
INSTANTIATE_TEST_SUITE_P(VaoModes, RendererDepthRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("withVAO") : std::string("withoutVAO");
                         });

INSTANTIATE_TEST_SUITE_P(VaoModes, RendererTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("withVAO") : std::string("withoutVAO");
                         });

} // namespace
