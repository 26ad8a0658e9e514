// ge::FontAtlas: page textures, letter definitions and the on-demand filling of FreeType pages.
// Main thread only.
#include "2d/labels/FontAtlas.h"

#include <algorithm>
#include <cstring>

#include "2d/labels/Font.h"
#include "2d/labels/FontFreeType.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Log.h"
#include "base/SizeLimit.h"
#include "math/Size.h"

#include <new>

namespace ge {

// Packs rendered letters into texture pages and records where each one lies. For a FreeType font,
// prepareLetterDefinitions walks a string and fillLetters draws each new glyph into a memory copy
// of the current page, left to right in rows of one line height, then uploads the rows it touched.
// A full page is uploaded before the buffer is cleared for the next. Other fonts supply their own
// textures and definitions through addTexture and addLetterDefinition. The buffer, page number and
// pen origin always describe the same page, so they have to change together.
const int FontAtlas::CacheTextureWidth = 512;
const int FontAtlas::CacheTextureHeight = 512;
const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__ge_FontAtlasPurgeTextures";

namespace {

SizeLimit& maxPages() {
    // The local static is built on first use, so the limit is ready however early another static
    // object asks for it.
    static SizeLimit limit("GE_MAX_FONT_PAGES", FontAtlas::kDefaultMaxPages);
    return limit;
}

} // namespace

size_t FontAtlas::getMaxPages() { return maxPages().get(); }
void FontAtlas::setMaxPages(size_t pages) { maxPages().set(pages); }

FontAtlas::FontAtlas(Font& theFont) : font(&theFont) {
    FontFreeType* freeType = freeTypeFont();
    if (!freeType) return;  // the other kinds fill the atlas themselves

    commonLineHeight = static_cast<float>(freeType->getFontMaxHeight());
    fontAscender = freeType->getFontAscender();
    // The spread is added on both sides of a glyph, hence twice.
    letterPadding = freeType->isDistanceFieldEnabled() ? 2.0f * FontFreeType::DistanceMapSpread : 0.0f;
    if (freeType->getOutlineSize() > 0) {
        commonLineHeight += 2 * freeType->getOutlineSize();
        pixelFormat = Texture2D::PixelFormat::AI88;
        bytesPerPixel = 2;
    }
    // The blank buffer must exist before makePageTexture, which uploads it. One page takes 512 *
    // 512 = 262144 bytes, or 524288 with an outline.
    currentPageData.assign(static_cast<size_t>(CacheTextureWidth) * CacheTextureHeight * bytesPerPixel, 0);
    addTexture(makePageTexture(), 0);
}

FontAtlas::~FontAtlas() {
    // The pages go before the font (as members they would go after it).
    atlasTextures.clear();
}

FontFreeType* FontAtlas::freeTypeFont() const {
    // Null for the other font kinds; the constructor, prepareLetterDefinitions and
    // purgeTexturesAtlas all use that to tell them apart.
    return dynamic_cast<FontFreeType*>(font.get());
}

RefPtr<Texture2D> FontAtlas::makePageTexture() {
    auto texture = RefPtr<Texture2D>::adopt(new Texture2D());
    if (antialiasEnabled) {
        texture->setAntiAliasTexParameters();
    } else {
        texture->setAliasTexParameters();
    }
    // A page that fails to upload stays in the map; its letters are still defined.
    texture->initWithData(currentPageData.data(), currentPageData.size(), pixelFormat, CacheTextureWidth,
                          CacheTextureHeight, Size(static_cast<float>(CacheTextureWidth),
                                                   static_cast<float>(CacheTextureHeight)));
    return texture;
}

void FontAtlas::uploadRows(int fromRow, int toRow) {
    fromRow = std::max(fromRow, 0);
    // Clamps to the page, so a request for rows 480 to 520 sends 32 rows.
    toRow = std::min(toRow, CacheTextureHeight);
    if (toRow <= fromRow) return;
    Texture2D* page = getTexture(currentPage);
    if (!page) return;
    const size_t rowBytes = static_cast<size_t>(CacheTextureWidth) * bytesPerPixel;
    // Sends whole rows, so the buffer can be passed from the first byte of fromRow without
    // repacking.
    page->updateSubImage(currentPageData.data() + rowBytes * fromRow, 0, fromRow, CacheTextureWidth,
                         toRow - fromRow);
}

void FontAtlas::addLetterDefinition(const FontLetterDefinition& letterDefinition) {
    letterDefinitions[letterDefinition.letterCharUTF16] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t letterCharUTF16, FontLetterDefinition& outDefinition) const {
    auto found = letterDefinitions.find(letterCharUTF16);
    if (found == letterDefinitions.end()) {
        outDefinition.validDefinition = false;
        return false;
    }
    outDefinition = found->second;
    return true;
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16String) {
    FontFreeType* freeType = freeTypeFont();
    if (!freeType) return false;
    // Drawing asks for letters: a glyph whose pixels cannot be had is left out, never an abort.
    try {
        return fillLetters(freeType, utf16String);
    } catch (const std::bad_alloc&) {
        logWarning("font %s: its letters do not fit in memory; the rest are left out", freeType->getFontName().c_str());
        return false;
    }
}

bool FontAtlas::fillLetters(FontFreeType* freeType, const std::u16string& utf16String) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    const float padding = letterPadding;
    const float lineHeight = commonLineHeight;
    const int bottom = static_cast<int>(lineHeight - fontAscender);
    const float pageWidth = static_cast<float>(CacheTextureWidth);
    const float pageHeight = static_cast<float>(CacheTextureHeight);
    int startY = static_cast<int>(currentPageOrigY);
    bool added = false;

    for (char16_t c : utf16String) {
        // Letters are stored as the loop goes, so a repeat within the string is skipped like one
        // from an earlier call. Once the pages are full, new letters are passed over and looking
        // them up stays a miss.
        if (letterDefinitions.count(c) || pagesFull) continue;
        FontLetterDefinition definition;
        definition.letterCharUTF16 = c;
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        int advance = 0;
        const unsigned char* bitmap = freeType->getGlyphBitmap(c, bitmapWidth, bitmapHeight, rect, advance);
        if (bitmap) {
            const float width = rect.size.width + padding;
            const float height = rect.size.height + padding;
            definition.offsetX = rect.origin.x + padding / 2;
            definition.offsetY = fontAscender + rect.origin.y - padding / 2;
            // With a line height of 40 and an ascender of 30, bottom is 10; an unpadded glyph 22
            // high with origin.y -22 stands on the baseline and leaves 10 - (22 - 22) = 10 rows.
            definition.clipBottom = static_cast<int>(bottom - (height + rect.origin.y + padding / 2));

            if (currentPageOrigX + width > pageWidth) {
                currentPageOrigY += lineHeight;
                currentPageOrigX = 0;
                // With a line height of 40, rows start at 0, 40 and so on up to 440; the next, at
                // 480, would end at 520, so the page turns after 12 rows.
                if (currentPageOrigY + lineHeight >= pageHeight) {
                    // Has to come before the buffer is cleared and currentPage moves on, because
                    // uploadRows reads both. The next upload then starts at row 0 of the new page.
                    uploadRows(startY, CacheTextureHeight);
                    startY = 0;
                    currentPageOrigY = 0;
                    // Pages count from 0, so with a limit of 64 the fill stops when page 63 is
                    // full.
                    if (static_cast<size_t>(currentPage) + 1 >= getMaxPages()) {
                        pagesFull = true;
                        logWarning("font %s: its letters fill the %zu pages a font may have (GE_MAX_FONT_PAGES); "
                                   "further letters are left out",
                                   freeType->getFontName().c_str(), getMaxPages());
                        break;
                    }
                    std::fill(currentPageData.begin(), currentPageData.end(), 0);
                    ++currentPage;
                    addTexture(makePageTexture(), currentPage);
                }
            }
            freeType->renderCharAt(currentPageData.data(), CacheTextureWidth, CacheTextureHeight,
                                   static_cast<int>(currentPageOrigX), static_cast<int>(currentPageOrigY), bitmap,
                                   bitmapWidth, bitmapHeight);
            // Drawing uses pixels while definitions hold points: at a scale of 2, a cell at pixel
            // 100 gets U = 50.
            definition.U = currentPageOrigX / scale;
            definition.V = currentPageOrigY / scale;
            definition.width = width / scale;
            definition.height = height / scale;
            definition.textureID = currentPage;
            definition.validDefinition = true;
            definition.xAdvance = advance;
            // Leaves one empty column between cells, so filtered sampling at a letter's edge does
            // not pick up its neighbour. A cell 20 wide at 0 puts the next at 21.
            currentPageOrigX += width + 1;
        } else {
            // A space has an advance and no pixels; a missing glyph has neither.
            definition.validDefinition = advance != 0;
            definition.xAdvance = advance;
            currentPageOrigX += 1;
        }
        // Letters without pixels are stored as well, so they are not asked of FreeType again.
        letterDefinitions[c] = definition;
        added = true;
    }

    // When the limit was reached, the last page has already been uploaded inside the loop.
    if (added && !pagesFull) uploadRows(startY, static_cast<int>(currentPageOrigY + lineHeight));
    return true;
}

void FontAtlas::addTexture(Texture2D* texture, int slot) {
    if (!texture) return;
    atlasTextures[slot] = texture;
}

Texture2D* FontAtlas::getTexture(int slot) const {
    auto found = atlasTextures.find(slot);
    return found == atlasTextures.end() ? nullptr : found->second.get();
}

void FontAtlas::purgeTexturesAtlas() {
    // An atlas with a single page keeps its letters, and no event is sent.
    if (!freeTypeFont() || atlasTextures.size() <= 1) return;
    for (auto it = atlasTextures.begin(); it != atlasTextures.end();) {
        if (it->first != 0) {
            it = atlasTextures.erase(it);
        } else {
            ++it;
        }
    }
    // The definitions point at pages just dropped and at places on page 0 that will be drawn over,
    // so all of them go, and labels need to prepare their letters again.
    letterDefinitions.clear();
    std::fill(currentPageData.begin(), currentPageData.end(), 0);
    pagesFull = false;
    currentPage = 0;
    currentPageOrigX = 0;
    currentPageOrigY = 0;
    // Sent last, so that a listener which prepares letters at once finds the atlas already reset.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(CMD_PURGE_FONTATLAS, this);
}

} // namespace ge
