// host::ExtAudioFile: the converting sound-file reader: MP3 through mpg123, Ogg Vorbis through
// libvorbisfile (Ogg streams of other codecs are refused), WAV, AIFF, CAF and FLAC through
// libsndfile, read as 16-bit signed native-endian interleaved PCM at the
// file's own rate and channel count, with an exact length in frames and frame-exact seeking.
// Any thread, one object each.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace host {

// Stable error codes (negative; callers print them with %ld).
constexpr long kExtAudioFileNoError = 0;
constexpr long kExtAudioFileOpenError = -1;          // missing or unreadable file
constexpr long kExtAudioFileFormatError = -2;        // not a sound file either decoder reads
constexpr long kExtAudioFileClientFormatError = -3;  // a client format this reader cannot give
constexpr long kExtAudioFileNoClientFormatError = -4;  // read before the client format was set
constexpr long kExtAudioFileReadError = -5;
constexpr long kExtAudioFileSeekError = -6;
constexpr long kExtAudioFileRateError = -7;  // a sample rate the output does not play

// The sample rates the output plays. A header may state any 32-bit rate, and readers size their
// buffers by it (a tenth of a second of 0x7FFFFFFF Hz is 859 MB), so a client format at a rate
// outside this range is refused.
constexpr double kMinPlayableSampleRate = 1000;
constexpr double kMaxPlayableSampleRate = 384000;
inline bool isPlayableSampleRate(double rate) {
    return rate >= kMinPlayableSampleRate && rate <= kMaxPlayableSampleRate;
}

// The only client format on offer: 16-bit signed integers, packed, interleaved, native byte
// order, at the file's rate and channel count (no resampling, no channel mixing).
struct ExtAudioClientFormat {
    double sampleRate = 0;
    int channels = 0;
    int bitsPerChannel = 16;
    bool signedInteger = true;
    bool packed = true;
    bool interleaved = true;
    bool nativeEndian = true;
    int bytesPerFrame() const { return channels * bitsPerChannel / 8; }
};

class ExtAudioFile {
public:
    // A file whose extension is "mp3" (any case) goes to mpg123, one that starts as an Ogg
    // stream to libvorbisfile, any other to libsndfile.
    static std::unique_ptr<ExtAudioFile> open(const std::string& path, long* error);
    virtual ~ExtAudioFile();

    double fileSampleRate() const { return sampleRate_; }
    int fileChannels() const { return channels_; }
    int64_t lengthFrames() const { return lengthFrames_; }

    // kExtAudioFileRateError, with a log line naming the file, for a rate the output does not
    // play (isPlayableSampleRate).
    long setClientFormat(const ExtAudioClientFormat& format);
    // Reads up to frames frames into buffer (frames x channels samples); *framesRead is 0 at
    // the end and may be short before it.
    long read(int64_t frames, int16_t* buffer, int64_t* framesRead);
    long seek(int64_t frame);

protected:
    ExtAudioFile() = default;
    virtual int64_t decode(int64_t frames, int16_t* buffer) = 0;  // frames read, < 0 on error
    virtual bool seekTo(int64_t frame) = 0;

    std::string path_;
    double sampleRate_ = 0;
    int channels_ = 0;
    int64_t lengthFrames_ = 0;
    bool clientFormatSet_ = false;
};

} // namespace host
