// Reading a sound file whole into 8- or 16-bit PCM for an OpenAL buffer: WAV files (and names
// without an extension) through the PCM-only reader, every other file through the converting
// reader. Any thread.
#pragma once

#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sound {

struct CDPcmData {
    std::vector<uint8_t> data;
    ALsizei size = 0;        // bytes
    ALenum format = 0;       // AL_FORMAT_MONO8 ... AL_FORMAT_STEREO16
    ALsizei frequency = 0;   // the file's sample rate, truncated
};

// The most bytes of PCM one sound decoded whole may take: a file that decodes past it is
// refused. Setting GE_MAX_SOUND_BYTES; 0 restores the default (64 MiB, six minutes of 44.1 kHz
// stereo).
constexpr size_t kDefaultMaxDecodedSoundBytes = size_t(64) * 1024 * 1024;
size_t getMaxDecodedSoundBytes();
void setMaxDecodedSoundBytes(size_t bytes);

// False (and out left empty) when the file cannot be read or its layout is not one OpenAL
// plays: at most 2 channels; on the PCM-only path little-endian integer PCM of 8 or 16 bits.
bool CDReadPcmFile(const std::string& path, CDPcmData& out);
bool CDReadPcmWithAudioFile(const std::string& path, CDPcmData& out);
bool CDReadPcmWithExtAudioFile(const std::string& path, CDPcmData& out);

} // namespace sound
