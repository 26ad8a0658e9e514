// Sound ids per effect file.
#include "audio/CDBufferManager.h"

#include "audio/CDSoundEngine.h"

namespace sound {

CDBufferManager::CDBufferManager(CDSoundEngine* engine) : soundEngine_(engine) { loadedBuffers_.reserve(64); }

int CDBufferManager::bufferForFile(const std::string& filePath, bool create) {
    auto found = loadedBuffers_.find(filePath);
    if (found != loadedBuffers_.end()) return found->second;
    if (!create) return kCDNoSoundId;
    int soundId;
    if (!freedBuffers_.empty()) {
        soundId = freedBuffers_.back();
        freedBuffers_.pop_back();
    } else {
        soundId = nextBufferId_++;
    }
    if (soundEngine_ && soundEngine_->loadBuffer(soundId, filePath)) {
        loadedBuffers_[filePath] = soundId;
        return soundId;
    }
    freedBuffers_.push_back(soundId);
    return kCDNoSoundId;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath) {
    const int soundId = bufferForFile(filePath, false);
    if (soundId == kCDNoSoundId) return;
    if (soundEngine_) soundEngine_->unloadBuffer(soundId);
    loadedBuffers_.erase(filePath);
    freedBuffers_.push_back(soundId);
}

} // namespace sound
