// ge::VertexData: the vertex streams of GPU geometry, each a vertex buffer with the description
// of one attribute read from it, kept by attribute location. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

class VertexBuffer;

struct StreamAttribute {
    bool normalize = false;
    int offset = 0;    // bytes into one vertex
    int semantic = 0;  // the attribute location
    uint32_t type = 0; // GL component type
    int size = 0;      // components
};

class VertexData : public Ref {
public:
    static VertexData* create();

    // False for a null buffer or a semantic outside the attribute locations 0-15. An earlier
    // stream of the same semantic is replaced and its buffer released.
    bool setStream(VertexBuffer* buffer, const StreamAttribute& attribute);

    size_t getStreamCount() const { return streams.size(); }
    // Null when no stream has the semantic.
    VertexBuffer* getStreamBuffer(int semantic) const;
    const StreamAttribute* getStreamAttribute(int semantic) const;

    // Enables exactly the streams' attributes and points each at its buffer.
    void use();

protected:
    VertexData() = default;
    ~VertexData() override;

    struct Stream {
        RefPtr<VertexBuffer> buffer;
        StreamAttribute attribute;
    };
    std::map<int, Stream> streams;
};

} // namespace ge
