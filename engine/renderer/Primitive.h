// ge::Primitive: geometry on the GPU drawn with one GL call (the fast tile-map layer). For now
// its range and type; the vertex data and index buffers it draws come with the GPU-buffer
// classes, and until then it has nothing to draw. Main thread only.
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace ge {

class Primitive : public Ref {
public:
    static Primitive* create(uint32_t primitiveType);

    void setStart(int32_t first) { start = first; }
    int32_t getStart() const { return start; }
    void setCount(int32_t n) { count = n; }
    int32_t getCount() const { return count; }
    uint32_t getType() const { return primitiveType; }

    // True when a GL draw call was made; without vertex data nothing is drawn.
    bool draw();

private:
    uint32_t primitiveType = 0;
    int32_t start = 0;
    int32_t count = 0;
};

} // namespace ge
