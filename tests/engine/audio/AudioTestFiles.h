// Sound files for the audio tests, made by the tests: WAV files written byte by byte (any
// layout, including the ones the engine refuses) and MP3/AIFF files written with libsndfile.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/FileTestSupport.h"

namespace ge_test {

struct WavLayout {
    int channels = 1;
    int bits = 16;
    uint32_t rate = 44100;  // the header's field is unsigned
    int formatTag = 1;          // 1 PCM, 3 float
    bool bigEndian = false;     // RIFX
    bool extensible = false;    // WAVE_FORMAT_EXTENSIBLE with formatTag as the sub-format
    bool listBeforeFmt = false; // an unrelated chunk first
};

inline void wavPut(std::string& out, uint32_t v, int bytes, bool big) {
    for (int i = 0; i < bytes; ++i) {
        const int shift = big ? 8 * (bytes - 1 - i) : 8 * i;
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

// A WAV file of the given layout whose data chunk holds data; claimedDataBytes, when not
// negative, is what the header says instead of the real size.
inline std::string wavBytes(const WavLayout& l, const std::string& data, long claimedDataBytes = -1) {
    const bool big = l.bigEndian;
    std::string fmt;
    wavPut(fmt, l.extensible ? 0xFFFE : l.formatTag, 2, big);
    wavPut(fmt, l.channels, 2, big);
    wavPut(fmt, l.rate, 4, big);
    wavPut(fmt, l.rate * l.channels * l.bits / 8, 4, big);
    wavPut(fmt, l.channels * l.bits / 8, 2, big);
    wavPut(fmt, l.bits, 2, big);
    if (l.extensible) {
        wavPut(fmt, 22, 2, big);
        wavPut(fmt, l.bits, 2, big);
        wavPut(fmt, 0, 4, big);
        wavPut(fmt, l.formatTag, 2, big);
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string body = "WAVE";
    if (l.listBeforeFmt) {
        body += "LIST";
        wavPut(body, 3, 4, big);
        body += std::string("abc\0", 4);  // odd size, padded
    }
    body += "fmt ";
    wavPut(body, static_cast<uint32_t>(fmt.size()), 4, big);
    body += fmt;
    body += "data";
    wavPut(body, static_cast<uint32_t>(claimedDataBytes < 0 ? data.size() : claimedDataBytes), 4, big);
    body += data;
    std::string out = big ? "RIFX" : "RIFF";
    wavPut(out, static_cast<uint32_t>(body.size()), 4, big);
    return out + body;
}

// n bytes of a recognisable pattern (byte i is i * 7 + 3).
inline std::string patternBytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

// frames x channels 16-bit little-endian samples of one constant value: any gap in playback
// shows as silence.
inline std::string constantPcm16(size_t frames, int channels, int16_t value = 8000) {
    std::string s;
    s.reserve(frames * channels * 2);
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) {
        s.push_back(static_cast<char>(value & 0xFF));
        s.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
    return s;
}

inline bool writeWav(const std::string& path, const WavLayout& l, const std::string& data,
                     long claimedDataBytes = -1) {
    return writeFile(path, wavBytes(l, data, claimedDataBytes));
}

// A sine tone of frames frames written by libsndfile in the given major format (MP3 through
// its LAME encoder, AIFF, ...); false when this libsndfile cannot write it.
inline bool writeTone(const std::string& path, int format, int channels, int rate, int frames) {
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!sf) return false;
    std::vector<short> samples(static_cast<size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            samples[f * channels + c] = static_cast<short>(8000 * std::sin(f * (0.05 + 0.02 * c)));
    const bool ok = sf_writef_short(sf, samples.data(), frames) == frames;
    return sf_close(sf) == 0 && ok;
}

// A mono 16-bit FLAC file of frames frames at 44.1 kHz whose STREAMINFO states statedFrames
// (0 is FLAC's "unknown length"); the 36-bit total sits in the low nibble of byte 21 and bytes
// 22 to 25.
inline bool writeFlacStating(const std::string& path, int frames, uint64_t statedFrames) {
    if (!writeTone(path, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, frames)) return false;
    std::string bytes = readFile(path);
    if (bytes.size() < 26 || bytes.compare(0, 4, "fLaC") != 0) return false;
    bytes[21] = static_cast<char>((bytes[21] & 0xF0) | ((statedFrames >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<char>(statedFrames >> (24 - 8 * i));
    return writeFile(path, bytes);
}

inline bool writeMp3(const std::string& path, int channels, int rate = 44100, int frames = 44100) {
    return writeTone(path, SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, channels, rate, frames);
}

} // namespace ge_test
