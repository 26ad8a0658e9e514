// The newer engine's audio cache: which files decode whole and which stream, its chunk sizes,
// its failures, and when its callbacks run.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioCache.h"
#include "audio/CDPcmFile.h"
#include "engine/audio/AudioTestFiles.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/ExtAudioFile.h"

namespace {

using ge::experimental::AudioCache;

// Decodes small generated sound files through AudioCache and compares the result with sizes worked
// out from the file's frames. SetUp makes an OpenAL context current first, since the tests query
// the buffers that whole decoding fills. Each test gives a cache its path, may add callbacks, lets
// decode() run readDataTask() on another thread, and reads the cache only after that thread is
// joined. The ceiling on decoded bytes is shared by the whole process, so TearDown puts it back.
class AudioCacheTest : public testing::Test {
protected:
    void SetUp() override {
        device_ = host::AudioDevice::acquire(0);
        ASSERT_TRUE(device_);
        alcMakeContextCurrent(device_->context());
    }
    // Zero selects the default ceiling. Doing it here covers a test that an ASSERT leaves early,
    // which would otherwise pass its small ceiling on to the next one.
    void TearDown() override { sound::setMaxDecodedSoundBytes(0); }

    // Samples are 16-bit, hence the factor 2: three channels of 4410 frames need 4410 * 3 * 2 =
    // 26460 bytes. A failed write is an EXPECT because gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    std::string wav(const std::string& name, int channels, size_t frames, int rate = 44100) {
        ge_test::WavLayout layout;
        layout.channels = channels;
        layout.rate = rate;
        const std::string path = dir_ / name;
        EXPECT_TRUE(ge_test::writeWav(path, layout, ge_test::patternBytes(frames * channels * 2)));
        return path;
    }

    // Runs the task on a thread of its own, as the loader pool does; the printed lines.
    static std::string decode(AudioCache& cache) {
        testing::internal::CaptureStderr();
        // The reference to the cache is good only because the thread is joined before this
        // function returns. The join also makes the decoded fields and anything the callbacks
        // wrote visible to the test thread.
        std::thread loader([&cache] { cache.readDataTask(); });
        loader.join();
        fflush(stdout);
        return testing::internal::GetCapturedStderr();
    }

    std::shared_ptr<host::AudioDevice> device_;
    ge_test::TempDir dir_;
};

TEST_F(AudioCacheTest, decodesSmallFilesWholeAndStreamsLongerOnes) {
    // The limit for whole decoding is 1 MiB of 16-bit samples, inclusive: 262144 stereo frames * 4
    // = 1048576 bytes decode whole, and one frame more, 1048580 bytes, streams. Whole decoding
    // goes in chunks of 0.3 s (13230 frames at 44100 Hz), cut to the file's length when that is
    // shorter, as with 8820 frames. A streaming buffer holds 0.1 s, 4410 frames.
    const struct {
        const char* name;
        int channels;
        size_t frames;
        int32_t dataSize;
        int64_t chunkFrames;       // whole decoding; 0 when streamed
        uint32_t queueFrames;      // streaming; 0 when decoded whole
    } cases[] = {
        {"ten seconds mono", 1, 441000, 882000, 13230, 0},
        {"ten seconds stereo", 2, 441000, 1764000, 0, 4410},
        {"exactly one MiB", 2, 262144, 1048576, 13230, 0},
        {"one frame past a MiB", 2, 262145, 1048580, 0, 4410},
        {"shorter than 0.3 s", 1, 8820, 17640, 8820, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same a.wav, so it needs a cache that has read nothing yet.
        AudioCache cache;
        cache.setFullPath(wav("a.wav", c.channels, c.frames));
        EXPECT_EQ("", decode(cache));
        ASSERT_TRUE(cache.isReady());
        EXPECT_EQ(c.dataSize, cache.dataSize());
        EXPECT_EQ(44100, cache.sampleRate());
        EXPECT_EQ(static_cast<uint32_t>(2 * c.channels), cache.bytesPerFrame());
        EXPECT_EQ(c.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, cache.alFormat());
        EXPECT_FLOAT_EQ(c.frames / 44100.0f, cache.duration());
        EXPECT_EQ(c.queueFrames, cache.queueBufferFrames());
        // Holds for both kinds: a file decoded whole has 0 frames and 0 bytes per queue buffer, a
        // stereo stream 4410 * 4 = 17640 bytes.
        EXPECT_EQ(c.queueFrames * cache.bytesPerFrame(), cache.queueBufferSize());
        if (c.queueFrames == 0) {
            // Complete when ready: OpenAL holds the whole file.
            EXPECT_EQ(c.chunkFrames, cache.chunkFrames());
            EXPECT_EQ(c.dataSize, cache.bytesDecoded());
            ALint size = 0;
            alGetBufferi(cache.alBufferId(), AL_SIZE, &size);
            EXPECT_EQ(c.dataSize, size);
        } else {
            // 0 is OpenAL's "no buffer" name: a streamed file gets no static buffer and keeps its
            // first chunks in the cache's queue buffers instead.
            EXPECT_EQ(0u, cache.alBufferId());
            // The first three chunks hold the file's first 0.3 s as stored.
            const std::string expected = ge_test::patternBytes(3 * cache.queueBufferSize());
            // Chunk 1, for example, must equal bytes 17640 to 35279 of the pattern. This relies on
            // patternBytes() giving the same leading bytes whatever length is asked for, as the
            // file was written from a longer run.
            for (int i = 0; i < 3; ++i) {
                // An ASSERT, because the next statement reads a full queueBufferSize() bytes from
                // the chunk.
                ASSERT_EQ(cache.queueBufferSize(), cache.queueBufferBytes(i));
                EXPECT_EQ(expected.substr(i * cache.queueBufferSize(), cache.queueBufferSize()),
                          std::string(cache.queueBuffer(i), cache.queueBufferSize()));
            }
        }
    }
}

TEST_F(AudioCacheTest, failedDecodingPrintsWhyAndNeverBecomesReady) {
    const std::string prefix = "void ge::experimental::AudioCache::readDataTask(): ";
    // The whole table is built before the loop, so every file it writes is on disk before the
    // first decode. The two refused rates lie on either side of the accepted range, 999 being just
    // one below its lower end.
    const struct {
        const char* name;
        std::string path;
        std::string printed;
    } cases[] = {
        {"three channels", wav("three.wav", 3, 4410),
         "warning: " + prefix + "Unsupported Format, channel count is greater than stereo\n"},
        {"missing file", dir_ / "none.wav", "warning: " + prefix + "ExtAudioFileOpenURL FAILED, Error = -1\n"},
        {"not a sound file", [this] {
             ge_test::writeFile(dir_ / "text.mp3", "no sound here");
             return dir_ / "text.mp3";
         }(),
         "warning: " + prefix + "ExtAudioFileOpenURL FAILED, Error = -2\n"},
        // A tenth of a second of the header's rate would size each queue buffer at 859 MB.
        // The file reader says why first.
        {"a rate no output plays", wav("fast.wav", 2, 44100, 0x7FFFFFFF),
         "warning: ExtAudioFile: " + dir_ / "fast.wav" +
             ": a sample rate of 2147483647 Hz is outside the 1000 to 384000 Hz the output plays; the file is "
             "refused\nwarning: " + prefix + "ExtAudioFileSetProperty FAILED, Error = -7\n"},
        {"a rate below what the output plays", wav("slow.wav", 1, 4410, 999),
         "warning: ExtAudioFile: " + dir_ / "slow.wav" +
             ": a sample rate of 999 Hz is outside the 1000 to 384000 Hz the output plays; the file is "
             "refused\nwarning: " + prefix + "ExtAudioFileSetProperty FAILED, Error = -7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AudioCache cache;
        cache.setFullPath(c.path);
        int called = 0;
        // The callback takes no argument, so success and failure look alike to it; whoever waits
        // has to ask isReady().
        cache.addCallback([&called] { ++called; });
        EXPECT_EQ(c.printed, decode(cache));
        EXPECT_FALSE(cache.isReady());
        // The waiting players still hear of it, so that they fail; so do later ones, at once.
        EXPECT_EQ(1, called);
        cache.addCallback([&called] { ++called; });
        EXPECT_EQ(2, called);
    }
}

TEST_F(AudioCacheTest, aStreamOfUnknownLengthStreamsFromWhatItHolds) {
    // FLAC's "unknown" total makes the reader state the largest count there is.
    const std::string path = dir_ / "unknown.flac";
    // The last argument is the frame total written in the header, where FLAC takes 0 as unknown;
    // the 3000 before it is what the file really holds.
    ASSERT_TRUE(ge_test::writeFlacStating(path, 3000, 0));
    auto file = host::ExtAudioFile::open(path, nullptr);
    ASSERT_TRUE(file);
    // Makes sure the case is the intended one: with more than 2^40 frames stated, no buffer can be
    // sized from the stated length.
    ASSERT_GT(file->lengthFrames(), int64_t(1) << 40);
    AudioCache cache;
    cache.setFullPath(path);
    EXPECT_EQ("", decode(cache));
    ASSERT_TRUE(cache.isReady());
    EXPECT_EQ(4410u, cache.queueBufferFrames());
    EXPECT_EQ(6000u, cache.queueBufferBytes(0));  // the 3,000 frames the file holds
    // The 3000 frames end inside the first 4410-frame buffer, so the second one stays empty.
    EXPECT_EQ(0u, cache.queueBufferBytes(1));
}

TEST_F(AudioCacheTest, aFileDecodedWholeTakesWhatItHoldsNotWhatItStates) {
    // The stated length picks the way of decoding, the held length limits the result. With a
    // ceiling of 6000 bytes, 3000 stated mono frames make exactly 6000 and decode whole, while
    // 3001 make 6002 and stream, although both files hold the same 3000 frames.
    const struct {
        const char* name;
        int heldFrames;
        uint64_t statedFrames;
        size_t maxSoundBytes;   // 0: the default
        bool streams;
    } cases[] = {
        // States half a MiB of mono, holds 3,000 frames: the buffer is the 3,000 frames.
        {"states more than it holds", 3000, 262144, 0, false},
        {"states less than it holds", 3000, 1000, 0, false},
        {"states no more than the sound ceiling", 3000, 3000, 6000, false},
        {"states more than the sound ceiling", 3000, 3001, 6000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before decode(), which is where the choice between whole and streamed is made.
        sound::setMaxDecodedSoundBytes(c.maxSoundBytes);
        const std::string path = dir_ / "lying.flac";
        ASSERT_TRUE(ge_test::writeFlacStating(path, c.heldFrames, c.statedFrames));
        AudioCache cache;
        cache.setFullPath(path);
        EXPECT_EQ("", decode(cache));
        sound::setMaxDecodedSoundBytes(0);
        ASSERT_TRUE(cache.isReady());
        if (c.streams) {
            EXPECT_EQ(0u, cache.alBufferId());
            EXPECT_EQ(4410u, cache.queueBufferFrames());
            continue;
        }
        // The smaller count wins: 3000 held of 262144 stated gives 6000 bytes, and 1000 stated of
        // 3000 held gives 2000. The template argument is spelled out because the two counts differ
        // in type.
        const int32_t bytes = 2 * static_cast<int32_t>(std::min<uint64_t>(c.heldFrames, c.statedFrames));
        EXPECT_EQ(bytes, cache.dataSize());
        EXPECT_EQ(bytes, cache.bytesDecoded());
        // bytes / 2 is the number of mono frames, so the duration too follows what was decoded and
        // not the header.
        EXPECT_FLOAT_EQ(bytes / 2 / 44100.0f, cache.duration());
        ALint size = 0;
        alGetBufferi(cache.alBufferId(), AL_SIZE, &size);
        EXPECT_EQ(bytes, size);
    }
}

TEST_F(AudioCacheTest, runsWaitingCallbacksInOrderAndLaterOnesAtOnce) {
    AudioCache cache;
    cache.setFullPath(wav("a.wav", 1, 4410));
    std::vector<int> order;
    // Pushes -1 if the cache is not yet ready when its callbacks run, so the expected 1 also
    // proves that readiness is set first.
    cache.addCallback([&order, &cache] { order.push_back(cache.isReady() ? 1 : -1); });
    cache.addCallback([&order] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    decode(cache);
    EXPECT_EQ((std::vector<int>{1, 2}), order);
    const std::thread::id here = std::this_thread::get_id();
    // A default-constructed id stands for no thread, so the comparison at the end can only pass if
    // the callback ran, and ran on the thread that called addCallback().
    std::thread::id ranOn;
    cache.addCallback([&] {
        order.push_back(3);
        ranOn = std::this_thread::get_id();
    });
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
    EXPECT_EQ(here, ranOn);
}

} // namespace
