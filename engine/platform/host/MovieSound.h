// host::MovieSound: a movie's sound on the process's OpenAL device: one streaming source fed
// with 16-bit stereo buffers as the movie plays, paused, resumed and emptied with it. Without a
// sound device it takes the samples and drops them. Main thread.
#pragma once

#include <AL/al.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

class AudioDevice;

class MovieSound {
public:
    explicit MovieSound(int sampleRate);
    ~MovieSound();
    MovieSound(const MovieSound&) = delete;
    MovieSound& operator=(const MovieSound&) = delete;

    bool hasOutput() const { return source_ != 0; }
    // Queues interleaved stereo samples and keeps the source playing unless paused.
    void queue(const std::vector<int16_t>& samples);
    void pause();
    void resume();
    // Drops everything queued (a seek, a stop).
    void flush();

private:
    void reclaim();

    int sampleRate_;
    std::shared_ptr<AudioDevice> device_;
    ALuint source_ = 0;
    std::vector<ALuint> free_;
    bool paused_ = false;
};

} // namespace host
