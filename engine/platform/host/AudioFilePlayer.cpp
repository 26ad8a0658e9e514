// The streaming file player: the decode thread, the buffer queue and the position.
#include "platform/host/AudioFilePlayer.h"

#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/host/AudioDevice.h"
#include "platform/host/ExtAudioFile.h"

namespace host {

namespace {

// Four buffers of 0.1 s: enough to ride over a late round of the decode thread, short enough
// that a seek or a volume change is heard at once.
constexpr int kPlayerQueuedBuffers = 4;
constexpr double kPlayerBufferSeconds = 0.1;
constexpr auto kPlayerServiceInterval = std::chrono::milliseconds(20);

// Makes the shared context current for the calling thread only, so the stream goes on while
// the main thread has no context current (an audio-session interruption), and restores the
// thread's previous one. Without the extension the process-wide current context serves.
class PlayerContextScope {
public:
    explicit PlayerContextScope(ALCcontext* context) {
        static const auto set =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcSetThreadContext"));
        static const auto get =
            reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(alcGetProcAddress(nullptr, "alcGetThreadContext"));
        if (!set || !get || !context) return;
        set_ = set;
        previous_ = get();
        set_(context);
    }
    ~PlayerContextScope() {
        if (set_) set_(previous_);
    }
    PlayerContextScope(const PlayerContextScope&) = delete;
    PlayerContextScope& operator=(const PlayerContextScope&) = delete;

private:
    PFNALCSETTHREADCONTEXTPROC set_ = nullptr;
    ALCcontext* previous_ = nullptr;
};

} // namespace

std::shared_ptr<AudioFilePlayer> AudioFilePlayer::create(const std::string& path, long* error,
                                                         MainThreadDispatch mainThread) {
    long ignored;
    long& err = error ? *error : ignored;
    std::unique_ptr<ExtAudioFile> file = ExtAudioFile::open(path, &err);
    if (!file) return nullptr;
    if (file->fileChannels() < 1 || file->fileChannels() > 2) {
        err = kAudioFilePlayerChannelsError;
        return nullptr;
    }
    ExtAudioClientFormat client;
    client.sampleRate = file->fileSampleRate();
    client.channels = file->fileChannels();
    if ((err = file->setClientFormat(client)) != kExtAudioFileNoError) return nullptr;
    std::shared_ptr<AudioDevice> device = AudioDevice::acquire(44100);
    if (!device) {
        err = kAudioFilePlayerNoOutputError;
        return nullptr;
    }

    std::shared_ptr<AudioFilePlayer> player(new AudioFilePlayer());
    player->path_ = path;
    player->device_ = std::move(device);
    player->channels_ = file->fileChannels();
    player->rate_ = static_cast<int>(file->fileSampleRate());
    player->format_ = player->channels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    player->bufferFrames_ = std::max<int64_t>(1, static_cast<int64_t>(player->rate_ * kPlayerBufferSeconds));
    player->scratch_.resize(static_cast<size_t>(player->bufferFrames_ * player->channels_));
    player->file_ = std::move(file);
    player->mainThread_ = std::move(mainThread);
    {
        PlayerContextScope scope(player->device_->context());
        alGetError();
        alGenSources(1, &player->source_);
        player->buffers_.resize(kPlayerQueuedBuffers);
        alGenBuffers(kPlayerQueuedBuffers, player->buffers_.data());
        if (alGetError() != AL_NO_ERROR) {
            // Half-made: the destructor deletes what was generated.
            err = kAudioFilePlayerNoOutputError;
            return nullptr;
        }
        // Music is not placed in the scene.
        alSourcei(player->source_, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(player->source_, AL_GAIN, 1.0f);
    }
    AudioSession::shared().addInterruptionListener(player.get());
    player->thread_ = std::thread([p = player.get()] { p->run(); });
    err = kExtAudioFileNoError;
    return player;
}

AudioFilePlayer::~AudioFilePlayer() {
    AudioSession::shared().removeInterruptionListener(this);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (!device_) return;
    PlayerContextScope scope(device_->context());
    if (source_) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
    }
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    alGetError();
}

void AudioFilePlayer::run() {
    PlayerContextScope scope(device_->context());
    std::unique_lock<std::mutex> lock(mutex_);
    while (!quit_) {
        wake_.wait_for(lock, kPlayerServiceInterval);
        if (quit_ || !playing_) continue;
        if (!serviceLocked()) continue;
        // The delegate hears it on the main thread; the player may be gone by then.
        std::weak_ptr<AudioFilePlayer> weak = weak_from_this();
        auto tell = [weak] {
            if (auto self = weak.lock())
                if (AudioFilePlayerDelegate* d = self->delegate_) d->audioPlayerDidFinishPlaying(*self, true);
        };
        lock.unlock();
        if (mainThread_)
            mainThread_(tell);
        else
            tell();
        lock.lock();
    }
}

bool AudioFilePlayer::fillBuffer(ALuint buffer) {
    int64_t got = 0;
    bool wrapped = false;
    while (!atEnd_) {
        int64_t read = 0;
        if (file_->read(bufferFrames_, scratch_.data(), &read) != kExtAudioFileNoError) read = 0;
        if (read > 0) {
            got = read;
            break;
        }
        // The end of the file: go round again from frame 0 while loops are left, so the next
        // buffer follows without a gap. A file that gives nothing even from its start ends.
        if (!wrapped && loopsLeft_ != 0 && file_->seek(0) == kExtAudioFileNoError) {
            if (loopsLeft_ > 0) --loopsLeft_;
            readFrame_ = 0;
            wrapped = true;
            continue;
        }
        atEnd_ = true;
    }
    if (got == 0) return false;
    alBufferData(buffer, format_, scratch_.data(), static_cast<ALsizei>(got * channels_ * 2), rate_);
    alSourceQueueBuffers(source_, 1, &buffer);
    queued_.push_back({buffer, readFrame_, got});
    readFrame_ += got;
    return true;
}

void AudioFilePlayer::fillQueue() {
    for (ALuint b : buffers_) {
        const bool inUse =
            std::any_of(queued_.begin(), queued_.end(), [b](const Queued& q) { return q.buffer == b; });
        if (!inUse && !fillBuffer(b)) break;
    }
}

void AudioFilePlayer::flushLocked(int64_t frame) {
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);
    alGetError();
    queued_.clear();
    const int64_t length = file_->lengthFrames();
    frame = std::max<int64_t>(0, std::min(frame, length));
    if (file_->seek(frame) == kExtAudioFileNoError) readFrame_ = frame;
    atEnd_ = false;
}

void AudioFilePlayer::startLocked() {
    if (queued_.empty()) fillQueue();
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && !queued_.empty()) alSourcePlay(source_);
}

int64_t AudioFilePlayer::currentFrameLocked() const {
    if (queued_.empty()) return readFrame_;
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    int64_t left = offset;
    // The offset counts from the oldest buffer still queued, across the loop wrap.
    for (const Queued& q : queued_) {
        if (left < q.frames) return q.startFrame + left;
        left -= q.frames;
    }
    return queued_.back().startFrame + queued_.back().frames;
}

bool AudioFilePlayer::serviceLocked() {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0 && !queued_.empty()) {
        ALuint buffer = queued_.front().buffer;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        queued_.pop_front();
        fillBuffer(buffer);
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return false;
    if (!queued_.empty()) {
        // Starved (the thread came late): carry on with what is queued.
        alSourcePlay(source_);
        return false;
    }
    // The natural end: back to the start of the file with the loops counted afresh, as the
    // platform's player leaves itself.
    playing_ = false;
    loopsLeft_ = loops_;
    flushLocked(0);
    return true;
}

bool AudioFilePlayer::prepareToPlay() {
    std::lock_guard<std::mutex> lock(mutex_);
    PlayerContextScope scope(device_->context());
    if (queued_.empty()) fillQueue();
    return true;
}

bool AudioFilePlayer::play() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        PlayerContextScope scope(device_->context());
        startLocked();
        playing_ = true;
    }
    wake_.notify_all();
    return true;
}

void AudioFilePlayer::pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!playing_) return;
    PlayerContextScope scope(device_->context());
    alSourcePause(source_);
    playing_ = false;
}

void AudioFilePlayer::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    PlayerContextScope scope(device_->context());
    flushLocked(currentFrameLocked());
    playing_ = false;
}

bool AudioFilePlayer::isPlaying() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playing_;
}

double AudioFilePlayer::currentTime() const {
    std::lock_guard<std::mutex> lock(mutex_);
    PlayerContextScope scope(device_->context());
    return static_cast<double>(currentFrameLocked()) / rate_;
}

void AudioFilePlayer::setCurrentTime(double seconds) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        PlayerContextScope scope(device_->context());
        const int64_t frame = std::isfinite(seconds) ? static_cast<int64_t>(std::llround(seconds * rate_)) : 0;
        flushLocked(frame);
        if (playing_) startLocked();
    }
    wake_.notify_all();
}

double AudioFilePlayer::duration() const { return static_cast<double>(file_->lengthFrames()) / rate_; }

float AudioFilePlayer::volume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return volume_;
}

void AudioFilePlayer::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = std::isnan(volume) ? 1.0f : std::max(0.0f, std::min(1.0f, volume));
    PlayerContextScope scope(device_->context());
    alSourcef(source_, AL_GAIN, volume_);
}

int64_t AudioFilePlayer::numberOfLoops() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loops_;
}

void AudioFilePlayer::setNumberOfLoops(int64_t loops) {
    std::lock_guard<std::mutex> lock(mutex_);
    loops_ = loops;
    loopsLeft_ = loops;
    // A reader already at the end goes round again on the next refill.
    if (loopsLeft_ != 0) atEnd_ = false;
}

void AudioFilePlayer::sessionInterruptionBegan() {
    // The platform pauses its playing players when another application takes the audio, and
    // only those hear of the interruption.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!playing_) return;
        interrupted_ = true;
    }
    pause();
    if (delegate_) delegate_->audioPlayerBeginInterruption(*this);
}

void AudioFilePlayer::sessionInterruptionEnded() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!interrupted_) return;
        interrupted_ = false;
    }
    if (delegate_) delegate_->audioPlayerEndInterruption(*this);
}

} // namespace host
