// host::AudioFilePlayer: the platform's player of one long sound file (music), in place of the
// device's: one OpenAL streaming source of its own on the shared context, fed by a decode
// thread from the converting reader (ExtAudioFile) through a few short queued buffers. Play,
// pause, stop (which keeps the position), current time, volume, loop count, and a delegate told
// of the natural end (on the main thread, through the dispatch given at creation) and of audio
// session interruptions. Main thread; the decode thread is the player's own.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/AudioSession.h"

namespace host {

class AudioDevice;
class AudioFilePlayer;
class ExtAudioFile;

// Beside the reader's codes (ExtAudioFile.h): more than two channels, and no output device.
constexpr long kAudioFilePlayerChannelsError = -10;
constexpr long kAudioFilePlayerNoOutputError = -11;

class AudioFilePlayerDelegate {
public:
    virtual ~AudioFilePlayerDelegate() = default;
    // The file came to its natural end (not after stop); on the main thread.
    virtual void audioPlayerDidFinishPlaying(AudioFilePlayer& /*player*/, bool /*successfully*/) {}
    // The audio session was interrupted while the player played (it has paused itself), and
    // that interruption ended.
    virtual void audioPlayerBeginInterruption(AudioFilePlayer& /*player*/) {}
    virtual void audioPlayerEndInterruption(AudioFilePlayer& /*player*/) {}
};

class AudioFilePlayer : public std::enable_shared_from_this<AudioFilePlayer>,
                        private AudioSessionInterruptionListener {
public:
    // Runs a task on the main thread later (the scheduler's function queue).
    using MainThreadDispatch = std::function<void(std::function<void()>)>;

    // A player on the file, or null with *error set: the reader's code for a missing or
    // undecodable file, kAudioFilePlayerChannelsError, kAudioFilePlayerNoOutputError. Without a
    // dispatch the end is reported on the decode thread.
    static std::shared_ptr<AudioFilePlayer> create(const std::string& path, long* error,
                                                   MainThreadDispatch mainThread = {});
    ~AudioFilePlayer() override;
    AudioFilePlayer(const AudioFilePlayer&) = delete;
    AudioFilePlayer& operator=(const AudioFilePlayer&) = delete;

    // Fills the queue from the current position, so that play starts at once.
    bool prepareToPlay();
    // Starts, or continues from the current time.
    bool play();
    void pause();
    // Halts and keeps the position.
    void stop();
    bool isPlaying() const;

    // Seconds from the start of the file.
    double currentTime() const;
    // Clamped to the file; a playing player goes on from there.
    void setCurrentTime(double seconds);
    double duration() const;
    // 0 to 1, applied at once.
    float volume() const;
    void setVolume(float volume);
    // -1 loops for ever; n >= 0 plays n + 1 times.
    int64_t numberOfLoops() const;
    void setNumberOfLoops(int64_t loops);

    AudioFilePlayerDelegate* delegate() const { return delegate_; }
    void setDelegate(AudioFilePlayerDelegate* delegate) { delegate_ = delegate; }  // not owned

    const std::string& path() const { return path_; }
    ALuint sourceName() const { return source_; }

private:
    struct Queued {
        ALuint buffer;
        int64_t startFrame;  // where in the file the buffer's first frame is
        int64_t frames;
    };

    AudioFilePlayer() = default;
    void sessionInterruptionBegan() override;
    void sessionInterruptionEnded() override;

    // The following run with mutex_ held and a context for this thread.
    int64_t currentFrameLocked() const;
    bool fillBuffer(ALuint buffer);  // false when the file (and its loops) has no more
    void fillQueue();
    void flushLocked(int64_t frame);  // stops the source, empties the queue, seeks the reader
    void startLocked();
    // One round of the decode thread: refill played buffers, restart a starved source, notice
    // the end. True when the file has just ended.
    bool serviceLocked();

    void run();

    std::string path_;
    std::shared_ptr<AudioDevice> device_;
    std::unique_ptr<ExtAudioFile> file_;
    MainThreadDispatch mainThread_;
    AudioFilePlayerDelegate* delegate_ = nullptr;

    ALuint source_ = 0;
    std::vector<ALuint> buffers_;
    std::deque<Queued> queued_;
    std::vector<int16_t> scratch_;
    ALenum format_ = 0;
    int channels_ = 0;
    int rate_ = 0;
    int64_t bufferFrames_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    bool quit_ = false;
    bool playing_ = false;
    bool interrupted_ = false;  // paused by an interruption of the session
    bool atEnd_ = false;       // the reader has nothing more to give
    int64_t readFrame_ = 0;    // the reader's position
    int64_t loops_ = 0;
    int64_t loopsLeft_ = 0;
    float volume_ = 1.0f;
};

} // namespace host
