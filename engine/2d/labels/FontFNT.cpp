// ge::FontFNT: the bitmap font's atlas and kerning. Main thread only.
#include "2d/labels/FontFNT.h"

#include <new>

#include "2d/labels/FontAtlas.h"
#include "base/Director.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {

// Pixels per point, or 1 when there is no director or its factor is not positive, so dividing by
// it is well defined.
float fontFntContentScale() {
    Director* director = Director::getInstance();
    const float scale = director ? director->getContentScaleFactor() : 1.0f;
    return scale > 0 ? scale : 1.0f;
}

// Null when there is no director, no texture cache or an empty path.
Texture2D* fontFntLoadImage(const std::string& path) {
    Director* director = Director::getInstance();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    return cache && !path.empty() ? cache->addImage(path) : nullptr;
}

} // namespace

// The image is loaded here only to refuse a font that could not be drawn; createFontAtlas asks the
// texture cache for it again by name. The font comes back autoreleased.
FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
    BMFontConfiguration* config = FNTConfigLoadFile(fntFilePath);
    if (!config) return nullptr;
    if (!fontFntLoadImage(config->getAtlasName())) return nullptr;
    auto* font = new (std::nothrow) FontFNT(config, imageOffset);
    if (!font) return nullptr;
    font->autorelease();
    return font;
}

// Fonts still alive hold their own reference to their configuration, so they go on working after
// this.
void FontFNT::purgeCachedData() {
    FNTConfigRemoveCache();
}

// An offset of (4, 8) pixels at scale 2 is kept as (2, 4) points, the unit createFontAtlas adds it
// in.
FontFNT::FontFNT(BMFontConfiguration* theContfig, const Vec2& offset) : configuration(theContfig) {
    const float scale = fontFntContentScale();
    imageOffset = Vec2(offset.x / scale, offset.y / scale);
}

FontFNT::~FontFNT() = default;

// For "AVA" the result is the kerning of A-V, that of V-A, then 0, since the last letter has no
// successor. Null means an empty text, with a count of 0, or a failed allocation, with the count
// still set.
std::unique_ptr<int[]> FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text,
                                                                 int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.size());
    if (outNumLetters == 0) return nullptr;
    std::unique_ptr<int[]> sizes(new (std::nothrow) int[text.size()]());
    if (!sizes) return nullptr;
    for (size_t i = 0; i + 1 < text.size(); ++i) sizes[i] = configuration->kerningAmount(text[i], text[i + 1]);
    sizes[text.size() - 1] = 0;
    return sizes;
}

// Refuses a configuration without glyphs, character set or line height. Otherwise each glyph
// becomes a letter on page 0, and the caller receives the atlas's creation reference.
FontAtlas* FontFNT::createFontAtlas() {
    if (configuration->getFontDefDictionary().empty() || !configuration->getCharacterSet() ||
        configuration->getCharacterSet()->empty() || configuration->getCommonHeight() == 0) {
        return nullptr;
    }
    // Adopted rather than retained, so the early return on a missing image frees the half-built
    // atlas, and detach at the end hands over exactly one reference.
    auto atlas = RefPtr<FontAtlas>::adopt(new (std::nothrow) FontAtlas(*this));
    if (!atlas) return nullptr;
    atlas->setCommonLineHeight(static_cast<float>(configuration->getCommonHeight()));

    const float scale = fontFntContentScale();
    for (const auto& entry : configuration->getFontDefDictionary()) {
        const BMFontDef& fontDef = entry.second;
        // A code past U+FFFF, cut to 16 bits, would overwrite an unrelated letter.
        if (fontDef.charID > 0xffff) continue;
        FontLetterDefinition letter;
        letter.letterCharUTF16 = static_cast<unsigned short>(fontDef.charID);
        // The glyph's cell goes from pixels to points before the offset, already in points, is
        // added: x 64 at scale 2 with an offset of 2 gives U = 34.
        letter.U = fontDef.rect.origin.x / scale + imageOffset.x;
        letter.V = fontDef.rect.origin.y / scale + imageOffset.y;
        letter.width = fontDef.rect.size.width / scale;
        letter.height = fontDef.rect.size.height / scale;
        // Offsets and advance are passed on as the configuration holds them, not divided by the
        // scale as the rectangle is.
        letter.offsetX = fontDef.xOffset;
        letter.offsetY = fontDef.yOffset;
        letter.xAdvance = fontDef.xAdvance;
        letter.textureID = 0;
        letter.validDefinition = true;
        letter.clipBottom = 0;
        atlas->addLetterDefinition(letter);
    }

    // The letters name texture 0, so the image has to go into that slot.
    Texture2D* texture = fontFntLoadImage(configuration->getAtlasName());
    if (!texture) return nullptr;
    atlas->addTexture(texture, 0);
    return atlas.detach();
}

} // namespace ge
