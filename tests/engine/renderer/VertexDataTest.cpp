// Vertex and index buffers, vertex data streams and the primitive on Mesa: update clamping,
// stream replacement, the draw calls a primitive makes, and a primitive drawn into pixels.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Primitive.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/Renderer.h"
#include "renderer/VertexData.h"
#include "renderer/VertexIndexBuffer.h"

namespace {

using gltest::GLCallLog;
using gltest::ScopedGLCallLog;
using IndexType = ge::IndexBuffer::IndexType;

class VertexDataTest : public gltest::GLTest {};

std::string subData(GLenum target, long long offset, long long size) {
    return "glBufferSubData(" + std::to_string(target) + ", " + std::to_string(offset) + ", " + std::to_string(size) + ")";
}

TEST_F(VertexDataTest, buffersRefuseEmptySizesAndAllocateOnce) {
    EXPECT_EQ(ge::VertexBuffer::create(0, 10), nullptr);
    EXPECT_EQ(ge::VertexBuffer::create(12, 0), nullptr);
    EXPECT_EQ(ge::VertexBuffer::create(-4, 10), nullptr);
    EXPECT_EQ(ge::VertexBuffer::create(1 << 16, 1 << 16), nullptr);  // past what one GL buffer takes
    EXPECT_EQ(ge::IndexBuffer::create(IndexType::INDEX_TYPE_SHORT_16, 0), nullptr);

    ScopedGLCallLog log;
    ge::VertexBuffer* vertices = ge::VertexBuffer::create(12, 100);
    ge::IndexBuffer* indices = ge::IndexBuffer::create(IndexType::INDEX_TYPE_UINT_32, 30);
    ASSERT_NE(vertices, nullptr);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(GLCallLog::callsOf("glBufferData"),
              (std::vector<std::string>{"glBufferData(34962, 1200, 0, 35044)", "glBufferData(34963, 120, 0, 35044)"}));
    EXPECT_NE(vertices->getVBO(), 0u);
    EXPECT_EQ(indices->getSizePerIndex(), 4);
    EXPECT_EQ(ge::IndexBuffer::create(IndexType::INDEX_TYPE_SHORT_16, 3)->getSizePerIndex(), 2);
}

TEST_F(VertexDataTest, updatesAreClampedToTheBuffer) {
    ge::VertexBuffer* vertices = ge::VertexBuffer::create(12, 100);
    ge::IndexBuffer* indices = ge::IndexBuffer::create(IndexType::INDEX_TYPE_SHORT_16, 100);
    const std::vector<unsigned char> bytes(12 * 100, 7);

    ScopedGLCallLog log;
    EXPECT_TRUE(vertices->updateVertices(bytes.data(), 10, 95));  // cut to 5
    EXPECT_TRUE(vertices->updateVertices(bytes.data(), 3, -4));   // from 0
    EXPECT_TRUE(indices->updateIndices(bytes.data(), 20, 90));
    EXPECT_EQ(GLCallLog::callsOf("glBufferSubData"),
              (std::vector<std::string>{subData(GL_ARRAY_BUFFER, 95 * 12, 5 * 12), subData(GL_ARRAY_BUFFER, 0, 3 * 12),
                                        subData(GL_ELEMENT_ARRAY_BUFFER, 90 * 2, 10 * 2)}));

    GLCallLog::start();
    EXPECT_FALSE(vertices->updateVertices(nullptr, 10, 0));
    EXPECT_FALSE(vertices->updateVertices(bytes.data(), 0, 0));
    EXPECT_FALSE(indices->updateIndices(bytes.data(), -1, 0));
    // No room left at or past the end: nothing is written and the caller hears so.
    EXPECT_FALSE(vertices->updateVertices(bytes.data(), 1, 100));
    EXPECT_EQ(GLCallLog::count("glBufferSubData"), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VertexDataTest, aSecondStreamOfOneSemanticReleasesTheFirstBuffer) {
    ge::VertexData* data = ge::VertexData::create();
    ge::VertexBuffer* first = ge::VertexBuffer::create(8, 4);
    ge::VertexBuffer* second = ge::VertexBuffer::create(8, 4);
    first->retain();
    ge::StreamAttribute position{false, 0, ge::GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 2};
    ASSERT_TRUE(data->setStream(first, position));
    EXPECT_EQ(first->getReferenceCount(), 3u);  // the pool's, ours, the stream's
    ASSERT_TRUE(data->setStream(second, position));
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(data->getStreamCount(), 1u);
    EXPECT_EQ(data->getStreamBuffer(ge::GLProgram::VERTEX_ATTRIB_POSITION), second);
    first->release();

    EXPECT_FALSE(data->setStream(nullptr, position));
    ge::StreamAttribute outside = position;
    outside.semantic = 16;
    EXPECT_FALSE(data->setStream(second, outside));
    outside.semantic = -1;
    EXPECT_FALSE(data->setStream(second, outside));
    EXPECT_EQ(data->getStreamCount(), 1u);
}

TEST_F(VertexDataTest, primitiveDrawsIndexedFromItsStartOrArraysWithoutIndices) {
    ge::VertexData* data = ge::VertexData::create();
    ge::VertexBuffer* positions = ge::VertexBuffer::create(8, 4);
    ge::VertexBuffer* colours = ge::VertexBuffer::create(4, 4);
    data->setStream(colours, {true, 0, ge::GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4});
    data->setStream(positions, {false, 0, ge::GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 2});
    ge::IndexBuffer* wide = ge::IndexBuffer::create(IndexType::INDEX_TYPE_UINT_32, 18);
    EXPECT_EQ(ge::Primitive::create(nullptr, wide, GL_TRIANGLES), nullptr);

    ge::Primitive* indexed = ge::Primitive::create(data, wide, GL_TRIANGLES);
    ASSERT_NE(indexed, nullptr);
    indexed->setStart(6);
    indexed->setCount(12);
    ge::Primitive* arrays = ge::Primitive::create(data, nullptr, GL_TRIANGLE_STRIP);
    arrays->setStart(1);
    arrays->setCount(3);

    ScopedGLCallLog log;
    EXPECT_TRUE(indexed->draw());
    EXPECT_EQ(GLCallLog::callsOf("glDrawElements"),
              (std::vector<std::string>{"glDrawElements(4, 12, " + std::to_string(GL_UNSIGNED_INT) + ", 24)"}));
    // Streams in ascending semantic order, each from its own buffer with its vertex size as stride.
    EXPECT_EQ(GLCallLog::callsOf("glVertexAttribPointer"),
              (std::vector<std::string>{"glVertexAttribPointer(0, 2, 5126, 0, 8)", "glVertexAttribPointer(1, 4, 5121, 1, 4)"}));
    EXPECT_EQ(ge::GLStateCache::getEnabledVertexAttribs(), 3u);
    GLCallLog::start();
    EXPECT_TRUE(arrays->draw());
    EXPECT_EQ(GLCallLog::callsOf("glDrawArrays"), (std::vector<std::string>{"glDrawArrays(5, 1, 3)"}));
    EXPECT_EQ(GLCallLog::count("glDrawElements"), 0);
    // Both buffer bindings are cleared after a draw.
    const auto binds = GLCallLog::callsOf("glBindBuffer");
    ASSERT_GE(binds.size(), 2u);
    EXPECT_EQ(binds[binds.size() - 2], "glBindBuffer(34963, 0)");
    EXPECT_EQ(binds.back(), "glBindBuffer(34962, 0)");

    GLCallLog::start();
    arrays->setStart(-1);
    EXPECT_FALSE(arrays->draw());
    EXPECT_EQ(GLCallLog::drawCount(), 0);
}

TEST_F(VertexDataTest, primitiveCommandDrawsTwoColouredTriangles) {
    // The left half red and the right half green, from one 16-bit index buffer at two starts.
    const float xy[] = {-1, -1, 0, -1, -1, 1, 0, 1, 0, -1, 1, -1, 0, 1, 1, 1};
    std::vector<unsigned char> rgba;
    for (int i = 0; i < 8; ++i) {
        const bool red = i < 4;
        rgba.insert(rgba.end(), {static_cast<unsigned char>(red ? 255 : 0), static_cast<unsigned char>(red ? 0 : 255), 0, 255});
    }
    const uint16_t order[] = {9, 9, 9, 0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    ge::VertexBuffer* positions = ge::VertexBuffer::create(8, 8);
    ge::VertexBuffer* colours = ge::VertexBuffer::create(4, 8);
    ge::IndexBuffer* indices = ge::IndexBuffer::create(IndexType::INDEX_TYPE_SHORT_16, 15);
    ASSERT_TRUE(positions->updateVertices(xy, 8, 0));
    ASSERT_TRUE(colours->updateVertices(rgba.data(), 8, 0));
    ASSERT_TRUE(indices->updateIndices(order, 15, 0));
    ge::VertexData* data = ge::VertexData::create();
    data->setStream(positions, {false, 0, ge::GLProgram::VERTEX_ATTRIB_POSITION, GL_FLOAT, 2});
    data->setStream(colours, {true, 0, ge::GLProgram::VERTEX_ATTRIB_COLOR, GL_UNSIGNED_BYTE, 4});
    ge::Primitive* primitive = ge::Primitive::create(data, indices, GL_TRIANGLES);
    primitive->setStart(3);
    primitive->setCount(6);
    ge::Primitive* right = ge::Primitive::create(data, indices, GL_TRIANGLES);
    right->setStart(9);
    right->setCount(6);

    gatherGPUInfo();
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    renderer->setupForGLView();
    ge::GLProgram* program =
        ge::GLProgramCache::getInstance()->getGLProgram(ge::GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP);
    ASSERT_NE(program, nullptr);
    ge::GLProgramState* state = ge::GLProgramState::create(program);
    ge::PrimitiveCommand left, rightCommand;
    left.init(0, 0, state, ge::BlendFunc::DISABLE, primitive, ge::Mat4::IDENTITY);
    rightCommand.init(0, 0, state, ge::BlendFunc::DISABLE, right, ge::Mat4::IDENTITY);
    renderer->resetDrawCounters();
    renderer->addCommand(&left);
    renderer->addCommand(&rightCommand);
    renderer->render();
    EXPECT_EQ(pixel(3, 8), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(12, 8), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(renderer->getDrawCallCount(), 2);
    EXPECT_EQ(renderer->getDrawnVertexCount(), 12);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
