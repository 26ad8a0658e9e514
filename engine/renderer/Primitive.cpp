// ge::Primitive: the geometry's making and its one GL draw. Main thread only.
#include "renderer/Primitive.h"

#include <GLES2/gl2.h>

#include <new>

#include "base/Ref.h"
#include "renderer/VertexData.h"
#include "renderer/VertexIndexBuffer.h"

namespace ge {

// Makes reference-counted GL geometry and issues its draw call. create allocates the object and
// hands it back autoreleased, or deletes it when init refuses missing vertex data. draw binds the
// vertex data first, then makes an indexed draw if an index buffer was given and a plain one
// otherwise. The range comes from start and count, which are zero until set.
Primitive* Primitive::create(VertexData* data, IndexBuffer* indices, uint32_t type) {
    auto* primitive = new (std::nothrow) Primitive();
    if (!primitive) return nullptr;
    if (!primitive->init(data, indices, type)) {
        delete primitive;
        return nullptr;
    }
    primitive->autorelease();
    return primitive;
}

bool Primitive::init(VertexData* data, IndexBuffer* indices, uint32_t type) {
    if (!data) return false;
    vertexData = data;
    indexBuffer = indices;
    primitiveType = type;
    return true;
}

Primitive::~Primitive() = default;

bool Primitive::draw() {
    if (!vertexData) return false;
    // A negative range would point GL before the buffers.
    if (start < 0 || count < 0) return false;
    vertexData->use();
    if (indexBuffer) {
        const bool wide = indexBuffer->getType() == IndexBuffer::IndexType::INDEX_TYPE_UINT_32;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->getVBO());
        // GL wants a byte offset into the bound index buffer, not an index number: start 6 with
        // 2-byte indices gives 12.
        const intptr_t offset = intptr_t(start) * indexBuffer->getSizePerIndex();
        glDrawElements(primitiveType, count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(offset));
    } else {
        glDrawArrays(primitiveType, start, count);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

} // namespace ge
