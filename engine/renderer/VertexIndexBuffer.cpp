// ge::VertexBuffer and ge::IndexBuffer. Main thread only.
#include "renderer/VertexIndexBuffer.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <limits>
#include <new>

#include "renderer/GLStateCache.h"

namespace ge {

namespace {
// A buffer size in 64 bits; 0 when it is not positive or past what GL takes in one buffer.
int64_t vibBufferBytes(int elementSize, int elements) {
    if (elementSize <= 0 || elements <= 0) return 0;
    const int64_t bytes = int64_t(elementSize) * elements;
    return bytes > std::numeric_limits<int32_t>::max() ? 0 : bytes;
}

// Makes a buffer of the given bytes without data on the target and leaves the target unbound.
uint32_t vibMakeGLBuffer(GLenum target, int64_t bytes) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
    glBindBuffer(target, 0);
    return name;
}

// Clamps an update to the buffer; false when nothing can be written.
bool vibClampUpdate(const void* data, int& count, int& begin, int total) {
    if (!data || count < 1) return false;
    if (begin < 0) begin = 0;
    if (begin >= total) return false;
    if (int64_t(begin) + count > total) count = total - begin;
    return true;
}

void vibDeleteGLBuffer(uint32_t& name) {
    if (name != 0 && glIsBuffer(name)) glDeleteBuffers(1, &name);
    name = 0;
}
} // namespace

VertexBuffer* VertexBuffer::create(int sizePerVertex, int vertexNumber) {
    auto* buffer = new (std::nothrow) VertexBuffer();
    if (!buffer) return nullptr;
    if (!buffer->init(sizePerVertex, vertexNumber)) {
        delete buffer;
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

bool VertexBuffer::init(int size, int number) {
    const int64_t bytes = vibBufferBytes(size, number);
    if (bytes == 0) return false;
    sizePerVertex = size;
    vertexNumber = number;
    vibDeleteGLBuffer(vbo);
    vbo = vibMakeGLBuffer(GL_ARRAY_BUFFER, bytes);
    return true;
}

bool VertexBuffer::updateVertices(const void* vertices, int count, int begin) {
    if (!vibClampUpdate(vertices, count, begin, vertexNumber)) return false;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(int64_t(begin) * sizePerVertex),
                    static_cast<GLsizeiptr>(int64_t(count) * sizePerVertex), vertices);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

VertexBuffer::~VertexBuffer() { vibDeleteGLBuffer(vbo); }

IndexBuffer* IndexBuffer::create(IndexType type, int number) {
    auto* buffer = new (std::nothrow) IndexBuffer();
    if (!buffer) return nullptr;
    if (!buffer->init(type, number)) {
        delete buffer;
        return nullptr;
    }
    buffer->autorelease();
    return buffer;
}

bool IndexBuffer::init(IndexType indexType, int number) {
    const int size = indexType == IndexType::INDEX_TYPE_UINT_32 ? 4 : 2;
    const int64_t bytes = vibBufferBytes(size, number);
    if (bytes == 0) return false;
    type = indexType;
    indexNumber = number;
    vibDeleteGLBuffer(vbo);
    // A bound vertex array object would take the element binding as its own.
    GLStateCache::bindVAO(0);
    vbo = vibMakeGLBuffer(GL_ELEMENT_ARRAY_BUFFER, bytes);
    return true;
}

bool IndexBuffer::updateIndices(const void* indices, int count, int begin) {
    if (!vibClampUpdate(indices, count, begin, indexNumber)) return false;
    const int size = getSizePerIndex();
    GLStateCache::bindVAO(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(int64_t(begin) * size),
                    static_cast<GLsizeiptr>(int64_t(count) * size), indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

IndexBuffer::~IndexBuffer() { vibDeleteGLBuffer(vbo); }

} // namespace ge
