// sound::CDBufferLoadRequest and sound::CDAsynchBufferLoader: a list of sound files to load
// into the sound engine's buffers, and the operation that loads them on an operation-queue
// thread, raising the engine's progress and posting "kCDN_AsynchLoadComplete" at the end.
#pragma once

#include <string>
#include <vector>

namespace sound {

class CDSoundEngine;

// Posted on the loader's thread once every request was tried.
extern const char* const kCDN_AsynchLoadComplete;

class CDBufferLoadRequest {
public:
    CDBufferLoadRequest(int soundId, const std::string& filePath) : soundId_(soundId), filePath_(filePath) {}
    int soundId() const { return soundId_; }
    const std::string& filePath() const { return filePath_; }

private:
    int soundId_;
    std::string filePath_;
};

class CDAsynchBufferLoader {
public:
    // The engine must outlive the operation (it waits for its loaders when it goes).
    CDAsynchBufferLoader(std::vector<CDBufferLoadRequest> loadRequests, CDSoundEngine* soundEngine)
        : loadRequests_(std::move(loadRequests)), soundEngine_(soundEngine) {}

    // Loads each request in order; the progress rises by an equal share per file, loaded or
    // not, and ends at exactly 1.
    void main();

private:
    std::vector<CDBufferLoadRequest> loadRequests_;
    CDSoundEngine* soundEngine_;
};

} // namespace sound
