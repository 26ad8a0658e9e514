// ge::experimental::AudioEngineImpl: what plays behind the audio engine facade: 32 OpenAL
// sources on the shared device, one cache per file played, one player per live audio id, the
// loader threads that decode, and a 0.05-s update that ends finished instances and calls their
// finish callbacks. Created and destroyed by the facade. Main thread; the loader threads only
// decode and hand the starts of waiting players back to the main thread.
#pragma once

#include <AL/al.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace host {
class AudioDevice;
}

namespace ge {

class Scheduler;

namespace experimental {

class AudioCache;
class AudioLoaderPool;
class AudioPlayer;

class AudioEngineImpl : public Ref {
public:
    static constexpr int kMaxSources = 32;

    AudioEngineImpl();
    ~AudioEngineImpl() override;

    // Opens the shared device and makes the sources and the loader pool; false without a device
    // or sources.
    bool init();
    // An id at once (state 0 until the file's data is ready), or -1 without device, source or
    // main-thread queue.
    int play2d(const std::string& filePath, bool loop, float volume);
    void setVolume(int audioID, float volume);
    void setLoop(int audioID, bool loop);
    bool pause(int audioID);
    bool resume(int audioID);
    bool stop(int audioID);
    void stopAll();
    float getDuration(int audioID);
    float getCurrentTime(int audioID);
    bool setCurrentTime(int audioID, float seconds);
    void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);
    void uncache(const std::string& filePath);
    void uncacheAll();
    void update(float dt);

    // For inspection and tests.
    bool isUpdateScheduled() const { return !lazyInitLoop_; }
    int loaderWorkerCount() const;
    AudioPlayer* player(int audioID) const;
    std::shared_ptr<AudioCache> cache(const std::string& filePath) const;
    ALuint source(int audioID) const;
    int freeSourceCount() const;

private:
    // Starts the id's player once its cache is ready, or queues it for removal; main thread.
    void startPlayer(const std::shared_ptr<AudioCache>& cache, int audioID);
    AudioPlayer* findPlayer(int audioID) const;
    // Pause or play on the id's source; an OpenAL error is printed with the signature.
    bool callOnSource(int audioID, void (*call)(ALuint), const char* signature);
    // Detaches the source's buffer, turns its looping off and marks it free.
    void freeSource(ALuint source);
    // Takes the player out of the table, frees its source, calls its finish callback and
    // drops the facade's record. False when the callback destroyed this object.
    bool finishInstance(int audioID);

    std::unique_ptr<AudioLoaderPool> threadPool_;
    ALuint alSources_[kMaxSources] = {};
    bool sourcesGenerated_ = false;
    std::unordered_map<ALuint, bool> alSourceUsed_;
    std::unordered_map<std::string, std::shared_ptr<AudioCache>> audioCaches_;
    std::unordered_map<int, std::unique_ptr<AudioPlayer>> audioPlayers_;
    std::mutex threadMutex_;
    std::vector<AudioCache*> toRemoveCaches_;
    std::vector<int> toRemoveAudioIDs_;
    bool lazyInitLoop_ = true;
    int currentAudioID_ = 0;

    std::shared_ptr<host::AudioDevice> device_;
    RefPtr<Scheduler> scheduler_;  // from init
    // Expires with this object: work handed to the main thread checks it first.
    std::shared_ptr<char> alive_;
    std::thread::id mainThread_;
};

} // namespace experimental
} // namespace ge
