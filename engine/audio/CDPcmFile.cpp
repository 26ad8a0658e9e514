// The two ways a sound file becomes PCM for the sound engine.
#include "audio/CDPcmFile.h"

#include <climits>

#include "platform/host/AudioFile.h"
#include "platform/host/ExtAudioFile.h"

namespace sound {

bool CDReadPcmFile(const std::string& path, CDPcmData& out) {
    const std::string ext = host::audioFileExtension(path);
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
    // The header's 32-bit rate may not fit the signed frequency OpenAL takes.
    if (format.sampleRate > static_cast<double>(INT_MAX)) return false;
    // The header's byte count is already cut to what the file holds.
    uint64_t bytes = file->audioDataByteCount();
    if (bytes > static_cast<uint64_t>(INT_MAX)) return false;
    std::vector<uint8_t> data(static_cast<size_t>(bytes), 0);
    if (file->readBytes(0, &bytes, data.data()) != host::kAudioFileNoError) return false;
    const bool stereo = format.channels > 1;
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
    client.sampleRate = file->fileSampleRate();
    client.channels = file->fileChannels();
    if (file->setClientFormat(client) != host::kExtAudioFileNoError) return false;
    const int64_t frames = file->lengthFrames();
    const int64_t bytes = frames * client.bytesPerFrame();
    if (frames < 0 || bytes > INT_MAX) return false;
    std::vector<uint8_t> data(static_cast<size_t>(bytes), 0);
    int16_t* samples = reinterpret_cast<int16_t*>(data.data());
    int64_t done = 0;
    while (done < frames) {
        int64_t got = 0;
        if (file->read(frames - done, samples + done * client.channels, &got) != host::kExtAudioFileNoError)
            return false;
        if (got == 0) break;  // a file shorter than its stated length keeps its zeroed tail
        done += got;
    }
    out.format = client.channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    out.size = static_cast<ALsizei>(bytes);
    out.frequency = static_cast<ALsizei>(file->fileSampleRate());
    out.data = std::move(data);
    return true;
}

} // namespace sound
