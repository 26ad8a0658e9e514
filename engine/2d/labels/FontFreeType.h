// ge::FontFreeType: TrueType faces through FreeType, rendering glyphs on demand into atlas pages
// as plain coverage, coverage with a stroked outline, or a signed distance field. Font files are
// read once per name and shared by every face made from them. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "2d/labels/Font.h"
#include "math/Rect.h"

struct FT_FaceRec_;
struct FT_SizeRec_;
struct FT_StrokerRec_;

namespace ge {

class FontFreeType : public Font {
public:
    // Pixels of distance field added on each side of a glyph.
    static const int DistanceMapSpread = 3;

    // One reference, not autoreleased; null when the file cannot be read, FreeType refuses the
    // face or its size, or the face has no Unicode charmap.
    static FontFreeType* create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    // Releases the FreeType library; the next font initialises it again.
    static void shutdownFreeType();
    static bool isFreeTypeInitialized();
    // Live fonts made from the file's cached bytes (0 when the bytes are not held).
    static int getFontDataUseCount(const std::string& fontName);

    // The signed distance map of a coverage bitmap, (width + 6) x (height + 6) bytes; the glyph
    // sits at columns 3.. and rows 0.. . Empty for a size of 0 or less.
    static std::vector<unsigned char> makeDistanceMap(const unsigned char* coverage, int width, int height);

    bool createFontObject(const std::string& fontName, int fontSize);

    // The largest glyph, in pixels on a side, a font renders: a font size (times the content
    // scale) past it gives no font, a glyph whose bitmap passes it no letter, each with a log
    // line. Setting GE_MAX_GLYPH_SIZE; 0 restores kDefaultMaxGlyphSize, one atlas page, which
    // also bounds any larger setting (a glyph cannot outgrow the page it is drawn on).
    static size_t getMaxGlyphSize();
    static void setMaxGlyphSize(size_t pixels);
    static constexpr size_t kDefaultMaxGlyphSize = 512;

    // Hands this font's reference to the new atlas.
    FontAtlas* createFontAtlas() override;
    std::unique_ptr<int[]> getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                            int& outNumLetters) const override;
    int getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const;
    int getFontMaxHeight() const override;
    virtual int getFontAscender() const;

    // The glyph's pixels (one byte per pixel, two with an outline: outline then glyph), valid
    // until the next call on this font; null for a glyph without pixels or without a glyph.
    // outRect: x = left bearing, y = minus the top bearing, size = glyph size; pixels.
    virtual const unsigned char* getGlyphBitmap(unsigned short theChar, long& outWidth, long& outHeight,
                                                Rect& outRect, int& xAdvance);
    // Copies glyph pixels into a page of pageWidth x pageHeight pixels at (posX, posY); what would
    // fall outside the page is clipped.
    void renderCharAt(unsigned char* dest, int pageWidth, int pageHeight, int posX, int posY,
                      const unsigned char* bitmap, long bitmapWidth, long bitmapHeight) const;

    bool isDistanceFieldEnabled() const { return distanceFieldEnabled; }
    float getOutlineSize() const { return outlineSize; }
    const std::string& getFontName() const { return fontName; }

protected:
    FontFreeType(bool distanceField, int outline);
    ~FontFreeType() override;

private:
    // Whether a glyph bitmap of that size may be made; logs the refusal.
    bool glyphSizeAllowed(unsigned short theChar, long width, long height) const;
    // Stroked outline coverage of the glyph, or empty; outWidth/outHeight get its size.
    bool getGlyphBitmapWithOutline(unsigned short theChar, std::vector<unsigned char>& out, long& outWidth,
                                   long& outHeight);

    // The face, its file's own and shared by every font of that file, made current at this font's
    // size before each use; null when there is none.
    FT_FaceRec_* activeFace() const;

    FT_FaceRec_* fontRef = nullptr;  // the file's shared face
    FT_SizeRec_* sizeRef = nullptr;  // this font's size of it
    FT_StrokerRec_* stroker = nullptr;
    std::string fontName;
    bool distanceFieldEnabled = false;
    float outlineSize = 0;
    bool holdsFontData = false;  // counted in the font-data cache under fontDataKey
    std::string fontDataKey;
    std::vector<unsigned char> glyphPixels;  // the last composed outline glyph
};

} // namespace ge
