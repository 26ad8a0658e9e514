// The simple audio engine's interpolators and property modifiers: the three curves, the end
// for t of 1 or more, and what each modifier writes to its sound object and when it stops it.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cmath>
#include <limits>
#include <vector>

#include "audio/CDLongAudioSource.h"
#include "audio/CDPropertyModifier.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "base/AutoreleasePool.h"
#include "engine/audio/AudioTestFiles.h"

namespace {

using namespace sound;

// The rows pin one formula for each curve. Smooth step scales the span by t*t*(3 - 2t): from 2 to
// 6 at 0.25 the factor is 0.0625 * 2.5 = 0.15625, so 2 + 4 * 0.15625 = 2.625. The exponential
// curve uses 2^(10(t - 1)) - 0.001 when rising and 1 - 2^(-10t) when falling, and gives the start
// itself when t is 0 or the two ends are equal. An unknown type such as 7 gives 0 below t = 1.
TEST(CDFloatInterpolator, followsItsCurveAndEndsAtTheEnd) {
    // NaN compares false with every number, so this row holds the interpolator to finishing at the
    // end value instead of passing NaN on to a gain or pitch.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        int type;
        float start, end, t, expected;
    } cases[] = {
        {kCDInterpolationLinear, 0, 1, 0.5f, 0.5f},
        {kCDInterpolationLinear, 2, -2, 0.25f, 1.0f},
        {kCDInterpolationSmoothStep, 0, 1, 0.5f, 0.5f},
        {kCDInterpolationSmoothStep, 2, 6, 0.25f, 2.625f},
        {kCDInterpolationExponential, 0, 1, 0.5f, std::pow(2.0f, -5.0f) - 0.001f},
        {kCDInterpolationExponential, 0, 1, 0.0f, 0.0f},
        {kCDInterpolationExponential, 1, 0, 0.5f, 1.0f + (1.0f - std::pow(2.0f, -5.0f)) * -1.0f},
        {kCDInterpolationExponential, 1, 1, 0.5f, 1.0f},
        {7, 3, 5, 0.5f, 0.0f},
        // At 1 or more, or not a number: the end, whatever the type.
        {kCDInterpolationLinear, 0, 4, 1.2f, 4.0f},
        {kCDInterpolationSmoothStep, 0, 4, 1.2f, 4.0f},
        {kCDInterpolationExponential, 0, 4, 1.2f, 4.0f},
        {kCDInterpolationExponential, 4, 0, 1.0f, 0.0f},
        {7, 0, 4, 1.2f, 4.0f},
        {kCDInterpolationLinear, 0, 4, nan, 4.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " from " << c.start << " to " << c.end << " at " << c.t);
        EXPECT_FLOAT_EQ(c.expected, CDFloatInterpolator(c.type, c.start, c.end).interpolate(c.t));
    }
}

class CDPropertyModifierTest : public testing::Test {
protected:
    // Sound 0 is 4410 samples of two bytes, hence the size 8820, and lasts 0.1 s at 44100 Hz.
    void SetUp() override {
        static const std::vector<int16_t> pcm(4410, 1000);
        ASSERT_TRUE(engine_.loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 8820, 44100));
    }
    // Sources handed out by the engine are still referenced by the autorelease pool. TearDown runs
    // before the fixture's members are destroyed, so draining here lets them go while engine_
    // still exists.
    void TearDown() override { ge::PoolManager::getInstance()->getCurrentPool()->clear(); }

    // Looping keeps the 0.1 s sound from ending by itself, so a later isPlaying() of false can be
    // put down to a modifier. The caller gets no reference of its own: the pointer is good until
    // the pool is drained.
    CDSoundSource* playingSource() {
        CDSoundSource* source = engine_.soundSourceForSound(0, 0);
        EXPECT_TRUE(source);
        source->setLooping(true);
        source->play();
        return source;
    }

    CDSoundEngine engine_;
};

TEST_F(CDPropertyModifierTest, aFaderStopsItsSourceAtTheEndOnlyWhenAsked) {
    // The first pass leaves its source looping and the pool still holds it, so the second pass is
    // given a different source and starts afresh.
    for (bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        CDSoundSource* source = playingSource();
        CDSoundSourceFader fader(source, kCDInterpolationLinear, 1.0f, 0.2f);
        fader.setStopTargetWhenComplete(stop);
        // Halfway from 1.0 to 0.2 is 1 - 0.5 * 0.8 = 0.6, and short of the end the source must
        // play on even when a stop was asked for.
        fader.modify(0.5f);
        EXPECT_FLOAT_EQ(0.6f, source->gain());
        EXPECT_TRUE(source->isPlaying());
        fader.modify(1.0f);
        EXPECT_FLOAT_EQ(0.2f, source->gain());
        EXPECT_EQ(!stop, source->isPlaying());
    }
}

TEST_F(CDPropertyModifierTest, eachModifierWritesItsOwnProperty) {
    CDSoundSource* source = playingSource();
    CDSoundSourcePanner panner(source, kCDInterpolationLinear, -1.0f, 1.0f);
    // A quarter of the way from -1 to 1 is -1 + 0.25 * 2 = -0.5.
    panner.modify(0.25f);
    EXPECT_FLOAT_EQ(-0.5f, source->pan());
    CDSoundSourcePitchBender bender(source, kCDInterpolationLinear, 1.0f, 2.0f);
    bender.modify(0.5f);
    EXPECT_FLOAT_EQ(1.5f, source->pitch());
    CDSoundEngineFader engineFader(&engine_, kCDInterpolationLinear, 1.0f, 0.0f);
    engineFader.setStopTargetWhenComplete(true);
    engineFader.modify(0.75f);
    EXPECT_FLOAT_EQ(0.25f, engine_.masterGain());
    // A t beyond 1 counts as the end: the gain lands on 0 exactly instead of running on to -1, and
    // the stop reaches the source playing on the engine.
    engineFader.modify(2.0f);
    EXPECT_FLOAT_EQ(0.0f, engine_.masterGain());
    EXPECT_FALSE(source->isPlaying());
    // The master gain is the listener's gain, which belongs to the OpenAL context and not to one
    // source, so the test puts it back.
    engine_.setMasterGain(1.0f);
}

TEST_F(CDPropertyModifierTest, aMusicFaderPausesItsLongAudioSourceAtTheEnd) {
    ge_test::TempDir dir;
    const std::string path = dir / "music.wav";
    ASSERT_TRUE(ge_test::writeWav(path, ge_test::WavLayout(), ge_test::constantPcm16(44100, 1)));
    CDLongAudioSource music;
    music.load(path);
    // A loop count of -1 repeats without end, so the music cannot run out before the fader stops
    // it.
    music.setNumberOfLoops(-1);
    music.play();
    ASSERT_TRUE(music.isPlaying());
    CDLongAudioSourceFader fader(&music, kCDInterpolationLinear, 1.0f, 0.0f);
    fader.setStopTargetWhenComplete(true);
    fader.modify(0.25f);
    EXPECT_FLOAT_EQ(0.75f, music.volume());
    EXPECT_TRUE(music.isPlaying());
    fader.modify(1.0f);
    EXPECT_EQ(0.0f, music.volume());
    EXPECT_FALSE(music.isPlaying());
    // For music the stop at the end is a pause, so the source reports paused() and could be
    // resumed.
    EXPECT_TRUE(music.paused());
}

TEST_F(CDPropertyModifierTest, valuesAndTypeCanChangeAndTheSourceIsHeld) {
    CDSoundSource* source = playingSource();
    // The pool and the engine's hand-out already account for some references, so the test compares
    // with this count and not with a fixed number.
    const unsigned int held = source->getReferenceCount();
    {
        CDSoundSourceFader fader(source, kCDInterpolationLinear, 0.0f, 1.0f);
        EXPECT_EQ(held + 1, source->getReferenceCount());
        EXPECT_EQ(1.0f, fader.endValue());
        fader.setEndValue(0.5f);
        fader.setStartValue(0.1f);
        EXPECT_EQ(0.5f, fader.endValue());
        EXPECT_EQ(0.1f, fader.startValue());
        // The new ends apply to the next modify: 0.1 + 0.5 * (0.5 - 0.1) = 0.3.
        fader.modify(0.5f);
        EXPECT_FLOAT_EQ(0.3f, source->gain());
        fader.setInterpolationType(kCDInterpolationSmoothStep);
        EXPECT_EQ(kCDInterpolationSmoothStep, fader.interpolationType());
        // Smooth step at 0.25 gives the factor 0.15625, so the gain is 0.1 + 0.15625 * 0.4 =
        // 0.1625; the linear curve would give 0.2.
        fader.modify(0.25f);
        EXPECT_FLOAT_EQ(0.1f + 0.15625f * 0.4f, source->gain());
        fader.modify(1.0f);
        EXPECT_FLOAT_EQ(0.5f, source->gain());
    }
    // Leaving the block destroyed the fader, which must give back the one reference it took.
    EXPECT_EQ(held, source->getReferenceCount());
}

} // namespace
