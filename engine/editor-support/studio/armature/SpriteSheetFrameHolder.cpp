// studio::SpriteSheetFrameHolder: the frames of the armature files' sprite sheets.
#include "studio/armature/SpriteSheetFrameHolder.h"

#include "2d/sprites/SpriteFrame.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/FileUtils.h"

namespace studio {

namespace {
SpriteSheetFrameHolder* sharedHolder = nullptr;
}

SpriteSheetFrameHolder* SpriteSheetFrameHolder::getInstance() {
    // Created on first use. After purge the next call makes a new, empty holder, so a pointer
    // obtained before purge must not be kept.
    if (!sharedHolder) sharedHolder = new SpriteSheetFrameHolder();
    return sharedHolder;
}

void SpriteSheetFrameHolder::purge() {
    delete sharedHolder;
    sharedHolder = nullptr;
}

SpriteSheetFrameHolder::~SpriteSheetFrameHolder() = default;

void SpriteSheetFrameHolder::addSpriteSheet(const std::string& plistPath, const std::string& imagePath) {
    // The cache has to be filled first: holdFrames looks the names up there and would record null
    // for frames not yet loaded.
    ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
    holdFrames(plistPath);
}

void SpriteSheetFrameHolder::removeSpriteSheet(const std::string& plistPath) {
    ge::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistPath);
    dropFrames(plistPath);
}

void SpriteSheetFrameHolder::holdFrames(const std::string& plistPath) {
    // A sheet already held keeps its first set of frames; dropFrames must come before a second
    // call for the frames to be looked up again.
    if (heldFrames.count(plistPath)) return;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    if (!files) return;
    const ge::ValueMap sheet = files->getValueMapFromFile(files->fullPathForFilename(plistPath));
    std::vector<ge::RefPtr<ge::SpriteFrame>> frames;
    auto found = sheet.find("frames");
    if (found != sheet.end() && found->second.getType() == ge::Value::Type::MAP) {
        ge::SpriteFrameCache* cache = ge::SpriteFrameCache::getInstance();
        for (const auto& item : found->second.asValueMap())
            frames.emplace_back(cache->getSpriteFrameByName(item.first));
    }
    // A sheet without a "frames" map is recorded with an empty list, so later calls return early
    // instead of reading it again.
    heldFrames.emplace(plistPath, std::move(frames));
}

void SpriteSheetFrameHolder::dropFrames(const std::string& plistPath) {
    heldFrames.erase(plistPath);
}

} // namespace studio
