// spine::SkeletonRenderer and spine::PolygonBatch on the headless GL context: batching by
// texture and blend mode, vertex colours, the clock, skipped slots, batch and scratch limits,
// debug drawing, the bounding box and loading failures.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/node/Node.h"
#include "engine/base/StdoutCapture.h"
#include "engine/editor-support/spine/SpineTestSupport.h"
#include "engine/renderer/GLCallLog.h"
#include "base/LoadBudget.h"
#include "base/ThreadHeap.h"
#include "spine/PolygonBatch.h"

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;
using spinetest::Pixel;
using spinetest::skeletonJson;
using spinetest::SpineTest;

namespace {

// A slot on the root bone showing attachment "a".
std::string slot(const std::string& name, bool additive = false, const std::string& extra = "") {
    // slot("a") gives {"name": "a", "bone": "root", "attachment": "a"}. The additive key is
    // written just when it is wanted, and `extra` has to bring its own leading comma.
    return R"({"name": ")" + name + R"(", "bone": "root", "attachment": "a")" +
           (additive ? R"(, "additive": true)" : "") + extra + "}";
}

// A 4x4 white square on the root bone, as attachment "a" of the slot.
std::string square(const std::string& slotName, const std::string& path = "white") {
    // The path selects the atlas region, so another path gives another texture, or no region at
    // all when the atlas lacks the name.
    return "\"" + slotName + R"(": {"a": {"path": ")" + path + R"(", "width": 4, "height": 4}})";
}

// A mesh of vertexCount vertices on a line (the last one at x = far) with indexCount indices.
std::string mesh(const std::string& slotName, int vertexCount, int indexCount, float far = 1) {
    std::string uvs, vertices, triangles;
    for (int i = 0; i < vertexCount; ++i) {
        // Every vertex but the last has x 0, and y cycles through 0, 1 and 2. The last vertex
        // alone therefore decides how far the mesh reaches to the right.
        const std::string sep = i ? ", " : "";
        uvs += sep + "0, 0";
        vertices += sep + (i == vertexCount - 1 ? std::to_string(far) : std::string("0")) + ", " + std::to_string(i % 3);
    }
    // The indices cycle through the first three vertices, so the index count can be chosen
    // independently of the vertex count. The mesh needs at least three vertices for them to be
    // valid.
    for (int i = 0; i < indexCount; ++i) triangles += (i ? ", " : "") + std::to_string(i % 3);
    return "\"" + slotName + R"(": {"a": {"type": "mesh", "path": "white", "uvs": [)" + uvs + R"(], "vertices": [)" + vertices +
           R"(], "triangles": [)" + triangles + "]}}";
}

class SkeletonRendererTest : public SpineTest {
protected:
    // A node at the target's centre.
    spine::SkeletonRenderer* centred(const std::string& json) {
        spine::SkeletonRenderer* node = skeletonNode(json);
        // A failed load passes through as null, for the caller's assertion to report.
        if (node) node->setPosition(8, 8);
        return node;
    }
};

TEST_F(SkeletonRendererTest, slotsSharingTextureAndBlendDrawInOneCallFromInterleavedVertices) {
    spine::SkeletonRenderer* node =
        centred(skeletonJson(slot("a") + "," + slot("b") + "," + slot("c"), square("a") + "," + square("b") + "," + square("c")));
    ASSERT_NE(node, nullptr);
    ScopedGLCallLog log;
    // The pair is draw calls and vertices: three squares of four vertices in one call.
    EXPECT_EQ(drawStats(node), std::make_pair(int64_t{1}, int64_t{12}));
    // Two floats of position, four normalised bytes of colour and two floats of texture
    // coordinates take 8 + 4 + 8 = 20 bytes, which is the stride. 5126 is GL_FLOAT and 5121 is
    // GL_UNSIGNED_BYTE.
    EXPECT_EQ(GLCallLog::callsOf("glVertexAttribPointer"),
              (std::vector<std::string>{"glVertexAttribPointer(0, 2, 5126, 0, 20)", "glVertexAttribPointer(1, 4, 5121, 1, 20)",
                                        "glVertexAttribPointer(2, 2, 5126, 0, 20)"}));
    const std::vector<const void*> pointers = GLCallLog::pointersOf("glVertexAttribPointer");
    ASSERT_EQ(pointers.size(), 3u);
    const auto* base = static_cast<const char*>(pointers[0]);
    // Colour starts after the 8 bytes of position and the texture coordinates after 4 more, at 12.
    // The offsets are measured from the first pointer because the vertices' address is not known
    // beforehand.
    EXPECT_EQ(static_cast<const char*>(pointers[1]) - base, 8);
    EXPECT_EQ(static_cast<const char*>(pointers[2]) - base, 12);
    ASSERT_EQ(GLCallLog::count("glDrawElements"), 1);
    // Mode 4 is GL_TRIANGLES and 5123 is GL_UNSIGNED_SHORT; three squares of two triangles need 3
    // * 6 = 18 indices. The pointer at the end varies, so the comparison stops before it.
    EXPECT_EQ(GLCallLog::callsOf("glDrawElements")[0].rfind("glDrawElements(4, 18, 5123, ", 0), 0u);
    EXPECT_NE(GLCallLog::pointersOf("glDrawElements")[0], nullptr);  // client memory
    EXPECT_EQ(pixel(8, 8), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel(2, 2), (Pixel{0, 0, 0, 0}));
}

TEST_F(SkeletonRendererTest, aTextureChangeFlushes) {
    spine::SkeletonRenderer* node = centred(
        skeletonJson(slot("a") + "," + slot("b") + "," + slot("c"), square("a") + "," + square("b", "blue") + "," + square("c")));
    ASSERT_NE(node, nullptr);
    // The first and third slots share a texture, but they cannot be merged across the blue one
    // without changing what lies on top. That makes three calls.
    EXPECT_EQ(drawStats(node), std::make_pair(int64_t{3}, int64_t{12}));
    EXPECT_EQ(pixel(8, 8), (Pixel{255, 255, 255, 255}));  // the last slot is on top
}

TEST_F(SkeletonRendererTest, blendModeChangesFlushAndTheFirstDrawableSlotSetsTheBlend) {
    struct Case {
        ge::BlendFunc pair;
        std::vector<std::string> expected;
    };
    // Normal slots use the node's pair; additive ones keep its source factor and take GL_ONE as
    // destination. In numbers, 1 is GL_ONE, 770 is GL_SRC_ALPHA and 771 is GL_ONE_MINUS_SRC_ALPHA.
    for (const Case& c : {Case{{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
                               {"glBlendFunc(1, 771)", "glBlendFunc(1, 1)", "glBlendFunc(1, 771)", "glBlendFunc(1, 1)"}},
                          Case{{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
                               {"glBlendFunc(770, 771)", "glBlendFunc(770, 1)", "glBlendFunc(770, 771)", "glBlendFunc(770, 1)"}}}) {
        spine::SkeletonRenderer* node =
            centred(skeletonJson(slot("a") + "," + slot("b", true) + "," + slot("c") + "," + slot("d", true),
                                 square("a") + "," + square("b") + "," + square("c") + "," + square("d")));
        ASSERT_NE(node, nullptr);
        node->setBlendFunc(c.pair);
        // The cache skips a blend call that matches its remembered state, so without this the
        // first expected glBlendFunc could be missing from the log.
        ge::GLStateCache::invalidateStateCache();
        ScopedGLCallLog log;
        // The four slots share one texture, so the alternating blend alone forces the four calls.
        EXPECT_EQ(drawStats(node), std::make_pair(int64_t{4}, int64_t{16}));
        EXPECT_EQ(GLCallLog::callsOf("glBlendFunc"), c.expected);
    }
}

TEST_F(SkeletonRendererTest, vertexColoursFollowSlotNodeAndParentOpacity) {
    // Alpha 80 is hexadecimal, 128 of 255, so the slot is about half opaque before node and parent
    // are applied.
    const std::string json = skeletonJson(slot("s", false, R"(, "color": "ffffff80")"), square("s"));
    struct Case {
        const char* what;
        bool premultiplied;
        ge::Color3B nodeColor, parentColor;
        uint8_t parentOpacity;
        Pixel expected;
    };
    const ge::Color3B white(255, 255, 255);
    // Premultiplied colour is scaled by the alpha, so white becomes about 127 in all channels;
    // straight colour stays at 255. A parent opacity of 127 halves the alpha again: 128 * 127 /
    // 255 is about 63.
    for (const Case& c : {Case{"premultiplied", true, white, white, 255, {127, 127, 127, 127}},
                          Case{"straight", false, white, white, 255, {255, 255, 255, 127}},
                          Case{"node colour tints", true, ge::Color3B(255, 0, 0), white, 255, {127, 0, 0, 127}},
                          Case{"parent colour does not", true, white, ge::Color3B(0, 255, 0), 255, {127, 127, 127, 127}},
                          Case{"parent opacity fades", true, white, white, 127, {63, 63, 63, 63}}}) {
        ge::Node* parent = ge::Node::create();
        // Both cascades are switched on, so the case where the parent's colour has no effect shows
        // the renderer leaving it out, not a parent that never passed it down.
        parent->setCascadeColorEnabled(true);
        parent->setCascadeOpacityEnabled(true);
        spine::SkeletonRenderer* node = centred(json);
        ASSERT_NE(node, nullptr);
        parent->addChild(node);
        node->setOpacityModifyRGB(c.premultiplied);
        EXPECT_EQ(node->isOpacityModifyRGB(), c.premultiplied);
        node->setColor(c.nodeColor);
        parent->setColor(c.parentColor);
        parent->setOpacity(c.parentOpacity);
        drawFrame(parent);
        const Pixel got = pixel(8, 8);
        // One step of tolerance absorbs the rounding of the opacity products and of the blending.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1) << c.what << " channel " << i;
    }
}

TEST_F(SkeletonRendererTest, timeScaleDrivesTheSkeletonClock) {
    // The pairs are a time scale and the clock expected after one step of 0.1 s; scale 0 freezes
    // the skeleton.
    for (const auto& c : {std::make_pair(1.0f, 0.1f), std::make_pair(0.0f, 0.0f), std::make_pair(2.0f, 0.2f)}) {
        spine::SkeletonRenderer* node = centred(skeletonJson(slot("s"), square("s")));
        ASSERT_NE(node, nullptr);
        node->setTimeScale(c.first);
        EXPECT_FLOAT_EQ(node->getTimeScale(), c.first);
        node->update(0.1f);
        EXPECT_FLOAT_EQ(node->getSkeleton()->time, c.second) << "time scale " << c.first;
    }
}

TEST_F(SkeletonRendererTest, undrawableSlotsDrawNothingAndLeaveTheBlendMode) {
    // Additive slots with a bounding box, no attachment and a region the atlas lacks, then a
    // normal one: the blend is set once, for the drawable slot.
    spine::SkeletonRenderer* node = centred(skeletonJson(
        slot("box", true) + "," + R"({"name": "empty", "bone": "root", "additive": true})" + "," + slot("lost", true) +
            "," + slot("s"),
        R"("box": {"a": {"type": "boundingbox", "vertices": [0, 0, 4, 0, 4, 4]}},)" + square("lost", "absent") + "," +
            square("s")));
    ASSERT_NE(node, nullptr);
    ge::GLStateCache::invalidateStateCache();
    {
        ScopedGLCallLog log;
        EXPECT_EQ(drawStats(node), std::make_pair(int64_t{1}, int64_t{4}));
        EXPECT_EQ(GLCallLog::callsOf("glBlendFunc"), (std::vector<std::string>{"glBlendFunc(1, 771)"}));
    }
    // Index 3 is "s", the one slot that could be drawn. With it empty the draw must not even set a
    // blend.
    node->getSkeleton()->slots[3]->attachment = nullptr;
    ScopedGLCallLog log;
    EXPECT_EQ(drawStats(node), std::make_pair(int64_t{0}, int64_t{0}));
    EXPECT_EQ(GLCallLog::count("glBlendFunc"), 0);
    EXPECT_EQ(GLCallLog::count("glDrawElements"), 0);
}

TEST_F(SkeletonRendererTest, flushWithNothingPendingMakesNoGLCall) {
    spine::PolygonBatch* batch = spine::PolygonBatch::create(10);
    ASSERT_NE(batch, nullptr);
    // The counter adds up over draws, so it has to start at zero for the check below to mean
    // anything.
    renderer->resetDrawCounters();
    ScopedGLCallLog log;
    batch->flush();
    EXPECT_TRUE(GLCallLog::calls().empty());
    EXPECT_EQ(renderer->getDrawCallCount(), 0);
    // A batch needs room for at least one vertex, and its indices are 16 bits wide, so capacities
    // of 0 and 65536 are both refused.
    EXPECT_EQ(spine::PolygonBatch::create(0), nullptr);
    EXPECT_EQ(spine::PolygonBatch::create(65536), nullptr);
}

TEST_F(SkeletonRendererTest, anAttachmentThatWouldOverflowTheBatchFlushesFirst) {
    struct Case {
        int vertices, indices;
        int64_t drawCalls;
    };
    // Two meshes of 1000 vertices and 3000 indices fill the batch exactly, at 2000 and 6000, and
    // still share a call. With 1001 vertices the sum of 2002 is too many; with 3003 indices the
    // 6006 are too many, although 200 vertices would fit.
    for (const Case& c : {Case{1000, 3000, 1}, Case{1001, 3, 2}, Case{100, 3003, 2}}) {
        spine::SkeletonRenderer* node =
            centred(skeletonJson(slot("a") + "," + slot("b"), mesh("a", c.vertices, c.indices) + "," + mesh("b", c.vertices, c.indices)));
        ASSERT_NE(node, nullptr);
        // The total is twice the mesh's vertices in every case, so flushing early drops nothing.
        EXPECT_EQ(drawStats(node), std::make_pair(c.drawCalls, int64_t{2} * c.vertices))
            << c.vertices << " vertices, " << c.indices << " indices";
    }
}

TEST_F(SkeletonRendererTest, anAttachmentLargerThanBatchAndScratchIsDrawnAlone) {
    // 2500 vertices: five times the first scratch buffer, past the batch's 2000.
    spine::SkeletonRenderer* node = centred(skeletonJson(slot("a") + "," + slot("b"), square("a") + "," + mesh("b", 2500, 2500 * 3, 7)));
    ASSERT_NE(node, nullptr);
    // The pending square is flushed first and the mesh follows in a call of its own, 4 + 2500
    // vertices in all.
    EXPECT_EQ(drawStats(node), std::make_pair(int64_t{2}, int64_t{2504}));
    EXPECT_EQ(drawStats(node), std::make_pair(int64_t{2}, int64_t{2504}));  // the grown batch holds
    const ge::Rect box = node->getBoundingBox();
    // The far vertex is the mesh's last, at x 7, and the node stands at x 8. A box computed from a
    // truncated vertex list would end sooner.
    EXPECT_FLOAT_EQ(box.origin.x + box.size.width, 8 + 7);  // the last vertex counts
}

TEST_F(SkeletonRendererTest, anAttachmentPastSixteenBitIndicesIsSkippedWithALogLine) {
    spine::PolygonBatch* batch = spine::PolygonBatch::create(2000);
    ASSERT_NE(batch, nullptr);
    // addTriangles is given the number of floats, two per vertex, so 65536 vertices are 131072
    // floats.
    const int floats = 2 * 65536;
    std::vector<float> vertices(floats, 0.0f);
    const int indices[3] = {0, 1, 2};
    const uint8_t white[4] = {255, 255, 255, 255};
    renderer->resetDrawCounters();
    // One buffer serves as positions and texture coordinates, and the texture is null. Neither
    // matters because the attachment is refused for its size.
    const std::string out = getest::captureStderr(
        [&] { batch->addTriangles(nullptr, vertices.data(), vertices.data(), floats, indices, 3, white); });
    EXPECT_NE(out.find("Spine: attachment of 65536 vertices and 3 indices skipped"), std::string::npos) << out;
    // A skipped attachment must leave no vertices behind, or the next flush would draw them.
    EXPECT_EQ(batch->getVertexCount(), 0);
    batch->flush();
    EXPECT_EQ(renderer->getDrawCallCount(), 0);
}

TEST_F(SkeletonRendererTest, debugDrawingOutlinesRegionsAndDrawsBones) {
    spine::SkeletonRenderer* node = skeletonNode(
        skeletonJson(slot("r") + "," + slot("m"), square("r") + "," + mesh("m", 3, 3),
                     R"({"name": "root", "length": 8}, {"name": "tip", "parent": "root", "x": 8})"));
    ASSERT_NE(node, nullptr);
    // The half puts lines and points on pixel centres. The root's line runs from x 2.5 to 10.5 in
    // pixel row 8, and the tip's point sits at 2.5 + 8 = 10.5.
    node->setPosition(2.5f, 8.5f);
    node->getSkeleton()->slots[0]->attachment = nullptr;  // the bones' pixels stay clear of it
    node->setDebugBonesEnabled(true);
    EXPECT_TRUE(node->getDebugBonesEnabled());
    {
        ScopedGLCallLog log;
        drawFrame(node);
        EXPECT_EQ(GLCallLog::callsOf("glLineWidth"), (std::vector<std::string>{"glLineWidth(2)"}));
        // Mode 1 is GL_LINES and mode 0 is GL_POINTS. The lines of both bones come before the
        // points, so a point covers the line's end beneath it. The tip has no length but still
        // gets its line call.
        EXPECT_EQ(GLCallLog::callsOf("glDrawArrays"),
                  (std::vector<std::string>{"glDrawArrays(1, 0, 2)", "glDrawArrays(1, 0, 2)", "glDrawArrays(0, 0, 1)",
                                            "glDrawArrays(0, 0, 1)"}));
    }
    EXPECT_EQ(pixel(6, 8), (Pixel{255, 0, 0, 255}));   // the root's line
    EXPECT_EQ(pixel(2, 8), (Pixel{0, 0, 255, 255}));   // the root's point
    EXPECT_EQ(pixel(3, 9), (Pixel{0, 0, 255, 255}));   // four pixels wide
    EXPECT_EQ(pixel(10, 8), (Pixel{0, 255, 0, 255}));  // the tip's point
    EXPECT_EQ(pixel(6, 12), (Pixel{0, 0, 0, 0}));

    // Brings back the region removed above; without it there would be nothing to outline.
    node->setToSetupPose();
    node->setDebugBonesEnabled(false);
    node->setDebugSlotsEnabled(true);
    ScopedGLCallLog log;
    drawFrame(node);
    // One outline, for the region; the mesh gets none.
    EXPECT_EQ(GLCallLog::callsOf("glLineWidth"), (std::vector<std::string>{"glLineWidth(1)"}));
    // Mode 2 is GL_LINE_LOOP, which closes the four corners without repeating the first.
    EXPECT_EQ(GLCallLog::callsOf("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(2, 0, 4)"}));
    // The square is 4 wide around x 2.5, so it spans 0.5 to 4.5 and its left edge falls in pixel
    // column 0.
    EXPECT_EQ(pixel(0, 10), (Pixel{0, 0, 255, 255}));  // the region's left edge at x 0.5
}

TEST_F(SkeletonRendererTest, boundingBoxScalesTheAttachmentsAroundThePosition) {
    spine::SkeletonRenderer* node = skeletonNode(
        skeletonJson(slot("s") + "," + slot("box"),
                     R"("s": {"a": {"path": "white", "y": 4, "width": 10, "height": 8}}, "box": {"a": {"type": "boundingbox", "vertices": [-50, 0, 50, 90, 0, 0]}})"));
    ASSERT_NE(node, nullptr);
    node->setPosition(10, 20);
    node->setScale(2);
    // The region spans -5 to 5 across and 0 to 8 up. Doubled and moved to (10, 20) that is x 0 to
    // 20 and y 20 to 36. The bounding box attachment reaches from -50 to 50 and must not widen the
    // result.
    const ge::Rect box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 0);
    EXPECT_FLOAT_EQ(box.origin.y, 20);
    EXPECT_FLOAT_EQ(box.size.width, 20);
    EXPECT_FLOAT_EQ(box.size.height, 16);

    node->getSkeleton()->slots[0]->attachment = nullptr;
    // With no attachment that counts, the box falls back to an empty rectangle at the node's
    // position.
    const ge::Rect empty = node->getBoundingBox();
    EXPECT_EQ(empty.origin, ge::Vec2(10, 20));
    EXPECT_FLOAT_EQ(empty.size.width, 0);
    EXPECT_FLOAT_EQ(empty.size.height, 0);
}

TEST_F(SkeletonRendererTest, filesThatCannotBeLoadedGiveNoNode) {
    const std::string json = put("good.json", skeletonJson(slot("s"), square("s")));
    const std::string badAtlas = put("bad.atlas", "size: 1,1\n");
    const std::string badJson = put("bad.json", R"({"bones": [{"name": "a", "parent": "b"}]})");
    struct Case {
        std::string json, atlas, logged;
    };
    // The cases cover both files, each once missing and once malformed. The other file is good in
    // every case, so the logged reason can come from one cause alone.
    for (const Case& c : {Case{json, dir / "none.atlas", "Spine: atlas file missing or empty"},
                          Case{json, badAtlas, "Spine: bad atlas"},
                          Case{dir / "none.json", atlasPath, "Spine: skeleton data not loaded"},
                          Case{badJson, atlasPath, "parent bone not found"}}) {
        spine::SkeletonRenderer* node = nullptr;
        const std::string out =
            getest::captureStderr([&] { node = spine::SkeletonRenderer::createWithFile(c.json, c.atlas); });
        EXPECT_EQ(node, nullptr) << c.logged;
        EXPECT_NE(out.find(c.logged), std::string::npos) << out;
    }
    // The constructor leaves a node without skeleton where createWithFile gives null. Such a node
    // must still take a position and answer the calls below without failing.
    auto* constructed = new spine::SkeletonRenderer(dir / "none.json", atlasPath);
    constructed->setPosition(3, 4);
    EXPECT_EQ(constructed->getSkeleton(), nullptr);
    EXPECT_FALSE(constructed->setSkin("default"));
    constructed->update(1);
    EXPECT_EQ(drawStats(constructed), std::make_pair(int64_t{0}, int64_t{0}));
    EXPECT_EQ(constructed->getBoundingBox().origin, ge::Vec2(3, 4));
    constructed->release();
}

// An atlas naming one picture by many spellings uploads it once, and what the skeleton's load
// uploads and builds counts against one budget.
TEST_F(SkeletonRendererTest, oneLoadUploadsAPictureOnceWhateverItsSpellings) {
    // The budget figures below are measured from counted allocations, so they mean nothing where
    // the heap is not counted.
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    constexpr int kSide = 512;
    writePng("big.png", 255, 255, 255, kSide);
    std::string atlas, spelling = "big.png";
    // The prefixes pile up: big.png, then .//big.png, then ././/big.png and so on, 24 spellings of
    // one file. The first page names its region "white", the one the skeleton's square uses.
    for (int page = 0; page < 24; ++page) {
        atlas += "\n" + spelling + "\nsize: 512,512\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n" +
                 (page ? "r" + std::to_string(page) : std::string("white")) +
                 "\n  rotate: false\n  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n";
        spelling = (page % 2 ? "./" : ".//") + spelling;
    }
    const std::string atlasFile = put("spellings.atlas", atlas);
    const std::string json = put("good.json", skeletonJson(slot("s"), square("s")));
    // The limit outlives the test, and a failed ASSERT returns early. The destructor resets it on
    // every way out.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;
    // What one load takes, the picture decoded and uploaded once.
    director->getTextureCache()->removeAllTextures();
    size_t oneLoad = 0;
    {
        ge::LoadBudget::Scope probe("probe");
        ASSERT_NE(spine::SkeletonRenderer::createWithFile(json, atlasFile), nullptr);
        oneLoad = probe.bytes();
    }
    const size_t picture = size_t(kSide) * kSide * 4;
    // One picture is 512 * 512 * 4 = 1048576 bytes. A smaller measurement would mean that the
    // picture was not counted, and the limit derived from it would prove nothing.
    ASSERT_GT(oneLoad, picture);
    // Room for one more picture's half: a second upload would not fit.
    ge::LoadBudget::setMaxBytes(oneLoad + picture / 2);
    // Emptied again so that this load pays for its upload as the measured one did.
    director->getTextureCache()->removeAllTextures();
    spine::SkeletonRenderer* node = spine::SkeletonRenderer::createWithFile(json, atlasFile);
    ASSERT_NE(node, nullptr);
    const std::string cached = director->getTextureCache()->getCachedTextureInfo();
    EXPECT_NE(cached.find(": 1 textures"), std::string::npos) << cached;
    // A picture still in the cache would not have to be loaded again and could let the next load
    // pass under the small limit.
    director->getTextureCache()->removeAllTextures();
    // Half a picture, 524288 bytes, is less than a single upload needs, so the load has to be
    // refused.
    ge::LoadBudget::setMaxBytes(picture / 2);
    spine::SkeletonRenderer* refused = nullptr;
    const std::string logged =
        getest::captureStderr([&] { refused = spine::SkeletonRenderer::createWithFile(json, atlasFile); });
    EXPECT_EQ(refused, nullptr);
    // The message names the skeleton's JSON file, not the picture or the atlas, since the whole
    // load is charged to it.
    EXPECT_NE(logged.find("the load of " + json + " builds more than " + std::to_string(picture / 2) +
                          " bytes in all (GE_MAX_LOAD_BYTES)"),
              std::string::npos)
        << logged;
}

TEST_F(SkeletonRendererTest, drawingAllocatesNothingThroughTheKit) {
    // The 600 vertices exceed the 500 that the first scratch buffer holds, so the first draw has
    // to grow it. That growth must not show up in the kit's allocation count either.
    spine::SkeletonRenderer* node = centred(skeletonJson(slot("a") + "," + slot("b", true), square("a") + "," + mesh("b", 600, 600)));
    ASSERT_NE(node, nullptr);
    node->setDebugSlotsEnabled(true);
    // Created after the load, whose allocations are not the subject here.
    spinetest::AllocationCounter counter;
    drawFrame(node);
    drawFrame(node);
    // Called for its side effects alone: computing the box also works through the attachments'
    // vertices and must not allocate through the kit.
    node->getBoundingBox();
    EXPECT_EQ(counter.allocations(), 0);
}

} // namespace
