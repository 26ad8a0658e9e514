// ge::FontFreeType: sizes of faces, glyph bitmaps (plain, outlined) and kerning through
// FreeType, each font file's shared bytes and face, and the library handle. Main thread only.
#include "2d/labels/FontFreeType.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "2d/labels/FontAtlas.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/SizeLimit.h"
#include "base/Utf8.h"

namespace ge {

namespace {

// A font file's bytes and the one face read from them, which every size of the file shares:
// reading a face (its tables; a CJK font's are large) costs more than adding a size to it.
struct FontFileData {
    // FreeType reads a memory face straight from this buffer without copying it, so the bytes must
    // outlive the face.
    Data bytes;
    FT_Face face = nullptr;
    // True with a null face means reading failed, and createFontObject does not try again.
    // shutdownFreeType clears it so the face can be read anew.
    bool faceTried = false;
    // Fonts that use this entry, counted even when their creation fails later; the last one's
    // destructor erases the entry.
    int referenceCount = 0;
};

// Valid only while freeTypeInitialized is true. shutdownFreeType resets both, so the next use
// starts a new library.
FT_Library freeTypeLibrary = nullptr;
bool freeTypeInitialized = false;

// Keyed by fontDataKeyFor, so fonts of different sizes or outlines meet at the same entry.
std::unordered_map<std::string, FontFileData>& fontFileCache() {
    static std::unordered_map<std::string, FontFileData> cache;
    return cache;
}

// Fonts whose FreeType objects must go before the library does.
std::unordered_set<FontFreeType*>& liveFreeTypeFonts() {
    // Filled by the constructor and emptied by the destructor; the set holds no references.
    static std::unordered_set<FontFreeType*> fonts;
    return fonts;
}

// Initialised on first use; a failed attempt is tried again at the next use.
FT_Library freeTypeLibraryOnDemand() {
    if (!freeTypeInitialized) {
        if (FT_Init_FreeType(&freeTypeLibrary) != 0) {
            freeTypeLibrary = nullptr;
            return nullptr;
        }
        freeTypeInitialized = true;
    }
    return freeTypeLibrary;
}

// FreeType's largest character size, 0xFFFF pixels per em, in 26.6 units.
constexpr double kMaxCharSize26Dot6 = 65535.0 * 64.0;

SizeLimit& maxGlyphSize() {
    static SizeLimit limit("GE_MAX_GLYPH_SIZE", FontFreeType::kDefaultMaxGlyphSize);
    return limit;
}

// The ceiling in force: the setting, never past the atlas page.
long glyphCeiling() {
    // The smaller page side is taken because the one limit is applied to both width and height.
    const size_t page = static_cast<size_t>(std::min(FontAtlas::CacheTextureWidth, FontAtlas::CacheTextureHeight));
    return static_cast<long>(std::min(maxGlyphSize().get(), page));
}

// A glyph slot's bitmap as rows of width bytes (coverage 0..255), whatever its pitch or depth.
bool copyGlyphCoverage(const FT_Bitmap& bitmap, std::vector<unsigned char>& out) {
    const unsigned width = bitmap.width;
    const unsigned rows = bitmap.rows;
    out.assign(static_cast<size_t>(width) * rows, 0);
    if (!bitmap.buffer || width == 0 || rows == 0) return true;
    const int pitch = bitmap.pitch;
    // The stride is the row's length in bytes, which may be more than the width because of
    // padding, so rows are copied one by one into a tightly packed buffer.
    const size_t stride = static_cast<size_t>(pitch < 0 ? -pitch : pitch);
    for (unsigned row = 0; row < rows; ++row) {
        // A negative pitch stores the bottom row first.
        const unsigned char* src = bitmap.buffer + stride * (pitch < 0 ? rows - 1 - row : row);
        unsigned char* dst = out.data() + static_cast<size_t>(width) * row;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            memcpy(dst, src, width);
        } else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (unsigned column = 0; column < width; ++column) {
                // One bit per pixel, highest bit first: column 10 is in byte 1 under mask 0x80 >>
                // 2 = 0x20.
                dst[column] = (src[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
            }
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

// The setting itself, which may be larger than the ceiling in force when it exceeds the atlas
// page.
size_t FontFreeType::getMaxGlyphSize() { return maxGlyphSize().get(); }

// Takes effect from the next size check; glyphs already rendered are not touched.
void FontFreeType::setMaxGlyphSize(size_t pixels) { maxGlyphSize().set(pixels); }

// Both sides must fit, the limit itself included. A refusal is logged here, so callers only need
// to fail.
bool FontFreeType::glyphSizeAllowed(unsigned short theChar, long width, long height) const {
    const long ceiling = glyphCeiling();
    if (width <= ceiling && height <= ceiling) return true;
    logWarning("FontFreeType: %s: glyph U+%04X of %ld x %ld pixels passes the limit of %ld pixels a glyph may have "
        "(GE_MAX_GLYPH_SIZE); it is left out",
        fontName.c_str(), static_cast<unsigned>(theChar), width, height, ceiling);
    return false;
}

// Unlike the character-map and bitmap fonts, this one is not autoreleased: the caller owns the
// creation reference, which createFontAtlas later gives up.
FontFreeType* FontFreeType::create(const std::string& fontName, int fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline) {
    // If createFontObject fails, this holder destroys the font, and the destructor undoes whatever
    // had been acquired by then.
    auto font = RefPtr<FontFreeType>::adopt(new FontFreeType(distanceFieldEnabled, outline));
    font->setCurrentGlyphCollection(glyphs, customGlyphs);
    if (!font->createFontObject(fontName, fontSize)) return nullptr;
    return font.detach();
}

// Takes FreeType down while fonts may still exist. They survive with null handles: their glyph
// lookups fail and their metrics read as 0. File bytes and use counts stay, so a font created
// later can read the face again from the same entry.
void FontFreeType::shutdownFreeType() {
    if (!freeTypeInitialized) return;
    // Faces and strokers belong to the library: fonts still alive lose theirs first, so
    // nothing is freed twice.
    for (FontFreeType* font : liveFreeTypeFonts()) {
        if (font->stroker) FT_Stroker_Done(font->stroker);
        font->stroker = nullptr;
        font->sizeRef = nullptr;  // its face's, freed with it
        font->fontRef = nullptr;
    }
    // Done after the strokers and before the library. Closing a face also frees every size made on
    // it, which is why the loop above only clears sizeRef.
    for (auto& entry : fontFileCache()) {
        if (entry.second.face) FT_Done_Face(entry.second.face);
        entry.second.face = nullptr;
        entry.second.faceTried = false;
    }
    FT_Done_FreeType(freeTypeLibrary);
    freeTypeLibrary = nullptr;
    freeTypeInitialized = false;
}

bool FontFreeType::isFreeTypeInitialized() {
    return freeTypeInitialized;
}

namespace {

// Every spelling of one font file (and a link to it) shares one copy of its bytes.
std::string fontDataKeyFor(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(name) : std::string();
    return fullPath.empty() ? name : fileCacheKey(fullPath);
}

} // namespace

// How many fonts share the file's bytes at the moment, under whatever spelling of the name; 0 when
// none does.
int FontFreeType::getFontDataUseCount(const std::string& fontName) {
    auto found = fontFileCache().find(fontDataKeyFor(fontName));
    return found == fontFileCache().end() ? 0 : found->second.referenceCount;
}

// Registers the font for shutdownFreeType and, for a positive outline, prepares the stroker. If
// that fails, outlineSize stays set with a null stroker, so every glyph request fails instead of
// returning pixels without an outline.
FontFreeType::FontFreeType(bool distanceField, int outline) : distanceFieldEnabled(distanceField) {
    liveFreeTypeFonts().insert(this);
    if (outline > 0) {
        outlineSize = outline * Director::getInstance()->getContentScaleFactor();
        FT_Library library = freeTypeLibraryOnDemand();
        if (library && FT_Stroker_New(library, &stroker) == 0) {
            // The radius is in 26.6 units, 64 to a pixel: an outline of 2 at content scale 2 is 4
            // pixels, a radius of 256. Round caps and joins keep corners from growing spikes.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        } else {
            stroker = nullptr;
        }
    }
}

// Releases in order of dependency: this font's stroker and size first, then its share of the file.
// After shutdownFreeType the handles are null and only the count is left to drop.
FontFreeType::~FontFreeType() {
    liveFreeTypeFonts().erase(this);
    if (stroker) FT_Stroker_Done(stroker);
    if (sizeRef) FT_Done_Size(sizeRef);
    if (holdsFontData) {
        auto& cache = fontFileCache();
        auto found = cache.find(fontDataKey);
        if (found != cache.end() && --found->second.referenceCount <= 0) {
            // The face goes before the bytes it reads from.
            if (found->second.face) FT_Done_Face(found->second.face);
            cache.erase(found);
        }
    }
}

// Joins or creates the file's shared entry, reads the face if nobody has yet, and adds a size of
// its own to it. fontRef and sizeRef are set only at the very end, so a failed font never exposes
// a partial state.
bool FontFreeType::createFontObject(const std::string& name, int fontSize) {
    fontName = name;
    fontDataKey = fontDataKeyFor(name);
    auto& cache = fontFileCache();
    auto found = cache.find(fontDataKey);
    if (found != cache.end()) {
        ++found->second.referenceCount;
    } else {
        found = cache.emplace(fontDataKey, FontFileData()).first;
        found->second.referenceCount = 1;
        found->second.bytes = FileUtils::getInstance()->getDataFromFile(name);
    }
    // Set before the first early return, so that the destructor gives the count back even when the
    // rest fails.
    holdsFontData = true;
    FontFileData& file = found->second;
    const Data& bytes = file.bytes;
    if (bytes.isNull() || bytes.getSize() <= 0) return false;

    FT_Library library = freeTypeLibraryOnDemand();
    if (!library) return false;
    // A file whose face could not be read is not read again while its bytes are kept.
    if (!file.faceTried) {
        file.faceTried = true;
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &face) == 0) {
            // Later lookups pass Unicode values, so a face without a Unicode character map is
            // closed and counts as unreadable.
            if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
                file.face = face;
            } else {
                FT_Done_Face(face);
            }
        }
    }
    FT_Face face = file.face;
    if (!face) return false;
    // A size object of its own lets fonts of several sizes share one face. It must be activated
    // before FT_Set_Char_Size, which changes whichever size is active; otherwise another font
    // would be resized.
    FT_Size size = nullptr;
    if (FT_New_Size(face, &size) != 0) return false;
    if (FT_Activate_Size(size) != 0) {
        FT_Done_Size(size);
        return false;
    }
    // In 26.6 pixels: size 24 at content scale 2 is 24 * 64 * 2 = 3072 units, or 48 pixels.
    const double charSize = static_cast<double>(fontSize) * 64.0 * Director::getInstance()->getContentScaleFactor();
    // Every glyph of a size past the page would be refused, after costing its whole bitmap.
    if (charSize / 64.0 > static_cast<double>(glyphCeiling())) {
        logWarning("FontFreeType: %s: font size %d (%.0f pixels) passes the limit of %ld pixels a glyph may have "
            "(GE_MAX_GLYPH_SIZE); no font",
            name.c_str(), fontSize, charSize / 64.0, glyphCeiling());
        FT_Done_Size(size);
        return false;
    }
    // Zero and negative sizes end here, as does a NaN, because the range test is negated as a
    // whole. At 72 dpi a point equals a pixel, so charSize needs no further conversion.
    if (!(charSize >= 1.0 && charSize <= kMaxCharSize26Dot6) ||
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(charSize), static_cast<FT_F26Dot6>(charSize), 72, 72) != 0) {
        FT_Done_Size(size);
        return false;
    }
    fontRef = face;
    sizeRef = size;
    return true;
}

// The way to the face for anything that depends on size. Another font of the same file may have
// activated its own size since, so this one's is put back first. Null when creation failed or
// FreeType has been shut down.
FT_Face FontFreeType::activeFace() const {
    if (!fontRef || !sizeRef) return nullptr;
    if (fontRef->size != sizeRef && FT_Activate_Size(sizeRef) != 0) return nullptr;
    return fontRef;
}

// Fixed collections are rendered into the atlas right away; a DYNAMIC one starts out empty. Text
// that is not valid UTF-8 prepares nothing, yet the atlas is still returned.
FontAtlas* FontFreeType::createFontAtlas() {
    auto* atlas = new FontAtlas(*this);
    if (usedGlyphs != GlyphCollection::DYNAMIC) {
        if (const char* glyphs = getCurrentGlyphCollection()) {
            std::u16string utf16;
            if (utf8ToUtf16(glyphs, utf16)) atlas->prepareLetterDefinitions(utf16);
        }
    }
    // Must come last: before the atlas exists, this could drop the only reference and destroy the
    // font. Afterwards the caller must not release the font again.
    release();  // the atlas's reference keeps the font
    return atlas;
}

// Entry i is the kerning between letters i - 1 and i, so entry 0 stays 0; FontFNT stores a pair at
// its first letter instead. Without a face the count is 0 and the result null.
std::unique_ptr<int[]> FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                      int& outNumLetters) const {
    outNumLetters = 0;
    if (!fontRef) return nullptr;
    outNumLetters = static_cast<int>(text.size());
    if (outNumLetters == 0) return nullptr;
    std::unique_ptr<int[]> sizes(new int[outNumLetters]());
    if (FT_HAS_KERNING(fontRef) && outNumLetters >= 2) {
        for (int i = 1; i < outNumLetters; ++i) sizes[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    }
    return sizes;
}

// FreeType scales kerning by the active size, hence activeFace. A missing face or a failed lookup
// counts as no kerning; the shift turns 26.6 units into whole pixels.
int FontFreeType::getHorizontalKerningForChars(unsigned short firstChar, unsigned short secondChar) const {
    FT_Face face = activeFace();
    if (!face) return 0;
    const FT_UInt first = FT_Get_Char_Index(face, firstChar);
    const FT_UInt second = FT_Get_Char_Index(face, secondChar);
    FT_Vector kerning;
    if (FT_Get_Kerning(face, first, second, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
    return static_cast<int>(kerning.x >> 6);
}

// Read from this font's own size object, so it holds whichever size of the shared face is active.
int FontFreeType::getFontMaxHeight() const {
    if (!sizeRef) return 0;
    return static_cast<int>(sizeRef->metrics.height >> 6);
}

int FontFreeType::getFontAscender() const {
    if (!sizeRef) return 0;
    return static_cast<int>(sizeRef->metrics.ascender >> 6);
}

// Loads, checks, renders and copies one glyph. The result points into glyphPixels and is
// overwritten by the next call. It has one byte per pixel, or two with an outline: outline first,
// glyph second. Null with a zero advance is a failure; null with an advance is a blank glyph.
const unsigned char* FontFreeType::getGlyphBitmap(unsigned short theChar, long& outWidth, long& outHeight,
                                                  Rect& outRect, int& xAdvance) {
    auto fail = [&]() -> const unsigned char* {
        outRect.size.width = 0;
        outRect.size.height = 0;
        xAdvance = 0;
        outWidth = 0;
        outHeight = 0;
        return nullptr;
    };
    FT_Face face = activeFace();
    if (!face) return fail();
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, theChar);
    // Index 0 is the font's missing-glyph symbol; failing here keeps its box out of the atlas.
    if (!glyphIndex) return fail();
    FT_Int32 flags = FT_LOAD_NO_AUTOHINT;
    // Hinting fits shapes to the pixel grid of one size, while a distance field is drawn at many
    // sizes, so it takes the unhinted outline.
    if (distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Glyph(face, glyphIndex, flags) != 0) return fail();
    // A glyph's outline may reach far past its em: its size is checked before it is rendered.
    const FT_Glyph_Metrics& metrics = face->glyph->metrics;
    // Rounded up, so a part of a pixel counts as a whole one: 650 units are (650 + 63) >> 6 = 11
    // pixels.
    if (!glyphSizeAllowed(theChar, (metrics.width + 63) >> 6, (metrics.height + 63) >> 6))
        return fail();
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return fail();
    // Checked again on the real bitmap, whose size can differ from the metrics.
    if (!glyphSizeAllowed(theChar, static_cast<long>(face->glyph->bitmap.width),
                          static_cast<long>(face->glyph->bitmap.rows)))
        return fail();

    outRect.origin.x = static_cast<float>(metrics.horiBearingX >> 6);
    // FreeType measures the bearing upwards from the baseline, the rectangle downwards: a top 20
    // pixels above the baseline becomes -20.
    outRect.origin.y = static_cast<float>(-(metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(metrics.width >> 6);
    outRect.size.height = static_cast<float>(metrics.height >> 6);
    xAdvance = static_cast<int>(metrics.horiAdvance >> 6);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    outWidth = static_cast<long>(bitmap.width);
    outHeight = static_cast<long>(bitmap.rows);

    // Copied now because the outline pass loads the glyph again into the same slot, which replaces
    // this bitmap and its metrics.
    std::vector<unsigned char> coverage;
    if (!copyGlyphCoverage(bitmap, coverage)) return fail();
    const bool hasPixels = bitmap.buffer && !coverage.empty();

    if (outlineSize > 0) {
        std::vector<unsigned char> outline;
        long outlineWidth = 0;
        long outlineHeight = 0;
        if (!getGlyphBitmapWithOutline(theChar, outline, outlineWidth, outlineHeight)) return fail();
        const long glyphWidth = hasPixels ? outWidth : 0;
        const long glyphHeight = hasPixels ? outHeight : 0;
        const long width = std::max(outlineWidth, glyphWidth);
        const long height = std::max(outlineHeight, glyphHeight);
        // Two bytes per pixel on a canvas large enough for both images, each centred on it. With
        // an outline 14 wide and a glyph 10 wide, the canvas is 14, outlineX is 0 and glyphX is 2,
        // so the glyph's first pixel in row 0 goes to byte 2 * 2 + 1 = 5.
        glyphPixels.assign(static_cast<size_t>(width * height * 2), 0);
        const long outlineX = (width - outlineWidth) / 2;
        const long outlineY = (height - outlineHeight) / 2;
        for (long y = 0; y < outlineHeight; ++y) {
            for (long x = 0; x < outlineWidth; ++x) {
                glyphPixels[static_cast<size_t>(((outlineY + y) * width + outlineX + x) * 2)] =
                    outline[static_cast<size_t>(y * outlineWidth + x)];
            }
        }
        const long glyphX = (width - glyphWidth) / 2;
        const long glyphY = (height - glyphHeight) / 2;
        for (long y = 0; y < glyphHeight; ++y) {
            for (long x = 0; x < glyphWidth; ++x) {
                glyphPixels[static_cast<size_t>(((glyphY + y) * width + glyphX + x) * 2 + 1)] =
                    coverage[static_cast<size_t>(y * glyphWidth + x)];
            }
        }
        outRect.size.width = static_cast<float>(width);
        outRect.size.height = static_cast<float>(height);
        outWidth = width;
        outHeight = height;
        // The outline adds its thickness on both sides: an advance of 12 with an outline of 2
        // pixels becomes 16.
        xAdvance = static_cast<int>(xAdvance + 2 * outlineSize);
        // An empty glyph (a space) still answers pixels, of size 0, so it gets a cell.
        static const unsigned char kNoPixels[2] = {0, 0};
        return glyphPixels.empty() ? kNoPixels : glyphPixels.data();
    }

    if (!hasPixels) return nullptr;  // a space: rectangle and advance hold
    glyphPixels.swap(coverage);
    return glyphPixels.data();
}

// Renders the area inside the glyph's outer stroked border as coverage bytes. A blank glyph
// succeeds with size 0 and no pixels; false means no stroker, no vector outline, a refused size or
// a FreeType error.
bool FontFreeType::getGlyphBitmapWithOutline(unsigned short theChar, std::vector<unsigned char>& out,
                                             long& outWidth, long& outHeight) {
    out.clear();
    outWidth = 0;
    outHeight = 0;
    FT_Face face = activeFace();
    if (!face || !stroker) return false;
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, theChar);
    // Rendering turned the slot into a bitmap, so the glyph is loaded again. Embedded bitmaps are
    // excluded, since the stroker needs a vector outline.
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_BITMAP) != 0) return false;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return false;
    bool ok = false;
    // The 0 picks the outer border, and the 1 lets the stroked glyph replace the original in the
    // variable, so the single FT_Done_Glyph below is enough.
    if (FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
        FT_BBox box;
        // Grid fitting widens the box to whole pixels, so the shifts lose nothing: from -128 to
        // 768 is 896 units, 14 pixels.
        FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &box);
        const long width = (box.xMax - box.xMin) >> 6;
        const long rows = (box.yMax - box.yMin) >> 6;
        ok = width >= 0 && rows >= 0 && glyphSizeAllowed(theChar, width, rows);
        if (ok && width > 0 && rows > 0) {
            out.assign(static_cast<size_t>(width * rows), 0);
            FT_Bitmap target;
            memset(&target, 0, sizeof(target));
            target.buffer = out.data();
            target.width = static_cast<unsigned>(width);
            target.rows = static_cast<unsigned>(rows);
            // A positive pitch makes the rasteriser store the top row first, as the loops in
            // getGlyphBitmap expect.
            target.pitch = static_cast<int>(width);
            target.pixel_mode = FT_PIXEL_MODE_GRAY;
            target.num_grays = 256;
            FT_Raster_Params params;
            memset(&params, 0, sizeof(params));
            params.source = outline;
            params.target = &target;
            params.flags = FT_RASTER_FLAG_AA;
            // Moves the box's lower left corner to the origin, where the target bitmap begins;
            // anything left at negative coordinates would be clipped.
            FT_Outline_Translate(outline, -box.xMin, -box.yMin);
            ok = FT_Outline_Render(freeTypeLibrary, outline, &params) == 0;
            if (ok) {
                outWidth = width;
                outHeight = rows;
            }
        }
    }
    FT_Done_Glyph(glyph);
    if (!ok) out.clear();
    return ok;
}

// Copies a glyph into an atlas page at (posX, posY), clipped to the page. dest must have as many
// bytes per pixel as the bitmap: two with an outline and no distance field, otherwise one.
void FontFreeType::renderCharAt(unsigned char* dest, int pageWidth, int pageHeight, int posX, int posY,
                                const unsigned char* bitmap, long bitmapWidth, long bitmapHeight) const {
    if (!dest || !bitmap || bitmapWidth <= 0 || bitmapHeight <= 0) return;
    const unsigned char* source = bitmap;
    long width = bitmapWidth;
    long height = bitmapHeight;
    int bytesPerPixel = 1;
    std::vector<unsigned char> distanceMap;
    if (distanceFieldEnabled) {
        distanceMap = makeDistanceMap(bitmap, static_cast<int>(bitmapWidth), static_cast<int>(bitmapHeight));
        if (distanceMap.empty()) return;
        source = distanceMap.data();
        // The distance map has a margin of DistanceMapSpread on every side, so it covers more of
        // the page than the bitmap passed in, and the caller has to leave room for it.
        width = bitmapWidth + 2 * DistanceMapSpread;
        height = bitmapHeight + 2 * DistanceMapSpread;
    } else if (outlineSize > 0) {
        bytesPerPixel = 2;
    }
    // Only the part inside the page is written.
    const long firstColumn = std::max(0L, -static_cast<long>(posX));
    // For a 10-pixel glyph on a 512-pixel page, posX 508 gives a lastColumn of 4, so columns 0 to
    // 3 are copied; posX -3 gives a firstColumn of 3, so columns 3 to 9 are.
    const long lastColumn = std::min(width, static_cast<long>(pageWidth) - posX);
    if (lastColumn <= firstColumn) return;
    for (long row = 0; row < height; ++row) {
        const long pageRow = posY + row;
        if (pageRow < 0) continue;
        if (pageRow >= pageHeight) break;
        // Adding firstColumn on both sides keeps source and page aligned when the left edge is cut
        // off; with posX -3 the write starts at page column 0.
        memcpy(dest + (pageRow * pageWidth + posX + firstColumn) * bytesPerPixel,
               source + (row * width + firstColumn) * bytesPerPixel,
               static_cast<size_t>((lastColumn - firstColumn) * bytesPerPixel));
    }
}

} // namespace ge
