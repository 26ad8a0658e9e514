// ge::experimental::AudioCache: the decoded sound of one file, shared by every instance that
// plays it. A file stating at most 1 MiB of 16-bit PCM (and no more than GE_MAX_SOUND_BYTES) is
// decoded whole into one OpenAL buffer, as long as what it holds; a longer one keeps only its
// first three 0.1-s chunks and each player streams the rest itself.
// readDataTask runs on a loader thread; everything else on the main thread. Owned through a
// std::shared_ptr: the queued task holds one, so the cache outlives its decoding.
#pragma once

#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/ExtAudioFile.h"

namespace ge {
namespace experimental {

class AudioCache {
public:
    // Files stating at most this many PCM bytes are decoded whole; longer ones stream.
    static constexpr int32_t kMaxFullDecodeBytes = 0x100000;

    AudioCache() = default;
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    // Loader thread: decodes the file at fullPath; prints a line and stays not ready on failure.
    void readDataTask();
    // Runs the callback at once (on this thread) when ready or when decoding has failed, else
    // when the task ends, in the order of registration. A callback must not register another
    // on the same cache.
    void addCallback(const std::function<void()>& callback);

    void setFullPath(const std::string& path) { fullPath_ = path; }
    const std::string& fullPath() const { return fullPath_; }

    bool isReady() const { return ready_.load(std::memory_order_acquire); }
    // The fields below are written by the task before ready and only read after it.
    int32_t dataSize() const { return dataSize_; }
    ALenum alFormat() const { return alFormat_; }
    int32_t sampleRate() const { return sampleRate_; }
    float duration() const { return duration_; }
    uint32_t bytesPerFrame() const { return bytesPerFrame_; }
    const host::ExtAudioClientFormat& outputFormat() const { return outputFormat_; }
    ALuint alBufferId() const { return alBufferId_; }
    int64_t bytesDecoded() const { return bytesDecoded_.load(); }
    // Frames per decoding step of a fully decoded file (0.3 s, or the stated length when shorter).
    int64_t chunkFrames() const { return chunkFrames_; }
    // Streamed files: frames and bytes per 0.1-s chunk (0 for a fully decoded file) and the
    // first three chunks.
    uint32_t queueBufferFrames() const { return queueBufferFrames_; }
    uint32_t queueBufferSize() const { return queueBufferSize_; }
    const char* queueBuffer(int i) const { return queueBuffers_[i].data(); }
    uint32_t queueBufferBytes(int i) const { return queueBufferBytes_[i]; }

private:
    void invokePendingCallbacks();
    // Reads frames into out, continuing after short reads; the frames read.
    static int64_t readFrames(host::ExtAudioFile& file, int64_t frames, char* out, uint32_t bytesPerFrame);

    int32_t dataSize_ = 0;
    ALenum alFormat_ = AL_FORMAT_MONO16;
    int32_t sampleRate_ = 0;
    float duration_ = 0.0f;
    uint32_t bytesPerFrame_ = 0;
    host::ExtAudioClientFormat outputFormat_;
    ALuint alBufferId_ = 0;
    std::vector<char> pcmData_;
    std::atomic<int64_t> bytesDecoded_{0};
    int64_t chunkFrames_ = 0;
    std::vector<char> queueBuffers_[3];
    uint32_t queueBufferBytes_[3] = {0, 0, 0};
    uint32_t queueBufferFrames_ = 0;
    uint32_t queueBufferSize_ = 0;
    std::atomic<bool> ready_{false};
    std::mutex callbackMutex_;
    std::vector<std::function<void()>> callbacks_;
    bool taskDone_ = false;  // guarded by callbackMutex_
    std::mutex readDataTaskMutex_;
    std::atomic<bool> exitReadDataTask_{false};
    std::string fullPath_;
};

} // namespace experimental
} // namespace ge
