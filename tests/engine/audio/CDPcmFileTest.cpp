// Reading sound files into OpenAL buffer layouts: which reader a name goes to, the layouts
// each gives and the files refused.
#include <gtest/gtest.h>

#include "audio/CDPcmFile.h"
#include "engine/audio/AudioTestFiles.h"
#include "engine/base/StdoutCapture.h"
#include "platform/host/ExtAudioFile.h"

namespace {

using ge_test::WavLayout;

// Writes small sound files of many layouts, reads them through CDReadPcmFile and compares the
// resulting format, size, rate and bytes with a table, then tests the decoding limit and the
// accepted sample rates. The helper measures a compressed file by opening it separately, giving -1
// on failure, so expected sizes come from the file itself. The decoding limit is one setting
// shared by the process, which is why the tests that touch it use a fixture that resets it.
int64_t mp3Frames(const std::string& path) {
    auto file = host::ExtAudioFile::open(path, nullptr);
    return file ? file->lengthFrames() : -1;
}

TEST(CDReadPcmFile, picksTheReaderByExtensionAndGivesOpenALLayouts) {
    ge_test::TempDir dir;
    const std::string data = ge_test::patternBytes(4000);
    // The layouts begin with the channel count, bits per sample and sample rate; the later values
    // set the encoding and byte order.
    const WavLayout stereo16{2, 16, 22050, 1, false, false, false};
    const WavLayout mono8{1, 8, 11025, 1, false, false, false};
    const WavLayout rifx{1, 16, 44100, 1, true, false, false};
    const WavLayout deep{1, 24, 44100, 1, false, false, false};
    const WavLayout floats{1, 32, 44100, 3, false, false, false};
    const WavLayout three{3, 16, 44100, 1, false, false, false};
    // 0x7FFFFFFF is the largest rate a signed 32-bit integer holds; the tooFast layout is one
    // above it.
    const WavLayout fastest{1, 8, 0x7FFFFFFF, 1, false, false, false};
    const WavLayout highest{1, 8, 384000, 1, false, false, false};
    const WavLayout tooSlow{1, 8, 999, 1, false, false, false};
    const WavLayout tooFast{1, 8, 0x80000000u, 1, false, false, false};
    const WavLayout allOnes{1, 8, 0xFFFFFFFFu, 1, false, false, false};
    ASSERT_TRUE(ge_test::writeWav(dir / "x.WAV", stereo16, data));
    ASSERT_TRUE(ge_test::writeWav(dir / "noext", mono8, data));
    ASSERT_TRUE(ge_test::writeWav(dir / "be.WAV", rifx, data));
    ASSERT_TRUE(ge_test::writeWav(dir / "be.caf", rifx, data));  // same bytes, converting reader
    // 3000 bytes make whole frames here: 1000 of 3 bytes. 4000 would leave a partial frame, and
    // the refusal could then be due to that instead of the depth. The three-channel file below
    // likewise gets 500 frames of 6 bytes.
    ASSERT_TRUE(ge_test::writeWav(dir / "deep.wav", deep, data.substr(0, 3000)));
    ASSERT_TRUE(ge_test::writeWav(dir / "float.wav", floats, data));
    ASSERT_TRUE(ge_test::writeWav(dir / "three.wav", three, data.substr(0, 3000)));
    ASSERT_TRUE(ge_test::writeTone(dir / "three.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 3, 44100, 100));
    // The last argument makes the header claim 0x40000000 bytes, 1 GiB, while the file holds 4000.
    ASSERT_TRUE(ge_test::writeWav(dir / "over.wav", mono8, data, 0x40000000));
    ASSERT_TRUE(ge_test::writeWav(dir / "fastest.wav", fastest, data));
    ASSERT_TRUE(ge_test::writeWav(dir / "highest.wav", highest, data));
    ASSERT_TRUE(ge_test::writeWav(dir / "tooSlow.wav", tooSlow, data));
    ASSERT_TRUE(ge_test::writeWav(dir / "fastest.caf", fastest, data));
    ASSERT_TRUE(ge_test::writeWav(dir / "tooFast.wav", tooFast, data));
    ASSERT_TRUE(ge_test::writeWav(dir / "allOnes.wav", allOnes, data));
    ASSERT_TRUE(ge_test::writeMp3(dir / "mono.mp3", 1));
    ASSERT_TRUE(ge_test::writeMp3(dir / "stereo.mp3", 2, 22050, 22050));
    ASSERT_TRUE(ge_test::writeFile(dir / "corrupt.mp3", std::string(3000, '\x55')));
    // Measured rather than computed from the requested length, because MP3 encoding pads the
    // sound.
    const int64_t monoFrames = mp3Frames(dir / "mono.mp3");
    const int64_t stereoFrames = mp3Frames(dir / "stereo.mp3");
    // Also catches the helper's -1, which would otherwise turn into a negative expected size in
    // the table.
    ASSERT_GT(monoFrames, 40000);
    ASSERT_GT(stereoFrames, 20000);

    // Refused rows expect zeros throughout. Sizes are in bytes: a 16-bit mono frame takes 2 and a
    // stereo one 4, hence the factors applied to the measured MP3 frame counts.
    const struct {
        const char* file;
        bool ok;
        ALenum format;
        long size;
        int frequency;
        bool rawData;  // the data chunk bytes come back unchanged
    } cases[] = {
        {"x.WAV", true, AL_FORMAT_STEREO16, 4000, 22050, true},
        {"noext", true, AL_FORMAT_MONO8, 4000, 11025, true},
        {"be.WAV", false, 0, 0, 0, false},   // capitals still take the PCM-only reader
        {"be.caf", true, AL_FORMAT_MONO16, 4000, 44100, false},
        {"deep.wav", false, 0, 0, 0, false},
        {"float.wav", false, 0, 0, 0, false},
        {"three.wav", false, 0, 0, 0, false},
        {"three.aiff", false, 0, 0, 0, false},
        {"over.wav", true, AL_FORMAT_MONO8, 4000, 11025, true},  // only what the file holds
        {"fastest.wav", false, 0, 0, 0, false},  // a rate no output plays
        {"fastest.caf", false, 0, 0, 0, false},
        {"highest.wav", true, AL_FORMAT_MONO8, 4000, 384000, true},
        {"tooSlow.wav", false, 0, 0, 0, false},
        {"tooFast.wav", false, 0, 0, 0, false},  // a rate no OpenAL frequency holds
        {"allOnes.wav", false, 0, 0, 0, false},
        {"mono.mp3", true, AL_FORMAT_MONO16, static_cast<long>(monoFrames * 2), 44100, false},
        {"stereo.mp3", true, AL_FORMAT_STEREO16, static_cast<long>(stereoFrames * 4), 22050, false},
        {"corrupt.mp3", false, 0, 0, 0, false},
        {"missing.wav", false, 0, 0, 0, false},
        {"missing.mp3", false, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        sound::CDPcmData pcm;
        // A leftover value that no row expects, so a refused read must reset the size to 0 and not
        // just leave the structure alone.
        pcm.size = 99;
        bool read = false;
        getest::captureStderr([&] { read = sound::CDReadPcmFile(dir / c.file, pcm); });
        EXPECT_EQ(c.ok, read);
        EXPECT_EQ(c.format, pcm.format);
        EXPECT_EQ(c.size, pcm.size);
        EXPECT_EQ(static_cast<size_t>(c.size), pcm.data.size());
        EXPECT_EQ(c.frequency, pcm.frequency);
        if (c.rawData) {
            EXPECT_EQ(data, std::string(pcm.data.begin(), pcm.data.end()));
        }
    }
}

class CDReadPcmLimitTest : public testing::Test {
protected:
    // Passing 0 brings back the default limit, even when a test stops early on a failed ASSERT.
    void TearDown() override { sound::setMaxDecodedSoundBytes(0); }
    ge_test::TempDir dir;
};

TEST_F(CDReadPcmLimitTest, aFileGivesWhatItHoldsNotWhatItsHeaderStates) {
    const std::string path = dir / "long.flac";
    // The file holds 1000 frames but its header states 900000000.
    ASSERT_TRUE(ge_test::writeFlacStating(path, 1000, 900000000));
    auto file = host::ExtAudioFile::open(path, nullptr);
    ASSERT_TRUE(file);
    // Confirms that the false length really is what a reader sees; without this the test could
    // pass on an ordinary file.
    ASSERT_EQ(file->lengthFrames(), 900000000);
    sound::CDPcmData pcm;
    ASSERT_TRUE(sound::CDReadPcmFile(path, pcm));
    // 1000 mono frames of 2 bytes. Trusting the header would have meant 1.8 billion bytes.
    EXPECT_EQ(pcm.size, 2000);
    EXPECT_EQ(pcm.data.size(), 2000u);
    EXPECT_EQ(pcm.format, AL_FORMAT_MONO16);
    EXPECT_EQ(pcm.frequency, 44100);
}

TEST_F(CDReadPcmLimitTest, aFileDecodingPastTheLimitIsRefusedAndSaysSo) {
    const std::string path = dir / "long.flac";
    ASSERT_TRUE(ge_test::writeFlacStating(path, 1000, 900000000));
    // One byte less than the 2000 the file decodes to; the later limit of exactly 2000 is
    // accepted, so the limit itself is still allowed.
    sound::setMaxDecodedSoundBytes(1999);
    sound::CDPcmData pcm;
    // Starts as true so that the refusal has to come from the call, not from the initial value.
    bool read = true;
    const std::string logged = getest::captureStderr([&] { read = sound::CDReadPcmFile(path, pcm); });
    EXPECT_FALSE(read);
    EXPECT_TRUE(pcm.data.empty());
    EXPECT_NE(logged.find(path + " decodes to more than 1999 bytes (GE_MAX_SOUND_BYTES)"), std::string::npos)
        << logged;
    sound::setMaxDecodedSoundBytes(2000);
    EXPECT_TRUE(sound::CDReadPcmFile(path, pcm));
    EXPECT_EQ(sound::getMaxDecodedSoundBytes(), 2000u);
    sound::setMaxDecodedSoundBytes(0);
    EXPECT_EQ(sound::getMaxDecodedSoundBytes(), sound::kDefaultMaxDecodedSoundBytes);
}

TEST_F(CDReadPcmLimitTest, aRateNoOutputPlaysIsRefusedByNameOnBothReaders) {
    const ge_test::WavLayout fastest{1, 16, 0x7FFFFFFF, 1, false, false, false};
    // The same bytes under two extensions go to different readers, and both must give the same
    // message with the rate in decimal: 0x7FFFFFFF is 2147483647.
    for (const char* name : {"fast.wav", "fast.caf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(ge_test::writeWav(dir / name, fastest, ge_test::patternBytes(4000)));
        sound::CDPcmData pcm;
        bool read = true;
        const std::string logged = getest::captureStderr([&] { read = sound::CDReadPcmFile(dir / name, pcm); });
        EXPECT_FALSE(read);
        EXPECT_NE(logged.find(dir / name + ": a sample rate of 2147483647 Hz is outside the 1000 to 384000 Hz the "
                                           "output plays"),
                  std::string::npos)
            << logged;
    }
}

} // namespace
