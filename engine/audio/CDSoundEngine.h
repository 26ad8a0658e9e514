// sound::CDSoundEngine: the effects engine of the simple audio engine: the shared OpenAL
// device and context, a pool of at most 32 sources dealt out to source groups, and a growable
// table of buffers addressed by sound id. Main thread; loadBufferFromData may also run on a
// loader thread (it takes the buffer-load lock).
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/Value.h"

namespace host {
class AudioDevice;
class OperationQueue;
}

namespace sound {

class CDBufferLoadRequest;
class CDSoundSource;

constexpr int kCDSourceLimit = 32;
constexpr int kCDInitialBufferTotal = 64;
constexpr int kCDBufferIncrement = 16;
// The most decoded bytes the loaded effects hold together: each is bounded by
// GE_MAX_SOUND_BYTES, many of them by this. An effect past it is refused with a line. Setting
// GE_MAX_EFFECTS_BYTES; 0 restores the default (128 MiB).
constexpr size_t kDefaultMaxEffectsBytes = size_t(128) << 20;
size_t getMaxEffectsBytes();
void setMaxEffectsBytes(size_t bytes);
// Results of a play request that gives no source name.
constexpr ALuint kCDPlayRefused = 0xFEEDBAB;   // disabled, not functioning, not loaded, silenced
constexpr ALuint kCDNoFreeSource = 0xFEEDFAC;  // bad group, no source to be had, OpenAL error
enum : int { kCDBufferEmpty = 0, kCDBufferLoaded = 1, kCDBufferFailed = 2 };
// Posted when a play fails with no OpenAL context current.
extern const char* const kCDN_BadAlContext;

struct CDBufferInfo {
    ALuint bufferId = 0;
    int bufferState = kCDBufferEmpty;
    int format = 0;
    ALsizei sizeInBytes = 0;
    ALsizei frequencyInHertz = 0;
};

struct CDSourceInfo {
    bool usable = false;
    ALuint sourceId = 0;
    ALuint attachedBufferId = 0;
};

struct CDSourceGroup {
    int startIndex = 0;    // where the next search starts
    int currentIndex = 0;  // scan position
    int totalSources = 0;
    bool silenced = false;
    bool nonInterruptible = false;
    // Source index << 1, bit 0 set while a CDSoundSource holds that source.
    std::vector<int> sourceStatuses;
};

class CDSoundEngine {
public:
    // For engines made later; 44100 until set.
    static void setMixerSampleRate(float sampleRate);

    // Opens the device and sets up sources, buffers and one group of every source; when no
    // device opens the engine exists but is not functioning.
    CDSoundEngine();
    ~CDSoundEngine();
    CDSoundEngine(const CDSoundEngine&) = delete;
    CDSoundEngine& operator=(const CDSoundEngine&) = delete;

    // Counts per group; an element that is not a number counts as 0.
    bool defineSourceGroups(const ge::ValueVector& sourceGroupDefinitions);
    // False, keeping the old groups, when the counts ask for more sources than there are.
    bool defineSourceGroups(const int* sourceGroupDefinitions, int total);
    unsigned int sourceGroupTotal() const { return static_cast<unsigned int>(groups_.size()); }
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // Inverted on purpose, as callers have always used it: true silences the group and stops
    // its sources, false lets it play again; sourceGroupEnabled reports the silenced flag.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;

    bool loadBuffer(int soundId, const std::string& filePath);
    bool loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size, ALsizei freq);
    // Loads the files on an operation-queue thread of the engine's own (waited for when the
    // engine goes), raising asynchLoadProgress from 0 to 1 and then posting
    // "kCDN_AsynchLoadComplete" on that thread.
    void loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest>& loadRequests);
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId) const;
    float bufferDurationInSeconds(int soundId) const;
    ALsizei bufferSizeInBytes(int soundId) const;
    ALsizei bufferFrequencyInHertz(int soundId) const;

    // The OpenAL source name that plays the sound, or kCDPlayRefused / kCDNoFreeSource.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    // A source of the group held for the caller until it is released (autoreleased), or null.
    CDSoundSource* soundSourceForSound(int soundId, int sourceGroupId);

    void stopSound(ALuint sourceId);
    void pauseSound(ALuint sourceId);
    void resumeSound(ALuint sourceId);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    void stopSourceGroup(int sourceGroupId);

    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const { return mute_; }
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    ALCcontext* openALContext() const;
    ALenum lastErrorCode() const { return lastErrorCode_; }
    bool functioning() const { return functioning_; }
    bool getGainWorks() const { return getGainWorks_; }
    int sourceTotal() const { return sourceTotal_; }
    int bufferTotal() const { return static_cast<int>(buffers_.size()); }
    // Written by the loader thread, read by anyone.
    float asynchLoadProgress() const { return asynchLoadProgress_.load(); }
    void setAsynchLoadProgress(float progress) { asynchLoadProgress_.store(progress); }

    // The records, for inspection; null outside the tables.
    const CDBufferInfo* bufferInfo(int soundId) const;
    const CDSourceInfo* sourceInfo(int sourceIndex) const;
    const CDSourceGroup* sourceGroup(int sourceGroupId) const;

private:
    // The loaded effects but soundId's, with bytes more, stay within GE_MAX_EFFECTS_BYTES.
    bool fitsBesideLoadedEffects(int soundId, size_t bytes);
    friend class CDSoundSource;

    bool initOpenAL();
    void generateSources();
    void generateBuffers(int start, int end);
    bool growBuffers(int increment);
    bool setUpSourceGroups(const std::vector<int>& counts);
    int sourceIndexForSourceGroup(int sourceGroupId);
    bool sourceIsPlaying(ALuint sourceId) const;
    // Attaches the sound's buffer to the source's OpenAL source (stopping it first).
    bool attachBuffer(CDSoundSource* source, int soundId);
    void lockSource(int sourceIndex, bool lock);
    void forgetSoundSource(CDSoundSource* source);
    // A failed play with no context current is a lost context, not a busy source.
    static void postBadContextIfNone();

    std::shared_ptr<host::AudioDevice> device_;
    std::vector<CDBufferInfo> buffers_;
    std::vector<CDSourceInfo> sources_;
    std::vector<CDSourceGroup> groups_;
    int sourceTotal_ = 0;
    float preMuteGain_ = 1.0f;
    // Background loads write the buffer table (and may grow it) while the main thread plays
    // from it, so every path that reads or changes it holds this; recursive because loading
    // unloads and playing validates under it.
    mutable std::recursive_mutex bufferLock_;
    bool mute_ = false;
    bool enabled_ = false;
    bool functioning_ = false;
    bool getGainWorks_ = false;
    ALenum lastErrorCode_ = AL_NO_ERROR;
    std::atomic<float> asynchLoadProgress_{0.0f};
    std::mutex asynchLoadLock_;
    std::unique_ptr<host::OperationQueue> asynchLoadQueue_;
    std::set<CDSoundSource*> handedOut_;  // told when the engine goes first
};

} // namespace sound
