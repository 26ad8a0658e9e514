// sound::CDAsynchBufferLoader: the loading operation. Runs on an operation-queue thread.
#include "audio/CDAsynchBufferLoader.h"

#include "audio/CDSoundEngine.h"
#include "platform/host/NotificationCenter.h"

namespace sound {

// Loads the listed sound files one after another on the calling thread, moving the engine's
// progress from 0 to 1, and then posts the completion notification, also for an empty list.
const char* const kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

void CDAsynchBufferLoader::main() {
    soundEngine_->setAsynchLoadProgress(0.0f);
    if (!loadRequests_.empty()) {
        // Four requests give steps of 0.25.
        const float increment = 1.0f / static_cast<float>(loadRequests_.size());
        for (const CDBufferLoadRequest& request : loadRequests_) {
            soundEngine_->loadBuffer(request.soundId(), request.filePath());
            soundEngine_->setAsynchLoadProgress(soundEngine_->asynchLoadProgress() + increment);
        }
    }
    // Rounded steps may miss 1, so it is set before observers are told.
    soundEngine_->setAsynchLoadProgress(1.0f);
    host::NotificationCenter::defaultCenter().post(kCDN_AsynchLoadComplete);
}

} // namespace sound
