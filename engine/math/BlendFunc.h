// ge::BlendFunc: source and destination factors of GL blending. Plain value; any thread.
#pragma once

#include <cstdint>

namespace ge {

struct BlendFunc {
    uint32_t src;   // GLenum
    uint32_t dst;   // GLenum

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    bool operator<(const BlendFunc& o) const { return src < o.src || (src == o.src && dst < o.dst); }

    static const BlendFunc DISABLE;                   // ONE, ZERO
    static const BlendFunc ALPHA_PREMULTIPLIED;       // ONE, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;   // SRC_ALPHA, ONE_MINUS_SRC_ALPHA
    static const BlendFunc ADDITIVE;                  // SRC_ALPHA, ONE
};

} // namespace ge
