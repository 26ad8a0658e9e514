// ge::FontAtlasCache: keys, sharing and the last-user release. Main thread only.
#include "2d/labels/FontAtlasCache.h"

#include <cstdio>
#include <new>
#include <vector>

#include "2d/labels/FontAtlas.h"
#include "2d/labels/FontCharMap.h"
#include "2d/labels/FontFNT.h"
#include "2d/labels/FontFreeType.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "renderer/Texture2D.h"

namespace ge {

namespace {

// Built on first use and kept for the process, so atlases released during shutdown find it.
std::unordered_map<std::string, FontAtlas*>& fontAtlasMap() {
    static auto* atlases = new std::unordered_map<std::string, FontAtlas*>();
    return *atlases;
}

constexpr int kDistanceFieldFontSize = 50;  // the size every distance-field atlas is built at

// An existing entry with one more reference, or null.
FontAtlas* fontAtlasCacheLookup(const std::string& key) {
    auto& atlases = fontAtlasMap();
    auto it = atlases.find(key);
    if (it == atlases.end()) return nullptr;
    it->second->retain();
    return it->second;
}

// Stores a new atlas made from the font; the atlas's creation reference is the caller's.
FontAtlas* fontAtlasCacheStore(const std::string& key, Font* font) {
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    if (!atlas) return nullptr;
    fontAtlasMap()[key] = atlas;
    return atlas;
}

// Every spelling of one font file is one atlas; a name that finds no file stays as it is.
std::string fontFileKey(const std::string& fontFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files ? files->fullPathForFilename(fontFile) : std::string();
    return fullPath.empty() ? fontFile : fileCacheKey(fullPath);
}

} // namespace

std::string FontAtlasCache::generateFontName(const std::string& fontFileName, int size, GlyphCollection theGlyphs,
                                             bool useDistanceField) {
    std::string name = fontFileName;
    switch (theGlyphs) {
    case GlyphCollection::DYNAMIC: name += "_DYNAMIC_"; break;
    case GlyphCollection::NEHE: name += "_NEHE_"; break;
    case GlyphCollection::ASCII: name += "_ASCII_"; break;
    case GlyphCollection::CUSTOM: name += "_CUSTOM_"; break;
    }
    if (useDistanceField) name += "df";
    name += std::to_string(size);
    return name;
}

const std::unordered_map<std::string, FontAtlas*>& FontAtlasCache::getAtlasMap() {
    return fontAtlasMap();
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const TTFConfig& config) {
    const bool useDistanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
    int fontSize = config.fontSize;
    if (useDistanceField) {
        Director* director = Director::getInstance();
        const float scale = director && director->getContentScaleFactor() > 0 ? director->getContentScaleFactor() : 1.0f;
        fontSize = static_cast<int>(kDistanceFieldFontSize / scale);
    }
    const std::string key =
        generateFontName(fontFileKey(config.fontFilePath), fontSize, GlyphCollection::DYNAMIC, useDistanceField) + "_outline_" +
        std::to_string(config.outlineSize);
    if (FontAtlas* atlas = fontAtlasCacheLookup(key)) return atlas;

    FontFreeType* font = FontFreeType::create(config.fontFilePath, fontSize, config.glyphs, config.customGlyphs,
                                              useDistanceField, config.outlineSize);
    // The font's creation reference goes to its atlas.
    return font ? fontAtlasCacheStore(key, font) : nullptr;
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    const std::string key = generateFontName(fontFileKey(fontFileName), 0, GlyphCollection::CUSTOM, false);
    if (FontAtlas* atlas = fontAtlasCacheLookup(key)) return atlas;
    return fontAtlasCacheStore(key, FontFNT::create(fontFileName, imageOffset));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    const std::string key = generateFontName(fontFileKey(plistFile), 0, GlyphCollection::CUSTOM, false);
    if (FontAtlas* atlas = fontAtlasCacheLookup(key)) return atlas;
    return fontAtlasCacheStore(key, FontCharMap::create(plistFile));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight,
                                               int startCharMap) {
    if (!texture) return nullptr;
    const std::string name = formatString("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startCharMap);
    const std::string key = generateFontName(name, 0, GlyphCollection::CUSTOM, false);
    if (FontAtlas* atlas = fontAtlasCacheLookup(key)) return atlas;
    return fontAtlasCacheStore(key, FontCharMap::create(texture, itemWidth, itemHeight, startCharMap));
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap) {
    char name[250];
    snprintf(name, sizeof name, "name:%s_%d_%d_%d", fontFileKey(charMapFile).c_str(), itemWidth, itemHeight,
             startCharMap);
    const std::string key = generateFontName(name, 0, GlyphCollection::CUSTOM, false);
    if (FontAtlas* atlas = fontAtlasCacheLookup(key)) return atlas;
    return fontAtlasCacheStore(key, FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap));
}

void refRelease(FontAtlas* atlas) {
    if (!FontAtlasCache::releaseFontAtlas(atlas)) atlas->release();
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (!atlas) return false;
    auto& atlases = fontAtlasMap();
    for (auto it = atlases.begin(); it != atlases.end(); ++it) {
        if (it->second != atlas) continue;
        if (atlas->getReferenceCount() == 1) atlases.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

void FontAtlasCache::purgeCachedData() {
    // Purging dispatches an event whose listeners may release atlases: walk a held copy. Each
    // hold goes back through the cache right after its purge, so a last one takes it off.
    std::vector<RefPtr<FontAtlas>> atlases;
    atlases.reserve(fontAtlasMap().size());
    for (auto& entry : fontAtlasMap()) atlases.emplace_back(entry.second);
    for (RefPtr<FontAtlas>& atlas : atlases) {
        atlas->purgeTexturesAtlas();
        atlas.reset();
    }
}

} // namespace ge
