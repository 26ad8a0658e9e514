// The movie decoder on a generated test movie: every frame in order at its time, the sound, a
// seek landing on the frame due, the bound on what it decodes ahead, and sources that fail.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioTestFiles.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"
#include "platform/host/MovieDecoder.h"
#include "support/TestMovie.h"

extern "C" {
#include <libavutil/mem.h>
}

namespace movie_decoder_test {

using host::MovieDecoder;

// Polls until done() or five seconds have passed.
bool waitFor(const std::function<bool()>& done) {
    // Real time on the steady clock: the decoder works in the background, and a change of the
    // system time must not shorten or stretch the wait.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Callers pass conditions that take frames or sound, so done() is not called again once it has
    // returned true.
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The number is read back from the picture itself. The row length of width * 4 relies on RGBA rows
// without padding.
int frameNumber(const host::Image& picture) {
    return ge::test::testMovieFrameNumber(picture.rgba.data(), picture.width * 4, 0, 0, picture.width, picture.height);
}

class MovieDecoderTest : public ::testing::Test {
protected:
    // A failed write is reported with EXPECT, as ASSERT cannot be used in a function that returns
    // a value. A second clip of the same name replaces the first.
    std::string movie(const ge::test::TestMovieClip& clip, const std::string& name = "clip.mp4") {
        const std::string path = dir / name;
        std::string error;
        EXPECT_TRUE(ge::test::writeTestMovie(path, clip, &error)) << error;
        return path;
    }
    ge_test::TempDir dir;
};

TEST_F(MovieDecoderTest, handsOutEveryFrameAtItsTimeAndTheSound) {
    MovieDecoder decoder("file://" + movie({}), nullptr);
    // The info and the choice between ready and failed are looked at only once opening is over.
    ASSERT_TRUE(waitFor([&] { return decoder.status() != MovieDecoder::Status::Opening; }));
    ASSERT_EQ(decoder.status(), MovieDecoder::Status::Ready) << decoder.error();
    const MovieDecoder::Info info = decoder.info();
    EXPECT_NEAR(info.duration, 1.0, 0.05);
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 120);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);

    std::vector<int16_t> sound;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        MovieDecoder::VideoFrame frame;
        // The middle of the frame's tenth of a second, so that rounding cannot pick a neighbour:
        // frame 3 is asked for at 0.35, between 0.3 and 0.4.
        const double at = i / 10.0 + 0.05;
        ASSERT_TRUE(waitFor([&] { return decoder.takeFrame(at, &frame); }));
        EXPECT_EQ(frameNumber(frame.picture), i);
        EXPECT_NEAR(frame.time, i / 10.0, 1e-3);
        EXPECT_NEAR(frame.duration, 0.1, 1e-3);
        // Red on the left, blue on the right, below the strip.
        const auto left = frame.picture.pixel(40, 90), right = frame.picture.pixel(120, 90);
        // Bounds instead of exact colours, since the movie's compression changes them a little.
        EXPECT_GT(left[0], 200);
        EXPECT_LT(left[2], 60);
        EXPECT_GT(right[2], 200);
        EXPECT_LT(right[0], 60);
        // Sound is taken along with the pictures because the decoder holds only a limited stretch
        // of it. Each call adds to what sound already has.
        decoder.takeAudio(at + 0.1, &sound);
    }
    // The time lies far past the end, so each pass takes whatever sound has been decoded by then,
    // until nothing is left to come.
    ASSERT_TRUE(waitFor([&] {
        decoder.takeAudio(10, &sound);
        return decoder.drained();
    }));
    // About a second of stereo sound: the tone at its level, the two channels alike.
    ASSERT_GT(sound.size(), 2u * 40000);
    double power = 0;
    int crossings = 0;
    // The samples are interleaved, so a step of 2 stays on the left channel. 4410 frames, a tenth
    // of a second, are left out at either end, where the sound may not be at its full level.
    for (size_t i = 2 * 4410; i + 2 < sound.size() - 2 * 4410; i += 2) {
        power += static_cast<double>(sound[i]) * sound[i];
        if ((sound[i] < 0) != (sound[i + 2] < 0)) ++crossings;
        EXPECT_NEAR(sound[i], sound[i + 1], 2);
    }
    // The frames measured: 44100 frames are 88200 samples, less 17640 for the two ends, which
    // leaves 35280 frames.
    const double frames = (sound.size() - 4 * 4410) / 2.0;
    // A sine of amplitude 0.5 has a root mean square of 0.5 / sqrt(2), about 0.354.
    EXPECT_NEAR(std::sqrt(power / frames) / 32768, 0.5 / std::sqrt(2.0), 0.03);
    // A period crosses zero twice: 1600 crossings in 35280 frames, or 0.8 s, are 1000 Hz.
    EXPECT_NEAR(crossings / 2.0 / (frames / 44100), 1000, 20);
}

TEST_F(MovieDecoderTest, aSeekLandsOnTheFrameDue) {
    ge::test::TestMovieClip clip;
    clip.seconds = 3;
    MovieDecoder decoder("file://" + movie(clip), nullptr);
    // At ten frames a second 0.55 falls in frame 5, and 2.95 in frame 29, the last of three
    // seconds. The order makes one decoder seek backwards as well as forwards.
    const struct {
        double seek;
        int frame;
    } cases[] = {{2.0, 20}, {0.55, 5}, {2.95, 29}, {0.0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seek);
        // The first seek follows the constructor directly, so it may arrive while the movie is
        // still opening.
        decoder.seek(c.seek);
        MovieDecoder::VideoFrame frame;
        // The first frame handed out must already be the one due: a frame left from before the
        // seek, or one decoded on the way to its target, would end the wait with a wrong number.
        ASSERT_TRUE(waitFor([&] { return decoder.takeFrame(c.seek, &frame); }));
        EXPECT_EQ(frameNumber(frame.picture), c.frame);
    }
}

TEST_F(MovieDecoderTest, decodesOnlyAFewFramesAhead) {
    ge::test::TestMovieClip clip;
    clip.seconds = 6;
    clip.width = 64;
    clip.height = 48;
    MovieDecoder decoder("file://" + movie(clip), nullptr);
    ASSERT_TRUE(waitFor([&] { return decoder.queuedFrames() == MovieDecoder::kFramesAhead; }));
    // Time for a decoder without a bound to run past it; the queue must be just as long
    // afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(decoder.queuedFrames(), MovieDecoder::kFramesAhead);
    // The tenth of a second allows for sound that is decoded in blocks, the last of which may
    // reach past the bound.
    EXPECT_LT(decoder.queuedAudioSeconds(), MovieDecoder::kAudioAhead + 0.1);
    // Still ready and not ended: the queue stopped growing at its bound, not because the movie ran
    // out.
    EXPECT_EQ(decoder.status(), MovieDecoder::Status::Ready);
}

TEST_F(MovieDecoderTest, sourcesThatAreNoMoviesFail) {
    const std::string good = movie({}, "good.mp4");
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    std::string corrupt = bytes;
    // A step of seven leaves no run of seven bytes untouched, so headers are damaged as well as
    // pictures and sound. The mask is not zero, so each byte it meets does change.
    for (size_t i = 0; i < corrupt.size(); i += 7) corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
    ASSERT_TRUE(ge_test::writeFile(dir / "truncated.mp4", bytes.substr(0, bytes.size() / 2)));
    ASSERT_TRUE(ge_test::writeFile(dir / "corrupt.mp4", corrupt));
    ASSERT_TRUE(ge_test::writeFile(dir / "text.mp4", "this is no movie\n"));
    ASSERT_TRUE(ge_test::writeFile(dir / "empty.mp4", ""));
    // A sound whose format chunk states 1,919,905,635 bytes of codec data: a demuxer that
    // believed it would reserve 1.9 GB.
    std::string lying = "RIFF";
    // 45 is the true count of bytes after the first eight, 53 in all, so the size of the format
    // chunk is what the test turns on.
    ge_test::wavPut(lying, 45, 4, false);
    lying += "WAVEfmt ";
    ge_test::wavPut(lying, 1919905635u, 4, false);
    ge_test::wavPut(lying, 0x00FF, 2, false);  // AAC, whose codec data is the rest of the chunk
    ge_test::wavPut(lying, 1, 2, false);
    ge_test::wavPut(lying, 44100, 4, false);
    ge_test::wavPut(lying, 16000, 4, false);
    ge_test::wavPut(lying, 1, 2, false);
    ge_test::wavPut(lying, 16, 2, false);
    // By the size stated above, these bytes still belong to the format chunk.
    lying += "data";
    ge_test::wavPut(lying, 9, 4, false);
    lying += std::string(9, '\0');
    ASSERT_EQ(lying.size(), 53u);
    ASSERT_TRUE(ge_test::writeFile(dir / "lying.wav", lying));
    // A picture is no movie, though a demuxer would show it as one.
    const getest::Bytes png = getest::makeRgbaPng(4, 4, getest::Bytes(64, 200));
    ASSERT_TRUE(ge_test::writeFile(dir / "picture.mp4", std::string(png.begin(), png.end())));
    // good.mp4 itself can be played, so the last two sources can fail only for the way they name
    // it.
    const std::string sources[] = {
        "file://" + dir / "missing.mp4", "file://" + dir.path(), "file://" + dir / "truncated.mp4",
        "file://" + dir / "corrupt.mp4", "file://" + dir / "text.mp4", "file://" + dir / "empty.mp4",
        "file://" + dir / "lying.wav", "file://" + dir / "picture.mp4",
        "http://127.0.0.1:1/movie.mp4",
        // A network movie may not reach a local file, not even through another protocol's name.
        "file:" + good, "concat:" + good,
    };
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        MovieDecoder decoder(source, nullptr);
        ASSERT_TRUE(waitFor([&] {
            MovieDecoder::VideoFrame frame;
            // Taking every frame keeps the queue from filling up. A source wrongly accepted then
            // runs on to Ended and is told from Failed below, instead of holding up the wait.
            decoder.takeFrame(1e9, &frame);
            return decoder.status() == MovieDecoder::Status::Failed || decoder.status() == MovieDecoder::Status::Ended;
        }));
        EXPECT_EQ(decoder.status(), MovieDecoder::Status::Failed);
        EXPECT_FALSE(decoder.error().empty());
    }
}

// A header stating gigabytes fails its movie at the allocation, on any machine, instead of
// reserving what a memory limit may not have.
TEST_F(MovieDecoderTest, theDecodingLibrariesAllocateNoMoreThanTheCeilingAtOnce) {
    // The source need not open: the ceiling must hold as soon as a decoder has been made.
    MovieDecoder decoder("file://" + dir / "missing.mp4", nullptr);
    void* past = av_malloc(MovieDecoder::kMaxAllocationBytes + 1);
    EXPECT_EQ(past, nullptr);
    // Freeing null does nothing; the call matters when the check above fails and there is memory
    // to give back.
    av_free(past);
    void* within = av_malloc(MovieDecoder::kMaxAllocationBytes / 2);
    // Half the ceiling must still be granted, so a limit that refuses everything does not pass.
    EXPECT_NE(within, nullptr);
    av_free(within);
}

TEST_F(MovieDecoderTest, aPictureNarrowerThanTheScalersBlocksKeepsItsPixels) {
    // One pixel wide, rows of rising grey: the scaler writes blocks wider than a row.
    const int heights[] = {8, 3};
    for (int h : heights) {
        SCOPED_TRACE(h);
        // C444 gives the two colour planes the full size, so a frame is h bytes of brightness and
        // 2 * h of colour.
        std::string y4m = "YUV4MPEG2 W1 H" + std::to_string(h) + " F10:1 Ip A1:1 C444\n";
        for (int frame = 0; frame < 10; ++frame) {
            y4m += "FRAME\n";
            // Row 0 is 40 and row 7 is 180, so the brightness stays within a byte and rises by the
            // same step at each row.
            for (int row = 0; row < h; ++row) y4m += static_cast<char>(40 + 20 * row);
            // 128 is the neutral value of both colour planes, which makes the picture grey.
            y4m += std::string(2 * h, static_cast<char>(128));
        }
        const std::string path = dir / "narrow.y4m";
        ASSERT_TRUE(ge_test::writeFile(path, y4m));
        MovieDecoder decoder("file://" + path, nullptr);
        ASSERT_TRUE(waitFor([&] { return decoder.status() != MovieDecoder::Status::Opening; }));
        ASSERT_EQ(decoder.status(), MovieDecoder::Status::Ready) << decoder.error();
        MovieDecoder::VideoFrame frame;
        ASSERT_TRUE(waitFor([&] { return decoder.takeFrame(0.05, &frame); }));
        ASSERT_EQ(frame.picture.width, 1);
        ASSERT_EQ(frame.picture.height, h);
        // Four bytes a row and nothing more: any room the scaler needs beyond the row must not
        // show in the picture.
        ASSERT_EQ(frame.picture.rgba.size(), static_cast<size_t>(4 * h));
        for (int row = 1; row < h; ++row) {
            SCOPED_TRACE(row);
            const auto above = frame.picture.pixel(0, row - 1), here = frame.picture.pixel(0, row);
            // A step of 20 in brightness becomes about 23 in RGB, so 10 leaves room for rounding
            // but not for a row overwritten by its neighbour.
            EXPECT_GT(here[0], above[0] + 10);
            EXPECT_NEAR(here[0], here[2], 3);
            EXPECT_EQ(here[3], 255);
        }
    }
}

TEST_F(MovieDecoderTest, aSoundAtARateNoOutputPlaysIsLeftOut) {
    // 1000 and 999 lie on either side of the lower limit. The last two are far above the upper
    // one, and 0x7FFFFFFF is the largest rate a signed 32-bit number holds.
    const struct {
        uint32_t rate;
        bool plays;
    } cases[] = {{44100, true}, {1000, true}, {999, false}, {0x2000DD40, false}, {0x7FFFFFFF, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ge_test::WavLayout layout;
        layout.rate = c.rate;
        const std::string path = dir / "sound.wav";
        ASSERT_TRUE(ge_test::writeWav(path, layout, ge_test::patternBytes(8820)));
        testing::internal::CaptureStderr();
        {
            // The inner block destroys the decoder before the captured output is read, so that its
            // messages are in by then.
            MovieDecoder decoder("file://" + path, nullptr);
            ASSERT_TRUE(waitFor([&] { return decoder.status() != MovieDecoder::Status::Opening; }));
            // Nothing but the sound in it: without the sound there is no movie.
            EXPECT_EQ(decoder.status() != MovieDecoder::Status::Failed, c.plays) << decoder.error();
        }
        const std::string printed = testing::internal::GetCapturedStderr();
        // Compared with !c.plays, the search works both ways: the message must appear for a rate
        // left out and must be absent for one that plays.
        EXPECT_EQ(printed.find("a sound rate of " + std::to_string(c.rate) + " Hz is outside the 1000 to 384000 Hz") !=
                      std::string::npos,
                  !c.plays)
            << printed;
    }
}

TEST_F(MovieDecoderTest, decodesAMovieInMemory) {
    const std::string path = movie({});
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The result is the number of frames decoded, with the last argument as its limit: all 10 of
    // the clip under a limit of 100, and 4 under a limit of 4.
    EXPECT_EQ(MovieDecoder::decodeMemory(data, bytes.size(), 100), 10);
    EXPECT_EQ(MovieDecoder::decodeMemory(data, bytes.size(), 4), 4);
    // Data that cannot be opened gives -1 and not 0, be it the first 100 bytes of a movie or no
    // data at all.
    EXPECT_EQ(MovieDecoder::decodeMemory(data, 100, 100), -1);
    EXPECT_EQ(MovieDecoder::decodeMemory(nullptr, 0, 100), -1);
}

} // namespace movie_decoder_test
