// ge::Primitive: GPU geometry (vertex data, an optional index buffer, a primitive type and a
// start/count range) drawn with one GL call, as the fast tile-map layer does. Main thread only.
#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

class IndexBuffer;
class VertexData;

class Primitive : public Ref {
public:
    // Null without vertex data. The index buffer may be null (drawn with glDrawArrays).
    static Primitive* create(VertexData* vertexData, IndexBuffer* indexBuffer, uint32_t primitiveType);

    bool init(VertexData* vertexData, IndexBuffer* indexBuffer, uint32_t primitiveType);

    // First index (indexed) or first vertex, and how many.
    void setStart(int32_t first) { start = first; }
    int32_t getStart() const { return start; }
    void setCount(int32_t n) { count = n; }
    int32_t getCount() const { return count; }
    uint32_t getType() const { return primitiveType; }
    VertexData* getVertexData() const { return vertexData; }
    IndexBuffer* getIndexBuffer() const { return indexBuffer; }

    // True when a GL draw call was made; without vertex data nothing is drawn. The caller counts it.
    bool draw();

protected:
    Primitive() = default;
    ~Primitive() override;

    RefPtr<VertexData> vertexData;
    RefPtr<IndexBuffer> indexBuffer;  // or null
    uint32_t primitiveType = 0;
    int32_t start = 0;
    int32_t count = 0;
};

} // namespace ge
