// TextureAtlas on a real Mesa context, with and without vertex array objects: indices, quad
// editing, resizing, guarded indexes, ranged draws against the GL shim, and drawn pixels.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "base/Director.h"
#include "renderer/BatchCommand.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

namespace {

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;

// A quad marked by a letter in its top-left x, so moves can be read back as text.
ge::TexturedQuad letter(char c) {
    ge::TexturedQuad q;
    // The character code is stored as a float and cast back in letters(). Such small integers are
    // exact in a float, so 'A' goes in as 65.0 and comes out as 'A'.
    q.tl.vertices.x = static_cast<float>(c);
    return q;
}

// Reads one character from each quad below the total, not the capacity. A zeroed quad gives a NUL
// character rather than ending the text, so expected values with gaps must be built with an
// explicit length, as in std::string("A\0\0D", 4).
std::string letters(ge::TextureAtlas* atlas) {
    std::string out;
    const ge::TexturedQuad* quads = atlas->getQuads();
    for (int64_t i = 0; i < atlas->getTotalQuads(); ++i) out += static_cast<char>(quads[i].tl.vertices.x);
    return out;
}

// Runs every test twice. The bool parameter decides whether SetUp gathers the GPU information, and
// that is the only difference between the two runs.
class TextureAtlasTest : public gltest::GLTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (GetParam()) gatherGPUInfo();
        texture = new ge::Texture2D();
        // Four RGBA texels, all opaque blue, 2 x 2 x 4 = 16 bytes. With a single colour, the pixel
        // checks do not depend on which texel is sampled.
        const unsigned char px[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        ASSERT_TRUE(texture->initWithData(px, sizeof px, ge::Texture2D::PixelFormat::RGBA8888, 2, 2, ge::Size()));
    }
    void TearDown() override {
        // The limit is static, so it would outlive a test that lowered it and stopped early. Zero
        // brings back the default.
        ge::TextureAtlas::setMaxCapacity(0);
        // Atlases and texture are released before the base TearDown, while the GL fixture they
        // were made under is still up.
        for (ge::TextureAtlas* a : atlases) a->release();
        atlases.clear();
        texture->release();
        GLTest::TearDown();
    }
    // The fixture owns the atlas and releases it in TearDown, so tests must not. Writing the
    // letters through updateQuad also raises the total: make(8, "AB") has capacity 8 and total 2.
    // A failed init is recorded as a test failure, but the atlas is still returned.
    ge::TextureAtlas* make(int64_t capacity, const std::string& content = "") {
        auto* atlas = new ge::TextureAtlas();
        atlases.push_back(atlas);
        EXPECT_TRUE(atlas->initWithTexture(texture, capacity));
        for (size_t i = 0; i < content.size(); ++i) atlas->updateQuad(letter(content[i]), static_cast<int64_t>(i));
        return atlas;
    }

    ge::Texture2D* texture = nullptr;
    // Holds the reference that new gave for each atlas from make().
    std::vector<ge::TextureAtlas*> atlases;
};

TEST_P(TextureAtlasTest, initFillsTheIndexPatternAndHoldsTheTexture) {
    const int refs = texture->getReferenceCount();
    ge::TextureAtlas* atlas = make(3);
    // The atlas takes a reference of its own on the texture.
    EXPECT_EQ(texture->getReferenceCount(), refs + 1);
    EXPECT_EQ(atlas->getCapacity(), 3);
    EXPECT_EQ(atlas->getTotalQuads(), 0);
    EXPECT_TRUE(atlas->isDirty());
    // Quad i has four vertices and six indices: 4i, 4i+1, 4i+2 for one triangle and 4i+3, 4i+2,
    // 4i+1 for the other. Quad 2 therefore gives 8, 9, 10, 11, 10, 9.
    const std::vector<uint16_t> expected = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(std::vector<uint16_t>(atlas->getIndices(), atlas->getIndices() + 18), expected);
    // Zero is a valid capacity, not a failure.
    EXPECT_EQ(make(0)->getCapacity(), 0);
    // Past the atlas limit a capacity is refused.
    ge::TextureAtlas tooBig;
    EXPECT_FALSE(tooBig.initWithTexture(texture, ge::TextureAtlas::getMaxCapacity() + 1));
}

TEST_P(TextureAtlasTest, updateQuadGrowsTheTotalAndLeavesTheGap) {
    ge::TextureAtlas* atlas = make(8, "AB");
    // Cleared first, so that the flag seen below can only have been set by updateQuad.
    atlas->setDirty(false);
    atlas->updateQuad(letter('F'), 5);
    // Writing at index 5 makes the total 5 + 1 = 6, and quads 2 to 4, never written, count as part
    // of it and read as zero.
    EXPECT_EQ(atlas->getTotalQuads(), 6);
    EXPECT_TRUE(atlas->isDirty());
    EXPECT_EQ(letters(atlas), std::string("AB\0\0\0F", 6));
}

TEST_P(TextureAtlasTest, editsMoveTheQuadsAsExpected) {
    struct Case {
        const char* name;
        std::string start;
        // For moveQuads the arguments are the old index, the amount and the new index, where the
        // new index counts in the finished order: moving 2 quads from 0 to 2 turns ABCDE into
        // CDABE.
        std::function<void(ge::TextureAtlas*)> edit;
        // Expected letters after the edit. For an edit that must be ignored this repeats the
        // start.
        std::string result;
    } cases[] = {
        {"insert at 0", "ABC", [](ge::TextureAtlas* a) { a->insertQuad(letter('N'), 0); }, "NABC"},
        {"insert at end", "ABC", [](ge::TextureAtlas* a) { a->insertQuad(letter('N'), 3); }, "ABCN"},
        {"remove 1", "ABC", [](ge::TextureAtlas* a) { a->removeQuadAtIndex(1); }, "AC"},
        {"remove last", "ABC", [](ge::TextureAtlas* a) { a->removeQuadAtIndex(2); }, "AB"},
        {"remove 2 at 1", "ABCD", [](ge::TextureAtlas* a) { a->removeQuadsAtIndex(1, 2); }, "AD"},
        {"move 3 to 1", "ABCDE", [](ge::TextureAtlas* a) { a->moveQuads(3, 1, 1); }, "ADBCE"},
        {"move 0,2 to 2", "ABCDE", [](ge::TextureAtlas* a) { a->moveQuads(0, 2, 2); }, "CDABE"},
        {"move in place", "ABC", [](ge::TextureAtlas* a) { a->moveQuads(1, 1, 1); }, "ABC"},
        {"shift 1 to 3", "ABC", [](ge::TextureAtlas* a) {
             // The shift copies B and C to slots 3 and 4 but leaves the total at 3 and the old
             // slots 1 and 2 as they were.
             a->shiftQuadsFrom(1, 3);
             // Raising the total to 5 brings the copies into view, hence ABCBC.
             a->increaseTotalQuadsWith(2);
         }, std::string("ABCBC")},
        {"empty 1..2", "ABCD", [](ge::TextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(1, 2); },
         std::string("A\0\0D", 4)},
        {"remove all", "ABC", [](ge::TextureAtlas* a) { a->removeAllQuads(); }, ""},
        // Out of range: ignored, never written past the arrays.
        {"insert when full", "ABCDEFGH", [](ge::TextureAtlas* a) { a->insertQuad(letter('N'), 0); }, "ABCDEFGH"},
        {"update past capacity", "AB", [](ge::TextureAtlas* a) { a->updateQuad(letter('N'), 8); }, "AB"},
        {"remove past end", "AB", [](ge::TextureAtlas* a) { a->removeQuadsAtIndex(1, 5); }, "AB"},
        {"move past end", "ABC", [](ge::TextureAtlas* a) { a->moveQuads(2, 2, 0); }, "ABC"},
        {"grow past capacity", "AB", [](ge::TextureAtlas* a) { a->increaseTotalQuadsWith(7); }, "AB"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh atlas. The out-of-range cases rely on the capacity of 8: eight
        // letters fill it, index 8 is one past the end, and 2 + 7 = 9 quads do not fit.
        ge::TextureAtlas* atlas = make(8, c.start);
        c.edit(atlas);
        EXPECT_EQ(letters(atlas), c.result) << c.name;
    }
}

TEST_P(TextureAtlasTest, resizeKeepsWhatFitsAndRefillsTheIndices) {
    ge::TextureAtlas* atlas = make(10, "ABCDEFGH");
    // Shrinking below the total of 8 drops F, G and H and lowers the total to the new capacity.
    ASSERT_TRUE(atlas->resizeCapacity(5));
    EXPECT_EQ(atlas->getCapacity(), 5);
    EXPECT_EQ(atlas->getTotalQuads(), 5);
    EXPECT_EQ(letters(atlas), "ABCDE");
    ASSERT_TRUE(atlas->resizeCapacity(7));
    // Entry 3 of quad 6 is 4 * 6 + 3 = 27. Quad 6 did not exist at capacity 5, so this shows that
    // growing wrote its indices.
    EXPECT_EQ(atlas->getIndices()[6 * 6 + 3], 27);
    // Growing leaves the total at 5. Raising it to 7 exposes the two new slots.
    atlas->increaseTotalQuadsWith(2);
    EXPECT_EQ(letters(atlas), std::string("ABCDE\0\0", 7));  // grown part zeroed
    EXPECT_FALSE(atlas->resizeCapacity(ge::TextureAtlas::getMaxCapacity() + 1));
    // A refused resize leaves the atlas as it was.
    EXPECT_EQ(atlas->getCapacity(), 7);
    EXPECT_EQ(atlas->getDescription(), "<TextureAtlas | totalQuads = 7>");
}

TEST_P(TextureAtlasTest, rangeDrawIsOneIndexedDrawAndUploadsOnlyWhenDirty) {
    ge::TextureAtlas* atlas = make(6, "ABCDEF");
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    // Starts the counters from zero, so the sums at the end cover just the draws of this test.
    renderer->resetDrawCounters();
    {
        ScopedGLCallLog log;
        atlas->drawQuadRange(2, 3);
        // The range is 2 quads starting at quad 3: 2 * 6 = 12 indices, at byte offset 3 * 6 * 2 =
        // 36. Mode 4 is GL_TRIANGLES and type 5123 is GL_UNSIGNED_SHORT.
        EXPECT_EQ(GLCallLog::callsOf("glDrawElements"), std::vector<std::string>{"glDrawElements(4, 12, 5123, 36)"});
        EXPECT_FALSE(atlas->isDirty());
        // The upload may go through either call, so the two counts are added and must come to
        // exactly one.
        const int uploads = GLCallLog::count("glBufferSubData") + GLCallLog::count("glMapBufferOES");
        EXPECT_EQ(uploads, 1);
    }
    {
        ScopedGLCallLog log;
        // The earlier draw left the atlas clean, so this one draws all 6 quads, 36 indices from
        // offset 0, without an upload. The empty range after it must issue no GL draw.
        atlas->drawQuads();
        atlas->drawQuadRange(0, 0);
        EXPECT_EQ(GLCallLog::callsOf("glDrawElements"), std::vector<std::string>{"glDrawElements(4, 36, 5123, 0)"});
        EXPECT_EQ(GLCallLog::count("glBufferSubData") + GLCallLog::count("glMapBufferOES"), 0);
    }
    // The empty range is not counted as a draw either, and the vertex count is the number of
    // indices drawn.
    EXPECT_EQ(renderer->getDrawCallCount(), 2);
    EXPECT_EQ(renderer->getDrawnVertexCount(), 12 + 36);
}

TEST_P(TextureAtlasTest, batchCommandDrawsTheAtlasPixels) {
    ge::TextureAtlas* atlas = make(2);
    // Left half through the atlas's blue texture; the right half stays clear.
    ge::TexturedQuad q;
    q.tl.vertices = ge::Vec3(-1, 1, 0);
    q.bl.vertices = ge::Vec3(-1, -1, 0);
    q.tr.vertices = ge::Vec3(0, 1, 0);
    q.br.vertices = ge::Vec3(0, -1, 0);
    // White vertex colours let the texture's blue through unchanged.
    for (ge::TexturedVertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) v->colors = ge::Color4B(255, 255, 255, 255);
    q.tr.texCoords = {1, 0};
    q.br.texCoords = {1, 1};
    q.bl.texCoords = {0, 1};
    atlas->updateQuad(q, 0);
    ge::GLProgram* program =
        ge::GLProgramCache::getInstance()->getGLProgram(ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    renderer->setupForGLView();
    ge::BatchCommand command;
    command.init(0, program, ge::BlendFunc::DISABLE, atlas, ge::Mat4::IDENTITY);
    EXPECT_EQ(command.getTextureId(), texture->getName());
    // The renderer is handed the address of a command on the stack, so render() has to run before
    // the command goes out of scope.
    renderer->addCommand(&command);
    renderer->render();
    // Pixel 4 lies in the half the quad covers, pixel 12 in the half that keeps the clear colour.
    EXPECT_EQ(pixel(4, 8), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_P(TextureAtlasTest, quadsPastSixteenThousandDrawInBlocksOfTheirOwn) {
    // 16-bit indices number 16,384 quads: the ones after them still draw. Every quad is
    // degenerate but three, each filling one column of the view.
    constexpr int64_t kBlock = ge::TextureAtlas::kQuadsPerBlock;
    // Two full blocks and a partial third: 2 * 16,384 + 100 = 32,868 quads.
    const int64_t total = 2 * kBlock + 100;
    ge::TextureAtlas* atlas = make(total);
    // Raises the total without writing a quad. The untouched quads are zeroed, so all their
    // corners coincide and they cover no pixel.
    atlas->increaseTotalQuadsWith(total);
    // Counting on from the first block would need vertex 4 * 16,384 = 65,536 here, one more than
    // 16 bits can hold.
    EXPECT_EQ(atlas->getIndices()[6 * kBlock], 0) << "each block's indices count from its first quad";
    // The marked quads sit where a block split could go wrong: the last of block one, the first of
    // block two, and the very last quad.
    const struct {
        int64_t index;
        float left;
    } marked[] = {{kBlock - 1, -1.0f}, {kBlock, -0.5f}, {total - 1, 0.0f}};
    for (const auto& m : marked) {
        ge::TexturedQuad q;
        q.tl.vertices = ge::Vec3(m.left, 1, 0);
        q.bl.vertices = ge::Vec3(m.left, -1, 0);
        // A width of 0.25 is two pixels here, so the quads fill columns 0-1, 4-5 and 8-9, and
        // column 12 stays clear.
        q.tr.vertices = ge::Vec3(m.left + 0.25f, 1, 0);
        q.br.vertices = ge::Vec3(m.left + 0.25f, -1, 0);
        for (ge::TexturedVertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) v->colors = ge::Color4B(255, 255, 255, 255);
        atlas->updateQuad(q, m.index);
    }
    ge::GLProgram* program =
        ge::GLProgramCache::getInstance()->getGLProgram(ge::GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    renderer->setupForGLView();
    ge::BatchCommand command;
    command.init(0, program, ge::BlendFunc::DISABLE, atlas, ge::Mat4::IDENTITY);
    {
        ScopedGLCallLog log;
        renderer->addCommand(&command);
        renderer->render();
        EXPECT_EQ(GLCallLog::count("glDrawElements"), 3) << "one draw a block";
    }
    EXPECT_EQ(pixel(0, 8), (std::array<int, 4>{0, 0, 255, 255})) << "the last quad of the first block";
    EXPECT_EQ(pixel(4, 8), (std::array<int, 4>{0, 0, 255, 255})) << "the first quad of the second block";
    EXPECT_EQ(pixel(8, 8), (std::array<int, 4>{0, 0, 255, 255})) << "the last quad of the third block";
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{0, 0, 0, 0}));
    // A range inside a later block draws only that block, and the next full draw is whole again.
    atlas->drawQuadRange(1, kBlock);
    // Clearing removes what was drawn before, so blue at column 0 can only come from the full draw
    // that follows, in which that quad belongs to the first block.
    glClear(GL_COLOR_BUFFER_BIT);
    renderer->addCommand(&command);
    renderer->render();
    EXPECT_EQ(pixel(0, 8), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_P(TextureAtlasTest, theQuadLimitCanBeLoweredAndRestored) {
    // The limit is inclusive: 10 is accepted and 11 refused, both on init and on resize.
    ge::TextureAtlas::setMaxCapacity(10);
    ge::TextureAtlas limited;
    EXPECT_FALSE(limited.initWithTexture(texture, 11));
    ge::TextureAtlas* atlas = make(10);
    EXPECT_FALSE(atlas->resizeCapacity(11));
    ge::TextureAtlas::setMaxCapacity(0);
    EXPECT_EQ(ge::TextureAtlas::getMaxCapacity(), ge::TextureAtlas::kDefaultMaxCapacity);
    // The limit is looked up at each resize, so an atlas made under the lower one can now grow
    // past it.
    EXPECT_TRUE(atlas->resizeCapacity(11));
}

INSTANTIATE_TEST_SUITE_P(VaoModes, TextureAtlasTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Becomes the suffix of the test name, so a failure tells which of
                             // the two runs it came from.
                             return info.param ? std::string("withVAO") : std::string("withoutVAO");
                         });

} // namespace
