// The process's audio session stand-in.
#include "platform/host/AudioSession.h"

#include <algorithm>

namespace host {

// Keeps the audio session's state for the process in one object and passes injected interruptions
// on to those registered for them. Category, activation, route and counters are plain fields,
// while the delegate and listener list are read and changed under a mutex. Beginning or ending an
// interruption updates the flags first, then copies the delegate and listeners under the lock and
// calls them from that copy, delegate first.
const char* const kAudioSessionCategoryAmbient = "AVAudioSessionCategoryAmbient";
const char* const kAudioSessionCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
const char* const kAudioSessionCategoryPlayback = "AVAudioSessionCategoryPlayback";
const char* const kAudioSessionCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";

AudioSession& AudioSession::shared() {
    static AudioSession session;
    return session;
}

void AudioSession::reset() {
    category_.clear();
    active_ = false;
    interrupted_ = false;
    failuresLeft_ = 0;
    activationCalls_ = 0;
    otherAudioIsPlaying_ = 0;
    routeName_ = "Speaker";
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = nullptr;
}

AudioSessionDelegate* AudioSession::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return delegate_;
}

void AudioSession::setDelegate(AudioSessionDelegate* delegate) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = delegate;
}

bool AudioSession::setCategory(const std::string& category) {
    category_ = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    // Counted before the failure check, so refused calls count too. With two failures queued,
    // three calls of setActive(true) return false, false, true and leave the count at 3.
    ++activationCalls_;
    if (failuresLeft_ > 0) {
        --failuresLeft_;
        return false;
    }
    active_ = active;
    return true;
}

void AudioSession::addInterruptionListener(AudioSessionInterruptionListener* listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null and repeated listeners are ignored, so one listener hears an interruption once and a
    // single removal is enough.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void AudioSession::removeInterruptionListener(AudioSessionInterruptionListener* listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void AudioSession::snapshot(AudioSessionDelegate*& delegate,
                            std::vector<AudioSessionInterruptionListener*>& listeners) const {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate = delegate_;
    listeners = listeners_;
}

bool AudioSession::stillListening(AudioSessionInterruptionListener* listener) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Compares pointers without following them, so it may be asked about a listener that was
    // removed and destroyed.
    return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void AudioSession::beginInterruption() {
    interrupted_ = true;
    active_ = false;
    AudioSessionDelegate* delegate;
    std::vector<AudioSessionInterruptionListener*> listeners;
    // The mutex is not recursive: a callback that adds or removes a listener would deadlock if the
    // lock were still held. A listener added during the callbacks is not in this copy and first
    // hears the next event.
    snapshot(delegate, listeners);
    if (delegate) delegate->beginInterruption();
    // A listener may go away while an earlier one hears the interruption.
    for (auto* l : listeners)
        if (stillListening(l)) l->sessionInterruptionBegan();
}

void AudioSession::endInterruption() {
    // active_ is left alone: the session stays inactive after an interruption until someone calls
    // setActive(true).
    interrupted_ = false;
    AudioSessionDelegate* delegate;
    std::vector<AudioSessionInterruptionListener*> listeners;
    snapshot(delegate, listeners);
    if (delegate) delegate->endInterruption();
    for (auto* l : listeners)
        if (stillListening(l)) l->sessionInterruptionEnded();
}

} // namespace host
