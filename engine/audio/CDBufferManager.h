// sound::CDBufferManager: gives each effect file a sound id of the sound engine, loading the
// file into that buffer the first time it is asked for; ids given back are reused, the most
// recently freed first. Main thread; not locked.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace sound {

class CDSoundEngine;

// No sound id is to be had for the file.
constexpr int kCDNoSoundId = -1;

class CDBufferManager {
public:
    explicit CDBufferManager(CDSoundEngine* engine);  // not retained

    // The file's sound id; without create only an id already loaded. A file that fails to load
    // gives kCDNoSoundId and its id goes back to the free list, so the next request retries.
    int bufferForFile(const std::string& filePath, bool create);
    // Unloads the file's buffer and gives its id back; nothing for a file not loaded.
    void releaseBufferForFile(const std::string& filePath);

    const std::unordered_map<std::string, int>& loadedBuffers() const { return loadedBuffers_; }
    const std::vector<int>& freedBuffers() const { return freedBuffers_; }
    int nextBufferId() const { return nextBufferId_; }

private:
    std::unordered_map<std::string, int> loadedBuffers_;
    std::vector<int> freedBuffers_;
    CDSoundEngine* soundEngine_;
    int nextBufferId_ = 0;
};

} // namespace sound
