// ge::experimental::AudioCache: decoding a file whole or its first chunks. readDataTask on a
// loader thread, the rest on the main thread.
#include "audio/AudioCache.h"

#include <AL/alc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include "audio/CDPcmFile.h"
#include "base/Log.h"

namespace ge {
namespace experimental {

namespace {

typedef ALvoid (*AudioCacheBufferDataStaticProc)(const ALint bid, ALenum format, ALvoid* data, ALsizei size,
                                                 ALsizei freq);

// Plays a block in place where the library offers it; looked up once and kept.
AudioCacheBufferDataStaticProc audioCacheBufferDataStatic() {
    static const AudioCacheBufferDataStaticProc proc =
        reinterpret_cast<AudioCacheBufferDataStaticProc>(alcGetProcAddress(nullptr, "alBufferDataStatic"));
    return proc;
}

const char* const kReadDataTask = "void ge::experimental::AudioCache::readDataTask()";

} // namespace

AudioCache::~AudioCache() {
    exitReadDataTask_ = true;
    // Waits for a decoding in progress (none while a task holds this cache, but cheap).
    { std::lock_guard<std::mutex> lock(readDataTaskMutex_); }
    if (alBufferId_) alDeleteBuffers(1, &alBufferId_);
}

int64_t AudioCache::readFrames(host::ExtAudioFile& file, int64_t frames, char* out, uint32_t bytesPerFrame) {
    int64_t total = 0;
    while (total < frames) {
        int64_t got = 0;
        if (file.read(frames - total, reinterpret_cast<int16_t*>(out + total * bytesPerFrame), &got) !=
                host::kExtAudioFileNoError ||
            got <= 0)
            break;
        total += got;
    }
    return total;
}

void AudioCache::readDataTask() {
    {
        std::lock_guard<std::mutex> decoding(readDataTaskMutex_);
        long error = host::kExtAudioFileNoError;
        std::unique_ptr<host::ExtAudioFile> file = host::ExtAudioFile::open(fullPath_, &error);
        // Each failure prints its line and leaves the cache not ready.
        [&] {
            if (!file) {
                ge::logWarning("%s: ExtAudioFileOpenURL FAILED, Error = %ld", kReadDataTask, error);
                return;
            }
            const double fileRate = file->fileSampleRate();
            const int channels = file->fileChannels();
            if (channels > 2) {
                ge::logWarning("%s: Unsupported Format, channel count is greater than stereo", kReadDataTask);
                return;
            }
            bytesPerFrame_ = 2u * static_cast<uint32_t>(channels);
            outputFormat_ = host::ExtAudioClientFormat();
            outputFormat_.sampleRate = fileRate;
            outputFormat_.channels = channels;
            error = file->setClientFormat(outputFormat_);
            if (error != host::kExtAudioFileNoError) {
                ge::logWarning("%s: ExtAudioFileSetProperty FAILED, Error = %ld", kReadDataTask, error);
                return;
            }
            const int64_t frames = file->lengthFrames();
            // A stream of unknown length states the largest count there is: compared before it
            // is multiplied, so that it streams instead of overflowing into a small size.
            const int64_t mostFrames = INT32_MAX / static_cast<int64_t>(bytesPerFrame_);
            const int64_t totalBytes = frames >= 0 && frames <= mostFrames ? frames * bytesPerFrame_ : INT32_MAX;
            const int64_t wholeCeiling = std::min<int64_t>(
                kMaxFullDecodeBytes, static_cast<int64_t>(std::min<size_t>(sound::getMaxDecodedSoundBytes(), INT32_MAX)));
            alFormat_ = channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
            sampleRate_ = static_cast<int32_t>(fileRate);

            // Decided on the true size: a file past 2 GiB of PCM must not pass for a small one.
            if (totalBytes <= wholeCeiling) {
                alGetError();
                alGenBuffers(1, &alBufferId_);
                ALenum alError = alGetError();
                if (alError != AL_NO_ERROR) {
                    alBufferId_ = 0;
                    ge::logWarning("%s: attaching audio to buffer fail: %x", kReadDataTask, alError);
                    return;
                }
                // The header's length only caps the decoding: the buffer grows with what the
                // file holds, so a file stating a MiB and holding a few frames costs a few frames.
                chunkFrames_ = std::min<int64_t>(static_cast<int64_t>(fileRate * 0.1 * 3), frames);
                while (!exitReadDataTask_ && static_cast<int64_t>(pcmData_.size()) < totalBytes) {
                    const size_t have = pcmData_.size();
                    const int64_t want = std::min<int64_t>(
                        chunkFrames_, (totalBytes - static_cast<int64_t>(have)) / bytesPerFrame_);
                    if (want <= 0) break;
                    pcmData_.resize(have + static_cast<size_t>(want) * bytesPerFrame_);
                    const int64_t got = readFrames(*file, want, pcmData_.data() + have, bytesPerFrame_);
                    pcmData_.resize(have + static_cast<size_t>(got) * bytesPerFrame_);
                    bytesDecoded_ = static_cast<int64_t>(pcmData_.size());
                    if (got < want) break;
                }
                if (exitReadDataTask_) return;
                dataSize_ = static_cast<int32_t>(pcmData_.size());
                duration_ = static_cast<float>(dataSize_ / bytesPerFrame_) / static_cast<float>(fileRate);
                // The in-place extension (OpenAL Soft has none) plays the block where it lies;
                // otherwise OpenAL takes a copy and the block goes.
                AudioCacheBufferDataStaticProc bufferDataStatic = audioCacheBufferDataStatic();
                alGetError();
                if (bufferDataStatic) {
                    pcmData_.shrink_to_fit();
                    bufferDataStatic(static_cast<ALint>(alBufferId_), alFormat_, pcmData_.data(), dataSize_,
                                     sampleRate_);
                } else {
                    alBufferData(alBufferId_, alFormat_, pcmData_.data(), dataSize_, sampleRate_);
                }
                alError = alGetError();
                if (alError != AL_NO_ERROR) {
                    ge::logWarning("%s: attaching audio to buffer fail: %x", kReadDataTask, alError);
                    return;
                }
                if (!bufferDataStatic) std::vector<char>().swap(pcmData_);
                std::lock_guard<std::mutex> lock(callbackMutex_);
                ready_.store(true, std::memory_order_release);
            } else {
                dataSize_ = static_cast<int32_t>(totalBytes);
                duration_ = static_cast<float>(frames) / static_cast<float>(fileRate);
                queueBufferFrames_ = static_cast<uint32_t>(fileRate * 0.1);
                queueBufferSize_ = queueBufferFrames_ * bytesPerFrame_;
                for (int i = 0; i < 3; ++i) {
                    queueBuffers_[i].assign(queueBufferSize_, 0);
                    queueBufferBytes_[i] = static_cast<uint32_t>(
                        readFrames(*file, queueBufferFrames_, queueBuffers_[i].data(), bytesPerFrame_) *
                        bytesPerFrame_);
                }
            }
        }();
    }
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        if (queueBufferFrames_ != 0) ready_.store(true, std::memory_order_release);
        // From now on a callback runs at once, ready or not: nothing would run it later.
        taskDone_ = true;
    }
    invokePendingCallbacks();
}

void AudioCache::addCallback(const std::function<void()>& callback) {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    if (ready_.load(std::memory_order_acquire) || taskDone_)
        callback();
    else
        callbacks_.push_back(callback);
}

void AudioCache::invokePendingCallbacks() {
    std::lock_guard<std::mutex> lock(callbackMutex_);
    for (const std::function<void()>& callback : callbacks_) callback();
    callbacks_.clear();
}

} // namespace experimental
} // namespace ge
