// Sound ids per effect file.
#include "audio/CDBufferManager.h"

#include "audio/CDSoundEngine.h"
#include "audio/CDUtilities.h"
#include "base/FileUtils.h"

namespace sound {

// Keeps a table from effect file to sound id and has the engine load or unload the matching
// buffer. Request and release both build their key with effectKey, so different spellings meet in
// one entry.
CDBufferManager::CDBufferManager(CDSoundEngine* engine) : soundEngine_(engine) { loadedBuffers_.reserve(64); }

namespace {

// Every spelling of one effect file (and a link to it) is one buffer.
std::string effectKey(const std::string& filePath) {
    const std::string fullPath = CDUtilities::fullPathFromRelativePath(filePath);
    // A path that does not resolve serves as its own key, so unresolved names stay distinct
    // instead of sharing an empty one.
    return fullPath.empty() ? filePath : ge::fileCacheKey(fullPath);
}

} // namespace

int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    const std::string key = effectKey(filePath);
    auto found = loadedBuffers_.find(key);
    if (found != loadedBuffers_.end()) return found->second;
    if (!create) return kCDNoSoundId;
    int soundId;
    // With files holding ids 0 and 1, releasing the first frees 0; the next new file gets 0, not
    // 2.
    if (!freedBuffers_.empty()) {
        soundId = freedBuffers_.back();
        freedBuffers_.pop_back();
    } else {
        soundId = nextBufferId_++;
    }
    if (soundEngine_ && soundEngine_->loadBuffer(soundId, filePath)) {
        loadedBuffers_[key] = soundId;
        return soundId;
    }
    freedBuffers_.push_back(soundId);
    return kCDNoSoundId;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    const int soundId = bufferForFile(filePath, false);
    if (soundId == kCDNoSoundId) return;
    if (soundEngine_) soundEngine_->unloadBuffer(soundId);
    loadedBuffers_.erase(effectKey(filePath));
    freedBuffers_.push_back(soundId);
}

} // namespace sound
