// ge::Font: what every atlas-backed font gives its atlas and its labels (the atlas itself, the
// kerning of a string, the glyph set it is prepared with). Main thread only.
#pragma once

#include <memory>
#include <string>

#include "2d/labels/GlyphCollection.h"
#include "base/Ref.h"

namespace ge {

class FontAtlas;

class Font : public Ref {
public:
    // A new atlas on this font (one reference, the caller's), or null.
    virtual FontAtlas* createFontAtlas() = 0;
    // One kerning amount in pixels per code unit (entry i is the space before letter i), or
    // null; outNumLetters gets the count.
    virtual std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                    int& outNumLetters) const = 0;
    // The UTF-8 characters the atlas is prepared with; null for DYNAMIC and for CUSTOM without
    // a string.
    virtual const char* getCurrentGlyphCollection() const;
    virtual int getFontMaxHeight() const { return 0; }

    // NEHE and ASCII keep no custom string; DYNAMIC and CUSTOM keep a copy of the given one.
    void setCurrentGlyphCollection(GlyphCollection glyphs, const char* customGlyphs = nullptr);
    GlyphCollection getGlyphCollection() const { return usedGlyphs; }

    // The fixed sets, UTF-8.
    static const char* glyphsNehe();
    static const char* glyphsAscii();

protected:
    Font() = default;
    ~Font() override;

    GlyphCollection usedGlyphs = GlyphCollection::ASCII;
    char* customGlyphs = nullptr;  // owned; two spare zero bytes at the end
};

} // namespace ge
