// The test movie's encoder and the reader of its frame numbers.
#include "support/TestMovie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <memory>
#include <vector>

namespace ge {
namespace test {

namespace {

// Shared by the drawing and the reading side. Eight bits show 0 to 255, so picture 256 shows 0
// again.
constexpr int kBits = 8;

// Owns the FFmpeg objects of one movie, so each early return in writeTestMovie releases them. The
// two streams belong to format and go with it; the output file has to be closed separately, before
// format is freed.
struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    ~Writer() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (format) {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    // Feeds one frame and writes out the packets that are ready. EAGAIN means the encoder wants
    // more input, and AVERROR_EOF that it is drained; both are success. A null input starts the
    // draining. The shared packet can be reused because av_interleaved_write_frame takes over its
    // contents.
    bool send(AVCodecContext* codec, AVStream* stream, AVFrame* input) {
        if (avcodec_send_frame(codec, input) < 0) return false;
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // Without a length the muxer's edit list would leave the last picture out.
            if (packet->duration <= 0 && codec->codec_type == AVMEDIA_TYPE_VIDEO) packet->duration = 1;
            // The muxer may choose its own stream time base when the header is written. With a
            // codec base of 1/10 and a stream base of 1/10240, for example, pts 3 becomes 3072.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

// Y'CbCr (BT.601, studio range) of an RGB colour.
void toYuv(int r, int g, int b, uint8_t* y, uint8_t* u, uint8_t* v) {
    *y = static_cast<uint8_t>(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
    *u = static_cast<uint8_t>(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
    *v = static_cast<uint8_t>(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
}

// Draws the top quarter as eight blocks, highest bit on the left. At a width of 160 each block is
// 20 pixels wide, so number 5 (00000101) whitens columns 100 to 119 and 140 to 159.
void drawPattern(AVFrame* f, int number, int w, int h) {
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            int r, g, b;
            if (row < h / 4) {
                const int bit = col * kBits / w;
                const bool set = (number >> (kBits - 1 - bit)) & 1;
                r = g = b = set ? 255 : 0;
            } else if (col < w / 2) {
                r = 255, g = 0, b = 0;
            } else {
                r = 0, g = 0, b = 255;
            }
            uint8_t y, u, v;
            toYuv(r, g, b, &y, &u, &v);
            f->data[0][row * f->linesize[0] + col] = y;
            // In YUV420P the colour planes have half the width and height, so each 2x2 block takes
            // its colour from its top left pixel.
            if (row % 2 == 0 && col % 2 == 0) {
                f->data[1][(row / 2) * f->linesize[1] + col / 2] = u;
                f->data[2][(row / 2) * f->linesize[2] + col / 2] = v;
            }
        }
    }
}

} // namespace

bool writeTestMovie(const std::string& path, const TestMovieClip& clip, std::string* error) {
    av_log_set_level(AV_LOG_QUIET);
    Writer w;
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (avformat_alloc_output_context2(&w.format, nullptr, "mp4", path.c_str()) < 0) return fail("no mp4 muxer");
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (!videoCodec) return fail("no MPEG-4 encoder");
    w.video = avcodec_alloc_context3(videoCodec);
    w.video->width = clip.width;
    w.video->height = clip.height;
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->time_base = AVRational{1, clip.framesPerSecond};
    w.video->framerate = AVRational{clip.framesPerSecond, 1};
    w.video->gop_size = clip.framesPerSecond;
    // Encodes at a fixed quantiser of 2 instead of a target bit rate, which keeps the strip's
    // blocks clear enough to read back.
    w.video->flags |= AV_CODEC_FLAG_QSCALE;
    w.video->global_quality = FF_QP2LAMBDA * 2;
    // MP4 stores the codec headers once in the container, so the encoder must put them in its
    // extradata. The flag has to be set before avcodec_open2, and the parameters copied to the
    // stream after it.
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, videoCodec, nullptr) < 0) return fail("cannot open the video encoder");
    w.videoStream = avformat_new_stream(w.format, nullptr);
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;
    if (clip.sound) {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!audioCodec) return fail("no AAC encoder");
        w.audio = avcodec_alloc_context3(audioCodec);
        w.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        w.audio->sample_rate = 44100;
        w.audio->bit_rate = 128000;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&w.audio->ch_layout, &stereo);
        w.audio->time_base = AVRational{1, 44100};
        if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(w.audio, audioCodec, nullptr) < 0) return fail("cannot open the audio encoder");
        w.audioStream = avformat_new_stream(w.format, nullptr);
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
    }
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot write the file");
    if (avformat_write_header(w.format, nullptr) < 0) return fail("cannot write the header");
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();

    const int frames = static_cast<int>(std::lround(clip.seconds * clip.framesPerSecond));
    const int64_t samples = static_cast<int64_t>(std::lround(clip.seconds * 44100));
    int64_t sampleAt = 0;
    for (int i = 0; i < frames; ++i) {
        // Takes a new buffer for each picture, since the encoder may still hold a reference to the
        // last one.
        av_frame_unref(w.frame);
        w.frame->format = AV_PIX_FMT_YUV420P;
        w.frame->width = clip.width;
        w.frame->height = clip.height;
        if (av_frame_get_buffer(w.frame, 0) < 0) return fail("out of memory");
        drawPattern(w.frame, i, clip.width, clip.height);
        w.frame->pts = i;
        if (!w.send(w.video, w.videoStream, w.frame)) return fail("cannot encode a picture");
        // Sound up to the end of this picture, in the encoder's frame size.
        const int64_t until = std::min(samples, static_cast<int64_t>((i + 1) * 44100LL / clip.framesPerSecond));
        // Only whole encoder frames are sent, interleaved with the pictures. At 10 pictures a
        // second and a frame size of 1024, the first picture allows 4410 samples: four frames go
        // out and sampleAt stops at 4096. A remainder shorter than a frame at the end of the clip
        // is not encoded.
        while (w.audio && sampleAt + w.audio->frame_size <= until) {
            av_frame_unref(w.frame);
            w.frame->format = AV_SAMPLE_FMT_FLTP;
            w.frame->sample_rate = 44100;
            w.frame->nb_samples = w.audio->frame_size;
            av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
            if (av_frame_get_buffer(w.frame, 0) < 0) return fail("out of memory");
            for (int s = 0; s < w.audio->frame_size; ++s) {
                // The phase comes from the sample's position in the whole clip, so the tone runs
                // on without a jump between frames. FLTP is planar, hence one data plane per
                // channel.
                const float value = static_cast<float>(
                    clip.toneAmplitude * std::sin(2 * M_PI * clip.toneHz * static_cast<double>(sampleAt + s) / 44100));
                reinterpret_cast<float*>(w.frame->data[0])[s] = value;
                reinterpret_cast<float*>(w.frame->data[1])[s] = value;
            }
            w.frame->pts = sampleAt;
            sampleAt += w.audio->frame_size;
            if (!w.send(w.audio, w.audioStream, w.frame)) return fail("cannot encode the sound");
        }
    }
    // Drains the packets the encoders still hold; this must come before the trailer, which
    // completes the file.
    if (!w.send(w.video, w.videoStream, nullptr)) return fail("cannot finish the pictures");
    if (w.audio && !w.send(w.audio, w.audioStream, nullptr)) return fail("cannot finish the sound");
    if (av_write_trailer(w.format) < 0) return fail("cannot write the trailer");
    return true;
}

// Reads one pixel at the centre of each block, away from edges blurred by scaling or compression.
// For a 160x120 picture at the origin that is row 15 and columns 10, 30 and so on to 150. The
// rectangle must lie inside the image.
int testMovieFrameNumber(const uint8_t* rgba, int stride, int x, int y, int w, int h) {
    int number = 0;
    const int row = y + h / 8;  // the middle of the strip
    for (int bit = 0; bit < kBits; ++bit) {
        const int col = x + (2 * bit + 1) * w / (2 * kBits);
        const uint8_t* p = rgba + static_cast<size_t>(row) * stride + static_cast<size_t>(col) * 4;
        const int level = (p[0] + p[1] + p[2]) / 3;
        // A mean level from 81 to 175 is neither black nor white, so the whole strip counts as
        // unreadable. An all-black strip reads as 0, just like the first picture.
        if (level > 80 && level < 176) return -1;
        // Highest bit first, matching drawPattern: 1, 0, 1 builds up 1, 2, 5.
        number = number * 2 + (level >= 176 ? 1 : 0);
    }
    return number;
}

} // namespace test
} // namespace ge
