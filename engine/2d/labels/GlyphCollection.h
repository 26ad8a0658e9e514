// ge::GlyphCollection: the set of characters a font atlas is prepared with. Plain value.
#pragma once

namespace ge {

enum class GlyphCollection : int {
    DYNAMIC = 0,  // letters are added as strings need them
    NEHE = 1,
    ASCII = 2,
    CUSTOM = 3,   // the font's custom glyph string
};

} // namespace ge
