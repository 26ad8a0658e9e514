// host::AudioFile: the PCM-only sound-file reader: walks a RIFF (or RIFX) WAVE file, reports
// its data format and hands out the bytes of its data chunk exactly as stored. It decodes
// nothing; callers check that the layout is one they can play. Any thread, one object each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace host {

// Stable error codes (negative; callers print them with %ld).
constexpr long kAudioFileNoError = 0;
constexpr long kAudioFileOpenError = -1;        // missing or unreadable file
constexpr long kAudioFileNotWaveError = -2;     // no RIFF/RIFX WAVE header, or no fmt/data chunk
constexpr long kAudioFileBadFormatError = -3;   // a fmt chunk too short or with zero fields
constexpr long kAudioFileReadError = -4;

struct AudioFileDataFormat {
    double sampleRate = 0;
    bool linearPcm = false;   // integer PCM (format tag 1, or extensible with the PCM sub-format)
    bool floatingPoint = false;
    bool bigEndian = false;   // RIFX
    int channels = 0;
    int bitsPerChannel = 0;
};

// The extension of a path's last component, lower-cased, without the dot; "" when none.
std::string audioFileExtension(const std::string& path);

class AudioFile {
public:
    static std::unique_ptr<AudioFile> open(const std::string& path, long* error);
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    const AudioFileDataFormat& dataFormat() const { return format_; }
    // The data chunk's size as the header states it, cut to the bytes the file really holds.
    uint64_t audioDataByteCount() const { return dataBytes_; }
    // Reads up to *ioBytes bytes of the data chunk from offset into buffer; *ioBytes becomes
    // the count read (short at the end).
    long readBytes(uint64_t offset, uint64_t* ioBytes, void* buffer);

private:
    AudioFile() = default;

    FILE* file_ = nullptr;
    AudioFileDataFormat format_;
    uint64_t dataOffset_ = 0;
    uint64_t dataBytes_ = 0;
};

} // namespace host
