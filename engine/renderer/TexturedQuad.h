// ge::TexturedVertex and ge::TexturedQuad: the vertex format of sprites, atlases and the
// renderer's quad batch (position, colour, texture coordinates; 24 bytes a vertex), read by
// GL with stride 24. Plain values; any thread.
#pragma once

#include <cstddef>
#include <type_traits>

#include "math/Color.h"
#include "math/Vec3.h"

namespace ge {

struct Tex2F {
    float u = 0;
    float v = 0;
};

struct TexturedVertex {
    Vec3 vertices;     // offset 0
    Color4B colors;    // offset 12, normalised by GL
    Tex2F texCoords;   // offset 16
};

// The 2D vertex of draw nodes (position, colour, texture coordinates; 20 bytes a vertex).
struct TexturedVertex2D {
    float x = 0;       // offset 0
    float y = 0;
    Color4B colors;    // offset 8, normalised by GL
    Tex2F texCoords;   // offset 12
};

// Corners in the order the quad indices read them.
struct TexturedQuad {
    TexturedVertex tl;
    TexturedVertex bl;
    TexturedVertex tr;
    TexturedVertex br;
};

static_assert(sizeof(TexturedVertex) == 24, "the GL attribute pointers read 24-byte vertices");
static_assert(offsetof(TexturedVertex, colors) == 12 && offsetof(TexturedVertex, texCoords) == 16,
              "attribute offsets");
static_assert(sizeof(TexturedVertex2D) == 20 && offsetof(TexturedVertex2D, colors) == 8 &&
                  offsetof(TexturedVertex2D, texCoords) == 12,
              "draw nodes point GL at 20-byte vertices");
static_assert(sizeof(TexturedQuad) == 96, "four vertices a quad");
static_assert(std::is_trivially_copyable<TexturedQuad>::value, "quads are copied as bytes");

} // namespace ge
