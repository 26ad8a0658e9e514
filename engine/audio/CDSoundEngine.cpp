// The sound engine: start-up and tear-down, buffers, source choice, play and gain.
// Sections: Source groups; Buffers; Playing; Gain, mute, enable.
#include "audio/CDSoundEngine.h"

#include <mutex>

#include "audio/CDAsynchBufferLoader.h"
#include "audio/CDPcmFile.h"
#include "audio/CDSoundSource.h"
#include "audio/CDUtilities.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/SizeLimit.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/OperationQueue.h"

namespace sound {

// Plays short sounds, each decoded whole into an OpenAL buffer found by its sound id, through a
// limited pool of sources shared out among groups. Construction opens the device, generates
// buffers and sources and puts all sources in one group; playSound then picks a source from a
// group, attaches the buffer and starts it. soundSourceForSound instead hands out a source that
// stays locked out of that choice until forgetSoundSource. The buffer table is guarded by
// bufferLock_, a recursive mutex because the locked methods call each other and loads also run on
// a queue.
const char* const kCDN_BadAlContext = "kCDN_BadAlContext";

namespace {

// Built on first use, so it is ready whatever the order in which globals of different files are
// initialised.
ge::SizeLimit& maxEffectsBytes() {
    static ge::SizeLimit limit("GE_MAX_EFFECTS_BYTES", kDefaultMaxEffectsBytes);
    return limit;
}

// One rate for the whole process, read when an engine starts up.
std::mutex g_cdMixerRateMutex;
float g_cdMixerRate = 44100.0f;
bool g_cdMixerRateSet = false;

typedef ALvoid (*CDMixerOutputRateProc)(const ALdouble value);

// The platform's mixer-rate call where it exists (looked up once); OpenAL Soft has none, and
// the rate goes into the context attributes instead.
CDMixerOutputRateProc cdMixerOutputRateProc() {
    static CDMixerOutputRateProc proc = reinterpret_cast<CDMixerOutputRateProc>(
        alcGetProcAddress(nullptr, "alcMacOSXMixerOutputRate"));
    return proc;
}

} // namespace

void CDSoundEngine::postBadContextIfNone() {
    // The audio manager answers by making its context current again.
    if (!alcGetCurrentContext()) host::NotificationCenter::defaultCenter().post(kCDN_BadAlContext);
}

// Only stores the rate: an engine that is already running keeps the one it opened its device with.
void CDSoundEngine::setMixerSampleRate(float sampleRate) {
    std::lock_guard<std::mutex> lock(g_cdMixerRateMutex);
    g_cdMixerRate = sampleRate;
    g_cdMixerRateSet = true;
}

CDSoundEngine::CDSoundEngine() {
    // Must come before initOpenAL, whose generateBuffers fills only records that already exist.
    buffers_.resize(kCDInitialBufferTotal);
    if (!initOpenAL()) {
        // The object stays usable: plays are refused and loads fail.
        functioning_ = false;
        return;
    }
    // Until defineSourceGroups is called, group 0 holds every source.
    setUpSourceGroups({sourceTotal_});
    functioning_ = true;
    preMuteGain_ = masterGain();
    mute_ = false;
    enabled_ = true;
    // Some drivers keep gains in a coarser form; callers that fade want to know.
    getGainWorks_ = false;
    if (sourceTotal_ > 0) {
        const ALuint first = sources_[0].sourceId;
        // Zeroed first, so that a 0.7 read back can only come from the second write. The gain left
        // behind does no harm, as both playSound and soundSourceForSound set it again.
        alSourcef(first, AL_GAIN, 0.0f);
        alSourcef(first, AL_GAIN, 0.7f);
        ALfloat read = 0.0f;
        alGetSourcef(first, AL_GAIN, &read);
        getGainWorks_ = read == 0.7f;
    }
}

bool CDSoundEngine::initOpenAL() {
    float rate;
    {
        // The rate is copied out so that the lock is not held while the device opens.
        std::lock_guard<std::mutex> lock(g_cdMixerRateMutex);
        if (!g_cdMixerRateSet) {
            g_cdMixerRate = 44100.0f;
            g_cdMixerRateSet = true;
        }
        rate = g_cdMixerRate;
    }
    if (CDMixerOutputRateProc proc = cdMixerOutputRateProc()) proc(rate);
    device_ = host::AudioDevice::acquire(static_cast<int>(rate));
    // The empty device_ also tells the destructor that there is nothing in OpenAL to delete.
    if (!device_) return false;
    // Buffers and sources are made in the current context, so it has to be set before they are
    // generated.
    alcMakeContextCurrent(device_->context());
    generateBuffers(0, kCDInitialBufferTotal - 1);
    generateSources();
    alGetError();
    return true;
}

// Finds out how many sources the driver grants by asking until one is refused. The usable ones are
// therefore records 0 to sourceTotal_ - 1: if the third request fails, sourceTotal_ is 2. The
// table itself keeps its full length.
void CDSoundEngine::generateSources() {
    sources_.assign(kCDSourceLimit, CDSourceInfo());
    sourceTotal_ = 0;
    alGetError();
    while (sourceTotal_ < kCDSourceLimit) {
        CDSourceInfo& info = sources_[sourceTotal_];
        alGenSources(1, &info.sourceId);
        if (alGetError() != AL_NO_ERROR) break;
        alSourcei(info.sourceId, AL_BUFFER, 0);
        if (alGetError() != AL_NO_ERROR) {
            // Still an OpenAL source: deleted at tear-down with the others.
            alDeleteSources(1, &info.sourceId);
            info.sourceId = 0;
            break;
        }
        info.usable = true;
        ++sourceTotal_;
    }
    for (int i = sourceTotal_; i < kCDSourceLimit; ++i) sources_[i].usable = false;
}

// Takes an inclusive range. A failure marks only its own record, and a later load into that record
// goes through unloadBuffer, which asks for a new name.
void CDSoundEngine::generateBuffers(int start, int end) {
    alGetError();
    for (int i = start; i <= end && i < static_cast<int>(buffers_.size()); ++i) {
        alGenBuffers(1, &buffers_[i].bufferId);
        buffers_[i].bufferState = alGetError() == AL_NO_ERROR ? kCDBufferEmpty : kCDBufferFailed;
    }
}

bool CDSoundEngine::growBuffers(int increment) {
    // Taken before the resize: it is the index of the first new record.
    const int start = bufferTotal();
    try {
        buffers_.resize(buffers_.size() + static_cast<size_t>(increment));
    } catch (const std::bad_alloc&) {
        return false;
    }
    generateBuffers(start, bufferTotal() - 1);
    return true;
}

CDSoundEngine::~CDSoundEngine() {
    // Loaders still running use the buffers: they finish first.
    asynchLoadQueue_.reset();
    // A handed-out source may outlive the engine, so its pointer back is cleared.
    for (CDSoundSource* source : handedOut_) source->engine_ = nullptr;
    handedOut_.clear();
    if (device_) {
        // Our context must be current for our names, whatever another engine did meanwhile.
        alcMakeContextCurrent(device_->context());
        stopAllSounds();
        groups_.clear();
        // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
        // attached to a source.
        for (int i = 0; i < sourceTotal_; ++i) {
            alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &sources_[i].sourceId);
        }
        for (CDBufferInfo& buffer : buffers_) alDeleteBuffers(1, &buffer.bufferId);
        lastErrorCode_ = alGetError();
        // The last holder of the shared device closes it and leaves no context current.
        device_.reset();
    }
}

// [SECTION] Source groups

bool CDSoundEngine::defineSourceGroups(const ge::ValueVector& sourceGroupDefinitions) {
    std::vector<int> counts;
    counts.reserve(sourceGroupDefinitions.size());
    for (const ge::Value& v : sourceGroupDefinitions) {
        const ge::Value::Type type = v.getType();
        const bool number = type == ge::Value::Type::BYTE || type == ge::Value::Type::INT ||
                            type == ge::Value::Type::FLOAT || type == ge::Value::Type::DOUBLE ||
                            type == ge::Value::Type::BOOL;
        // Anything but a number or a bool counts as 0 rather than being dropped, so the groups
        // after it keep their ids: 8, a string, 4 gives groups of 8, 0 and 4 sources.
        counts.push_back(number ? v.asInt() : 0);
    }
    return defineSourceGroups(counts.data(), static_cast<int>(counts.size()));
}

bool CDSoundEngine::defineSourceGroups(const int* sourceGroupDefinitions, int total) {
    if (total < 0 || (total > 0 && !sourceGroupDefinitions)) return false;
    std::vector<int> counts(sourceGroupDefinitions, sourceGroupDefinitions + total);
    // More sources than were generated would name sources that do not exist.
    long sum = 0;
    for (int c : counts) {
        if (c < 0) return false;
        sum += c;
    }
    // All checks come before the first change, so a refused definition leaves the present groups
    // as they were.
    if (sum > sourceTotal_) return false;
    if (!groups_.empty()) {
        // The sources are about to change groups, so whatever they play under the old ones ends
        // here.
        stopAllSounds();
        groups_.clear();
    }
    return setUpSourceGroups(counts);
}

bool CDSoundEngine::setUpSourceGroups(const std::vector<int>& counts) {
    groups_.assign(counts.size(), CDSourceGroup());
    int start = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        CDSourceGroup& group = groups_[i];
        group.totalSources = counts[i];
        group.sourceStatuses.resize(static_cast<size_t>(counts[i]));
        // Each status packs the source index above a lock bit in bit 0. Counts of 2 and 3 give
        // statuses 0, 2 and 4, 6, 8, that is sources 0-1 and 2-4, all unlocked.
        for (int j = 0; j < counts[i]; ++j) group.sourceStatuses[j] = (start + j) << 1;
        start += counts[i];
    }
    return true;
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(groups_.size())) return;
    groups_[sourceGroupId].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(groups_.size())) return;
    groups_[sourceGroupId].silenced = enabled;
    if (enabled) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(groups_.size())) return false;
    return groups_[sourceGroupId].silenced;
}

// Takes turns through the group, starting after the source chosen last, so that an interruptible
// group with every source busy gives up the one picked longest ago. With 3 sources and startIndex
// 2, the third is returned and startIndex becomes 0. When none is free, startIndex stays where it
// was.
int CDSoundEngine::sourceIndexForSourceGroup(int sourceGroupId) {
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(groups_.size()))
        return static_cast<int>(kCDNoFreeSource);
    CDSourceGroup& group = groups_[sourceGroupId];
    if (group.totalSources <= 0) return static_cast<int>(kCDNoFreeSource);
    group.currentIndex = group.startIndex;
    do {
        const int status = group.sourceStatuses[group.currentIndex];
        const int position = group.currentIndex;
        // Advanced before the tests below, because continue in a do-while jumps to the loop
        // condition: one full turn back to startIndex ends the search.
        if (++group.currentIndex >= group.totalSources) group.currentIndex = 0;
        if (status & 1) continue;  // held by a CDSoundSource
        const int sourceIndex = status >> 1;
        // Only a non-interruptible group passes over playing sources; in others playSound cuts the
        // old sound off.
        if (group.nonInterruptible && sourceIsPlaying(sources_[sourceIndex].sourceId)) continue;
        group.startIndex = position + 1 >= group.totalSources ? 0 : position + 1;
        return sourceIndex;
    } while (group.currentIndex != group.startIndex);
    return static_cast<int>(kCDNoFreeSource);
}

// Changes bit 0 and leaves the index alone: source 3 is 6 when free and 7 when locked. Groups
// share no source, so the first match is the only one; a source in no group is ignored.
void CDSoundEngine::lockSource(int sourceIndex, bool lock) {
    for (CDSourceGroup& group : groups_) {
        for (int& status : group.sourceStatuses) {
            if ((status >> 1) == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!functioning_ || sourceGroupId < 0 || sourceGroupId >= static_cast<int>(groups_.size())) return;
    // The shift drops the lock bit, so sources held by a CDSoundSource are stopped as well.
    for (int status : groups_[sourceGroupId].sourceStatuses) alSourceStop(sources_[status >> 1].sourceId);
}

// [SECTION] Buffers

size_t getMaxEffectsBytes() { return maxEffectsBytes().get(); }
void setMaxEffectsBytes(size_t bytes) { maxEffectsBytes().set(bytes); }

// The record's own present size is left out, since the new data replaces it.
bool CDSoundEngine::fitsBesideLoadedEffects(int soundId, size_t bytes) {
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    size_t held = 0;
    for (int i = 0; i < bufferTotal(); ++i)
        if (i != soundId && buffers_[i].bufferState == kCDBufferLoaded) held += static_cast<size_t>(buffers_[i].sizeInBytes);
    const size_t ceiling = getMaxEffectsBytes();
    // Written as a subtraction so that the sum cannot overflow. The first test matters when the
    // ceiling was lowered after loading, as the difference would then wrap. With a ceiling of 100
    // and 70 held, 30 fits and 31 does not.
    return held <= ceiling && bytes <= ceiling - held;
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    const std::string path = CDUtilities::fullPathFromRelativePath(filePath);
    CDPcmData pcm;
    // Decoding happens before bufferLock_ is taken, so other sounds can be played while a long
    // file is read.
    bool read = CDReadPcmFile(path, pcm);
    if (read && !fitsBesideLoadedEffects(soundId, static_cast<size_t>(pcm.size))) {
        ge::logWarning("CDSoundEngine: %s would take the loaded effects past %zu bytes in all (GE_MAX_EFFECTS_BYTES); "
                       "it is refused",
                       path.c_str(), getMaxEffectsBytes());
        read = false;
    }
    // A failed read hands no data, which marks the record failed.
    return loadBufferFromData(soundId, read ? pcm.data.data() : nullptr, pcm.format, pcm.size, pcm.frequency);
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, ALenum format, ALsizei size,
                                       ALsizei freq) {
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    if (soundId < 0 || !functioning_) return false;
    if (soundId >= bufferTotal()) {
        const int missing = soundId + 1 - bufferTotal();
        // Rounds up to whole steps: with a step of 16, 31 missing records grow the table by 32.
        const int increment = (missing + kCDBufferIncrement - 1) / kCDBufferIncrement * kCDBufferIncrement;
        if (!growBuffers(increment)) return false;
    }
    if (!soundData) {
        // A sound loaded earlier under this id can no longer be started either, since playSound
        // asks for kCDBufferLoaded.
        buffers_[soundId].bufferState = kCDBufferFailed;
        return false;
    }
    // A record in use is emptied first, which takes its buffer off any source: OpenAL does not
    // accept new data for a buffer that is attached. Failed records pass through here too and get
    // a fresh name.
    if (buffers_[soundId].bufferState != kCDBufferEmpty && !unloadBuffer(soundId)) return false;
    // OpenAL keeps an error until it is read, so an old one would be blamed on the upload.
    alGetError();
    // OpenAL copies the samples, so the caller may free them on return.
    alBufferData(buffers_[soundId].bufferId, format, soundData, size, freq);
    lastErrorCode_ = alGetError();
    CDBufferInfo& info = buffers_[soundId];
    if (lastErrorCode_ != AL_NO_ERROR) {
        info.bufferState = kCDBufferFailed;
        return false;
    }
    info.format = format;
    info.sizeInBytes = size;
    info.frequencyInHertz = freq;
    info.bufferState = kCDBufferLoaded;
    return true;
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest>& loadRequests) {
    std::lock_guard<std::mutex> lock(asynchLoadLock_);
    asynchLoadProgress_ = 0.0f;
    if (!asynchLoadQueue_) asynchLoadQueue_.reset(new host::OperationQueue());
    // The queued operation shares ownership of the loader and keeps it alive until main() has run.
    // The loader is given this engine, which is why the destructor ends the queue before anything
    // else.
    auto loader = std::make_shared<CDAsynchBufferLoader>(loadRequests, this);
    asynchLoadQueue_->addOperation([loader] { loader->main(); });
}

// Empties a record but leaves it ready for the next load: the buffer is deleted and a new name
// generated at once, so the OpenAL id behind a sound id changes.
bool CDSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    if (soundId < 0 || soundId >= bufferTotal()) return false;
    CDBufferInfo& info = buffers_[soundId];
    alGetError();
    for (int i = 0; i < sourceTotal_; ++i) {
        // Any source still attached would make the deletion below fail, even if it has finished
        // playing.
        if (sources_[i].attachedBufferId != info.bufferId) continue;
        alSourceStop(sources_[i].sourceId);
        alSourcei(sources_[i].sourceId, AL_BUFFER, 0);
        // Forgotten only once OpenAL has let go, so that a later unload tries this source again.
        if (alGetError() == AL_NO_ERROR) sources_[i].attachedBufferId = 0;
    }
    alDeleteBuffers(1, &info.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        info.bufferState = kCDBufferFailed;
        return false;
    }
    alGenBuffers(1, &info.bufferId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        info.bufferState = kCDBufferFailed;
        return false;
    }
    info.bufferState = kCDBufferEmpty;
    return true;
}

bool CDSoundEngine::validateBufferId(int soundId) const {
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    return soundId >= 0 && soundId < bufferTotal() && buffers_[soundId].bufferState == kCDBufferLoaded;
}

float CDSoundEngine::bufferDurationInSeconds(int soundId) const {
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    // The lock is held from this check to the last read, so an unload on another thread cannot
    // come between.
    if (!validateBufferId(soundId)) return -1.0f;
    const CDBufferInfo& info = buffers_[soundId];
    // One over the bytes in a sample frame: 176400 bytes of 16-bit stereo at 44100 Hz give 0.25 *
    // 176400 / 44100 = 1 second. A format outside the four gives 0.
    float factor = 0.0f;
    switch (info.format) {
    case AL_FORMAT_MONO8: factor = 1.0f; break;
    case AL_FORMAT_MONO16: factor = 0.5f; break;
    case AL_FORMAT_STEREO8: factor = 0.5f; break;
    case AL_FORMAT_STEREO16: factor = 0.25f; break;
    }
    return info.frequencyInHertz > 0 ? factor * info.sizeInBytes / info.frequencyInHertz : 0.0f;
}

ALsizei CDSoundEngine::bufferSizeInBytes(int soundId) const {
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    return validateBufferId(soundId) ? buffers_[soundId].sizeInBytes : -1;
}

ALsizei CDSoundEngine::bufferFrequencyInHertz(int soundId) const {
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    return validateBufferId(soundId) ? buffers_[soundId].frequencyInHertz : -1;
}

// [SECTION] Playing

bool CDSoundEngine::sourceIsPlaying(ALuint sourceId) const {
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop) {
    // Held until the source has started, so that a loader cannot replace the buffer between the
    // state check and the play.
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    if (!enabled_ || !functioning_ || soundId < 0 || soundId >= bufferTotal() ||
        buffers_[soundId].bufferState != kCDBufferLoaded)
        return kCDPlayRefused;
    // The two failure values differ: kCDPlayRefused means the sound or group may not play now,
    // kCDNoFreeSource that no source could be had or started.
    if (sourceGroupId < 0 || sourceGroupId >= static_cast<int>(groups_.size())) return kCDNoFreeSource;
    if (groups_[sourceGroupId].silenced) return kCDPlayRefused;
    const int sourceIndex = sourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == static_cast<int>(kCDNoFreeSource)) return kCDNoFreeSource;
    CDSourceInfo& source = sources_[sourceIndex];
    const ALuint buffer = buffers_[soundId].bufferId;
    alGetError();
    // OpenAL refuses to change the buffer of a source that is playing.
    if (sourceIsPlaying(source.sourceId)) alSourceStop(source.sourceId);
    alSourcei(source.sourceId, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source.sourceId, AL_PITCH, pitch);
    alSourcei(source.sourceId, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.sourceId, AL_GAIN, gain);
    // Pan is the x position of the source. OpenAL by default places only mono buffers, so it has
    // no effect on a stereo sound.
    alSource3f(source.sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    // Drops errors from the settings above, such as a pitch out of range: only the play call
    // decides the result.
    alGetError();
    alSourcePlay(source.sourceId);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ == AL_NO_ERROR) {
        // unloadBuffer finds the sources it must detach through this field.
        source.attachedBufferId = buffer;
        return source.sourceId;
    }
    postBadContextIfNone();
    return kCDNoFreeSource;
}

CDSoundSource* CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    const int sourceIndex = sourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex == static_cast<int>(kCDNoFreeSource)) return nullptr;
    auto result =
        ge::RefPtr<CDSoundSource>::adopt(new CDSoundSource(sources_[sourceIndex].sourceId, sourceIndex, this));
    // Locked and registered before the buffer is attached, so that a failure there is undone by
    // the same path as an ordinary release.
    lockSource(sourceIndex, true);
    handedOut_.insert(result.get());
    if (!attachBuffer(result, soundId)) return nullptr;  // dropping the source unlocks it
    // The OpenAL source is reused and still carries the settings of whatever it played before.
    result->setPitch(1.0f);
    result->setPan(0.0f);
    result->setGain(1.0f);
    result->setLooping(false);
    result->autorelease();  // the creation count goes to the pool
    // Gives up the pointer without releasing it. The pool now owns the only count, so a caller who
    // wants to keep the source must retain it.
    return result.detach();
}

bool CDSoundEngine::attachBuffer(CDSoundSource* source, int soundId) {
    std::lock_guard<std::recursive_mutex> lock(bufferLock_);
    // An id outside the table has no buffer to attach.
    if (soundId < 0 || soundId >= bufferTotal()) return false;
    const ALuint sourceId = source->sourceId_;
    // As in playSound, the buffer can be changed only once the source has stopped.
    if (sourceIsPlaying(sourceId)) alSourceStop(sourceId);
    alGetError();
    alSourcei(sourceId, AL_BUFFER, static_cast<ALint>(buffers_[soundId].bufferId));
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) return false;
    sources_[source->sourceIndex_].attachedBufferId = buffers_[soundId].bufferId;
    source->soundId_ = soundId;
    return true;
}

// Undoes what soundSourceForSound did: the source can be chosen by its group again, and the
// destructor no longer reaches for the object.
void CDSoundEngine::forgetSoundSource(CDSoundSource* source) {
    lockSource(source->sourceIndex_, false);
    handedOut_.erase(source);
}

void CDSoundEngine::stopSound(ALuint sourceId) {
    if (functioning_) alSourceStop(sourceId);
}

void CDSoundEngine::pauseSound(ALuint sourceId) {
    if (functioning_) alSourcePause(sourceId);
}

void CDSoundEngine::resumeSound(ALuint sourceId) {
    if (!functioning_) return;
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Playing a source that already plays would restart it from the beginning, and a stopped one
    // would start again, so only paused ones are touched.
    if (state == AL_PAUSED) alSourcePlay(sourceId);
}

void CDSoundEngine::stopAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) stopSound(sources_[i].sourceId);
}

void CDSoundEngine::pauseAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) pauseSound(sources_[i].sourceId);
}

// Sources that were paused one by one through pauseSound resume here as well.
void CDSoundEngine::resumeAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) resumeSound(sources_[i].sourceId);
}

// [SECTION] Gain, mute, enable

float CDSoundEngine::masterGain() const {
    // The listener's gain is 0 while muted, so the gain that unmuting will restore is reported
    // instead.
    if (mute_) return preMuteGain_;
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float gain) {
    // While muted the gain waits for unmuting.
    if (mute_) {
        preMuteGain_ = gain;
        return;
    }
    alListenerf(AL_GAIN, gain);
}

void CDSoundEngine::setMute(bool mute) {
    // A repeated unmute must do nothing: preMuteGain_ does not follow setMasterGain while unmuted,
    // and writing it would bring back an old gain.
    if (mute == mute_) return;
    if (mute) {
        // Read before mute_ is set, as masterGain() would otherwise return the old preMuteGain_
        // and not the listener's gain.
        preMuteGain_ = masterGain();
        mute_ = true;
        alListenerf(AL_GAIN, 0.0f);
    } else {
        mute_ = false;
        alListenerf(AL_GAIN, preMuteGain_);
    }
}

void CDSoundEngine::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    // Enabling again restarts nothing; it only lets playSound accept new sounds.
    if (!enabled_) stopAllSounds();
}

ALCcontext* CDSoundEngine::openALContext() const { return device_ ? device_->context() : nullptr; }

// Points into the table itself. Growing the table may move the records, so the pointer must not be
// kept across a load.
const CDBufferInfo* CDSoundEngine::bufferInfo(int soundId) const {
    return soundId >= 0 && soundId < bufferTotal() ? &buffers_[soundId] : nullptr;
}

const CDSourceInfo* CDSoundEngine::sourceInfo(int sourceIndex) const {
    // The table is empty when start-up failed. Otherwise records past the generated sources can be
    // asked for too, and have usable set to false.
    return sourceIndex >= 0 && sourceIndex < kCDSourceLimit && !sources_.empty() ? &sources_[sourceIndex] : nullptr;
}

// The pointer is good only until defineSourceGroups replaces the groups.
const CDSourceGroup* CDSoundEngine::sourceGroup(int sourceGroupId) const {
    return sourceGroupId >= 0 && sourceGroupId < static_cast<int>(groups_.size()) ? &groups_[sourceGroupId] : nullptr;
}

} // namespace sound
