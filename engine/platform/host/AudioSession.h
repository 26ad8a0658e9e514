// host::AudioSession: the shared audio session of the process, in place of the device's: the
// category last set, activation (with a test hook that fails the next calls), whether other
// audio is playing, the current output route, and interruptions, which tests inject. Nothing of
// the operating system is touched. Main thread, except that the delegate and the listeners may
// be set from any thread (the audio manager may be made on an operation-queue thread).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace host {

extern const char* const kAudioSessionCategoryAmbient;
extern const char* const kAudioSessionCategorySoloAmbient;
extern const char* const kAudioSessionCategoryPlayback;
extern const char* const kAudioSessionCategoryPlayAndRecord;

class AudioSessionDelegate {
public:
    virtual ~AudioSessionDelegate() = default;
    virtual void beginInterruption() {}
    virtual void endInterruption() {}
};

// Told of interruptions after the session's delegate (the audio players register here).
class AudioSessionInterruptionListener {
public:
    virtual ~AudioSessionInterruptionListener() = default;
    virtual void sessionInterruptionBegan() = 0;
    virtual void sessionInterruptionEnded() = 0;
};

class AudioSession {
public:
    static AudioSession& shared();
    // Back to a fresh session: no category, inactive, nothing playing elsewhere, route
    // "Speaker", no delegate, no failures queued. Listeners stay registered.
    void reset();

    bool setCategory(const std::string& category);
    const std::string& category() const { return category_; }

    // True, unless a failure was queued with failNextActivations.
    bool setActive(bool active);
    bool isActive() const { return active_; }
    // The next count calls of setActive answer false and change nothing.
    void failNextActivations(int count) { failuresLeft_ = count; }
    int activationCalls() const { return activationCalls_; }

    // The session property "other audio is playing": a 32-bit value, 0 when nothing plays.
    uint32_t otherAudioIsPlaying() const { return otherAudioIsPlaying_; }
    void setOtherAudioIsPlaying(uint32_t value) { otherAudioIsPlaying_ = value; }
    // The current output route; empty when there is none (a muted device).
    const std::string& routeName() const { return routeName_; }
    void setRouteName(const std::string& name) { routeName_ = name; }

    AudioSessionDelegate* delegate() const;
    void setDelegate(AudioSessionDelegate* delegate);  // not owned

    void addInterruptionListener(AudioSessionInterruptionListener* listener);
    void removeInterruptionListener(AudioSessionInterruptionListener* listener);

    // Another application took the audio: the session becomes inactive, then the delegate and
    // every listener hear it.
    void beginInterruption();
    // The interruption is over: the delegate and every listener hear it.
    void endInterruption();
    bool isInterrupted() const { return interrupted_; }

private:
    AudioSession() = default;
    // The delegate and the listeners, taken under the lock; they are called without it.
    void snapshot(AudioSessionDelegate*& delegate, std::vector<AudioSessionInterruptionListener*>& listeners) const;
    bool stillListening(AudioSessionInterruptionListener* listener) const;

    mutable std::mutex mutex_;  // guards delegate_ and listeners_

    std::string category_;
    bool active_ = false;
    bool interrupted_ = false;
    int failuresLeft_ = 0;
    int activationCalls_ = 0;
    uint32_t otherAudioIsPlaying_ = 0;
    std::string routeName_ = "Speaker";
    AudioSessionDelegate* delegate_ = nullptr;
    std::vector<AudioSessionInterruptionListener*> listeners_;
};

} // namespace host
