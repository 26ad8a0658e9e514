// ge::experimental::AudioEngine: the instance, path and profile tables and their limits.
// Main thread only.
#include "audio/AudioEngine.h"

#include <algorithm>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "audio/AudioEngineImpl.h"
#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/NumberUtils.h"
#include "base/RefPtr.h"

namespace ge {
namespace experimental {

namespace {

// The engine's own copy of a profile together with its running book-keeping. play2d finds it by
// name, and callers get pointers only to the profile member inside it.
struct AudioProfileRecord {
    AudioProfile profile;
    std::list<int> audioIDs;  // started under it and still live, in start order
    // Clock seconds of the last successful start; 0 means none yet, and the delay check in play2d
    // then lets the first start through.
    double lastPlayTime = 0.0;
};

// What the facade knows of one audio id. It exists from play2d, or from markPlaying if that comes
// first, until the instance is stopped or has finished.
struct AudioInstanceRecord {
    std::string filePath;
    // Not owned: it points into profiles or defaultProfile, and is null for a sound started
    // without a profile.
    AudioProfileRecord* profileRecord = nullptr;
    float volume = 1.0f;
    bool loop = false;
    // Filled by the first getDuration that gets an answer, then reused.
    float duration = AudioEngine::kTimeUnknown;
    int state = AudioEngine::kStateInitialising;
};

// Both the starting value of maxInstances and the highest value setMaxAudioInstance accepts.
constexpr int kMaxInstancesLimit = 32;

struct AudioEngineState {
    RefPtr<AudioEngineImpl> impl;
    int maxInstances = kMaxInstancesLimit;
    std::unordered_map<int, AudioInstanceRecord> instances;
    // The live ids of each path as passed to play2d, so that uncache can stop every sound of a
    // file before its cache goes.
    std::unordered_map<std::string, std::list<int>> pathIDs;
    std::unordered_map<std::string, AudioProfileRecord> profiles;  // nodes: pointers stay valid
    // Null until getDefaultProfile is first called; until then a play2d without a profile has no
    // profile limits at all.
    std::unique_ptr<AudioProfileRecord> defaultProfile;
    // Records forgotten by end: scripts may still hold pointers to their profiles, so they are
    // kept, detached from any sound, for the rest of the process.
    std::vector<std::unique_ptr<AudioProfileRecord>> retiredDefaultProfiles;
    std::vector<decltype(profiles)::node_type> retiredProfiles;
    std::function<void()> stopAllListener;
};

// Never destroyed: an implementation still alive at exit is not torn down among the static
// destructors, after the scheduler it unschedules from and the threads it stops.
AudioEngineState& audioEngineState() {
    static AudioEngineState* state = new AudioEngineState();
    return *state;
}

// The minimum delay between a profile's starts runs on the engine's one clock (virtual under
// --virtual-clock), like every other time of the engine.
double audioEngineNow() { return clockSeconds(); }

// Null for an unknown or finished id. A record also implies a living impl, since records come only
// from an implementation's starts and end clears them; that is why callers use impl unchecked once
// they have one.
AudioInstanceRecord* audioEngineRecord(int audioID) {
    auto& instances = audioEngineState().instances;
    auto it = instances.find(audioID);
    return it == instances.end() ? nullptr : &it->second;
}

// Must run before the record is erased, because the profile outlives it and an id left in audioIDs
// would count against maxInstances for good.
void audioEngineForgetProfileID(AudioInstanceRecord& record, int audioID) {
    if (record.profileRecord) record.profileRecord->audioIDs.remove(audioID);
}

// Pauses (playing -> paused) or resumes (paused -> playing) the id, or every instance for
// kInvalidAudioId; the state changes whatever OpenAL answers.
void audioEngineSwitchState(int audioID, int from, int to) {
    AudioEngineState& s = audioEngineState();
    auto apply = [&](int id, AudioInstanceRecord& record) {
        // An instance still initialising matches neither direction, so pausing it has no effect
        // and it starts playing once decoded.
        if (record.state != from) return;
        if (to == AudioEngine::kStatePaused)
            s.impl->pause(id);
        else
            s.impl->resume(id);
        record.state = to;
    };
    if (audioID != AudioEngine::kInvalidAudioId) {
        if (AudioInstanceRecord* record = audioEngineRecord(audioID)) apply(audioID, *record);
        return;
    }
    for (auto& entry : s.instances) apply(entry.first, entry.second);
}

} // namespace

bool AudioEngine::lazyInit() {
    AudioEngineState& s = audioEngineState();
    if (s.impl) return true;
    s.impl = RefPtr<AudioEngineImpl>::adopt(new AudioEngineImpl());
    if (!s.impl->init()) {
        // Dropping the failed implementation lets the next call try again from the beginning.
        s.impl = nullptr;
        return false;
    }
    return true;
}

void AudioEngine::end() {
    AudioEngineState& s = audioEngineState();
    // The handle is empty before the implementation goes: its destructor must not find itself.
    s.impl = nullptr;
    // The records and the profiles' id lists name ids of the implementation just gone.
    if (s.defaultProfile) {
        s.defaultProfile->audioIDs.clear();
        s.retiredDefaultProfiles.push_back(std::move(s.defaultProfile));
    }
    s.instances.clear();
    s.pathIDs.clear();
    while (!s.profiles.empty()) {
        // extract moves the map node without copying the record, so a profile pointer handed out
        // earlier keeps its address. A later profile of the same name gets a new record, with no
        // earlier start to delay it.
        s.retiredProfiles.push_back(s.profiles.extract(s.profiles.begin()));
        s.retiredProfiles.back().mapped().audioIDs.clear();
    }
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile) {
    if (!lazyInit()) return kInvalidAudioId;
    if (!FileUtils::getInstance()->isFileExist(filePath)) return kInvalidAudioId;
    AudioEngineState& s = audioEngineState();

    AudioProfileRecord* profileRecord = s.defaultProfile.get();
    // Compared by address: passing the pointer from getDefaultProfile selects the default record
    // itself instead of making a named copy of it.
    if (profile && (!s.defaultProfile || profile != &s.defaultProfile->profile)) {
        // The limits are copied at every call, even one refused below, so the values passed last
        // govern all sounds under that name, including those already playing.
        profileRecord = &s.profiles[profile->name];
        profileRecord->profile.name = profile->name;
        profileRecord->profile.maxInstances = profile->maxInstances;
        profileRecord->profile.minDelay = profile->minDelay;
    }

    // Paused and initialising instances count too, as each has a record.
    if (static_cast<int>(s.instances.size()) >= s.maxInstances) {
        logWarning("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return kInvalidAudioId;
    }
    if (profileRecord) {
        // With maxInstances 2 and two live ids the third start is refused; it succeeds once one of
        // them has been stopped or has finished.
        if (profileRecord->profile.maxInstances != 0 &&
            profileRecord->audioIDs.size() >= profileRecord->profile.maxInstances) {
            logWarning("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
            return kInvalidAudioId;
        }
        if (profileRecord->profile.minDelay > 0.0001) {
            const double now = audioEngineNow();
            // The bound is inclusive: with minDelay 0.5 and a last start at 10.0, a call at 10.5
            // is refused and one at 10.6 passes. Refused calls leave lastPlayTime alone, so
            // repeated attempts do not extend the wait.
            if (profileRecord->lastPlayTime > 0.0001 &&
                now - profileRecord->lastPlayTime <= profileRecord->profile.minDelay) {
                logWarning("Fail to play %s cause by limited minimum delay", filePath.c_str());
                return kInvalidAudioId;
            }
        }
    }

    volume = std::min(1.0f, std::max(0.0f, volume));
    const int audioID = s.impl->play2d(filePath, loop, volume);
    // Nothing has been recorded yet, so a start the implementation refuses uses up neither an
    // instance slot nor the profile's delay.
    if (audioID == kInvalidAudioId) return kInvalidAudioId;

    s.pathIDs[filePath].push_back(audioID);
    // The record may exist already: a file decoded before starts playing inside play2d.
    auto made = s.instances.emplace(audioID, AudioInstanceRecord());
    // emplace leaves an existing record untouched, so a playing state set by markPlaying survives;
    // a new record begins as initialising.
    AudioInstanceRecord& record = made.first->second;
    record.volume = volume;
    record.loop = loop;
    record.filePath = filePath;
    if (profileRecord) {
        profileRecord->lastPlayTime = audioEngineNow();
        profileRecord->audioIDs.push_back(audioID);
    }
    record.profileRecord = profileRecord;
    return audioID;
}

void AudioEngine::setLoop(int audioID, bool loop) {
    AudioInstanceRecord* record = audioEngineRecord(audioID);
    if (!record || record->loop == loop) return;
    audioEngineState().impl->setLoop(audioID, loop);
    record->loop = loop;
}

bool AudioEngine::isLoop(int audioID) {
    if (AudioInstanceRecord* record = audioEngineRecord(audioID)) return record->loop;
    logWarning("AudioEngine::isLoop-->The audio instance %d is non-existent", audioID);
    return false;
}

void AudioEngine::setVolume(int audioID, float volume) {
    AudioInstanceRecord* record = audioEngineRecord(audioID);
    if (!record) return;
    volume = std::min(1.0f, std::max(0.0f, volume));
    // Compared after clamping, so asking for 1.5 when the volume is already 1.0 does not reach
    // OpenAL.
    if (record->volume == volume) return;
    audioEngineState().impl->setVolume(audioID, volume);
    record->volume = volume;
}

float AudioEngine::getVolume(int audioID) {
    if (AudioInstanceRecord* record = audioEngineRecord(audioID)) return record->volume;
    logWarning("AudioEngine::getVolume-->The audio instance %d is non-existent", audioID);
    return 0.0f;
}

void AudioEngine::pause(int audioID) { audioEngineSwitchState(audioID, kStatePlaying, kStatePaused); }

void AudioEngine::pauseAll() { audioEngineSwitchState(kInvalidAudioId, kStatePlaying, kStatePaused); }

void AudioEngine::resume(int audioID) { audioEngineSwitchState(audioID, kStatePaused, kStatePlaying); }

void AudioEngine::resumeAll() { audioEngineSwitchState(kInvalidAudioId, kStatePaused, kStatePlaying); }

void AudioEngine::stop(int audioID) {
    if (!audioEngineRecord(audioID)) return;
    // The implementation drops the player first, and its stop makes no call to the finish
    // callback; remove then clears the id from the three tables here.
    audioEngineState().impl->stop(audioID);
    remove(audioID);
}

void AudioEngine::stopAll() {
    AudioEngineState& s = audioEngineState();
    if (s.stopAllListener) s.stopAllListener();
    if (!s.impl) return;
    s.impl->stopAll();
    // Profiles survive stopAll, so their id lists are emptied one by one; their lastPlayTime stays
    // and the minimum delay still applies to the next start.
    for (auto& entry : s.instances) audioEngineForgetProfileID(entry.second, entry.first);
    s.pathIDs.clear();
    s.instances.clear();
}

void AudioEngine::uncache(const std::string& filePath) {
    AudioEngineState& s = audioEngineState();
    auto it = s.pathIDs.find(filePath);
    if (it != s.pathIDs.end()) {
        const std::list<int> ids = it->second;
        for (int audioID : ids) {
            // Sounds of the file are stopped before the implementation forgets the cache, so none
            // goes on playing from it.
            s.impl->stop(audioID);
            auto record = s.instances.find(audioID);
            if (record != s.instances.end()) {
                audioEngineForgetProfileID(record->second, audioID);
                s.instances.erase(record);
            }
        }
        s.pathIDs.erase(filePath);
    }
    if (s.impl) s.impl->uncache(filePath);
}

void AudioEngine::uncacheAll() {
    AudioEngineState& s = audioEngineState();
    if (!s.impl) return;
    // Goes through the public stopAll, so the listener hears of this too, though only when an
    // implementation exists.
    stopAll();
    s.impl->uncacheAll();
}

float AudioEngine::getDuration(int audioID) {
    AudioInstanceRecord* record = audioEngineRecord(audioID);
    if (!record || record->state == kStateInitialising) return kTimeUnknown;
    // The implementation answers kTimeUnknown while its player is not ready; that answer is not
    // final, and the next call asks again.
    if (record->duration == kTimeUnknown) record->duration = audioEngineState().impl->getDuration(audioID);
    return record->duration;
}

bool AudioEngine::setCurrentTime(int audioID, float seconds) {
    AudioInstanceRecord* record = audioEngineRecord(audioID);
    if (!record || record->state == kStateInitialising) return false;
    return audioEngineState().impl->setCurrentTime(audioID, seconds);
}

float AudioEngine::getCurrentTime(int audioID) {
    AudioInstanceRecord* record = audioEngineRecord(audioID);
    if (!record || record->state == kStateInitialising) return 0.0f;
    return audioEngineState().impl->getCurrentTime(audioID);
}

int AudioEngine::getState(int audioID) {
    AudioInstanceRecord* record = audioEngineRecord(audioID);
    return record ? record->state : kStateError;
}

void AudioEngine::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback) {
    if (audioEngineRecord(audioID)) audioEngineState().impl->setFinishCallback(audioID, callback);
}

int AudioEngine::getMaxAudioInstance() { return audioEngineState().maxInstances; }

bool AudioEngine::setMaxAudioInstance(int maxInstances) {
    // Lowering the maximum stops nothing: with 10 live instances and a new maximum of 4, starts
    // are refused until fewer than 4 remain.
    if (maxInstances < 1 || maxInstances > kMaxInstancesLimit) return false;
    audioEngineState().maxInstances = maxInstances;
    return true;
}

AudioProfile* AudioEngine::getProfile(int audioID) {
    AudioInstanceRecord* record = audioEngineRecord(audioID);
    // The pointer leads to the engine's own copy, so changing its limits affects later starts
    // under that profile.
    return record && record->profileRecord ? &record->profileRecord->profile : nullptr;
}

AudioProfile* AudioEngine::getProfile(const std::string& profileName) {
    auto& profiles = audioEngineState().profiles;
    auto it = profiles.find(profileName);
    return it == profiles.end() ? nullptr : &it->second.profile;
}

AudioProfile* AudioEngine::getDefaultProfile() {
    AudioEngineState& s = audioEngineState();
    // Created with both limits at 0, so it refuses nothing until the caller changes it. Sounds
    // started earlier without a profile are not added to it.
    if (!s.defaultProfile) s.defaultProfile.reset(new AudioProfileRecord());
    return &s.defaultProfile->profile;
}

void AudioEngine::remove(int audioID) {
    AudioEngineState& s = audioEngineState();
    auto it = s.instances.find(audioID);
    if (it == s.instances.end()) return;
    // The profile and path lists are cleaned through the record, so it is erased last. An unknown
    // id returns above, which makes a repeated removal harmless.
    audioEngineForgetProfileID(it->second, audioID);
    auto path = s.pathIDs.find(it->second.filePath);
    if (path != s.pathIDs.end()) path->second.remove(audioID);
    s.instances.erase(it);
}

void AudioEngine::setStopAllListener(std::function<void()> listener) {
    audioEngineState().stopAllListener = std::move(listener);
}

AudioEngineImpl* AudioEngine::implementation() { return audioEngineState().impl; }

void AudioEngine::markPlaying(int audioID) {
    // Indexing creates the record when the start happens inside impl->play2d, before the facade
    // has stored one; play2d then fills in the rest.
    audioEngineState().instances[audioID].state = kStatePlaying;
}

std::string AudioEngine::recordFilePath(int audioID) {
    AudioInstanceRecord* record = audioEngineRecord(audioID);
    // Returned by value: finishInstance passes it to a callback that may itself remove the record.
    return record ? record->filePath : std::string();
}

} // namespace experimental
} // namespace ge
