// spine::PolygonBatch. Main thread (GL) only.
#include "spine/PolygonBatch.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstddef>

#include "base/Director.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "spine/kit/Memory.h"

namespace spine {

// Gathers textured triangles in two client-side arrays and draws them with one GL call per flush.
// addTriangles copies attachments in, shifting their indices to the batch's own numbering, and
// flushes by itself when the texture changes or room runs out. The caller must flush once more
// after the last attachment, or the remainder stays undrawn. Vertices, indices and texture of the
// pending draw are shared state between the two methods.
PolygonBatch* PolygonBatch::create(int64_t capacity) {
    if (capacity < 1 || capacity > kMaxCapacity) return nullptr;
    auto* batch = new PolygonBatch();
    if (!batch->allocate(capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

PolygonBatch::~PolygonBatch() {
    spFree(vertices);
    spFree(triangles);
}

// Gets both new arrays before freeing the old ones, so a failure leaves the batch usable at its
// former capacity. Pending contents are not copied, so the batch must be flushed before it grows.
bool PolygonBatch::allocate(int64_t vertexCapacity) {
    auto* newVertices = static_cast<PolygonVertex*>(
        spAlloc(static_cast<size_t>(vertexCapacity) * sizeof(PolygonVertex), __FILE__, __LINE__));
    auto* newTriangles =
        static_cast<uint16_t*>(spAlloc(static_cast<size_t>(vertexCapacity) * 3 * sizeof(uint16_t), __FILE__, __LINE__));
    // One of the two requests may have succeeded, so both results are released.
    if (!newVertices || !newTriangles) {
        spFree(newVertices);
        spFree(newTriangles);
        return false;
    }
    spFree(vertices);
    spFree(triangles);
    vertices = newVertices;
    triangles = newTriangles;
    capacity = vertexCapacity;
    return true;
}

void PolygonBatch::addTriangles(ge::Texture2D* newTexture, const float* worldVertices, const float* uvs, int floatCount,
                                const int* indices, int indexCount, const uint8_t color[4]) {
    // An odd last float is ignored, here and in the copy loop: 5 floats make 2 vertices.
    const int64_t vertexCount = floatCount / 2;
    // Tested before anything changes, so a skipped attachment leaves the pending triangles and
    // their texture alone.
    if (floatCount < 0 || indexCount < 0 || vertexCount > kMaxCapacity || indexCount > 3 * kMaxCapacity) {
        ge::logWarning("Spine: attachment of %d vertices and %d indices skipped: more than 16-bit indices reach",
                floatCount / 2, indexCount);
        return;
    }
    // Pending triangles must be drawn with the old texture before it is replaced. With a capacity
    // of 100 and 90 vertices pending, 20 more would make 110, so the batch is flushed first.
    if (newTexture != texture || verticesCount + vertexCount > capacity || trianglesCount + indexCount > 3 * capacity) {
        flush();
        texture = newTexture;
    }
    // Either case also met the condition above, so flush has already run.
    if (vertexCount > capacity || indexCount > 3 * capacity) {
        // One attachment larger than the batch: the batch grows to hold it alone.
        const int64_t needed = std::max<int64_t>(vertexCount, (indexCount + 2) / 3);
        // The capacity must cover the indices too, at three per vertex: 10 vertices with 400
        // indices need max(10, 134) = 134, which gives room for 402.
        if (!allocate(std::min(needed, kMaxCapacity))) {
            ge::logWarning("Spine: no memory for an attachment of %d vertices", static_cast<int>(vertexCount));
            return;
        }
    }
    const int first = verticesCount;
    // Incoming indices count from the attachment's own first vertex: with 90 vertices pending,
    // index 2 becomes 92. The capacity limit keeps the highest vertex number at 65534, within 16
    // bits.
    for (int i = 0; i < indexCount; ++i) triangles[trianglesCount++] = static_cast<uint16_t>(first + indices[i]);
    for (int k = 0; k + 1 < floatCount; k += 2) {
        PolygonVertex& vertex = vertices[verticesCount++];
        vertex.x = worldVertices[k];
        vertex.y = worldVertices[k + 1];
        vertex.r = color[0];
        vertex.g = color[1];
        vertex.b = color[2];
        vertex.a = color[3];
        vertex.u = uvs[k];
        vertex.v = uvs[k + 1];
    }
}

void PolygonBatch::flush() {
    if (verticesCount == 0) return;
    ge::GLStateCache::bindTexture2DN(0, texture ? texture->getName() : 0);
    // The pointers below refer to client memory, so they are set on the default vertex array and
    // not on some object left bound.
    ge::GLStateCache::bindVAO(0);
    // Client memory: no buffer object may stand in for the pointers.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Through the state cache, so that later draws know which attributes are on.
    ge::GLStateCache::enableVertexAttribs(ge::GLStateCache::kVertexAttribFlagPosColorTex);
    constexpr GLsizei stride = sizeof(PolygonVertex);
    glVertexAttribPointer(ge::GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].x);
    // GL_TRUE scales the colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(ge::GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &vertices[0].r);
    glVertexAttribPointer(ge::GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride, &vertices[0].u);
    glDrawElements(GL_TRIANGLES, trianglesCount, GL_UNSIGNED_SHORT, triangles);
    if (ge::Renderer* renderer = ge::Director::getInstance()->getRenderer()) renderer->countDraw(verticesCount);
    // glDrawElements has finished reading client memory when it returns, so the arrays can be
    // refilled at once. The texture is kept, and more triangles with it can gather without another
    // flush.
    verticesCount = 0;
    trianglesCount = 0;
}

} // namespace spine
