// The two decoders behind the converting reader.
#include "platform/host/ExtAudioFile.h"

#include "base/FileUtils.h"
#include "base/Log.h"
#include "platform/host/AudioFile.h"

#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace host {

namespace {

// Serves sound files as 16-bit interleaved PCM through one of three decoder classes, each owning a
// library handle that its destructor releases, also when opening fails halfway. ExtAudioFile::open
// picks the class by extension and leading bytes, and that class's own open fills in rate,
// channels and length or returns null with an error code. setClientFormat has to succeed before
// read, which passes the work to the virtual decode; seek likewise ends in seekTo.
class Mp3File : public ExtAudioFile {
public:
    static std::unique_ptr<ExtAudioFile> open(const std::string& path, long& error) {
        static std::once_flag once;
        std::call_once(once, [] { mpg123_init(); });
        int err = MPG123_OK;
        mpg123_handle* handle = mpg123_new(nullptr, &err);
        if (!handle) {
            error = kExtAudioFileFormatError;
            return nullptr;
        }
        std::unique_ptr<Mp3File> file(new Mp3File(handle));
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // A seek decodes this many frames before the target first: low-rate files reach far
        // back into the bit reservoir, and with mpg123's default a seek in a small mono file
        // gives other samples than reading through.
        mpg123_param(handle, MPG123_PREFRAMES, 16, 0.0);
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_open(handle, path.c_str()) != MPG123_OK) {
            error = kExtAudioFileOpenError;
            return nullptr;
        }
        // The order matters: getformat reads the first header, format_none drops all output
        // formats, and format admits only 16-bit at the file's own rate and channel count, so
        // nothing is resampled or mixed. The scan then walks the whole file, which makes the
        // length below exact instead of estimated.
        if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels <= 0 ||
            mpg123_format_none(handle) != MPG123_OK ||
            mpg123_format(handle, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK ||
            mpg123_scan(handle) != MPG123_OK) {
            error = kExtAudioFileFormatError;
            return nullptr;
        }
        const off_t length = mpg123_length(handle);
        if (length < 0) {
            error = kExtAudioFileFormatError;
            return nullptr;
        }
        file->sampleRate_ = static_cast<double>(rate);
        file->channels_ = channels;
        file->lengthFrames_ = static_cast<int64_t>(length);
        error = kExtAudioFileNoError;
        return file;
    }

    ~Mp3File() override {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }

protected:
    // Counts in bytes, as mpg123_read does, and returns whole frames: 1000 stereo frames are 1000
    // x 4 = 4000 bytes wanted.
    int64_t decode(int64_t frames, int16_t* buffer) override {
        const size_t frameBytes = static_cast<size_t>(channels_) * 2;
        unsigned char* out = reinterpret_cast<unsigned char*>(buffer);
        size_t want = static_cast<size_t>(frames) * frameBytes, got = 0;
        // mpg123 hands out what one call decodes; keep going until the request or the file ends.
        while (got < want) {
            size_t done = 0;
            const int rc = mpg123_read(handle_, out + got, want - got, &done);
            got += done;
            if (rc == MPG123_DONE) break;
            // MPG123_NEW_FORMAT is only a notice, so the loop goes on. On a real error the samples
            // already decoded are still delivered; -1 is for an error that comes before any of
            // them.
            if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) return got ? static_cast<int64_t>(got / frameBytes) : -1;
            // A successful call that yields no data would otherwise repeat for ever.
            if (done == 0 && rc == MPG123_OK) break;
        }
        return static_cast<int64_t>(got / frameBytes);
    }

    bool seekTo(int64_t frame) override {
        // mpg123_seek returns the position it reached, so landing anywhere but on the target
        // counts as failure.
        return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) == static_cast<off_t>(frame);
    }

private:
    explicit Mp3File(mpg123_handle* handle) : handle_(handle) {}
    mpg123_handle* handle_;
};

// Whether the file starts as an Ogg stream does ("OggS").
bool startsAsOgg(const std::string& path) {
    char magic[4] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool ogg = std::fread(magic, 1, sizeof magic, file) == sizeof magic && std::memcmp(magic, "OggS", 4) == 0;
    std::fclose(file);
    return ogg;
}

// Ogg streams through libvorbisfile, which reads Vorbis and loses at most a few bytes of a
// stream that breaks off or names another codec. libsndfile kept kilobytes of each broken Ogg
// file opened, whatever codec it named, so no Ogg stream goes there.
class OggVorbisFile : public ExtAudioFile {
public:
    static std::unique_ptr<ExtAudioFile> open(const std::string& path, long& error) {
        std::unique_ptr<OggVorbisFile> file(new OggVorbisFile());
        // On failure opened_ stays false and the destructor leaves vf_ alone: ov_clear is for a
        // file that ov_fopen accepted.
        if (ov_fopen(path.c_str(), &file->vf_) != 0) {
            error = kExtAudioFileFormatError;
            return nullptr;
        }
        file->opened_ = true;
        const vorbis_info* info = ov_info(&file->vf_, 0);
        const ogg_int64_t frames = ov_pcm_total(&file->vf_, -1);
        if (!info || info->rate <= 0 || info->channels <= 0 || frames < 0) {
            error = kExtAudioFileFormatError;
            return nullptr;
        }
        file->sampleRate_ = static_cast<double>(info->rate);
        file->channels_ = info->channels;
        file->lengthFrames_ = frames;
        error = kExtAudioFileNoError;
        return file;
    }

    ~OggVorbisFile() override {
        if (opened_) ov_clear(&vf_);
    }

protected:
    int64_t decode(int64_t frames, int16_t* buffer) override {
        const int64_t frameBytes = 2 * static_cast<int64_t>(channels_);
        char* out = reinterpret_cast<char*>(buffer);
        int64_t got = 0;
        while (got < frames * frameBytes) {
            int link = 0;
            // ov_read takes its length as an int, so one request is capped at 65536 bytes: 20000
            // stereo frames are 80000 bytes, asked for as 65536 at first. It often returns less,
            // and the loop asks again for the rest.
            const long want = static_cast<long>(std::min<int64_t>(frames * frameBytes - got, 1 << 16));
            const long rc = ov_read(&vf_, out + got, want, kBigEndian, 2, 1, &link);
            // A hole is a gap in the data; libvorbisfile carries on behind it at the next call.
            if (rc == OV_HOLE) continue;
            if (rc < 0) return got > 0 ? got / frameBytes : -1;
            if (rc == 0) break;
            // A chained stream whose next link has another layout ends here: its samples would
            // not fit the frames of the first.
            const vorbis_info* info = ov_info(&vf_, link);
            // got is not advanced, so the samples just written are not counted. A later call that
            // starts with such samples returns 0, which the caller sees as the end.
            if (!info || info->channels != channels_ || static_cast<double>(info->rate) != sampleRate_) break;
            got += rc;
        }
        return got / frameBytes;
    }

    bool seekTo(int64_t frame) override { return ov_pcm_seek(&vf_, frame) == 0; }

private:
    // ov_read writes the byte order it is told; passing the host's makes the bytes valid int16_t
    // values.
    static constexpr int kBigEndian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? 1 : 0;

    OggVorbisFile() = default;
    OggVorbis_File vf_ = {};
    bool opened_ = false;
};

class SndFile : public ExtAudioFile {
public:
    static std::unique_ptr<ExtAudioFile> open(const std::string& path, long& error) {
        // libsndfile wants the format field zero when it opens a file for reading, raw data aside.
        SF_INFO info = {};
        SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
        if (!sf) {
            error = kExtAudioFileFormatError;
            return nullptr;
        }
        std::unique_ptr<SndFile> file(new SndFile(sf));
        if (info.samplerate <= 0 || info.channels <= 0 || info.frames < 0) {
            error = kExtAudioFileFormatError;
            return nullptr;
        }
        file->sampleRate_ = info.samplerate;
        file->channels_ = info.channels;
        file->lengthFrames_ = info.frames;
        error = kExtAudioFileNoError;
        return file;
    }

    ~SndFile() override { sf_close(sf_); }

protected:
    int64_t decode(int64_t frames, int16_t* buffer) override {
        const sf_count_t got = sf_readf_short(sf_, buffer, frames);
        // sf_readf_short gives 0 both at the end and on failure; sf_error tells the two apart.
        return got > 0 ? got : (sf_error(sf_) != SF_ERR_NO_ERROR ? -1 : 0);
    }

    bool seekTo(int64_t frame) override { return sf_seek(sf_, frame, SEEK_SET) == frame; }

private:
    explicit SndFile(SNDFILE* sf) : sf_(sf) {}
    SNDFILE* sf_;
};

} // namespace

std::unique_ptr<ExtAudioFile> ExtAudioFile::open(const std::string& path, long* error) {
    long ignored;
    long& err = error ? *error : ignored;
    if (!ge::isRegularFileToRead(path)) {
        err = kExtAudioFileOpenError;
        return nullptr;
    }
    std::unique_ptr<ExtAudioFile> file;
    if (audioFileExtension(path) == "mp3")
        file = Mp3File::open(path, err);
    else if (startsAsOgg(path))
        file = OggVorbisFile::open(path, err);
    else
        file = SndFile::open(path, err);
    // The decoder classes do not set the path; setClientFormat names the file by it in its log
    // line.
    if (file) file->path_ = path;
    return file;
}

ExtAudioFile::~ExtAudioFile() = default;

// Accepts only the file's own format and compares the rate exactly, so fileSampleRate() and
// fileChannels() should be passed on unchanged. A refusal leaves clientFormatSet_ as it was.
long ExtAudioFile::setClientFormat(const ExtAudioClientFormat& format) {
    if (format.bitsPerChannel != 16 || !format.signedInteger || !format.packed || !format.interleaved ||
        !format.nativeEndian || format.channels != channels_ || format.sampleRate != sampleRate_)
        return kExtAudioFileClientFormatError;
    if (!isPlayableSampleRate(format.sampleRate)) {
        ge::logWarning("ExtAudioFile: %s: a sample rate of %.0f Hz is outside the %.0f to %.0f Hz the output plays; the "
                "file is refused",
                path_.c_str(), format.sampleRate, kMinPlayableSampleRate, kMaxPlayableSampleRate);
        return kExtAudioFileRateError;
    }
    clientFormatSet_ = true;
    return kExtAudioFileNoError;
}

// *framesRead is zeroed first, so it holds 0 after a failure. A missing client format is reported
// ahead of bad arguments, and a request for 0 frames succeeds without touching the decoder.
long ExtAudioFile::read(int64_t frames, int16_t* buffer, int64_t* framesRead) {
    if (framesRead) *framesRead = 0;
    if (!clientFormatSet_) return kExtAudioFileNoClientFormatError;
    if (!buffer || !framesRead || frames < 0) return kExtAudioFileReadError;
    if (frames == 0) return kExtAudioFileNoError;
    const int64_t got = decode(frames, buffer);
    if (got < 0) return kExtAudioFileReadError;
    *framesRead = got;
    return kExtAudioFileNoError;
}

// The target may equal lengthFrames_, the end: with 100 frames, 0 to 100 are passed on and 101 is
// refused before the decoder is asked. No client format is needed.
long ExtAudioFile::seek(int64_t frame) {
    if (frame < 0 || frame > lengthFrames_ || !seekTo(frame)) return kExtAudioFileSeekError;
    return kExtAudioFileNoError;
}

} // namespace host
