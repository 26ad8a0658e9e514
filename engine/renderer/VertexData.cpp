// ge::VertexData: the streams set by location and bound for drawing. Main thread only.
#include "renderer/VertexData.h"

#include <GLES2/gl2.h>

#include <new>

#include "renderer/GLStateCache.h"
#include "renderer/VertexIndexBuffer.h"

namespace ge {

namespace {
// The state cache enables attributes 0-15 by mask.
constexpr int kVertexDataMaxSemantics = 16;
} // namespace

// Autoreleased: a caller that keeps the object must retain it.
VertexData* VertexData::create() {
    auto* data = new (std::nothrow) VertexData();
    if (!data) return nullptr;
    data->autorelease();
    return data;
}

VertexData::~VertexData() = default;

// The range check runs before the map is touched, so a refused call leaves the streams as they
// were. It also keeps the shift in use() within the 32-bit mask.
bool VertexData::setStream(VertexBuffer* buffer, const StreamAttribute& attribute) {
    if (!buffer || attribute.semantic < 0 || attribute.semantic >= kVertexDataMaxSemantics) return false;
    Stream& stream = streams[attribute.semantic];
    stream.buffer = buffer;
    stream.attribute = attribute;
    return true;
}

VertexBuffer* VertexData::getStreamBuffer(int semantic) const {
    auto it = streams.find(semantic);
    return it == streams.end() ? nullptr : it->second.buffer;
}

// The pointer looks into the map entry, so a later setStream of the same semantic changes what it
// shows.
const StreamAttribute* VertexData::getStreamAttribute(int semantic) const {
    auto it = streams.find(semantic);
    return it == streams.end() ? nullptr : &it->second.attribute;
}

void VertexData::use() {
    uint32_t flags = 0;
    // Streams at locations 0 and 2 give 1 | 4 = 5.
    for (const auto& entry : streams) flags |= 1u << entry.first;
    GLStateCache::enableVertexAttribs(flags);
    for (const auto& entry : streams) {
        const Stream& stream = entry.second;
        // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the call,
        // so each stream binds its own first; the last one stays bound afterwards.
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer->getVBO());
        glVertexAttribPointer(static_cast<GLuint>(entry.first), stream.attribute.size, stream.attribute.type,
                              stream.attribute.normalize ? GL_TRUE : GL_FALSE, stream.buffer->getSizePerVertex(),
                              reinterpret_cast<const void*>(static_cast<intptr_t>(stream.attribute.offset)));
    }
}

} // namespace ge
