// The two ways a sound file becomes PCM for the sound engine.
#include "audio/CDPcmFile.h"

#include <algorithm>
#include <climits>

#include "base/Log.h"
#include "base/SizeLimit.h"
#include "platform/host/AudioFile.h"
#include "platform/host/ExtAudioFile.h"

namespace sound {

namespace {

// Turns a sound file into a block of PCM with its OpenAL format, size and frequency. CDReadPcmFile
// picks the route by extension: one reads linear PCM as stored, the other decodes chunk by chunk
// to 16-bit samples. Both clear the result first and fill it only after everything has succeeded,
// so a failed read leaves it empty.
ge::SizeLimit& maxDecodedBytes() {
    static ge::SizeLimit limit("GE_MAX_SOUND_BYTES", kDefaultMaxDecodedSoundBytes);
    return limit;
}

} // namespace

size_t getMaxDecodedSoundBytes() { return maxDecodedBytes().get(); }

// The limit is read at the start of each decode in CDReadPcmWithExtAudioFile; the other route is
// bounded by INT_MAX alone.
void setMaxDecodedSoundBytes(size_t bytes) { maxDecodedBytes().set(bytes); }

bool CDReadPcmFile(const std::string& path, CDPcmData& out) {
    const std::string ext = host::audioFileExtension(path);
    // A file without an extension is treated like a wav file.
    return ext.empty() || ext == "wav" ? CDReadPcmWithAudioFile(path, out) : CDReadPcmWithExtAudioFile(path, out);
}

bool CDReadPcmWithAudioFile(const std::string& path, CDPcmData& out) {
    out = CDPcmData();
    long error = 0;
    auto file = host::AudioFile::open(path, &error);
    if (!file) return false;
    const host::AudioFileDataFormat& format = file->dataFormat();
    if (!format.linearPcm || format.bigEndian || format.channels > 2 ||
        (format.bitsPerChannel != 8 && format.bitsPerChannel != 16))
        return false;
    if (!host::isPlayableSampleRate(format.sampleRate)) {
        ge::logWarning("CDSoundEngine: %s: a sample rate of %.0f Hz is outside the %.0f to %.0f Hz the output plays; the "
                "file is refused",
                path.c_str(), format.sampleRate, host::kMinPlayableSampleRate, host::kMaxPlayableSampleRate);
        return false;
    }
    // The header's byte count is already cut to what the file holds.
    uint64_t bytes = file->audioDataByteCount();
    // The size is handed on as an ALsizei, a signed 32-bit value, so a larger count could not be
    // represented.
    if (bytes > static_cast<uint64_t>(INT_MAX)) return false;
    std::vector<uint8_t> data(static_cast<size_t>(bytes), 0);
    if (file->readBytes(0, &bytes, data.data()) != host::kAudioFileNoError) return false;
    const bool stereo = format.channels > 1;
    // Two channels of 16 bits give AL_FORMAT_STEREO16; one channel of 8 bits gives
    // AL_FORMAT_MONO8.
    out.format = format.bitsPerChannel == 8 ? (stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8)
                                            : (stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
    out.size = static_cast<ALsizei>(data.size());
    out.frequency = static_cast<ALsizei>(format.sampleRate);
    out.data = std::move(data);
    return true;
}

bool CDReadPcmWithExtAudioFile(const std::string& path, CDPcmData& out) {
    out = CDPcmData();
    long error = 0;
    auto file = host::ExtAudioFile::open(path, &error);
    if (!file || file->fileChannels() > 2) return false;
    host::ExtAudioClientFormat client;
    // Asking for the file's own rate and channel count leaves the sample format as the thing to
    // convert.
    client.sampleRate = file->fileSampleRate();
    client.channels = file->fileChannels();
    if (file->setClientFormat(client) != host::kExtAudioFileNoError) return false;
    // What the file holds, read until its decoder ends: a header may state hours of samples
    // that are not there, so the stated length sizes nothing.
    const size_t frameBytes = static_cast<size_t>(client.bytesPerFrame());
    // Capped at INT_MAX whatever the setting, so the cast to ALsizei below holds.
    const size_t ceiling = std::min<size_t>(getMaxDecodedSoundBytes(), INT_MAX);
    constexpr int64_t kChunkFrames = 16384;
    // For stereo this is 16384 × 2 = 32768 samples, or 65536 bytes.
    std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(client.channels));
    std::vector<uint8_t> data;
    for (;;) {
        int64_t got = 0;
        if (file->read(kChunkFrames, chunk.data(), &got) != host::kExtAudioFileNoError) return false;
        // No more frames is the normal end. A file without any frames therefore succeeds with size
        // 0.
        if (got <= 0) break;
        const size_t bytes = static_cast<size_t>(got) * frameBytes;
        // Tested before appending, so the data never grows past the ceiling; reaching it exactly
        // is allowed.
        if (data.size() + bytes > ceiling) {
            ge::logWarning("CDSoundEngine: %s decodes to more than %zu bytes (GE_MAX_SOUND_BYTES); the file is refused",
                    path.c_str(), ceiling);
            return false;
        }
        const auto* first = reinterpret_cast<const uint8_t*>(chunk.data());
        data.insert(data.end(), first, first + bytes);
    }
    out.format = client.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    out.size = static_cast<ALsizei>(data.size());
    out.frequency = static_cast<ALsizei>(file->fileSampleRate());
    out.data = std::move(data);
    return true;
}

} // namespace sound
