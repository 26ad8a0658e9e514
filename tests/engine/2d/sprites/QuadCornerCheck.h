// Checks of the corners atlas nodes write into their quads: position and texture coordinate.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "renderer/TexturedQuad.h"

namespace getest {

struct QuadCorner {
    const ge::TexturedVertex& vertex;
    float x, y, u, v;
};

inline void expectCorners(std::initializer_list<QuadCorner> corners) {
    for (const QuadCorner& c : corners) {
        EXPECT_FLOAT_EQ(c.vertex.vertices.x, c.x);
        EXPECT_FLOAT_EQ(c.vertex.vertices.y, c.y);
        EXPECT_FLOAT_EQ(c.vertex.texCoords.u, c.u) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(c.vertex.texCoords.v, c.v) << c.x << "," << c.y;
    }
}

} // namespace getest
