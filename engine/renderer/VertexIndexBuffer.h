// ge::VertexBuffer and ge::IndexBuffer: fixed-size GL array and element buffers, allocated once
// and updated in place. Main thread only, with the GL context current.
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace ge {

class VertexBuffer : public Ref {
public:
    // Null when either argument is not positive or the size does not fit a GL buffer.
    static VertexBuffer* create(int sizePerVertex, int vertexNumber);

    bool init(int sizePerVertex, int vertexNumber);
    // Writes count vertices from begin on; a negative begin is 0 and the count is cut at the end.
    // False for null data, a count below 1 or a begin at or past the end (nothing written).
    bool updateVertices(const void* vertices, int count, int begin);

    int getSizePerVertex() const { return sizePerVertex; }
    int getVertexNumber() const { return vertexNumber; }
    uint32_t getVBO() const { return vbo; }

protected:
    VertexBuffer() = default;
    ~VertexBuffer() override;

    uint32_t vbo = 0;
    int sizePerVertex = 0;
    int vertexNumber = 0;
};

class IndexBuffer : public Ref {
public:
    enum class IndexType : int {
        INDEX_TYPE_SHORT_16 = 0,
        INDEX_TYPE_UINT_32 = 1,
    };

    // Null for an index number below 1 or a size that does not fit a GL buffer.
    static IndexBuffer* create(IndexType type, int number);

    bool init(IndexType type, int number);
    // The same clamping as VertexBuffer::updateVertices, in indices.
    bool updateIndices(const void* indices, int count, int begin);

    // 4 for 32-bit indices, else 2.
    int getSizePerIndex() const { return type == IndexType::INDEX_TYPE_UINT_32 ? 4 : 2; }
    IndexType getType() const { return type; }
    int getIndexNumber() const { return indexNumber; }
    uint32_t getVBO() const { return vbo; }

protected:
    IndexBuffer() = default;
    ~IndexBuffer() override;

    uint32_t vbo = 0;
    IndexType type = IndexType::INDEX_TYPE_SHORT_16;
    int indexNumber = 0;
};

} // namespace ge
