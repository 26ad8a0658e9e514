// What the editor-file targets undo after each input: the process-wide caches a game empties at
// a scene change (sprite frames, unused textures, resolved file names, cached actions) and the
// frame's autoreleased objects, so one input's files never count towards the next one's memory.
#pragma once

#include "2d/sprites/SpriteFrameCache.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "renderer/TextureCache.h"
#include "studio/timeline/ActionTimelineCache.h"

namespace fuzzing {

inline void resetEditorInput() {
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    studio::timeline::ActionTimelineCache::getInstance()->purge();
    ge::SpriteFrameCache::getInstance()->removeSpriteFrames();
    ge::Director::getInstance()->getTextureCache()->removeUnusedTextures();
    ge::FileUtils::getInstance()->purgeCachedEntries();
}

} // namespace fuzzing
