// ge::experimental::AudioPlayer: one audio instance on one OpenAL source of the implementation.
// A fully decoded file plays from its cache's buffer with OpenAL looping; a streamed one
// through three buffers that the player's own thread keeps refilling, which also does the
// looping, seeking and time keeping. Main thread, except the rotation thread's body.
#pragma once

#include <AL/al.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ge {
namespace experimental {

class AudioCache;

class AudioPlayer {
public:
    AudioPlayer() = default;
    // Ends the rotation thread and, for a streamed file, takes its buffers off the source.
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Starts playing the ready cache on the source; false when the cache is not ready or
    // OpenAL refuses the buffers or the play.
    bool play2d(const std::shared_ptr<AudioCache>& cache);
    // Streamed files: false once the end was reached.
    bool setLoop(bool loop);
    // Streamed files: the next refilled buffer starts there; false at or past the duration.
    bool setTime(float seconds);

    bool isStreamed() const { return streamingSource_; }
    bool isStarted() const { return ready_; }
    // Set by the rotation thread at the end of a non-looping file (and by destruction).
    bool reachedEnd() const { return exitThread_.load(); }
    float currentTime() const { return currTime_.load(); }

private:
    friend class AudioEngineImpl;

    void rotateBufferThread(int offsetFrame);

    std::shared_ptr<AudioCache> audioCache_;
    float volume_ = 1.0f;
    std::atomic<bool> loop_{false};
    std::function<void(int, const std::string&)> finishCallback_;
    bool ready_ = false;
    ALuint alSource_ = 0;
    std::atomic<float> currTime_{0.0f};
    bool streamingSource_ = false;
    ALuint bufferIds_[3] = {0, 0, 0};
    std::thread rotateBufferThread_;
    std::condition_variable sleepCondition_;
    std::mutex sleepMutex_;
    std::atomic<bool> exitThread_{false};
    std::atomic<bool> timeDirty_{false};
};

} // namespace experimental
} // namespace ge
