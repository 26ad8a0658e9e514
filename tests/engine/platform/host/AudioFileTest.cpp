// The two sound-file readers: what the PCM-only reader reports of each WAV layout, and the
// converting reader's formats, exact lengths, seeking and error codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/audio/AudioTestFiles.h"
#include "platform/host/AudioFile.h"
#include "platform/host/ExtAudioFile.h"

namespace {

using ge_test::WavLayout;

// Runs the two host sound readers over files the helpers write into a temporary directory. The
// AudioFile tests check the reported format, the byte count, raw reads and the refusal codes. The
// ExtAudioFile tests open compressed and WAV files, set a client format, read everything through
// readAll, then seek and read the rest again to compare. A client format must be set before the
// first read, and clientFormatOf builds the one that matches the file.
struct PcmOnlyCase {
    const char* name;
    WavLayout layout;
    bool linearPcm, floatingPoint, bigEndian;
};

TEST(AudioFile, reportsTheLayoutOfEveryWaveFormAndHandsOutItsDataUnchanged) {
    ge_test::TempDir dir;
    // Each row pairs a layout with the flags open must report. The fourth layout value goes with
    // them: 1 in the linear PCM rows and 3 in the float ones. The extensible rows expect the same
    // flags as their plain counterparts.
    const PcmOnlyCase cases[] = {
        {"pcm16 stereo", {2, 16, 22050, 1, false, false, false}, true, false, false},
        {"pcm8 mono", {1, 8, 8000, 1, false, false, false}, true, false, false},
        {"rifx", {1, 16, 44100, 1, true, false, false}, true, false, true},
        {"pcm24", {1, 24, 44100, 1, false, false, false}, true, false, false},
        {"float", {1, 32, 44100, 3, false, false, false}, false, true, false},
        {"extensible pcm", {2, 16, 48000, 1, false, true, false}, true, false, false},
        {"extensible float", {2, 32, 48000, 3, false, true, false}, false, true, false},
        {"chunk before fmt", {3, 16, 11025, 1, false, false, true}, true, false, false},
    };
    // An odd size on purpose. With 16-bit stereo, 1001 bytes are 250 four-byte frames and one byte
    // over, yet the reader must report and return all 1001, because it counts bytes and does not
    // round to frames.
    const std::string data = ge_test::patternBytes(1001);
    for (const PcmOnlyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir / "f.wav";
        ASSERT_TRUE(ge_test::writeWav(path, c.layout, data));
        // Preset, so that the success code compared below has to come from open itself.
        long error = 1;
        auto file = host::AudioFile::open(path, &error);
        ASSERT_TRUE(file);
        EXPECT_EQ(host::kAudioFileNoError, error);
        const host::AudioFileDataFormat& f = file->dataFormat();
        EXPECT_EQ(c.layout.channels, f.channels);
        EXPECT_EQ(c.layout.bits, f.bitsPerChannel);
        EXPECT_EQ(c.layout.rate, f.sampleRate);
        EXPECT_EQ(c.linearPcm, f.linearPcm);
        EXPECT_EQ(c.floatingPoint, f.floatingPoint);
        EXPECT_EQ(c.bigEndian, f.bigEndian);
        ASSERT_EQ(data.size(), file->audioDataByteCount());
        std::string got(data.size(), '\0');
        // An in and out value: the room in the buffer going in, the bytes actually read coming
        // out.
        uint64_t bytes = got.size();
        EXPECT_EQ(host::kAudioFileNoError, file->readBytes(0, &bytes, &got[0]));
        EXPECT_EQ(data.size(), bytes);
        EXPECT_EQ(data, got);
    }
}

TEST(AudioFile, boundsAnOverstatedDataChunkByTheFileAndRefusesWhatIsNoWave) {
    ge_test::TempDir dir;
    // A header claiming 2 GB over 100 real bytes: the count is what the file holds.
    const std::string path = dir / "long.wav";
    ASSERT_TRUE(ge_test::writeWav(path, WavLayout(), ge_test::patternBytes(100), 0x7FFFFFF0));
    // The error pointer is optional, so null is passed here.
    auto file = host::AudioFile::open(path, nullptr);
    ASSERT_TRUE(file);
    EXPECT_EQ(100u, file->audioDataByteCount());
    char tail[8];
    // Asks for 8 bytes at offset 96 of 100. Only 4 are left, so the read succeeds and lowers the
    // count to 4; reaching the end is not an error.
    uint64_t bytes = sizeof tail;
    EXPECT_EQ(host::kAudioFileNoError, file->readBytes(96, &bytes, tail));
    EXPECT_EQ(4u, bytes);

    // Two codes are told apart: not a wave at all, and a wave whose format is unusable. Cutting a
    // plain header at 36 bytes keeps the 12-byte RIFF part and the 24-byte fmt chunk, so the data
    // chunk never starts. The short fmt bytes contain zeros, so their length of 24 is given;
    // otherwise the string would end at the first zero.
    const struct {
        const char* name;
        std::string bytes;
        long error;
    } refused[] = {
        {"empty", "", host::kAudioFileNotWaveError},
        {"text", "this is not a sound file at all", host::kAudioFileNotWaveError},
        {"no data chunk", ge_test::wavBytes(WavLayout(), "").substr(0, 36), host::kAudioFileNotWaveError},
        {"short fmt", std::string("RIFF\x14\0\0\0WAVEfmt \x04\0\0\0\x01\0\x01\0", 24), host::kAudioFileBadFormatError},
        {"zero channels", ge_test::wavBytes({0, 16, 44100, 1, false, false, false}, "ab"),
         host::kAudioFileBadFormatError},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ge_test::writeFile(dir / "bad.wav", c.bytes));
        long error = 0;
        EXPECT_FALSE(host::AudioFile::open(dir / "bad.wav", &error));
        EXPECT_EQ(c.error, error);
    }
    // A file that is not there has its own code, separate from the ones for bad contents.
    long error = 0;
    EXPECT_FALSE(host::AudioFile::open(dir / "missing.wav", &error));
    EXPECT_EQ(host::kAudioFileOpenError, error);
}

// Every frame of the file, read in pieces of at most chunk frames.
std::vector<int16_t> readAll(host::ExtAudioFile& file, int64_t chunk) {
    // Reads count frames while the vectors count samples, so 1000 stereo frames need room for 2000
    // values.
    std::vector<int16_t> out, buffer(static_cast<size_t>(chunk * file.fileChannels()));
    for (;;) {
        // Starts below zero so that a read which fails without setting the count ends the loop
        // instead of repeating forever. A count of 0 with no error is the normal end of the file.
        int64_t got = -1;
        EXPECT_EQ(host::kExtAudioFileNoError, file.read(chunk, buffer.data(), &got));
        if (got <= 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + got * file.fileChannels());
    }
    return out;
}

// Copies rate and channels from the file and leaves the other fields at their defaults. The tests
// rely on the reader accepting this format, and spoil one field at a time to provoke a refusal.
host::ExtAudioClientFormat clientFormatOf(const host::ExtAudioFile& file) {
    host::ExtAudioClientFormat client;
    client.sampleRate = file.fileSampleRate();
    client.channels = file.fileChannels();
    return client;
}

TEST(ExtAudioFile, decodesMp3OggAndWaveToSixteenBitsWithExactLengthAndSeek) {
    ge_test::TempDir dir;
    ASSERT_TRUE(ge_test::writeMp3(dir / "mono.mp3", 1, 44100, 44100));
    // The upper-case extension must open like the lower-case one.
    ASSERT_TRUE(ge_test::writeMp3(dir / "stereo.MP3", 2, 22050, 22050));
    ASSERT_TRUE(ge_test::writeTone(dir / "stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 32000, 24000));
    // Vorbis under another name.
    ASSERT_TRUE(ge_test::writeFile(dir / "vorbis.snd", ge_test::readFile(dir / "stereo.ogg")));
    // A 24-bit WAV: the converting reader gives its top 16 bits.
    std::string pcm24;
    // The values climb to 299 * 4099 = 1225601, below the 24-bit sign bit, so all samples are
    // positive. They go in as three bytes each, in little-endian order as a plain RIFF file needs.
    for (int i = 0; i < 300; ++i) ge_test::wavPut(pcm24, static_cast<uint32_t>((i * 4099) & 0xFFFFFF), 3, false);
    ASSERT_TRUE(ge_test::writeWav(dir / "deep.wav", {1, 24, 8000, 1, false, false, false}, pcm24));
    // The MP3 rows leave the length open because that codec works in fixed blocks with padding, so
    // the decoded length need not equal the frames encoded. The Vorbis and WAV rows must match to
    // the frame.
    const struct {
        const char* file;
        double rate;
        int channels;
        int64_t frames;  // 0: whatever the decoder says, checked against the frames it reads
    } cases[] = {
        {"mono.mp3", 44100, 1, 0},
        {"stereo.MP3", 22050, 2, 0},
        {"stereo.ogg", 32000, 2, 24000},
        {"vorbis.snd", 32000, 2, 24000},
        {"deep.wav", 8000, 1, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        long error = 1;
        auto file = host::ExtAudioFile::open(dir / c.file, &error);
        ASSERT_TRUE(file);
        EXPECT_EQ(host::kExtAudioFileNoError, error);
        EXPECT_EQ(c.rate, file->fileSampleRate());
        EXPECT_EQ(c.channels, file->fileChannels());
        int64_t got = 0;
        // Room for one frame of up to two channels, the widest in the table.
        int16_t one[2];
        // There is no default client format: reading before one is set is refused.
        EXPECT_EQ(host::kExtAudioFileNoClientFormatError, file->read(1, one, &got));
        host::ExtAudioClientFormat wrong = clientFormatOf(*file);
        // Only one field is wrong in each attempt, so each refusal can be traced to it: first the
        // sample size, then a rate other than the file's own.
        wrong.bitsPerChannel = 8;
        EXPECT_EQ(host::kExtAudioFileClientFormatError, file->setClientFormat(wrong));
        wrong = clientFormatOf(*file);
        wrong.sampleRate *= 2;
        EXPECT_EQ(host::kExtAudioFileClientFormatError, file->setClientFormat(wrong));
        // The two refusals must not spoil the file, which still takes a proper format afterwards.
        ASSERT_EQ(host::kExtAudioFileNoError, file->setClientFormat(clientFormatOf(*file)));

        const std::vector<int16_t> all = readAll(*file, 1000);
        if (c.frames) {
            EXPECT_EQ(c.frames, file->lengthFrames());
        }
        EXPECT_GT(file->lengthFrames(), 0);
        // The announced length has to equal what was really decoded, in samples: 24000 stereo
        // frames give 48000 values.
        ASSERT_EQ(static_cast<size_t>(file->lengthFrames() * c.channels), all.size());
        // The same frames again from a seek to an odd frame.
        const int64_t from = file->lengthFrames() / 3 + 1;
        // The file stands at its end after the full read, so this also checks going backwards. For
        // the 24000-frame files the target is frame 8001, which leaves 15999 frames, or 31998
        // samples.
        ASSERT_EQ(host::kExtAudioFileNoError, file->seek(from));
        // A different piece size from the first pass, so the piece boundaries fall on other frames
        // and the result must not depend on them.
        const std::vector<int16_t> tail = readAll(*file, 777);
        ASSERT_EQ(all.size() - static_cast<size_t>(from * c.channels), tail.size());
        // The same frames, give or take the decoder's rounding in the last bit (one frame off
        // would differ by hundreds on this tone).
        int worst = 0;
        // The subtraction is done in int, so even opposite 16-bit extremes do not overflow. The
        // seek target is multiplied by the channels to turn frames into an index.
        for (size_t i = 0; i < tail.size(); ++i) worst = std::max(worst, std::abs(tail[i] - all[from * c.channels + i]));
        EXPECT_LE(worst, 2);
        EXPECT_EQ(host::kExtAudioFileSeekError, file->seek(file->lengthFrames() + 1));
        if (std::string(c.file) == "deep.wav") {
            // The low byte is cut off, not rounded. The last sample, 1225601, is 4787 * 256 + 129,
            // so 4787 is expected where rounding would give 4788.
            for (int i = 0; i < 300; ++i) ASSERT_EQ(static_cast<int16_t>(((i * 4099) & 0xFFFFFF) >> 8), all[i]);
        }
    }
}

TEST(ExtAudioFile, answersStableCodesForFilesItCannotRead) {
    ge_test::TempDir dir;
    // The same junk under two extensions, so that a file chosen by name and one that is not both
    // end in the format code.
    ASSERT_TRUE(ge_test::writeFile(dir / "noise.mp3", std::string(4000, 'x')));
    ASSERT_TRUE(ge_test::writeFile(dir / "noise.caf", std::string(4000, 'x')));
    // An Ogg Vorbis file cut inside its headers (what is read of them is freed again).
    ASSERT_TRUE(ge_test::writeTone(dir / "whole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 4410));
    ASSERT_TRUE(ge_test::writeFile(dir / "cut.ogg", ge_test::readFile(dir / "whole.ogg").substr(0, 100)));
    // An Ogg stream of another codec.
    ASSERT_TRUE(ge_test::writeTone(dir / "mono.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 1, 48000, 9600));
    const struct {
        const char* file;
        long error;
    } cases[] = {
        {"missing.mp3", host::kExtAudioFileOpenError},
        {"missing.aiff", host::kExtAudioFileOpenError},
        {"noise.mp3", host::kExtAudioFileFormatError},
        {"noise.caf", host::kExtAudioFileFormatError},
        {"cut.ogg", host::kExtAudioFileFormatError},
        {"mono.opus", host::kExtAudioFileFormatError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        long error = 0;
        // A refused open returns null and leaves its reason in error. Missing files give the open
        // code whatever their extension.
        EXPECT_FALSE(host::ExtAudioFile::open(dir / c.file, &error));
        EXPECT_EQ(c.error, error);
    }
}

} // namespace
