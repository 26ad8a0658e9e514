// ge::AnimationCache and its readers of animation property lists. Main thread only.
#include "2d/sprites/AnimationCache.h"

#include <new>

#include "2d/sprites/Animation.h"
#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/FileUtils.h"
#include "base/Log.h"

namespace ge {

namespace {
// Keeps animations by name in one shared cache and fills it from property lists. A file is read
// into a dictionary, the sprite sheets it lists are loaded into the sprite frame cache, and one of
// two parsers then turns each entry into an Animation stored under the entry's key. The parsers
// find sprite frames by name only, so the sheets have to be loaded before they run. Malformed
// entries are skipped one by one, and the rest of the file still loads.
AnimationCache* s_sharedAnimationCache = nullptr;

// Returns a pointer into the map, so the result must not outlive the map or the entry. Null means
// the key is absent; a value of the wrong type is still returned, which is why callers check
// getType before reading a map or a vector.
const Value* animationCacheFind(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}
} // namespace

// Creates the cache on first use, and again on the first call after destroyInstance. The result is
// null if the allocation fails.
AnimationCache* AnimationCache::getInstance() {
    if (!s_sharedAnimationCache) {
        s_sharedAnimationCache = new (std::nothrow) AnimationCache();
        if (s_sharedAnimationCache) s_sharedAnimationCache->init();
    }
    return s_sharedAnimationCache;
}

// Gives up the reference held since creation and clears the pointer, so a second call does nothing
// and a later getInstance starts with a new cache.
void AnimationCache::destroyInstance() {
    if (s_sharedAnimationCache) s_sharedAnimationCache->release();
    s_sharedAnimationCache = nullptr;
}

AnimationCache::~AnimationCache() = default;

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    // parseVersion1 passes the result of Animation::create straight in, so a failed creation ends
    // here and stores nothing.
    if (!animation) return;
    animations.insert(name, animation);
}

void AnimationCache::removeAnimation(const std::string& name) {
    if (name.empty()) return;
    animations.erase(name);
}

Animation* AnimationCache::getAnimation(const std::string& name) { return animations.at(name); }

void AnimationCache::addAnimationsWithFile(const std::string& plist) {
    if (plist.empty()) {
        logWarning("AnimationCache: no file name");
        return;
    }
    FileUtils* files = FileUtils::getInstance();
    const ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(plist));
    // An empty map is the only sign of failure looked at here, so an unreadable file and one
    // without content give the same warning.
    if (dictionary.empty()) {
        logWarning("AnimationCache: %s holds no animations", plist.c_str());
        return;
    }
    // The name is passed on as given, since the sheet paths are resolved relative to it and the
    // warnings quote it.
    addAnimationsWithDictionary(dictionary, plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist) {
    const Value* animationsValue = animationCacheFind(dictionary, "animations");
    if (!animationsValue) return;
    if (animationsValue->getType() != Value::Type::MAP) {
        logWarning("AnimationCache: \"animations\" of %s is not a dictionary", plist.c_str());
        return;
    }
    const ValueMap& entries = animationsValue->asValueMap();

    const Value* propertiesValue = animationCacheFind(dictionary, "properties");
    // Without "properties" the entries are read in the first layout and no sheets are loaded, so
    // their sprite frames must already be in the sprite frame cache.
    if (!propertiesValue) {
        parseVersion1(entries);
        return;
    }
    // Both keys are required in "properties"; without them the file's layout is unknown.
    const ValueMap* properties =
        propertiesValue->getType() == Value::Type::MAP ? &propertiesValue->asValueMap() : nullptr;
    // A "properties" value that is not a dictionary leaves both pointers null and so ends in the
    // same warning as missing keys.
    const Value* formatValue = properties ? animationCacheFind(*properties, "format") : nullptr;
    const Value* sheetsValue = properties ? animationCacheFind(*properties, "spritesheets") : nullptr;
    if (!formatValue || !sheetsValue || sheetsValue->getType() != Value::Type::VECTOR) {
        logWarning("AnimationCache: \"properties\" of %s lacks \"format\" or \"spritesheets\"", plist.c_str());
        return;
    }
    const int format = formatValue->asInt();
    FileUtils* files = FileUtils::getInstance();
    // This runs before the format is looked at, so the sheets are loaded even when the format
    // turns out to be unknown and no animation is added.
    for (const Value& sheet : sheetsValue->asValueVector()) {
        const std::string name = sheet.asString();
        if (name.empty()) continue;
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(files->fullPathFromRelativeFile(name, plist));
    }
    if (format == 1) {
        parseVersion1(entries);
    } else if (format == 2) {
        parseVersion2(entries);
    } else {
        logWarning("AnimationCache: unknown format %d in %s", format, plist.c_str());
    }
}

// Reads entries holding a list of sprite frame names and one "delay", the seconds per frame, since
// each frame gets one unit. Names that are not found are dropped and shorten the animation: five
// names with one unknown and a delay of 0.1 give 4 units, so 0.4 seconds, played once.
void AnimationCache::parseVersion1(const ValueMap& entries) {
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    for (const auto& entry : entries) {
        if (entry.second.getType() != Value::Type::MAP) continue;
        const ValueMap& animationDict = entry.second.asValueMap();
        const Value* namesValue = animationCacheFind(animationDict, "frames");
        const Value* delayValue = animationCacheFind(animationDict, "delay");
        if (!namesValue || !delayValue || namesValue->getType() != Value::Type::VECTOR) {
            logWarning("AnimationCache: animation %s lacks \"frames\" or \"delay\"", entry.first.c_str());
            continue;
        }
        const ValueVector& names = namesValue->asValueVector();
        if (names.empty()) continue;
        Vector<AnimationFrame*> frames(names.size());
        for (const Value& name : names) {
            SpriteFrame* spriteFrame = frameCache->getSpriteFrameByName(name.asString());
            if (!spriteFrame) continue;
            if (AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap())) frames.pushBack(frame);
        }
        // When none of the names is found the entry is left out, so the cache gets no animation
        // without frames from this layout.
        if (frames.empty()) continue;
        // Stores through getInstance, so the animation lands in the shared cache whichever object
        // is parsing.
        getInstance()->addAnimation(Animation::create(frames, delayValue->asFloat(), 1), entry.first);
    }
}

// Reads entries whose frames are dictionaries with their own delay units and optional user info,
// and which may set the loop count and restore flag. Frames of 1, 2 and 3 units with a
// "delayPerUnit" of 0.1 give 6 units, so 0.6 seconds a pass.
void AnimationCache::parseVersion2(const ValueMap& entries) {
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    for (const auto& entry : entries) {
        if (entry.second.getType() != Value::Type::MAP) continue;
        const ValueMap& animationDict = entry.second.asValueMap();
        const Value* loopsValue = animationCacheFind(animationDict, "loops");
        const Value* restoreValue = animationCacheFind(animationDict, "restoreOriginalFrame");
        const Value* recordsValue = animationCacheFind(animationDict, "frames");
        if (!recordsValue || recordsValue->getType() != Value::Type::VECTOR) {
            logWarning("AnimationCache: animation %s has no \"frames\" array", entry.first.c_str());
            continue;
        }
        const ValueVector& records = recordsValue->asValueVector();
        if (records.empty()) continue;
        Vector<AnimationFrame*> frames(records.size());
        for (const Value& recordValue : records) {
            if (recordValue.getType() != Value::Type::MAP) continue;
            const ValueMap& record = recordValue.asValueMap();
            const Value* nameValue = animationCacheFind(record, "spriteframe");
            // A record without a name and one whose sprite frame is not found are handled alike:
            // both are skipped and add no units.
            SpriteFrame* spriteFrame = nameValue ? frameCache->getSpriteFrameByName(nameValue->asString()) : nullptr;
            if (!spriteFrame) continue;
            const Value* unitsValue = animationCacheFind(record, "delayUnits");
            const Value* infoValue = animationCacheFind(record, "notification");
            // A "notification" that is absent or not a dictionary becomes empty user info, and the
            // frame is still added.
            const ValueMap userInfo =
                infoValue && infoValue->getType() == Value::Type::MAP ? infoValue->asValueMap() : ValueMap();
            // A record without "delayUnits" gets zero units: it stays in the list but adds nothing
            // to the duration.
            if (AnimationFrame* frame = AnimationFrame::create(spriteFrame, unitsValue ? unitsValue->asFloat() : 0.0f,
                                                               userInfo))
                frames.pushBack(frame);
        }
        const Value* perUnitValue = animationCacheFind(animationDict, "delayPerUnit");
        const float perUnit = perUnitValue ? perUnitValue->asFloat() : 0.0f;
        // A missing "loops" means one pass, the same count parseVersion1 uses.
        const unsigned int loops = loopsValue ? static_cast<unsigned int>(loopsValue->asInt()) : 1u;
        Animation* animation = Animation::create(frames, perUnit, loops);
        // The check is needed here because the restore flag is set on the animation before
        // addAnimation could turn a null away.
        if (!animation) continue;
        animation->setRestoreOriginalFrame(restoreValue ? restoreValue->asBool() : false);
        getInstance()->addAnimation(animation, entry.first);
    }
}

} // namespace ge
