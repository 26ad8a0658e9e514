// ge::SpriteFrameCache and the sprite-sheet reader. Main thread only.
#include "2d/sprites/SpriteFrameCache.h"

#include <cmath>
#include <new>
#include <vector>

#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/Log.h"
#include "math/TextForms.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {

namespace {

// Keeps sprite frames by name and fills itself from sprite sheets, which are property lists in
// formats 0 to 3. A sheet file passes through sheetKey and worthTrying, is read by spriteSheetRead
// and is turned into frames by addSpriteFramesFromSheet; its key enters loadedFileNames only after
// that. Dictionaries and sheets given as text join at the parsing step and leave no key. Lookups
// try the frame names first and then the aliases that format 3 can supply. Removals that may leave
// a sheet incomplete forget loaded keys, so that it can be considered again.
SpriteFrameCache* g_spriteFrameCache = nullptr;

// A missing key yields the shared empty value, so callers can convert the result without testing
// for presence.
const Value& spriteSheetField(const ValueMap& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() ? it->second : Value::Empty;
}

// Null stands for both a missing key and a value of another type. The result points into dict and
// is valid only as long as dict is.
const ValueMap* spriteSheetMap(const ValueMap& dict, const char* key) {
    auto it = dict.find(key);
    if (it == dict.end() || it->second.getType() != Value::Type::MAP) return nullptr;
    return &it->second.asValueMap();
}

// A sheet that cannot be read says so, naming it: a game would otherwise meet only missing frames.
ValueMap spriteSheetRead(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return ValueMap();
    const std::string path = files->fullPathForFilename(plist);
    if (plist.empty() || path.empty() || !files->isFileExist(path)) {
        logWarning("sprite sheet %s: no such file", plist.empty() ? "(no name)" : plist.c_str());
        return ValueMap();
    }
    // The sheet is a load: past its budget it was refused, said once, and is no other fault.
    return LoadBudget::guard("sprite sheet", plist, [&] {
        LoadBudget::Scope load(path);
        ValueMap dict = files->getValueMapFromFile(path);
        // An empty result is what callers take as failure, whether the file was unreadable or
        // really empty.
        if (dict.empty() && !load.exceeded())
            logWarning("sprite sheet %s: not a property list, or an empty one", plist.c_str());
        return dict;
    });
}

// A rotated frame lies in the texture turned by a quarter: its width runs down the texture.
bool frameInsideTexture(const Rect& rect, bool rotated, const Texture2D* texture) {
    const Size pixels = texture->getContentSizeInPixels();
    // A rotated frame of 100x40 covers 40 across and 100 down, so width and height trade places
    // before the comparison.
    const float w = rotated ? rect.size.height : rect.size.width;
    const float h = rotated ? rect.size.width : rect.size.height;
    // Touching the right or bottom edge is allowed. A NaN makes its comparison false, so such a
    // rect is refused too.
    return rect.origin.x >= 0 && rect.origin.y >= 0 && w >= 0 && h >= 0 && rect.origin.x + w <= pixels.width &&
           rect.origin.y + h <= pixels.height;
}

// Every spelling of one sheet file is one entry of the loaded set.
std::string sheetKey(const std::string& plist) {
    // Without file utilities the name itself is the key, so different spellings then count as
    // different sheets.
    FileUtils* files = FileUtils::getInstance();
    return files ? fileCacheKey(files->fullPathForFilename(plist)) : plist;
}

TextureCache* spriteFrameTextureCache() {
    Director* director = Director::getInstance();
    return director ? director->getTextureCache() : nullptr;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_spriteFrameCache) {
        g_spriteFrameCache = new (std::nothrow) SpriteFrameCache();
        if (g_spriteFrameCache && !g_spriteFrameCache->init()) safeRelease(g_spriteFrameCache);
    }
    return g_spriteFrameCache;
}

void SpriteFrameCache::destroyInstance() { safeRelease(g_spriteFrameCache); }

bool SpriteFrameCache::init() {
    spriteFrames.reserve(20);
    spriteFramesAliases.reserve(20);
    loadedFileNames.clear();
    return true;
}

// Nothing is recorded as loaded, since there is no file to name; the text in parentheses only
// serves the log messages.
void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    addSpriteFramesFromSheet(dictionary, texture, "(a dictionary)");
}

void SpriteFrameCache::addSpriteFramesFromSheet(const ValueMap& dictionary, Texture2D* texture,
                                                const std::string& sheetName) {
    // A sheet without a frames dictionary has no frames.
    const ValueMap* frames = spriteSheetMap(dictionary, "frames");
    if (!frames) {
        logWarning("sprite sheet %s: no \"frames\" dictionary; no frames are added", sheetName.c_str());
        return;
    }
    // A sheet without a metadata dictionary is read as format 0.
    int format = 0;
    if (const ValueMap* metadata = spriteSheetMap(dictionary, "metadata"))
        format = spriteSheetField(*metadata, "format").asInt();
    // Unknown formats add nothing.
    if (format < 0 || format > 3) {
        logWarning("sprite sheet %s: format %d is not one of 0..3; no frames are added", sheetName.c_str(), format);
        return;
    }

    for (const auto& item : *frames) {
        const std::string& name = item.first;
        // The skip comes before the aliases are read, so a frame already present gains no aliases
        // from a later sheet either.
        if (spriteFrames.at(name)) continue;  // the first sheet loaded wins
        if (item.second.getType() != Value::Type::MAP) continue;
        const ValueMap& entry = item.second.asValueMap();

        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
        if (format == 0) {
            rect = Rect(spriteSheetField(entry, "x").asFloat(), spriteSheetField(entry, "y").asFloat(),
                        spriteSheetField(entry, "width").asFloat(), spriteSheetField(entry, "height").asFloat());
            offset = Vec2(spriteSheetField(entry, "offsetX").asFloat(), spriteSheetField(entry, "offsetY").asFloat());
            // The sign of the original size is dropped: -64 is taken as 64.
            const int ow = std::abs(spriteSheetField(entry, "originalWidth").asInt());
            const int oh = std::abs(spriteSheetField(entry, "originalHeight").asInt());
            original = Size(static_cast<float>(ow), static_cast<float>(oh));
        } else if (format == 1 || format == 2) {
            rect = rectFromString(spriteSheetField(entry, "frame").asString());
            // Formats 1 and 2 share their fields; only format 2 can mark a frame as rotated.
            if (format == 2) rotated = spriteSheetField(entry, "rotated").asBool();
            offset = pointFromString(spriteSheetField(entry, "offset").asString());
            original = sizeFromString(spriteSheetField(entry, "sourceSize").asString());
        } else {
            const Size spriteSize = sizeFromString(spriteSheetField(entry, "spriteSize").asString());
            offset = pointFromString(spriteSheetField(entry, "spriteOffset").asString());
            original = sizeFromString(spriteSheetField(entry, "spriteSourceSize").asString());
            const Rect textureRect = rectFromString(spriteSheetField(entry, "textureRect").asString());
            rotated = spriteSheetField(entry, "textureRotated").asBool();
            // Only the origin comes from textureRect; the size is spriteSize. Width and height
            // stay those of the upright image, as frameInsideTexture expects when it swaps them
            // for a rotated frame.
            rect = Rect(textureRect.origin, spriteSize);
            const Value& aliases = spriteSheetField(entry, "aliases");
            if (aliases.getType() == Value::Type::VECTOR) {
                for (const Value& alias : aliases.asValueVector()) {
                    const std::string aliasName = alias.asString();
                    // Unlike a frame name, an alias seen before is overwritten and now leads to
                    // this frame.
                    spriteFramesAliases[aliasName] = Value(name);
                }
            }
        }
        // Without a texture there are no bounds to compare with, so the frame is added unchecked.
        if (texture && !frameInsideTexture(rect, rotated, texture)) {
            const Size pixels = texture->getContentSizeInPixels();
            logWarning("sprite sheet %s: frame %s at (%g, %g, %g, %g)%s does not lie inside its %gx%g texture; it is "
                       "left out",
                       sheetName.c_str(), name.c_str(), static_cast<double>(rect.origin.x),
                       static_cast<double>(rect.origin.y), static_cast<double>(rect.size.width),
                       static_cast<double>(rect.size.height), rotated ? " rotated" : "",
                       static_cast<double>(pixels.width), static_cast<double>(pixels.height));
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, original);
        spriteFrames.insert(name, frame);
    }
}

void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture) {
    // Frames without a texture would draw nothing and break whoever shows them.
    if (!texture) {
        logWarning("sprite sheet (given as text): no texture given (nil); no frames are added");
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    if (!files) return;
    addSpriteFramesFromSheet(
        files->getValueMapFromData(plistContent.c_str(), static_cast<int>(plistContent.size())), texture,
        "(given as text)");
}

// A load names a sheet as often as it likes: it is tried once, whatever came of it.
bool SpriteFrameCache::worthTrying(const std::string& key) const {
    // The loaded set is asked first, so firstTry is not reached for a sheet that is already in.
    return !loadedFileNames.count(key) && LoadBudget::firstTry("sprite sheet " + key);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    // Refused before worthTrying is asked, so a call without a texture does not use up the sheet's
    // try.
    if (!texture) {
        logWarning("sprite sheet %s: no texture given (nil); no frames are added", plist.empty() ? "(no name)" : plist.c_str());
        return;
    }
    const std::string key = sheetKey(plist);
    if (!worthTrying(key)) return;
    addSheet(key, plist, texture);
}

// The key is recorded only if the sheet could be read, so isSpriteFramesWithFileLoaded stays false
// after a failed read. It is recorded even when the sheet added no frames, for instance because
// its names were all present.
void SpriteFrameCache::addSheet(const std::string& key, const std::string& plist, Texture2D* texture) {
    const ValueMap dict = spriteSheetRead(plist);
    if (dict.empty()) return;
    addSpriteFramesFromSheet(dict, texture, plist);
    loadedFileNames.insert(key);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    const std::string key = sheetKey(plist);
    // Asked before the texture is fetched, so a sheet already loaded costs no image load.
    if (!worthTrying(key)) return;
    TextureCache* cache = spriteFrameTextureCache();
    Texture2D* texture = cache ? cache->addImage(textureFileName) : nullptr;
    if (!texture) {
        logWarning("sprite sheet %s: its texture %s cannot be loaded; no frames are added",
                   plist.empty() ? "(no name)" : plist.c_str(), textureFileName.c_str());
        return;
    }
    addSheet(key, plist, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string key = sheetKey(plist);
    if (!worthTrying(key)) return;
    FileUtils* files = FileUtils::getInstance();
    if (!files) return;
    // The sheet is read before the texture, because its metadata may name the image.
    const ValueMap dict = spriteSheetRead(plist);
    if (dict.empty()) return;

    std::string texturePath;
    if (const ValueMap* metadata = spriteSheetMap(dict, "metadata"))
        texturePath = spriteSheetField(*metadata, "textureFileName").asString();
    if (!texturePath.empty()) {
        texturePath = files->fullPathFromRelativeFile(texturePath, plist);
    } else {
        // The dot counts as an extension only after the last slash: ui/hero.plist gives
        // ui/hero.png, while in v1.2/hero the dot belongs to the directory and the result is
        // v1.2/hero.png.
        const size_t dot = plist.find_last_of('.');
        const size_t slash = plist.find_last_of('/');
        // A name without an extension gets ".png" appended.
        texturePath = (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                          ? plist.substr(0, dot) + ".png"
                          : plist + ".png";
    }
    TextureCache* cache = spriteFrameTextureCache();
    Texture2D* texture = cache ? cache->addImage(texturePath) : nullptr;
    if (!texture) {
        logWarning("sprite sheet %s: its texture %s cannot be loaded; no frames are added", plist.c_str(),
                   texturePath.c_str());
        return;
    }
    addSpriteFramesFromSheet(dict, texture, plist);
    loadedFileNames.insert(key);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedFileNames.count(sheetKey(plist)) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& frameName) {
    if (!frame) return;
    spriteFrames.insert(frameName, frame);
}

// A real frame name wins over an alias of the same spelling. Aliases are followed for one step
// only, and one whose frame has been removed or was left out gives null.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    if (SpriteFrame* frame = spriteFrames.at(name)) return frame;
    auto alias = spriteFramesAliases.find(name);
    if (alias == spriteFramesAliases.end()) return nullptr;
    const std::string key = alias->second.asString();
    return key.empty() ? nullptr : spriteFrames.at(key);
}

void SpriteFrameCache::removeSpriteFrames() {
    spriteFrames.clear();
    spriteFramesAliases.clear();
    // Forgotten together with the frames; otherwise worthTrying would refuse the sheets as already
    // loaded.
    loadedFileNames.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = spriteFrames.begin(); it != spriteFrames.end();) {
        // A count of 1 means that only this cache holds the frame. A frame still waiting in an
        // autorelease pool has a higher count and is kept.
        if (it->second->getReferenceCount() == 1) {
            it = spriteFrames.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // The set holds sheet keys and does not tell which frames came from which sheet, so it is
    // cleared whole. Loading a sheet again then fills in only the missing names, as those still
    // present are skipped.
    if (removed) loadedFileNames.clear();
}

// Given an alias, it removes the frame the alias leads to, which also takes that frame away from
// users of its real name.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty()) return;
    auto alias = spriteFramesAliases.find(name);
    const std::string key = alias != spriteFramesAliases.end() ? alias->second.asString() : std::string();
    if (!key.empty()) {
        spriteFrames.erase(key);
        spriteFramesAliases.erase(key);
    } else {
        spriteFrames.erase(name);
    }
    loadedFileNames.clear();
}

// Reads the sheet again to learn its frame names. If that fails, no frame is removed and the sheet
// still counts as loaded.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const ValueMap dict = spriteSheetRead(plist);
    if (dict.empty()) return;
    removeSpriteFramesFromDictionary(dict);
    loadedFileNames.erase(sheetKey(plist));
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent) {
    FileUtils* files = FileUtils::getInstance();
    if (!files) return;
    const ValueMap dict = files->getValueMapFromData(plistContent.c_str(), static_cast<int>(plistContent.size()));
    if (dict.empty()) return;
    removeSpriteFramesFromDictionary(dict);
}

// Goes by name alone: a frame that another sheet supplied under the same name is removed as well.
// Names not in the cache are passed over.
void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary) {
    const ValueMap* frames = spriteSheetMap(dictionary, "frames");
    if (!frames) return;
    for (const auto& item : *frames) spriteFrames.erase(item.first);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    // The names are gathered first, because erasing inside the loop would invalidate its iterator.
    std::vector<std::string> names;
    for (auto& entry : spriteFrames) {
        // For a frame that holds only a file name, getTexture asks the texture cache, so this
        // comparison can cause an image to be loaded.
        if (entry.second->getTexture() == texture) names.push_back(entry.first);
    }
    for (const std::string& name : names) spriteFrames.erase(name);
}

} // namespace ge
