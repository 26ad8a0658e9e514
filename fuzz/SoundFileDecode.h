// What the sound-file targets share: the input written as a file of the target's kind, then
// read the three ways the engines read sounds: whole as a simple-engine effect, through the
// converting reader with a seek, and decoded by the newer engine's audio cache into an OpenAL
// buffer (or its first streamed chunks) on OpenAL Soft's loopback device, which plays nothing.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "PrivateFolder.h"
#include "audio/AudioCache.h"
#include "audio/CDPcmFile.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/ExtAudioFile.h"

namespace soundfuzz {

// Keeps the reads from being optimised away.
inline volatile int64_t sink;

inline void initialize() {
    host::AudioDevice::setOpener(&host::AudioDevice::openLoopback);
    static std::shared_ptr<host::AudioDevice> device = host::AudioDevice::acquire(44100);
    if (device) alcMakeContextCurrent(device->context());
    // Far below the shipped limit, so every run stays fast; the refusal is the same.
    sound::setMaxDecodedSoundBytes(size_t(4) << 20);
}

// At most this many frames are read through by the converting reader: a small file of
// constant blocks may hold hours of samples, which is no fault of the reader.
constexpr int64_t kMostFramesReadThrough = int64_t(1) << 21;

inline void decode(const char* name, const uint8_t* data, size_t size) {
    const std::string path = fuzzing::writePrivateFile(name, data, size);
    int64_t sum = 0;

    sound::CDPcmData pcm;
    if (sound::CDReadPcmFile(path, pcm)) sum += pcm.size + pcm.frequency + (pcm.data.empty() ? 0 : pcm.data[0]);

    long error = 0;
    if (std::unique_ptr<host::ExtAudioFile> file = host::ExtAudioFile::open(path, &error)) {
        host::ExtAudioClientFormat client;
        client.sampleRate = file->fileSampleRate();
        client.channels = file->fileChannels();
        if (client.channels <= 8 && file->setClientFormat(client) == host::kExtAudioFileNoError) {
            std::vector<int16_t> buffer(4096 * static_cast<size_t>(client.channels));
            int64_t read = 0, got = 0;
            while (read < kMostFramesReadThrough && file->read(4096, buffer.data(), &got) == host::kExtAudioFileNoError &&
                   got > 0) {
                read += got;
                sum += buffer[0];
            }
            if (file->seek(file->lengthFrames() / 2) == host::kExtAudioFileNoError &&
                file->read(512, buffer.data(), &got) == host::kExtAudioFileNoError)
                sum += got;
        }
    }

    ge::experimental::AudioCache cache;
    cache.setFullPath(path);
    cache.readDataTask();
    sum += cache.isReady() ? cache.sampleRate() + static_cast<int64_t>(cache.queueBufferFrames()) : 0;
    sink = sum;
}

} // namespace soundfuzz
