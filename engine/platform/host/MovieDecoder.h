// host::MovieDecoder: demuxes and decodes one movie (a file or a network address) on a worker
// thread of its own: video frames as RGBA pictures and sound as 16-bit stereo, a few frames and
// a fraction of a second ahead of what the main thread has taken, so a file of any size or a
// stream that never ends costs the same. Blocking reads give up when the decoder goes or when
// a stream stalls. The main thread polls it; the worker wakes the main run loop when something
// changed. Public calls: main thread (any one thread); the worker is internal.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/Image.h"

namespace host {

class MovieDecoder {
public:
    enum class Status { Opening, Ready, Ended, Failed };
    struct Info {
        double duration = 0;  // seconds; 0 unknown (a live stream)
        int width = 0;        // of the pictures handed out (scaled down when larger than allowed)
        int height = 0;
        bool hasVideo = false;
        bool hasAudio = false;
    };
    struct VideoFrame {
        double time = 0;      // presentation time, seconds
        double duration = 0;  // until the next frame
        Image picture;
    };
    struct AudioChunk {
        double time = 0;
        std::vector<int16_t> samples;  // interleaved stereo at kSampleRate
    };

    static constexpr int kSampleRate = 44100;
    // What the worker keeps ready beyond what was taken.
    static constexpr size_t kFramesAhead = 3;
    static constexpr double kAudioAhead = 0.5;
    // Pictures larger than this on a side are scaled down, so a bogus size cannot run memory out.
    static constexpr int kMaxPictureSide = 1920;
    // A read that makes no progress for this long fails the movie.
    static constexpr double kStallSeconds = 10;
    // The largest single allocation the decoding libraries may make: a 4K picture's plane
    // takes about 8 MiB, a header stating more than this is lying.
    static constexpr size_t kMaxAllocationBytes = size_t(64) << 20;

    // url: "file://" and an absolute path, or an http(s) address. wake is called on the worker
    // whenever the status or the queues changed (it must be safe from any thread).
    MovieDecoder(std::string url, std::function<void()> wake);
    // Stops the worker (aborting a blocking read) and waits for it.
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    Status status() const;
    // Why the movie failed, for the log ("" unless Failed).
    std::string error() const;
    Info info() const;

    // The latest frame due at time (older ones are dropped); false when none is due yet.
    bool takeFrame(double time, VideoFrame* out);
    // Sound that starts before until, in order; appended to out.
    void takeAudio(double until, std::vector<int16_t>* out);
    // Ended and everything handed out.
    bool drained() const;
    // What waits to be taken (the bound on the decoder's memory).
    size_t queuedFrames() const;
    double queuedAudioSeconds() const;
    // Starts again from time: the queues are emptied and frames before it skipped.
    void seek(double time);

    // Decodes a movie held in memory to its end or to maxFrames pictures on the calling thread,
    // with the same limits; returns the pictures decoded, or -1 when it does not open. For the
    // fuzz target.
    static int decodeMemory(const uint8_t* data, size_t size, int maxFrames);

    struct Worker;

private:
    std::shared_ptr<Worker> worker_;
    std::thread thread_;
};

} // namespace host
