// host::MovieDecoder: the FFmpeg side of the movie player. The worker owns every FFmpeg object;
// the queues and the status are shared with the main thread under one mutex.
#include "platform/host/MovieDecoder.h"

#include "base/Log.h"
#include "platform/host/ExtAudioFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace host {

namespace {

// Decodes a movie on a worker thread into short queues of RGBA pictures and 16-bit stereo sound,
// which the owner takes by time. The worker opens the source, publishes the outcome, then repeats:
// wait until a queue runs low, do one session step without the lock, call the wake function.
// Taking, seeking and closing change the shared state under the mutex and signal the condition
// variable. Two atomics stay outside the mutex for the callback that FFmpeg runs during blocking
// reads. A movie in memory uses the same session on the caller's thread and merely counts
// pictures.
const char kFileScheme[] = "file://";

double monotonicSeconds() {
    using namespace std::chrono;
    // The steady clock is not moved by changes to the system time, so a clock adjustment cannot
    // look like a stalled read.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return text;
}

// FFmpeg's own messages go nowhere: the player logs one line of its own for a movie that fails.
// No allocation of it may pass the ceiling, so a header stating gigabytes fails the movie
// instead of reserving them.
void prepareLibraries() {
    // Both settings apply to the whole process, so they are made once, before the first session
    // opens anything.
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_level(AV_LOG_QUIET);
        av_max_alloc(MovieDecoder::kMaxAllocationBytes);
    });
}

// The containers a movie of the client comes in; any other file is no movie, whatever a
// demuxer would make of it (a picture, a playlist naming other files, a subtitle).
constexpr const char* kMovieContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpegts,ogg,wav,mp3,aac,yuv4mpegpipe";

} // namespace

// State shared by a decoder and its thread. The mutex guards wake and the fields from status to
// stopping. The url is set before the thread starts and is only read afterwards; the memory fields
// and picturesMade belong to whichever thread runs the session.
struct MovieDecoder::Worker {
    std::string url;
    std::function<void()> wake;

    mutable std::mutex mutex;
    std::condition_variable changed;
    Status status = Status::Opening;
    std::string error;
    Info info;
    std::deque<VideoFrame> frames;
    std::deque<AudioChunk> audio;
    double audioQueued = 0;  // seconds of sound in audio
    bool seekPending = false;
    double seekTo = 0;
    uint64_t takes = 0;  // counts what the main thread took
    bool stopping = false;

    // Says the same as stopping, but can be read without the mutex from the interrupt callback in
    // the middle of an FFmpeg call.
    std::atomic<bool> stop{false};
    std::atomic<double> readStarted{0};  // when the blocking call in progress began, 0 none

    // A movie in memory (the fuzz target): decoded on the caller's thread, outputs only counted.
    const uint8_t* memory = nullptr;
    size_t memorySize = 0;
    size_t memoryAt = 0;
    int picturesMade = 0;

    bool synchronous() const { return memory != nullptr; }
    void notify() {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The function is copied under the lock and called after it is released, so it may
            // call back into the decoder's locking methods without a deadlock.
            call = wake;
        }
        changed.notify_all();
        if (call) call();
    }
    void pushFrame(VideoFrame frame) {
        ++picturesMade;
        if (synchronous()) return;
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(std::move(frame));
    }
    void pushAudio(AudioChunk chunk) {
        if (synchronous()) return;
        std::lock_guard<std::mutex> lock(mutex);
        // Samples are interleaved left and right, so 2048 of them are 1024 moments of sound. The
        // length is added before the move below empties the chunk.
        audioQueued += static_cast<double>(chunk.samples.size() / 2) / kSampleRate;
        audio.push_back(std::move(chunk));
    }
};

namespace {

// FFmpeg polls this during blocking calls; a non-zero answer aborts the call with AVERROR_EXIT. A
// readStarted of 0 means that no call is being timed, so just the stop flag counts then.
int interruptRead(void* opaque) {
    auto* worker = static_cast<MovieDecoder::Worker*>(opaque);
    if (worker->stop.load()) return 1;
    const double started = worker->readStarted.load();
    return started > 0 && monotonicSeconds() - started > MovieDecoder::kStallSeconds ? 1 : 0;
}

int readMemory(void* opaque, uint8_t* buffer, int size) {
    auto* worker = static_cast<MovieDecoder::Worker*>(opaque);
    // Cannot wrap: reads advance memoryAt by at most what is left, and seekMemory refuses
    // positions past the end.
    const size_t left = worker->memorySize - worker->memoryAt;
    if (left == 0) return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(size));
    std::memcpy(buffer, worker->memory + worker->memoryAt, n);
    worker->memoryAt += n;
    return static_cast<int>(n);
}

int64_t seekMemory(void* opaque, int64_t offset, int whence) {
    auto* worker = static_cast<MovieDecoder::Worker*>(opaque);
    const int64_t size = static_cast<int64_t>(worker->memorySize);
    // A query for the length that must not move the position.
    if (whence == AVSEEK_SIZE) return size;
    int64_t at = offset;
    // AVSEEK_FORCE is a flag bit that may be added to whence, so it is masked off before the
    // comparison.
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) at += static_cast<int64_t>(worker->memoryAt);
    else if ((whence & ~AVSEEK_FORCE) == SEEK_END) at += size;
    // A position equal to the size is allowed; the next read then reports the end.
    if (at < 0 || at > size) return AVERROR(EINVAL);
    worker->memoryAt = static_cast<size_t>(at);
    return at;
}

// One opened movie: the demuxer, the two decoders and the converters.
class Session {
public:
    explicit Session(MovieDecoder::Worker& worker) : worker_(worker) {}
    // Also cleans up after an open that stopped halfway, when some members are still null. The
    // demuxer goes before the I/O context it reads through, and closing it leaves that context
    // alone because it was marked as custom. The buffer is freed through io_, since FFmpeg may
    // have replaced the one first allocated.
    ~Session() {
        clearPackets();
        avcodec_free_context(&video_);
        avcodec_free_context(&audio_);
        if (format_) avformat_close_input(&format_);
        if (io_) {
            av_freep(&io_->buffer);
            avio_context_free(&io_);
        }
        sws_freeContext(scaler_);
        swr_free(&resampler_);
        av_packet_free(&packet_);
        av_frame_free(&frame_);
    }

    bool open(MovieDecoder::Info* info, std::string* why);
    // More: call again; Idle: nothing to do until the main thread takes something.
    enum class Step { More, Idle, End, Fail };
    Step step(bool needVideo, bool needAudio, std::string* why);
    void seek(double time);

private:
    Step readPacket(std::string* why);
    Step decodeQueued(std::deque<AVPacket*>& queue, AVCodecContext* context, bool isVideo, std::string* why);
    void dropFront(std::deque<AVPacket*>& queue);
    void clearPackets();
    bool openDecoder(int index, AVCodecContext** context);
    bool decode(AVCodecContext* context, const AVPacket* packet, bool isVideo, std::string* why);
    void takeVideo();
    void takeAudio();
    double seconds(int64_t ts, int index) const;
    // Ends the span that startBlocking() began and tells whether the call succeeded. Leaving
    // readStarted set would let the interrupt callback count time spent outside the call as a
    // stall.
    bool blocking(int result) { worker_.readStarted = 0; return result >= 0; }
    void startBlocking() { worker_.readStarted = monotonicSeconds(); }

    MovieDecoder::Worker& worker_;
    AVFormatContext* format_ = nullptr;
    AVIOContext* io_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    SwsContext* scaler_ = nullptr;
    std::vector<uint8_t> scaled_;  // the scaler's padded rows
    SwrContext* resampler_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    double frameDuration_ = 1.0 / 25;
    double lastVideoTime_ = -1;
    double skipUntil_ = -1;  // after a seek: output before this time is dropped
    int decodeErrors_ = 0;
    int outputs_ = 0;
    // Packets read ahead of their decoding, so a stream the file holds far ahead of the other
    // can be reached without decoding the other's pictures ahead; bounded in bytes.
    std::deque<AVPacket*> videoPackets_;
    std::deque<AVPacket*> audioPackets_;
    // Payload bytes of both packet queues together; whatever adds or removes a packet must adjust
    // it.
    size_t queuedBytes_ = 0;
    bool inputEnded_ = false;
    bool videoFlushed_ = false;
    bool audioFlushed_ = false;
};

// 16u << 20 is 16,777,216 bytes. The limit is soft: step() tests it before a read and drops one
// packet at a time, so the total can go past it.
constexpr size_t kMaxQueuedPacketBytes = 16u << 20;

// Fills info and leaves the session ready for step(). On failure it sets the reason and returns
// false, and whatever was already made stays in the members for the destructor. One usable stream
// is enough, so a movie may end up with pictures alone or sound alone.
bool Session::open(MovieDecoder::Info* info, std::string* why) {
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    format_ = avformat_alloc_context();
    if (!packet_ || !frame_ || !format_) {
        *why = "out of memory";
        return false;
    }
    // Set before the open, so that connecting and probing can be interrupted too.
    format_->interrupt_callback.callback = interruptRead;
    format_->interrupt_callback.opaque = &worker_;
    AVDictionary* options = nullptr;
    std::string target;
    if (worker_.synchronous()) {
        constexpr int kBufferSize = 4096;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
        io_ = buffer ? avio_alloc_context(buffer, kBufferSize, 0, &worker_, readMemory, nullptr, seekMemory) : nullptr;
        if (!io_) {
            // Without a context nothing owns the buffer yet, so it is freed here; av_free accepts
            // null for the case where the buffer itself could not be had.
            av_free(buffer);
            *why = "out of memory";
            return false;
        }
        format_->pb = io_;
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Nothing it names may be opened beside it.
        av_dict_set(&options, "protocol_whitelist", "none", 0);
    } else if (worker_.url.compare(0, sizeof(kFileScheme) - 1, kFileScheme) == 0) {
        // "file:" keeps a colon in the path from naming a protocol.
        target = "file:" + worker_.url.substr(sizeof(kFileScheme) - 1);
        av_dict_set(&options, "protocol_whitelist", "file", 0);
    } else {
        // A network movie may only pull from the network, never a local file it names.
        target = worker_.url;
        av_dict_set(&options, "protocol_whitelist", "http,https,tcp,tls,crypto", 0);
        av_dict_set(&options, "tls_verify", "1", 0);
        // The option counts in microseconds, hence the factor of 1e6.
        av_dict_set_int(&options, "rw_timeout", static_cast<int64_t>(MovieDecoder::kStallSeconds * 1e6), 0);
    }
    av_dict_set(&options, "format_whitelist", kMovieContainers, 0);
    startBlocking();
    int result = avformat_open_input(&format_, target.empty() ? nullptr : target.c_str(), nullptr, &options);
    // The open hands back a dictionary of the entries it did not use, which has to be freed
    // whether or not it succeeded.
    av_dict_free(&options);
    if (!blocking(result)) {
        format_ = nullptr;  // freed by the failed open
        *why = result == AVERROR_EXIT ? "the source did not answer" : "cannot open it (" + avError(result) + ")";
        return false;
    }
    startBlocking();
    result = avformat_find_stream_info(format_, nullptr);
    if (!blocking(result)) {
        *why = "cannot read its streams (" + avError(result) + ")";
        return false;
    }
    videoIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Passing the picture's stream as the related one makes FFmpeg prefer sound from the same
    // programme.
    audioIndex_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    // A stream whose decoder cannot be opened counts as absent, and the other one can still play.
    if (videoIndex_ >= 0 && !openDecoder(videoIndex_, &video_)) videoIndex_ = -1;
    if (audioIndex_ >= 0 && !openDecoder(audioIndex_, &audio_)) audioIndex_ = -1;
    if (videoIndex_ < 0 && audioIndex_ < 0) {
        *why = "no picture or sound in it can be decoded";
        return false;
    }
    if (videoIndex_ >= 0) {
        const AVStream* stream = format_->streams[videoIndex_];
        const AVRational rate = stream->avg_frame_rate;
        // A believable average rate replaces the default of 1/25 s: 50 frames a second give 0.02.
        // Rates of 0.5 or less and of 1000 or more are ignored.
        if (rate.num > 0 && rate.den > 0 && av_q2d(rate) > 0.5 && av_q2d(rate) < 1000) frameDuration_ = 1 / av_q2d(rate);
        int w = video_->width, h = video_->height;
        if (w <= 0 || h <= 0) {
            *why = "its picture has no size";
            return false;
        }
        // Scales the longer side down to the limit and never enlarges. If the limit were 1000, a
        // picture of 2000 x 1 would get a factor of 0.5 and a height truncated to 0, which the max
        // turns into 1. takeVideo() repeats this sum for each frame, so the two must stay alike.
        const double shrink = std::min(1.0, static_cast<double>(MovieDecoder::kMaxPictureSide) / std::max(w, h));
        info->width = std::max(1, static_cast<int>(w * shrink));
        info->height = std::max(1, static_cast<int>(h * shrink));
        info->hasVideo = true;
    }
    if (audioIndex_ >= 0) {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // The converter sizes its filter by the rates' ratio: a header's 536 MHz costs 823 MB.
        const bool playable = isPlayableSampleRate(audio_->sample_rate);
        if (!playable)
            ge::logWarning("MovieDecoder: %s: a sound rate of %d Hz is outside the %.0f to %.0f Hz the output plays; "
                           "the sound is left out",
                           worker_.url.empty() ? "(memory)" : worker_.url.c_str(), audio_->sample_rate,
                           kMinPlayableSampleRate, kMaxPlayableSampleRate);
        // The rate is tested first, so no converter is built for a refused one. The output is
        // interleaved 16-bit stereo at kSampleRate. If any part fails, decoder and index are
        // cleared together, and the rest of the session then treats the movie as silent.
        if (!playable ||
            swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, MovieDecoder::kSampleRate,
                                &audio_->ch_layout, audio_->sample_fmt, audio_->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler_) < 0) {
            swr_free(&resampler_);
            avcodec_free_context(&audio_);
            audioIndex_ = -1;
            if (videoIndex_ < 0) {
                *why = "its sound cannot be converted";
                return false;
            }
        }
        info->hasAudio = audioIndex_ >= 0;
    }
    // The container gives its length in units of AV_TIME_BASE, so 2,500,000 becomes 2.5 seconds.
    // An unknown length leaves info->duration as it was.
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        info->duration = static_cast<double>(format_->duration) / AV_TIME_BASE;
    return true;
}

// Stores the decoder through context only once it is fully open, so after a failure the caller's
// pointer is still null.
bool Session::openDecoder(int index, AVCodecContext** context) {
    const AVCodecParameters* parameters = format_->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return false;
    AVCodecContext* made = avcodec_alloc_context3(codec);
    if (!made) return false;
    // One thread per decoder: a movie beside the game must not take every core.
    made->thread_count = 1;
    if (avcodec_parameters_to_context(made, parameters) < 0 || avcodec_open2(made, codec, nullptr) < 0) {
        avcodec_free_context(&made);
        return false;
    }
    *context = made;
    return true;
}

double Session::seconds(int64_t ts, int index) const {
    const AVStream* stream = format_->streams[index];
    // Counts from the stream's own first timestamp. With a start of 9000 and a time base of
    // 1/90000, a timestamp of 99000 becomes 1.0 second.
    if (stream->start_time != AV_NOPTS_VALUE) ts -= stream->start_time;
    return static_cast<double>(ts) * av_q2d(stream->time_base);
}

// Does one small piece of work, a packet decoded or read, so the caller can look for a stop or a
// seek between calls. Packets already queued for a wanted stream go before new reads.
Session::Step Session::step(bool needVideo, bool needAudio, std::string* why) {
    if (needVideo && video_ && !videoPackets_.empty()) return decodeQueued(videoPackets_, video_, true, why);
    if (needAudio && audio_ && !audioPackets_.empty()) return decodeQueued(audioPackets_, audio_, false, why);
    // Getting here with needVideo set means the picture queue is empty, so the queued bytes are
    // all sound; with only sound wanted it is the reverse. That is why the choice of queue below
    // rests on needVideo alone.
    if (!inputEnded_) {
        // Interleaving far beyond the bound: the stream not wanted now gives way.
        if (queuedBytes_ > kMaxQueuedPacketBytes) dropFront(needVideo ? audioPackets_ : videoPackets_);
        return readPacket(why);
    }
    // The input ended: what each decoder still holds comes out once its packets are done.
    if (video_ && !videoFlushed_ && videoPackets_.empty()) {
        // Sending a null packet makes the decoder give out the frames it still holds. The flag
        // limits this to once, until a seek clears it.
        videoFlushed_ = true;
        return decode(video_, nullptr, true, why) ? Step::More : Step::Fail;
    }
    if (audio_ && !audioFlushed_ && audioPackets_.empty()) {
        audioFlushed_ = true;
        return decode(audio_, nullptr, false, why) ? Step::More : Step::Fail;
    }
    // What is left belongs to a stream whose output queue is full for now, so decoding waits until
    // something is taken.
    if (!videoPackets_.empty() || !audioPackets_.empty()) return Step::Idle;
    if (outputs_ == 0) {
        *why = "nothing in it could be decoded";
        return Step::Fail;
    }
    return Step::End;
}

// Reads one packet and files it under its stream. Reaching the end of the input returns More,
// because queued packets and the decoders may still have output to give.
Session::Step Session::readPacket(std::string* why) {
    startBlocking();
    const int result = av_read_frame(format_, packet_);
    worker_.readStarted = 0;
    if (result == AVERROR(EAGAIN)) return Step::More;
    if (result < 0) {
        // A read broken off by closing is not an error of the movie, so it does not set a reason.
        if (result == AVERROR_EXIT && worker_.stop.load()) return Step::End;
        // Some formats report a different error when the data runs out. If the I/O context is at
        // its end and has no error of its own, that counts as a normal end, and a file cut short
        // plays as far as it goes.
        if (result != AVERROR_EOF && !(format_->pb && avio_feof(format_->pb) && !format_->pb->error)) {
            *why = result == AVERROR_EXIT ? "the stream stalled" : "cannot read it (" + avError(result) + ")";
            return Step::Fail;
        }
        inputEnded_ = true;
        return Step::More;
    }
    std::deque<AVPacket*>* queue = nullptr;
    // Packets of other streams, or of one whose decoder was given up, find no queue and are
    // released below.
    if (packet_->stream_index == videoIndex_ && video_) queue = &videoPackets_;
    else if (packet_->stream_index == audioIndex_ && audio_) queue = &audioPackets_;
    if (queue) {
        // The clone holds its own reference to the data, so packet_ can be released and reused for
        // the next read. If cloning fails, just this packet is lost.
        AVPacket* kept = av_packet_clone(packet_);
        if (kept) {
            queuedBytes_ += static_cast<size_t>(std::max(0, kept->size));
            queue->push_back(kept);
        }
    }
    av_packet_unref(packet_);
    return Step::More;
}

Session::Step Session::decodeQueued(std::deque<AVPacket*>& queue, AVCodecContext* context, bool isVideo,
                                    std::string* why) {
    AVPacket* packet = queue.front();
    queue.pop_front();
    // Subtracts the same clamped size that was added on reading; the min keeps the unsigned total
    // from wrapping below zero.
    queuedBytes_ -= std::min(queuedBytes_, static_cast<size_t>(std::max(0, packet->size)));
    const bool ok = decode(context, packet, isVideo, why);
    // The queue owned the packet, so it is freed here whether decoding worked or not.
    av_packet_free(&packet);
    return ok ? Step::More : Step::Fail;
}

void Session::dropFront(std::deque<AVPacket*>& queue) {
    if (queue.empty()) return;
    AVPacket* packet = queue.front();
    queue.pop_front();
    queuedBytes_ -= std::min(queuedBytes_, static_cast<size_t>(std::max(0, packet->size)));
    av_packet_free(&packet);
}

void Session::clearPackets() {
    while (!videoPackets_.empty()) dropFront(videoPackets_);
    while (!audioPackets_.empty()) dropFront(audioPackets_);
    queuedBytes_ = 0;
}

// Feeds the decoder one packet, or null to drain it, and collects frames until it has no more to
// give, since one packet may yield none or several. Errors are counted and tolerated: the 65th
// fails the movie if nothing has come out by then, and after a first output no number of them
// does.
bool Session::decode(AVCodecContext* context, const AVPacket* packet, bool isVideo, std::string* why) {
    int result = avcodec_send_packet(context, packet);
    if (result < 0 && result != AVERROR_EOF && result != AVERROR(EAGAIN)) ++decodeErrors_;
    for (;;) {
        result = avcodec_receive_frame(context, frame_);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
        if (result < 0) {
            ++decodeErrors_;
            break;
        }
        if (isVideo) takeVideo();
        else takeAudio();
        av_frame_unref(frame_);
    }
    // Damage here and there is skipped, but a movie that yields nothing for long is no movie.
    if (outputs_ == 0 && decodeErrors_ > 64) {
        *why = "it cannot be decoded";
        return false;
    }
    return true;
}

void Session::takeVideo() {
    double time = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? seconds(frame_->best_effort_timestamp, videoIndex_)
                                                                   : lastVideoTime_ + frameDuration_;
    if (!std::isfinite(time)) time = lastVideoTime_ + frameDuration_;
    // Time, output count and duration are updated before the skip test, so frames dropped after a
    // seek still carry the clock forward for later frames without a timestamp. They also count as
    // output, so a seek close to the end does not look like a movie that cannot be decoded.
    lastVideoTime_ = time;
    ++outputs_;
#if LIBAVUTIL_VERSION_MAJOR >= 58
    const int64_t length = frame_->duration;
#else
    const int64_t length = frame_->pkt_duration;
#endif
    if (length > 0) {
        const double seconds = static_cast<double>(length) * av_q2d(format_->streams[videoIndex_]->time_base);
        // Takes the frame's own length if it is plausible: 3000 units of 1/90000 s are about 0.033
        // s. Anything outside 1 ms to 2 s keeps the previous value.
        if (seconds > 0.001 && seconds < 2) frameDuration_ = seconds;
    }
    // Keeps the picture still on show at the target. After a seek to 10.0 with frames of 0.04 s,
    // the one at 9.96 ends at 10.0 and is dropped, while the one at 9.98 is kept. The 1e-6 absorbs
    // rounding.
    if (skipUntil_ >= 0 && time + frameDuration_ <= skipUntil_ + 1e-6) return;
    const int w = frame_->width, h = frame_->height;
    if (w <= 0 || h <= 0 || frame_->format < 0) return;
    // Worked out per frame because the size can change in the middle of a stream.
    const double shrink = std::min(1.0, static_cast<double>(MovieDecoder::kMaxPictureSide) / std::max(w, h));
    const int outW = std::max(1, static_cast<int>(w * shrink));
    const int outH = std::max(1, static_cast<int>(h * shrink));
    // Returns the same scaler while sizes and format stay equal; otherwise it frees the old one
    // and makes a new one, so the member must take the result.
    scaler_ = sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(frame_->format), outW, outH,
                                   AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) return;
    MovieDecoder::VideoFrame out;
    out.time = time;
    out.duration = frameDuration_;
    out.picture.width = outW;
    out.picture.height = outH;
    // The scaler's vector code writes whole blocks past a row's end (tens of bytes for a narrow
    // picture): it scales into rows padded to 64 bytes with a spare row after the last, and the
    // picture keeps the pixels only.
    const size_t row = static_cast<size_t>(outW) * 4;
    // Rounds up to a multiple of 64: a width of 10 gives 40 bytes and a stride of 64, a width of
    // 17 gives 68 bytes and a stride of 128.
    const size_t stride = (row + 63) & ~size_t(63);
    scaled_.resize(stride * (static_cast<size_t>(outH) + 1));
    uint8_t* planes[4] = {scaled_.data(), nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(stride), 0, 0, 0};
    if (sws_scale(scaler_, frame_->data, frame_->linesize, 0, h, planes, strides) <= 0) return;
    out.picture.rgba.resize(row * static_cast<size_t>(outH));
    for (int y = 0; y < outH; ++y) std::memcpy(out.picture.rgba.data() + row * y, scaled_.data() + stride * y, row);
    worker_.pushFrame(std::move(out));
}

void Session::takeAudio() {
    if (!resampler_ || frame_->nb_samples <= 0) return;
    double time = frame_->best_effort_timestamp != AV_NOPTS_VALUE ? seconds(frame_->best_effort_timestamp, audioIndex_) : -1;
    // An upper bound that includes samples the converter still holds from earlier calls. The chunk
    // is made this large and cut to the real count after the conversion.
    const int room = swr_get_out_samples(resampler_, frame_->nb_samples);
    if (room <= 0) return;
    MovieDecoder::AudioChunk chunk;
    chunk.samples.resize(static_cast<size_t>(room) * 2);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(chunk.samples.data())};
    const int made = swr_convert(resampler_, out, room, const_cast<const uint8_t**>(frame_->extended_data),
                                 frame_->nb_samples);
    if (made <= 0) return;
    ++outputs_;
    // The converter counts samples per channel, so the interleaved vector needs twice as many.
    chunk.samples.resize(static_cast<size_t>(made) * 2);
    chunk.time = std::isfinite(time) ? time : 0;
    const double length = static_cast<double>(made) / MovieDecoder::kSampleRate;
    // Drops chunks that end by the seek target. One that straddles it is kept whole: for a target
    // of 5.0, a chunk at 4.99 lasting 0.02 s stays. Sound without a timestamp has time -1 and is
    // not skipped.
    if (skipUntil_ >= 0 && time >= 0 && chunk.time + length <= skipUntil_) return;
    worker_.pushAudio(std::move(chunk));
}

// Moves to a time in seconds from the start. The demuxer is asked for a point at or before the
// target, as decoding has to begin at a key frame, and skipUntil_ then drops output up to the
// target. Clearing the end flags lets a movie that had finished be read again.
void Session::seek(double time) {
    clearPackets();
    inputEnded_ = videoFlushed_ = audioFlushed_ = false;
    skipUntil_ = time;
    // Set one frame back, so that a first picture without a timestamp lands exactly on the target.
    lastVideoTime_ = time - frameDuration_;
    // Session times begin at zero but the file's may not. For 2.5 s in a file starting at
    // 1,400,000 the target is 3,900,000.
    const int64_t target = static_cast<int64_t>(time * AV_TIME_BASE) +
                           (format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0);
    startBlocking();
    av_seek_frame(format_, -1, target, AVSEEK_FLAG_BACKWARD);
    worker_.readStarted = 0;
    // Throws away frames from the old position and ends the draining state; a decoder that had
    // been drained would otherwise refuse new packets.
    if (video_) avcodec_flush_buffers(video_);
    if (audio_) avcodec_flush_buffers(audio_);
    // Initialising the converter again discards the sound it still holds from before the seek.
    if (resampler_) swr_init(resampler_);
}

// Body of the worker thread. The session lives on its stack, so the FFmpeg objects are made, used
// and freed on this one thread. The local info does not change after the open and can be read
// without the lock.
void runWorker(const std::shared_ptr<MovieDecoder::Worker>& worker) {
    using Status = MovieDecoder::Status;
    Session session(*worker);
    MovieDecoder::Info info;
    std::string why;
    const bool opened = session.open(&info, &why);
    {
        // Status, error and info are published together, so whoever sees Ready or Failed also
        // finds the matching details.
        std::lock_guard<std::mutex> lock(worker->mutex);
        worker->status = opened ? Status::Ready : Status::Failed;
        worker->error = why;
        worker->info = info;
    }
    worker->notify();
    if (!opened) return;
    uint64_t idleAt = ~uint64_t(0);  // the take count when the session last had nothing to do
    for (;;) {
        std::unique_lock<std::mutex> lock(worker->mutex);
        bool needVideo = false, needAudio = false;
        // The test runs under the lock and sets the two need flags as it goes. Once the movie has
        // ended or failed, nothing but a stop or a seek wakes the worker.
        worker->changed.wait(lock, [&] {
            if (worker->stopping || worker->seekPending) return true;
            if (worker->status != Status::Ready || worker->takes == idleAt) return false;
            needVideo = info.hasVideo && worker->frames.size() < MovieDecoder::kFramesAhead;
            needAudio = info.hasAudio && worker->audioQueued < MovieDecoder::kAudioAhead;
            return needVideo || needAudio;
        });
        if (worker->stopping) return;
        if (worker->seekPending) {
            const double time = worker->seekTo;
            worker->seekPending = false;
            // seek() has emptied the queues already, but a step running at that moment may have
            // added output from the old position since.
            worker->frames.clear();
            worker->audio.clear();
            worker->audioQueued = 0;
            // A failed movie stays failed and the request is simply used up; an ended one becomes
            // Ready again.
            if (worker->status == Status::Failed) continue;
            worker->status = Status::Ready;
            idleAt = ~uint64_t(0);
            lock.unlock();
            session.seek(time);
            continue;
        }
        // Noted before the lock is released, so something taken during the step is not missed. If
        // the count was 7 and a take made it 8 meanwhile, idleAt becomes 7, differs from 8, and
        // the loop goes on.
        const uint64_t takes = worker->takes;
        lock.unlock();
        const Session::Step step = session.step(needVideo, needAudio, &why);
        if (step == Session::Step::More) {
            worker->notify();
            continue;
        }
        if (step == Session::Step::Idle) {
            idleAt = takes;
            continue;
        }
        lock.lock();
        // The lock was released during the step, so a stop may have arrived; the result is then
        // not published.
        if (worker->stopping) return;
        worker->status = step == Session::Step::End ? Status::Ended : Status::Failed;
        if (step == Session::Step::Fail) worker->error = why;
        lock.unlock();
        worker->notify();
    }
}

} // namespace

MovieDecoder::MovieDecoder(std::string url, std::function<void()> wake) : worker_(std::make_shared<Worker>()) {
    prepareLibraries();
    worker_->url = std::move(url);
    worker_->wake = std::move(wake);
    // The fields are filled in before the thread exists and so need no lock. The lambda holds its
    // own shared pointer to the state.
    thread_ = std::thread([worker = worker_] { runWorker(worker); });
}

// Setting stopping under the lock keeps a worker about to wait from missing it, and the atomic
// breaks off a blocking read. Clearing wake prevents new callbacks, while one already copied may
// still run until the join returns. The decoder must not be destroyed from inside wake, which runs
// on the thread being joined.
MovieDecoder::~MovieDecoder() {
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->stopping = true;
        worker_->wake = nullptr;
    }
    worker_->stop = true;
    worker_->changed.notify_all();
    if (thread_.joinable()) thread_.join();
}

MovieDecoder::Status MovieDecoder::status() const {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    return worker_->status;
}

std::string MovieDecoder::error() const {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    return worker_->error;
}

MovieDecoder::Info MovieDecoder::info() const {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    return worker_->info;
}

// Gives the newest picture that is due and discards older ones. With pictures at 0.00, 0.04 and
// 0.08, a time of 0.05 returns the one at 0.04 and leaves the last queued. When none is due, out
// is left alone.
bool MovieDecoder::takeFrame(double time, VideoFrame* out) {
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        while (!worker_->frames.empty() && worker_->frames.front().time <= time + 1e-6) {
            *out = std::move(worker_->frames.front());
            worker_->frames.pop_front();
            taken = true;
        }
        // One count per call is enough, as the worker only compares it for a change.
        if (taken) ++worker_->takes;
    }
    if (taken) worker_->changed.notify_all();
    return taken;
}

// Appends whole chunks that start before until, so the sound may run past it: with until at 1.0, a
// chunk at 0.98 lasting 0.05 s is taken up to 1.03.
void MovieDecoder::takeAudio(double until, std::vector<int16_t>* out) {
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        while (!worker_->audio.empty() && worker_->audio.front().time < until) {
            AudioChunk& chunk = worker_->audio.front();
            out->insert(out->end(), chunk.samples.begin(), chunk.samples.end());
            worker_->audioQueued -= static_cast<double>(chunk.samples.size() / 2) / kSampleRate;
            worker_->audio.pop_front();
            taken = true;
        }
        // Clears the rounding left over from repeated additions and subtractions.
        if (worker_->audio.empty()) worker_->audioQueued = 0;
        if (taken) ++worker_->takes;
    }
    if (taken) worker_->changed.notify_all();
}

bool MovieDecoder::drained() const {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    // Ended alone is not enough: output may still be queued, and a waiting seek will start the
    // movie again.
    return worker_->status == Status::Ended && !worker_->seekPending && worker_->frames.empty() &&
           worker_->audio.empty();
}

size_t MovieDecoder::queuedFrames() const {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    return worker_->frames.size();
}

double MovieDecoder::queuedAudioSeconds() const {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    return worker_->audioQueued;
}

// Only files the request and returns; the worker carries it out between steps. A second call
// before that replaces the first target. Emptying the queues here keeps the owner from being
// handed what was queued for the old position.
void MovieDecoder::seek(double time) {
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->seekPending = true;
        worker_->seekTo = time;
        worker_->frames.clear();
        worker_->audio.clear();
        worker_->audioQueued = 0;
    }
    worker_->changed.notify_all();
}

// Returns the number of pictures made, 0 for a movie with sound alone, or -1 if it cannot be
// opened. At most 256 steps are run per wanted picture, so a maxFrames of 10 ends after 2560. One
// packet may yield several pictures, so the result can exceed maxFrames.
int MovieDecoder::decodeMemory(const uint8_t* data, size_t size, int maxFrames) {
    prepareLibraries();
    Worker worker;
    static const uint8_t kNothing = 0;
    // A non-null pointer is what selects the memory mode, so null data is replaced by a pointer to
    // a byte that is never read, with size 0.
    worker.memory = data ? data : &kNothing;
    worker.memorySize = data ? size : 0;
    Session session(worker);
    Info info;
    std::string why;
    if (!session.open(&info, &why)) return -1;
    // Bounded in packets as well: a stream of packets that never make a picture must end too.
    for (int steps = 0; steps < maxFrames * 256 && worker.picturesMade < maxFrames; ++steps) {
        // Both kinds are asked for each time: nothing is queued in this mode, so neither is ever
        // satisfied.
        if (session.step(true, true, &why) != Session::Step::More) break;
    }
    return worker.picturesMade;
}

} // namespace host
