// ge::experimental::AudioEngineImpl: sources, caches, players and the periodic update. Main
// thread; the start functions of waiting players come back from the loader threads through
// the main-thread hand-off.
#include "audio/AudioEngineImpl.h"

#include <AL/alc.h>

#include <cstdio>

#include "audio/AudioCache.h"
#include "audio/AudioEngine.h"
#include "audio/AudioLoaderPool.h"
#include "audio/AudioPlayer.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/MainThreadHandOff.h"
#include "base/Scheduler.h"
#include "platform/host/AudioDevice.h"

namespace ge {
namespace experimental {

namespace {
const char* const kPlay2d = "int ge::experimental::AudioEngineImpl::play2d(const std::string &, bool, float)";
}

AudioEngineImpl::AudioEngineImpl() : alive_(std::make_shared<char>(0)), mainThread_(std::this_thread::get_id()) {}

AudioEngineImpl::~AudioEngineImpl() {
    // The scheduler must never call a destroyed object.
    if (scheduler_) {
        scheduler_->unschedule(GE_SCHEDULE_SELECTOR(AudioEngineImpl::update), this);
        scheduler_ = nullptr;
    }
    alive_.reset();
    // No decoding may run once the sources and caches are gone.
    if (threadPool_) {
        threadPool_->stop();
        threadPool_.reset();
    }
    if (device_) {
        alcMakeContextCurrent(device_->context());
        // Players first: their streaming threads use the sources.
        audioPlayers_.clear();
        if (sourcesGenerated_) {
            for (ALuint source : alSources_) {
                alSourceStop(source);
                alSourcei(source, AL_BUFFER, 0);
            }
            alDeleteSources(kMaxSources, alSources_);
        }
        audioCaches_.clear();
        // The last holder of the shared device leaves no context current.
        device_.reset();
    }
}

bool AudioEngineImpl::init() {
    device_ = host::AudioDevice::acquire(0);
    if (!device_) return false;
    alGetError();
    alcMakeContextCurrent(device_->context());
    alGenSources(kMaxSources, alSources_);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        ge::logWarning("%s:generating sources fail! error = %x", "bool ge::experimental::AudioEngineImpl::init()", error);
        return false;
    }
    sourcesGenerated_ = true;
    for (ALuint source : alSources_) alSourceUsed_[source] = false;
    // The director's scheduler takes the update and, through the hand-off it publishes, the
    // starts from the loaders: it must run before the first decoding does.
    scheduler_ = Director::getInstance()->getScheduler();
    threadPool_.reset(new AudioLoaderPool());
    return true;
}

int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume) {
    if (!device_ || !sourcesGenerated_) return -1;
    // Starts from the loaders and the ends of instances reach the main thread through its
    // queue: without one (after the director's purge) an instance would never start or end.
    if (!MainThreadHandOff::publishedScheduler()) {
        ge::logWarning("%s: no main-thread queue, %s not played", kPlay2d, filePath.c_str());
        return -1;
    }
    bool found = false;
    ALuint alSource = 0;
    for (ALuint source : alSources_) {
        if (!alSourceUsed_[source]) {
            found = true;
            alSource = source;
            break;
        }
    }
    if (!found) return -1;

    std::shared_ptr<AudioCache>& slot = audioCaches_[filePath];
    const bool decode = !slot;
    if (decode) {
        slot = std::make_shared<AudioCache>();
        slot->setFullPath(FileUtils::getInstance()->fullPathForFilename(filePath));
    }
    const std::shared_ptr<AudioCache> cache = slot;

    const int audioID = currentAudioID_;
    std::unique_ptr<AudioPlayer>& player = audioPlayers_[audioID];
    player.reset(new AudioPlayer());
    player->alSource_ = alSource;
    player->loop_ = loop;
    player->volume_ = volume;

    // Inline when the cache is ready; from a loader thread the start goes to the main thread,
    // which owns the player table and the facade's records.
    std::weak_ptr<char> alive = alive_;
    const std::thread::id mainThread = mainThread_;
    // The cache keeps its callbacks, so they must not keep the cache: whoever runs them (the
    // task or this call) holds it meanwhile.
    const std::weak_ptr<AudioCache> weakCache = cache;
    cache->addCallback([this, alive, mainThread, weakCache, audioID] {
        const std::shared_ptr<AudioCache> held = weakCache.lock();
        if (!held) return;
        if (std::this_thread::get_id() == mainThread) {
            startPlayer(held, audioID);
            return;
        }
        // Weak again: a cache kept by a queued start could outlive this object and delete its
        // buffer name in the next engine's context.
        const bool handedOver = MainThreadHandOff::performInMainThread([this, alive, weakCache, audioID] {
            const std::shared_ptr<AudioCache> cache = weakCache.lock();
            if (cache && !alive.expired()) startPlayer(cache, audioID);
        });
        if (!handedOver) {
            // The queue went after play2d: the instance fails like one whose start OpenAL
            // refused. This object outlives the task (its destruction joins the loaders).
            ge::logWarning("%s: no main-thread queue, audio id = %d not started", kPlay2d, audioID);
            std::lock_guard<std::mutex> lock(threadMutex_);
            toRemoveAudioIDs_.push_back(audioID);
        }
    });

    // Queued after the start is registered, so that a new file's first instance always waits
    // for the loader (state 0 until the next tick) however fast the decoding is. The task holds
    // the cache: dropping it meanwhile cannot free it under the task.
    if (decode) threadPool_->addTask([cache] { cache->readDataTask(); });

    alSourceUsed_[alSource] = true;

    if (lazyInitLoop_) {
        lazyInitLoop_ = false;
        scheduler_->schedule(GE_SCHEDULE_SELECTOR(AudioEngineImpl::update), this, 0.05f, false);
    }
    return currentAudioID_++;
}

void AudioEngineImpl::startPlayer(const std::shared_ptr<AudioCache>& cache, int audioID) {
    if (cache->isReady()) {
        AudioPlayer* player = findPlayer(audioID);
        if (!player) return;  // stopped meanwhile
        if (player->play2d(cache)) {
            AudioEngine::markPlaying(audioID);
        } else {
            std::lock_guard<std::mutex> lock(threadMutex_);
            toRemoveAudioIDs_.push_back(audioID);
        }
    } else {
        std::lock_guard<std::mutex> lock(threadMutex_);
        toRemoveCaches_.push_back(cache.get());
        toRemoveAudioIDs_.push_back(audioID);
    }
}

AudioPlayer* AudioEngineImpl::findPlayer(int audioID) const {
    auto it = audioPlayers_.find(audioID);
    return it == audioPlayers_.end() ? nullptr : it->second.get();
}

void AudioEngineImpl::setVolume(int audioID, float volume) {
    AudioPlayer* player = findPlayer(audioID);
    if (!player) return;
    player->volume_ = volume;
    if (player->ready_) {
        alSourcef(player->alSource_, AL_GAIN, volume);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR)
            ge::logWarning("%s: audio id = %d, error = %x", "void ge::experimental::AudioEngineImpl::setVolume(int, float)",
                   audioID, error);
    }
}

void AudioEngineImpl::setLoop(int audioID, bool loop) {
    AudioPlayer* player = findPlayer(audioID);
    if (!player) return;
    if (!player->ready_) {
        player->loop_ = loop;
        return;
    }
    if (player->streamingSource_) {
        player->setLoop(loop);
        return;
    }
    alSourcei(player->alSource_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        ge::logWarning("%s: audio id = %d, error = %x", "void ge::experimental::AudioEngineImpl::setLoop(int, bool)",
               audioID, error);
}

bool AudioEngineImpl::pause(int audioID) {
    return callOnSource(audioID, alSourcePause, "bool ge::experimental::AudioEngineImpl::pause(int)");
}

bool AudioEngineImpl::resume(int audioID) {
    return callOnSource(audioID, alSourcePlay, "bool ge::experimental::AudioEngineImpl::resume(int)");
}

bool AudioEngineImpl::callOnSource(int audioID, void (*call)(ALuint), const char* signature) {
    AudioPlayer* player = findPlayer(audioID);
    if (!player) return false;
    call(player->alSource_);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        ge::logWarning("%s: audio id = %d, error = %x", signature, audioID, error);
        return false;
    }
    return true;
}

bool AudioEngineImpl::stop(int audioID) {
    auto it = audioPlayers_.find(audioID);
    if (it == audioPlayers_.end()) return false;
    const ALuint source = it->second->alSource_;
    const bool started = it->second->ready_;
    // The player goes first: a streaming thread would start a stopped source again.
    audioPlayers_.erase(it);
    bool result = true;
    if (started) {
        alGetError();
        alSourceStop(source);
        const ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            ge::logWarning("%s: audio id = %d, error = %x", "bool ge::experimental::AudioEngineImpl::stop(int)", audioID,
                   error);
            result = false;
        }
    }
    freeSource(source);
    return result;
}

void AudioEngineImpl::stopAll() {
    audioPlayers_.clear();
    if (!sourcesGenerated_) return;
    for (ALuint source : alSources_) {
        alSourceStop(source);
        freeSource(source);
    }
}

void AudioEngineImpl::freeSource(ALuint source) {
    // The next instance on this source may be streamed, and a streamed source that OpenAL
    // loops replays its three queued buffers for ever and never processes one.
    alSourcei(source, AL_BUFFER, 0);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    alSourceUsed_[source] = false;
}

float AudioEngineImpl::getDuration(int audioID) {
    AudioPlayer* player = findPlayer(audioID);
    if (!player || !player->ready_) return -1.0f;
    return player->audioCache_->duration();
}

float AudioEngineImpl::getCurrentTime(int audioID) {
    AudioPlayer* player = findPlayer(audioID);
    if (!player || !player->ready_) return 0.0f;
    if (player->streamingSource_) return player->currentTime();
    float seconds = 0.0f;
    alGetSourcef(player->alSource_, AL_SEC_OFFSET, &seconds);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        ge::logWarning("%s, audio id:%d,error code:%x", "float ge::experimental::AudioEngineImpl::getCurrentTime(int)",
               audioID, error);
    return seconds;
}

bool AudioEngineImpl::setCurrentTime(int audioID, float seconds) {
    static const char* const kSetCurrentTime = "bool ge::experimental::AudioEngineImpl::setCurrentTime(int, float)";
    AudioPlayer* player = findPlayer(audioID);
    if (!player || !player->ready_) return false;
    if (player->streamingSource_) return player->setTime(seconds);
    const AudioCache& cache = *player->audioCache_;
    if (cache.bytesDecoded() != cache.dataSize() &&
        static_cast<double>(cache.sampleRate()) * seconds * cache.bytesPerFrame() >
            static_cast<double>(cache.bytesDecoded())) {
        ge::logWarning("%s: audio id = %d", kSetCurrentTime, audioID);
        return false;
    }
    alSourcef(player->alSource_, AL_SEC_OFFSET, seconds);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) ge::logWarning("%s: audio id = %d, error = %x", kSetCurrentTime, audioID, error);
    return true;
}

void AudioEngineImpl::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback) {
    if (AudioPlayer* player = findPlayer(audioID)) player->finishCallback_ = callback;
}

void AudioEngineImpl::uncache(const std::string& filePath) { audioCaches_.erase(filePath); }

void AudioEngineImpl::uncacheAll() { audioCaches_.clear(); }

bool AudioEngineImpl::finishInstance(int audioID) {
    auto it = audioPlayers_.find(audioID);
    if (it == audioPlayers_.end()) return true;
    const ALuint source = it->second->alSource_;
    const std::function<void(int, const std::string&)> callback = it->second->finishCallback_;
    // Erased before the callback, which may start a new sound on this very source.
    audioPlayers_.erase(it);
    freeSource(source);
    const std::weak_ptr<char> alive = alive_;
    if (callback) {
        const std::string path = AudioEngine::recordFilePath(audioID);
        callback(audioID, path);
        if (alive.expired()) return false;
    }
    AudioEngine::remove(audioID);
    return true;
}

void AudioEngineImpl::update(float) {
    if (threadMutex_.try_lock()) {
        std::vector<int> ids;
        ids.swap(toRemoveAudioIDs_);
        std::vector<AudioCache*> caches;
        caches.swap(toRemoveCaches_);
        threadMutex_.unlock();
        for (AudioCache* failed : caches) {
            for (auto it = audioCaches_.begin(); it != audioCaches_.end(); ++it) {
                if (it->second.get() == failed) {
                    audioCaches_.erase(it);
                    break;
                }
            }
        }
        for (int audioID : ids)
            if (!finishInstance(audioID)) return;
    }

    std::vector<int> ended;
    for (const auto& entry : audioPlayers_) {
        const AudioPlayer& player = *entry.second;
        if (!player.ready_) continue;
        ALint state = 0;
        alGetSourcei(player.alSource_, AL_SOURCE_STATE, &state);
        // A streamed source may run dry before its end; only its thread knows the end.
        if (state == AL_STOPPED && (!player.streamingSource_ || player.reachedEnd())) ended.push_back(entry.first);
    }
    for (int audioID : ended)
        if (!finishInstance(audioID)) return;

    if (audioPlayers_.empty() && !lazyInitLoop_) {
        lazyInitLoop_ = true;
        scheduler_->unschedule(GE_SCHEDULE_SELECTOR(AudioEngineImpl::update), this);
    }
}

int AudioEngineImpl::loaderWorkerCount() const { return threadPool_ ? threadPool_->workerCount() : 0; }

AudioPlayer* AudioEngineImpl::player(int audioID) const { return findPlayer(audioID); }

std::shared_ptr<AudioCache> AudioEngineImpl::cache(const std::string& filePath) const {
    auto it = audioCaches_.find(filePath);
    return it == audioCaches_.end() ? nullptr : it->second;
}

ALuint AudioEngineImpl::source(int audioID) const {
    const AudioPlayer* found = findPlayer(audioID);
    return found ? found->alSource_ : 0;
}

int AudioEngineImpl::freeSourceCount() const {
    int count = 0;
    for (const auto& entry : alSourceUsed_)
        if (!entry.second) ++count;
    return count;
}

} // namespace experimental
} // namespace ge
