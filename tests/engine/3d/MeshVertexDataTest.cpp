// Mesh vertex and index data on Mesa: vertex layout and streams, the parts' index datas and their
// boxes, and parts that could not be drawn left out.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "3d/MeshVertexData.h"
#include "engine/base/StdoutCapture.h"
#include "engine/renderer/GLTestSupport.h"
#include "renderer/VertexData.h"
#include "renderer/VertexIndexBuffer.h"

namespace {

using ge::MeshAttribute;
using ge::MeshSourceData;
using ge::Vec3;

// Fills MeshSourceData records by hand, turns each into a MeshVertexData through the fixture's
// make(), and reads the result back through its getters. The attributes built here are float ones,
// so the stride of a layout is four bytes times the sum of its component counts. The fixture
// remembers what make() returned and lets it go before the GL teardown of its base class. Parts
// can be dropped on the way, so the tests rely on ids and counts of the result rather than on
// positions in the record.
MeshAttribute vertexAttribute(int semantic, int components) {
    MeshAttribute a;
    a.componentCount = components;
    a.type = GL_FLOAT;
    a.semantic = semantic;
    a.byteSize = components * 4;
    return a;
}

class MeshVertexDataTest : public gltest::GLTest {
protected:
    // The index datas go before the vertex data they belong to, and both before
    // GLTest::TearDown(), since they own GL buffers.
    void TearDown() override {
        for (ge::MeshVertexData* data : made) {
            data->releaseIndexDatas();
            data->release();
        }
        GLTest::TearDown();
    }

    // The retain() here is balanced by the release() in TearDown(), so a test must not release the
    // returned pointer itself.
    ge::MeshVertexData* make(const MeshSourceData& record) {
        ge::MeshVertexData* data = ge::MeshVertexData::create(record);
        data->retain();
        made.push_back(data);
        return data;
    }

    std::vector<ge::MeshVertexData*> made;
};

TEST_F(MeshVertexDataTest, interleavesTheAttributesAsStreamsOfOneBuffer) {
    MeshSourceData record;
    record.attributes = {vertexAttribute(0, 3), vertexAttribute(6, 3), vertexAttribute(2, 2)};
    // A vertex takes 3 + 3 + 2 = 8 floats or 32 bytes, so 64 floats make 8 vertices and 7 is the
    // highest index a part may use.
    record.vertices.assign(64, 0.5f);
    record.partIndices = {{0, 1, 2, 5, 6, 7}};
    // One box for one part, so it is used unchanged. A box computed from the vertices, all at 0.5,
    // would end at 0.5 and not at 1.
    record.partBoxes = {ge::AABB(Vec3(0, 0, 0), Vec3(1, 1, 1))};
    ge::MeshVertexData* data = make(record);

    ASSERT_NE(data->getVertexBuffer(), nullptr);
    EXPECT_EQ(data->getVertexBuffer()->getSizePerVertex(), 32);
    EXPECT_EQ(data->getVertexBuffer()->getVertexNumber(), 8);
    // Offsets are in bytes and sizes in components: semantic 6 starts after 3 floats at 12,
    // semantic 2 after 6 floats at 24.
    const struct {
        int semantic, offset, size;
    } streams[] = {{0, 0, 3}, {6, 12, 3}, {2, 24, 2}};
    EXPECT_EQ(data->getVertexData()->getStreamCount(), 3u);
    for (const auto& s : streams) {
        const ge::StreamAttribute* stream = data->getVertexData()->getStreamAttribute(s.semantic);
        ASSERT_NE(stream, nullptr) << s.semantic;
        EXPECT_EQ(stream->offset, s.offset) << s.semantic;
        EXPECT_EQ(stream->size, s.size) << s.semantic;
        EXPECT_FALSE(stream->normalize);
        EXPECT_EQ(data->getVertexData()->getStreamBuffer(s.semantic), data->getVertexBuffer());
    }
    ASSERT_EQ(data->getMeshIndexDataCount(), 1u);
    ge::MeshIndexData* part = data->getMeshIndexDataByIndex(0);
    EXPECT_EQ(part->getIndexBuffer()->getIndexNumber(), 6);
    EXPECT_EQ(part->getPrimitiveType(), static_cast<uint32_t>(GL_TRIANGLES));
    EXPECT_EQ(part->getSharedVertexBuffer(), data->getVertexBuffer());
    EXPECT_EQ(part->getMeshVertexData(), data);
    EXPECT_EQ(part->getAABB()._max, Vec3(1, 1, 1)) << "the record's box is taken as it is";
    EXPECT_EQ(data->getMeshIndexDataByIndex(1), nullptr);
    EXPECT_EQ(data->getMeshIndexDataByIndex(-1), nullptr);
}

TEST_F(MeshVertexDataTest, findsPartsByIdAndTheFirstOfSeveralWithoutOne) {
    MeshSourceData oneMesh;
    oneMesh.attributes = {vertexAttribute(0, 3)};
    oneMesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    oneMesh.partIndices = {{0, 1, 2}, {2, 1, 0}};
    ge::MeshVertexData* data = make(oneMesh);
    ASSERT_EQ(data->getMeshIndexDataCount(), 2u);
    EXPECT_EQ(data->findIndexData(""), data->getMeshIndexDataByIndex(0));
    EXPECT_EQ(data->findIndexData("x"), nullptr);

    // The same geometry with an id for each part. The empty string now finds nothing, so it is
    // compared like an id and does not stand for "the first part".
    MeshSourceData named = oneMesh;
    named.partIds = {"a", "b"};
    ge::MeshVertexData* withIds = make(named);
    EXPECT_EQ(withIds->findIndexData("b"), withIds->getMeshIndexDataByIndex(1));
    EXPECT_EQ(withIds->findIndexData(""), nullptr);
}

TEST_F(MeshVertexDataTest, computesEveryBoxWhenTheRecordHasNotOnePerPart) {
    MeshSourceData record;
    record.attributes = {vertexAttribute(0, 3), vertexAttribute(2, 2)};
    // Five floats a vertex: the positions are (-1, 0, 2), (3, 4, -5) and (0, 7, 1). The 9s between
    // them would show up in the boxes if the stride were ignored.
    record.vertices = {-1, 0, 2, 9, 9, 3, 4, -5, 9, 9, 0, 7, 1, 9, 9};
    record.partIndices = {{0, 1}, {1, 2}};
    // One box for two parts. As the counts differ, it is not used even for part 0, whose box comes
    // from vertices 0 and 1.
    record.partBoxes = {ge::AABB(Vec3(-9, -9, -9), Vec3(9, 9, 9))};
    ge::MeshVertexData* data = make(record);
    ASSERT_EQ(data->getMeshIndexDataCount(), 2u);
    EXPECT_EQ(data->getMeshIndexDataByIndex(0)->getAABB()._min, Vec3(-1, 0, -5));
    EXPECT_EQ(data->getMeshIndexDataByIndex(0)->getAABB()._max, Vec3(3, 4, 2));
    EXPECT_EQ(data->getMeshIndexDataByIndex(1)->getAABB()._min, Vec3(0, 4, -5));
    EXPECT_EQ(data->getMeshIndexDataByIndex(1)->getAABB()._max, Vec3(3, 7, 1));
}

TEST_F(MeshVertexDataTest, answersWhichAttributesArePresent) {
    const struct {
        std::vector<int> semantics;
        bool blendIndex;
    } cases[] = {{{0, 7, 8}, true}, {{0, 8}, true}, {{0, 7}, false}, {{0, 2, 6}, false}};
    for (const auto& c : cases) {
        MeshSourceData record;
        // Semantic 8 has to be found with or without 7 beside it, and 7 alone must not stand in
        // for it.
        for (int semantic : c.semantics) record.attributes.push_back(vertexAttribute(semantic, 4));
        // Three vertices of four floats per attribute, 36 floats for {0, 7, 8}, so that indices 0
        // to 2 are in range and the part is kept.
        record.vertices.assign(record.attributes.size() * 4 * 3, 0.0f);
        record.partIndices = {{0, 1, 2}};
        ge::MeshVertexData* data = make(record);
        EXPECT_EQ(data->hasAttribute(8), c.blendIndex) << c.semantics.size();
        EXPECT_TRUE(data->hasAttribute(0));
        EXPECT_FALSE(data->hasAttribute(5));
    }
}

TEST_F(MeshVertexDataTest, leavesOutPartsThatCouldNotBeDrawn) {
    MeshSourceData record;
    record.attributes = {vertexAttribute(0, 3)};
    record.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // With three vertices the highest valid index is 2: the first part has nothing to draw and the
    // last one reaches for vertex 3.
    record.partIndices = {{}, {0, 1, 2}, {0, 1, 3}};
    record.partIds = {"empty", "good", "beyond"};
    ge::MeshVertexData* data = nullptr;
    const std::string log = getest::captureStderr([&] { data = make(record); });
    // Left-out parts leave no gap, so "good" is now at index 0 although it was second in the
    // record.
    ASSERT_EQ(data->getMeshIndexDataCount(), 1u);
    EXPECT_NE(data->findIndexData("good"), nullptr);
    EXPECT_EQ(data->findIndexData("empty"), nullptr);
    EXPECT_EQ(data->findIndexData("beyond"), nullptr);
    EXPECT_NE(log.find("\"empty\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"beyond\""), std::string::npos) << log;
}

TEST_F(MeshVertexDataTest, aMeshWithoutVerticesHasNoBufferToOffer) {
    const std::vector<MeshAttribute> layouts[] = {{vertexAttribute(0, 3)}, {}};
    for (const auto& attributes : layouts) {
        MeshSourceData record;
        record.attributes = attributes;
        // With no vertices at all the part is kept, unlike one that points past the end of a
        // filled vertex list.
        record.partIndices = {{0, 1, 2}};
        record.partBoxes = {ge::AABB()};
        ge::MeshVertexData* data = make(record);
        EXPECT_EQ(data->getVertexBuffer(), nullptr);
        EXPECT_EQ(data->getVertexData()->getStreamCount(), 0u);
        ASSERT_EQ(data->getMeshIndexDataCount(), 1u);
        EXPECT_EQ(data->getMeshIndexDataByIndex(0)->getSharedVertexBuffer(), nullptr);
    }
}

} // namespace
