// ge::TTFConfig: the configuration of a TrueType label (font file, size, glyph set, distance
// field, outline). Plain value; any thread.
#pragma once

#include <string>

#include "2d/labels/GlyphCollection.h"

namespace ge {

struct TTFConfig {
    std::string fontFilePath;
    int fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;  // UTF-8, not owned
    bool distanceFieldEnabled = false;
    int outlineSize = 0;  // an outline above 0 turns the distance field off

    TTFConfig() = default;
    TTFConfig(const std::string& filePath, int size = 12, GlyphCollection glyphCollection = GlyphCollection::DYNAMIC,
              const char* custom = nullptr, bool distanceField = false, int outline = 0)
        : fontFilePath(filePath), fontSize(size), glyphs(glyphCollection), customGlyphs(custom),
          distanceFieldEnabled(outline > 0 ? false : distanceField), outlineSize(outline) {}
};

} // namespace ge
