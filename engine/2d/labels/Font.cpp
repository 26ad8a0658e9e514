// ge::Font: the glyph collection shared by every font kind. Main thread only.
#include "2d/labels/Font.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace ge {

namespace {

// U+0021..U+007E then the space.
std::string makeNeheGlyphs() {
    std::string glyphs;
    for (char c = 0x21; c <= 0x7E; ++c) glyphs += c;
    glyphs += ' ';
    return glyphs;
}

// The quotation mark before the exclamation mark, U+0023..U+007E, U+00A1..U+00FE, the space.
std::string makeAsciiGlyphs() {
    std::string glyphs = "\"!";
    for (char c = 0x23; c <= 0x7E; ++c) glyphs += c;
    for (unsigned code = 0xA1; code <= 0xFE; ++code) {
        // Two-byte UTF-8: the lead byte carries the top bits and the next the low six, so U+00E9
        // becomes C3 A9.
        glyphs += static_cast<char>(0xC0 | (code >> 6));
        glyphs += static_cast<char>(0x80 | (code & 0x3F));
    }
    glyphs += ' ';
    return glyphs;
}

} // namespace

const char* Font::glyphsNehe() {
    // Built once on the first call; being static, the string keeps the returned pointer valid for
    // later callers.
    static const std::string glyphs = makeNeheGlyphs();
    return glyphs.c_str();
}

const char* Font::glyphsAscii() {
    static const std::string glyphs = makeAsciiGlyphs();
    return glyphs.c_str();
}

Font::~Font() {
    free(customGlyphs);
}

void Font::setCurrentGlyphCollection(GlyphCollection glyphs, const char* custom) {
    // The old copy goes first, whatever the new kind, because getCurrentGlyphCollection prefers a
    // custom string over the fixed sets.
    free(customGlyphs);
    customGlyphs = nullptr;
    if ((glyphs == GlyphCollection::DYNAMIC || glyphs == GlyphCollection::CUSTOM) && custom) {
        const size_t length = strlen(custom);
        // calloc zeroes the buffer, so copying just length bytes leaves it terminated. If it
        // fails, the font has no custom string and getCurrentGlyphCollection returns null for
        // these kinds.
        customGlyphs = static_cast<char*>(calloc(length + 2, 1));
        if (customGlyphs) memcpy(customGlyphs, custom, length);
    }
    usedGlyphs = glyphs;
}

const char* Font::getCurrentGlyphCollection() const {
    if (customGlyphs) return customGlyphs;
    switch (usedGlyphs) {
    case GlyphCollection::NEHE: return glyphsNehe();
    case GlyphCollection::ASCII: return glyphsAscii();
    default: return nullptr;
    }
}

} // namespace ge
