// spine::PolygonBatch: the skeleton node's triangle batcher. Attachments of one texture gather
// into one array of interleaved vertices (x, y, colour bytes, u, v) with 16-bit indices, drawn
// from client memory in one GL call per flush. Main thread (GL) only.
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace ge {
class Texture2D;
}

namespace spine {

struct PolygonVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};
static_assert(sizeof(PolygonVertex) == 20, "the vertex layout the attribute pointers describe");

class PolygonBatch : public ge::Ref {
public:
    // 16-bit indices reach this many vertices.
    static constexpr int64_t kMaxCapacity = 65535;

    // Null when capacity is not 1 to kMaxCapacity or the arrays cannot be had.
    static PolygonBatch* create(int64_t capacity);
    ~PolygonBatch() override;

    // Appends one attachment: floatCount/2 vertices (x y pairs in vertices, u v pairs in uvs)
    // and indexCount indices into them. Flushes first when the texture changes or the batch
    // would overflow. An attachment larger than the whole batch grows it (up to kMaxCapacity
    // vertices); a bigger one is skipped with a log line.
    void addTriangles(ge::Texture2D* texture, const float* vertices, const float* uvs, int floatCount,
                      const int* indices, int indexCount, const uint8_t color[4]);
    // Draws what is pending and empties the batch; no GL call when nothing is pending.
    void flush();

    int64_t getCapacity() const { return capacity; }
    int getVertexCount() const { return verticesCount; }
    int getIndexCount() const { return trianglesCount; }

private:
    PolygonBatch() = default;
    bool allocate(int64_t vertexCapacity);

    int64_t capacity = 0;
    PolygonVertex* vertices = nullptr;  // from the kit's allocator
    int verticesCount = 0;
    uint16_t* triangles = nullptr;      // 3 x capacity, from the kit's allocator
    int trianglesCount = 0;
    ge::Texture2D* texture = nullptr;  // not held: drawn with only inside one render callback
};

} // namespace spine
