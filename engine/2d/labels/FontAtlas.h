// ge::FontAtlas: the texture pages and letter definitions built for one font configuration;
// FreeType fonts fill 512 x 512 pages on demand, the other kinds describe cells of one texture.
// Main thread only (GL texture calls).
#pragma once

#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "renderer/Texture2D.h"

namespace ge {

class Font;
class FontFreeType;

// One letter of an atlas. U, V, width and height are in points; the offsets are pixels from the
// pen position (offsetY downwards from the top of the line).
struct FontLetterDefinition {
    unsigned short letterCharUTF16 = 0;
    float U = 0;
    float V = 0;
    float width = 0;
    float height = 0;
    float offsetX = 0;
    float offsetY = 0;
    int textureID = 0;
    bool validDefinition = false;
    int xAdvance = 0;
    int clipBottom = 0;  // pixel rows between the cell's bottom and the line's bottom
};

class FontAtlas : public Ref {
public:
    static const int CacheTextureWidth;   // 512
    static const int CacheTextureHeight;  // 512
    // Dispatched with the atlas as user data once its extra pages are dropped.
    static const char* const CMD_PURGE_FONTATLAS;
    // The most pages one FreeType atlas fills (each 512 x 512): a label of every letter of a
    // big font would otherwise add pages without end. Letters past it are left out, said once.
    // Setting GE_MAX_FONT_PAGES; 0 restores the default.
    static constexpr size_t kDefaultMaxPages = 64;
    static size_t getMaxPages();
    static void setMaxPages(size_t pages);

    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // Replaces any definition stored under the same code unit.
    void addLetterDefinition(const FontLetterDefinition& letterDefinition);
    // On a miss only outDefinition.validDefinition is touched (set false).
    bool getLetterDefinitionForChar(char16_t letterCharUTF16, FontLetterDefinition& outDefinition) const;
    // Renders the letters of the string not yet defined (FreeType fonts only; false otherwise).
    bool prepareLetterDefinitions(const std::u16string& utf16String);

    const std::unordered_map<ssize_t, RefPtr<Texture2D>>& getTextures() const { return atlasTextures; }
    // Retains the texture; a texture already under that page number is released.
    void addTexture(Texture2D* texture, int slot);
    Texture2D* getTexture(int slot) const;

    float getCommonLineHeight() const { return commonLineHeight; }
    void setCommonLineHeight(float newHeight) { commonLineHeight = newHeight; }

    Font* getFont() const { return font; }

    // FreeType atlases with several pages: keeps page 0, forgets every letter, then tells the
    // labels through CMD_PURGE_FONTATLAS.
    void purgeTexturesAtlas();

    // The filling state of a FreeType atlas.
    int getCurrentPage() const { return currentPage; }
    float getCurrentOriginX() const { return currentPageOrigX; }
    float getCurrentOriginY() const { return currentPageOrigY; }
    float getCellMargin() const { return letterPadding; }
    int getFontAscender() const { return fontAscender; }
    const unsigned char* getPageBuffer() const { return currentPageData.empty() ? nullptr : currentPageData.data(); }
    int getPageBufferSize() const { return static_cast<int>(currentPageData.size()); }
    Texture2D::PixelFormat getPagePixelFormat() const { return pixelFormat; }
    size_t getLetterDefinitionCount() const { return letterDefinitions.size(); }

private:
    FontFreeType* freeTypeFont() const;
    RefPtr<Texture2D> makePageTexture();
    void uploadRows(int fromRow, int toRow);
    bool fillLetters(FontFreeType* freeType, const std::u16string& utf16String);

    std::unordered_map<ssize_t, RefPtr<Texture2D>> atlasTextures;
    std::unordered_map<char16_t, FontLetterDefinition> letterDefinitions;
    float commonLineHeight = 0;
    RefPtr<Font> font;
    int currentPage = 0;
    std::vector<unsigned char> currentPageData;  // one page, rows of 512 pixels
    float currentPageOrigX = 0;
    float currentPageOrigY = 0;
    bool pagesFull = false;  // at the page ceiling: no further letter is added
    float letterPadding = 0;
    int fontAscender = 0;
    bool antialiasEnabled = true;
    Texture2D::PixelFormat pixelFormat = Texture2D::PixelFormat::A8;
    int bytesPerPixel = 1;
};

// A handle letting go of an atlas the cache lists takes it off the list with its last count.
void refRelease(FontAtlas* atlas);

} // namespace ge
