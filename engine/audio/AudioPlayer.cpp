// ge::experimental::AudioPlayer: starting a source and the streaming thread. Main thread,
// except rotateBufferThread.
#include "audio/AudioPlayer.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "audio/AudioCache.h"
#include "base/Log.h"
#include "platform/host/ExtAudioFile.h"

namespace ge {
namespace experimental {

// Plays one cache on one OpenAL source, either from the cache's single buffer or, when the cache
// has queue frames, through three buffers that a thread keeps filled. play2d uploads the first
// three chunks and starts the thread at the frame after them; the thread polls the source and
// refills what has been played. setLoop and setTime reach it through atomic members. exitThread_
// ends it from either side: the thread sets it at the end of a non-looping file or on a failed
// open, the destructor before it wakes and joins the thread.
AudioPlayer::~AudioPlayer() {
    exitThread_ = true;
    if (streamingSource_) {
        {
            std::lock_guard<std::mutex> lock(sleepMutex_);
            // The flag is set before the lock is taken, so the thread either sees it in its wait
            // condition or is already waiting and gets this wake-up.
            sleepCondition_.notify_all();
        }
        if (rotateBufferThread_.joinable()) rotateBufferThread_.join();
        // Queued buffers cannot be deleted; the source is ours until the table entry goes.
        alSourceStop(alSource_);
        alSourcei(alSource_, AL_BUFFER, 0);
        alDeleteBuffers(3, bufferIds_);
    }
}

bool AudioPlayer::play2d(const std::shared_ptr<AudioCache>& cache) {
    static const char* const kPlay2d = "bool ge::experimental::AudioPlayer::play2d(ge::experimental::AudioCache *)";
    if (!cache || !cache->isReady()) return false;
    // Set before the thread starts, because the thread takes its own reference from this member.
    audioCache_ = cache;
    alGetError();
    alSourcei(alSource_, AL_BUFFER, 0);
    alSourcef(alSource_, AL_PITCH, 1.0f);
    alSourcef(alSource_, AL_GAIN, volume_);
    if (cache->queueBufferFrames() != 0) {
        streamingSource_ = true;
        // The rotation thread loops the file; OpenAL looping the queue would stall it.
        alSourcei(alSource_, AL_LOOPING, AL_FALSE);
        // Clears older errors, so that the check below reports alGenBuffers alone.
        alGetError();
        alGenBuffers(3, bufferIds_);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            // The destructor still takes its streaming branch after this failure; alDeleteBuffers
            // ignores the name 0.
            bufferIds_[0] = bufferIds_[1] = bufferIds_[2] = 0;
            ge::logWarning("%s:alGenBuffers error code:%x", kPlay2d, error);
            return false;
        }
        // Continues right after the cache's three chunks.
        rotateBufferThread_ =
            std::thread(&AudioPlayer::rotateBufferThread, this, static_cast<int>(3 * cache->queueBufferFrames()));
        for (int i = 0; i < 3; ++i)
            alBufferData(bufferIds_[i], cache->alFormat(), cache->queueBuffer(i),
                         static_cast<ALsizei>(cache->queueBufferBytes(i)), cache->sampleRate());
        alSourceQueueBuffers(alSource_, 3, bufferIds_);
    } else {
        alSourcei(alSource_, AL_LOOPING, loop_ ? AL_TRUE : AL_FALSE);
        alSourcei(alSource_, AL_BUFFER, static_cast<ALint>(cache->alBufferId()));
    }
    alSourcePlay(alSource_);
    ready_ = true;
    // Covers every OpenAL call since the last read, so for a streamed file also the uploads and
    // the queueing.
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        ge::logWarning("%s:alSourcePlay error code:%x", kPlay2d, error);
        return false;
    }
    return true;
}

bool AudioPlayer::setLoop(bool loop) {
    if (exitThread_) return false;
    loop_ = loop;
    return true;
}

bool AudioPlayer::setTime(float seconds) {
    if (seconds >= 0.0f && !exitThread_ && audioCache_ && seconds < audioCache_->duration()) {
        // The time is stored before the flag, so a thread that sees the flag reads the new time.
        currTime_ = seconds;
        timeDirty_ = true;
        return true;
    }
    return false;
}

void AudioPlayer::rotateBufferThread(int offsetFrame) {
    static const char* const kRotate = "void ge::experimental::AudioPlayer::rotateBufferThread(int)";
    const std::shared_ptr<AudioCache> cache = audioCache_;
    long error = host::kExtAudioFileNoError;
    std::unique_ptr<host::ExtAudioFile> file = host::ExtAudioFile::open(cache->fullPath(), &error);
    if (!file) {
        ge::logWarning("%s: ExtAudioFileOpenURL FAILED, Error = %ld", kRotate, error);
        // The source plays out the cache's three chunks and ends there.
        exitThread_ = true;
        return;
    }
    file->setClientFormat(cache->outputFormat());
    const uint32_t frames = cache->queueBufferFrames();
    const uint32_t bytesPerFrame = cache->bytesPerFrame();
    // Counted in 16-bit samples; the extra one makes room for an odd byte count.
    std::vector<int16_t> block(cache->queueBufferSize() / 2 + 1);
    if (offsetFrame != 0) file->seek(offsetFrame);
    auto decode = [&]() -> int64_t {
        int64_t total = 0;
        // A read may return fewer frames than asked, so reading goes on until the block is full or
        // the file ends. With 4 bytes per frame, 100 frames already read put the next ones at
        // sample 200.
        while (total < frames) {
            int64_t got = 0;
            if (file->read(frames - total, block.data() + total * (bytesPerFrame / 2), &got) !=
                    host::kExtAudioFileNoError ||
                got <= 0)
                break;
            total += got;
        }
        return total;
    };

    while (!exitThread_) {
        ALint state = 0;
        alGetSourcei(alSource_, AL_SOURCE_STATE, &state);
        // A source that ran dry before the end is refilled and started again.
        const bool starved = state == AL_STOPPED;
        // A paused source is left alone, so its time stands still and a requested seek waits until
        // it plays again.
        if (state == AL_PLAYING || starved) {
            ALint processed = 0;
            alGetSourcei(alSource_, AL_BUFFERS_PROCESSED, &processed);
            bool refilled = false;
            while (processed-- > 0) {
                if (timeDirty_.exchange(false)) {
                    // Seconds become a frame number: 1.5 s at 44100 Hz is frame 66150. currTime_
                    // already holds the target, so this buffer adds no step to it.
                    file->seek(static_cast<int64_t>(currTime_.load() * static_cast<double>(cache->sampleRate())));
                } else {
                    float time = currTime_.load() + 0.1f;
                    // With a duration of 2.05 s, a step from 2.0 to 2.1 gives 0 when looping and
                    // 2.05 otherwise.
                    if (time > cache->duration()) time = loop_ ? 0.0f : cache->duration();
                    currTime_ = time;
                }
                int64_t got = decode();
                // Only an empty block counts as the end; a shorter last block is still queued at
                // its real length.
                if (got == 0) {
                    if (!loop_) {
                        exitThread_ = true;
                        break;
                    }
                    // The buffer that found the end starts the next round, without a gap.
                    file->seek(0);
                    got = decode();
                }
                ALuint buffer = 0;
                // OpenAL refuses new data for a buffer that is still queued, so the oldest played
                // one is taken off, filled and put back at the tail.
                alSourceUnqueueBuffers(alSource_, 1, &buffer);
                alBufferData(buffer, cache->alFormat(), block.data(), static_cast<ALsizei>(got * bytesPerFrame),
                             cache->sampleRate());
                alSourceQueueBuffers(alSource_, 1, &buffer);
                refilled = true;
            }
            if (starved && refilled && !exitThread_) alSourcePlay(alSource_);
        }
        if (exitThread_) break;
        std::unique_lock<std::mutex> lock(sleepMutex_);
        // Nothing signals a played buffer, so the source is polled every 75 ms; only the
        // destructor's wake-up cuts the wait short.
        sleepCondition_.wait_for(lock, std::chrono::milliseconds(75), [this] { return exitThread_.load(); });
    }
}

} // namespace experimental
} // namespace ge
