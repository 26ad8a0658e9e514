// The sound engine on OpenAL Soft's null output (and its loopback device where samples are
// checked): start-up, buffers, source choice, play set-up and refusals, mute, held sources.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "audio/CDUtilities.h"
#include "base/AutoreleasePool.h"
#include "base/FileUtils.h"
#include "engine/audio/AudioTestFiles.h"
#include "platform/host/AudioDevice.h"
#include "platform/host/NotificationCenter.h"

namespace {

using sound::CDSoundEngine;
using sound::kCDNoFreeSource;
using sound::kCDPlayRefused;

// Tests build their engines as locals, so an engine is gone by the time TearDown runs, while
// sources it handed out may still sit in the autorelease pool.
class CDSoundEngineTest : public testing::Test {
protected:
    // Draining the pool ends the last references to sources from this test. The opener is
    // process-wide, so it is reset here to keep a missing or loopback device from reaching the
    // next test.
    void TearDown() override {
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        host::AudioDevice::setOpener(nullptr);
    }

    // 0.1 s of 16-bit mono silence-free PCM at 44.1 kHz.
    static bool loadShort(CDSoundEngine& engine, int soundId) {
        // The byte size is 4410 samples * 2 = 8820. The vector is static so that the many engines
        // in these tests share one copy.
        static const std::vector<int16_t> pcm(4410, 1000);
        return engine.loadBufferFromData(soundId, pcm.data(), AL_FORMAT_MONO16, 8820, 44100);
    }

    // The state starts at 0, which is none of OpenAL's source states, so a query that fails cannot
    // pass for stopped or playing.
    static ALint sourceState(ALuint source) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        return state;
    }

    ge_test::TempDir dir_;
};

TEST_F(CDSoundEngineTest, startsWithThirtyTwoSourcesInOneGroupAndExactGains) {
    CDSoundEngine engine;
    ASSERT_TRUE(engine.functioning());
    EXPECT_EQ(32, engine.sourceTotal());
    EXPECT_EQ(64, engine.bufferTotal());
    ASSERT_EQ(1u, engine.sourceGroupTotal());
    const sound::CDSourceGroup* group = engine.sourceGroup(0);
    ASSERT_TRUE(group);
    ASSERT_EQ(32, group->totalSources);
    for (int i = 0; i < 32; ++i) {
        // A status packs two things: the source's index shifted left by one, and a held flag in
        // bit 0. Source 5 is stored as 10 while free and as 11 while a CDSoundSource holds it.
        EXPECT_EQ(i << 1, group->sourceStatuses[i]);
        EXPECT_TRUE(engine.sourceInfo(i)->usable);
    }
    for (int id = 0; id < 64; ++id) EXPECT_EQ(sound::kCDBufferEmpty, engine.bufferInfo(id)->bufferState);
    EXPECT_TRUE(engine.getGainWorks());
    EXPECT_TRUE(engine.enabled());
    EXPECT_FALSE(engine.mute());
    EXPECT_EQ(engine.openALContext(), alcGetCurrentContext());
    ALfloat listener = 0;
    alGetListenerf(AL_GAIN, &listener);
    // Compared exactly: the engine takes its master gain from the listener, so no rounding comes
    // in between.
    EXPECT_EQ(listener, engine.masterGain());
    engine.setMute(true);
    EXPECT_EQ(listener, engine.masterGain());  // the pre-mute gain
}

TEST_F(CDSoundEngineTest, withoutADeviceRefusesEveryPlayAndLoad) {
    // An Opened with nothing in it stands for a machine that has no output device. It has to be
    // set before the engine is built, since the engine opens its device then.
    host::AudioDevice::setOpener([](int) { return host::AudioDevice::Opened(); });
    // The file is a good one, so the refused load below can only come from the missing device.
    ASSERT_TRUE(ge_test::writeWav(dir_ / "a.wav", ge_test::WavLayout(), ge_test::patternBytes(200)));
    CDSoundEngine engine;
    EXPECT_FALSE(engine.functioning());
    EXPECT_EQ(nullptr, engine.openALContext());
    EXPECT_FALSE(engine.loadBuffer(0, dir_ / "a.wav"));
    EXPECT_FALSE(loadShort(engine, 1));
    // 267312043 is 0xFEEDBAB in decimal, the value of kCDPlayRefused: without a device the play is
    // turned away before a source is looked for.
    EXPECT_EQ(267312043u, engine.playSound(0, 0, 1, 0, 1, false));
    EXPECT_EQ(nullptr, engine.soundSourceForSound(0, 0));
}

// The table starts at 64 records and grows by 16 until the id fits, so the total is the first
// multiple of 16 above the id. Id 100 after a total of 80 needs two steps, 96 and then 112; id 200
// goes from 64 to 208. An id equal to the total does not fit: 80 takes a table of 80 to 96.
TEST_F(CDSoundEngineTest, growsTheBufferTableInStepsOfSixteen) {
    const struct {
        std::vector<int> ids;
        std::vector<int> totals;  // after each load
    } cases[] = {
        {{63}, {64}},
        {{64}, {80}},
        {{64, 96}, {80, 112}},
        {{64, 100}, {80, 112}},
        {{79, 80}, {80, 96}},
        {{200}, {208}},
    };
    for (const auto& c : cases) {
        // A fresh engine puts the table back to 64 for each row.
        CDSoundEngine engine;
        for (size_t i = 0; i < c.ids.size(); ++i) {
            SCOPED_TRACE(c.ids[i]);
            ASSERT_TRUE(loadShort(engine, c.ids[i]));
            EXPECT_EQ(c.totals[i], engine.bufferTotal());
            EXPECT_TRUE(engine.validateBufferId(c.ids[i]));
            // The new records are real buffers, ready to load.
            const sound::CDBufferInfo* last = engine.bufferInfo(engine.bufferTotal() - 1);
            EXPECT_TRUE(alIsBuffer(last->bufferId));
            // For ids 63 and 79 the loaded id is itself the last record, so only in the other
            // steps must the last record still be empty.
            if (engine.bufferTotal() - 1 != c.ids[i]) {
                EXPECT_EQ(sound::kCDBufferEmpty, last->bufferState);
            }
        }
    }
}

// Two answers are told apart. 0xFEEDBAB means the play was refused for the engine, the sound or a
// silenced group; 0xFEEDFAC means that no source could be had, which includes a group that does
// not exist or has no sources.
TEST_F(CDSoundEngineTest, refusesPlaysItCannotServe) {
    const struct {
        const char* name;
        int soundId, group;
        // A plain function pointer is enough because the lambdas capture nothing and get the
        // engine as their argument.
        void (*prepare)(CDSoundEngine&);
        ALuint result;
    } cases[] = {
        {"disabled engine", 0, 0, [](CDSoundEngine& e) { e.setEnabled(false); }, 0xFEEDBAB},
        {"unloaded buffer", 5, 0, [](CDSoundEngine&) {}, 0xFEEDBAB},
        {"negative id", -1, 0, [](CDSoundEngine&) {}, 0xFEEDBAB},
        {"id beyond the table", 64, 0, [](CDSoundEngine&) {}, 0xFEEDBAB},
        {"silenced group", 0, 0, [](CDSoundEngine& e) { e.setSourceGroupEnabled(0, true); }, 0xFEEDBAB},
        {"group beyond the groups", 0, 1, [](CDSoundEngine&) {}, 0xFEEDFAC},
        {"negative group", 0, -1, [](CDSoundEngine&) {}, 0xFEEDFAC},
        {"empty group", 0, 1, [](CDSoundEngine& e) { const int c[] = {32, 0}; e.defineSourceGroups(c, 2); }, 0xFEEDFAC},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDSoundEngine engine;
        // Sound 0 is loaded in every row, so a row that asks for it fails because of what prepare
        // or the group number does, not for want of a buffer.
        ASSERT_TRUE(loadShort(engine, 0));
        c.prepare(engine);
        EXPECT_EQ(c.result, engine.playSound(c.soundId, c.group, 1, 0, 1, false));
    }
    // A silenced group plays again once let go.
    CDSoundEngine engine;
    ASSERT_TRUE(loadShort(engine, 0));
    // Mind the sense of the flag: true silences the group and false lets it play again, and
    // sourceGroupEnabled() returns the flag as it was set.
    engine.setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine.sourceGroupEnabled(0));
    engine.setSourceGroupEnabled(0, false);
    EXPECT_NE(kCDPlayRefused, engine.playSound(0, 0, 1, 0, 1, false));
}

TEST_F(CDSoundEngineTest, heldSourcesAreSkippedUntilReleased) {
    CDSoundEngine engine;
    ASSERT_TRUE(loadShort(engine, 0));
    std::vector<sound::CDSoundSource*> held;
    for (int i = 0; i < 32; ++i) {
        sound::CDSoundSource* s = engine.soundSourceForSound(0, 0);
        ASSERT_TRUE(s);
        // The engine hands the object out with its reference in the autorelease pool; the retain
        // keeps it alive when the pool is drained below.
        s->retain();
        held.push_back(s);
        EXPECT_EQ(i, s->sourceIndex());
        EXPECT_EQ(1, engine.sourceGroup(0)->sourceStatuses[i] & 1);
    }
    // None of the 32 sources is playing, so it is the held bit alone that keeps playSound away
    // from them.
    EXPECT_EQ(kCDNoFreeSource, engine.playSound(0, 0, 1, 0, 1, false));
    EXPECT_EQ(nullptr, engine.soundSourceForSound(0, 0));
    // Letting go of one (after the frame's pool is drained) hands that source out again.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    // The id is read first because the release on the next line may destroy the object. It does so
    // only because the pool was drained before; with the pool's reference still there, the source
    // would stay held.
    const ALuint freed = held[7]->sourceId();
    held[7]->release();
    // The other 31 sources are still held, so the search has to pass over them to reach number 7.
    EXPECT_EQ(freed, engine.playSound(0, 0, 1, 0, 1, false));
    for (int i = 0; i < 32; ++i) {
        if (i != 7) held[i]->release();
    }
    // Destroying the object clears bit 0 of its status, which puts the source back in the
    // rotation.
    EXPECT_EQ(0, engine.sourceGroup(0)->sourceStatuses[3] & 1);
}

// The search starts after the source used last, not at the lowest free one. In the first case
// source 1 is stopped, yet the next play takes 2, and then 0 although 0 is still looping. In the
// second case playing sources are passed over, so a play succeeds only on the source just stopped
// and fails once the three are busy.
TEST_F(CDSoundEngineTest, choosesSourcesInRotationAsTheGroupAllows) {
    // Each step plays a looping sound (a source index is expected) or stops one the test
    // played; -1 expects kCDNoFreeSource.
    enum Kind { Play, Stop };
    struct Step {
        Kind kind;
        int index;  // Play: the expected source index; Stop: the source index to stop
    };
    const struct {
        const char* name;
        bool nonInterruptible;
        std::vector<Step> steps;
    } cases[] = {
        {"interruptible takes the next even while it plays",
         false,
         {{Play, 0}, {Play, 1}, {Stop, 1}, {Play, 2}, {Stop, 2}, {Play, 0}, {Play, 1}}},
        {"non-interruptible skips playing sources",
         true,
         {{Play, 0}, {Play, 1}, {Play, 2}, {Play, -1}, {Stop, 1}, {Play, 1}, {Stop, 0}, {Play, 0}, {Play, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDSoundEngine engine;
        // 3 + 29 uses up the 32 sources; a group of three is small enough for the rotation to wrap
        // within a few steps.
        const int counts[] = {3, 29};
        ASSERT_TRUE(engine.defineSourceGroups(counts, 2));
        engine.setSourceGroupNonInterruptible(0, c.nonInterruptible);
        ASSERT_TRUE(loadShort(engine, 0));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            if (step.kind == Stop) {
                engine.stopSound(engine.sourceInfo(step.index)->sourceId);
                continue;
            }
            // Looping keeps a source busy until a Stop step ends it, so the outcome does not
            // depend on how fast the test runs.
            const ALuint got = engine.playSound(0, 0, 1, 0, 1, true);
            if (step.index < 0) {
                EXPECT_EQ(kCDNoFreeSource, got);
            } else {
                EXPECT_EQ(engine.sourceInfo(step.index)->sourceId, got);
                EXPECT_EQ(AL_PLAYING, sourceState(got));
            }
        }
        // The other group's sources start after the first group's.
        EXPECT_EQ(engine.sourceInfo(3)->sourceId, engine.playSound(0, 1, 1, 0, 1, false));
    }
}

TEST_F(CDSoundEngineTest, aFinishedSoundFreesItsSourceInANonInterruptibleGroup) {
    CDSoundEngine engine;
    // With one source in the group, a second play has nowhere else to go and shows directly
    // whether the first still counts as playing.
    const int counts[] = {1};
    ASSERT_TRUE(engine.defineSourceGroups(counts, 1));
    engine.setSourceGroupNonInterruptible(0, true);
    ASSERT_TRUE(loadShort(engine, 0));  // 0.1 s; the null output plays in real time
    const ALuint first = engine.playSound(0, 0, 1, 0, 1, false);
    ASSERT_NE(kCDNoFreeSource, first);
    EXPECT_EQ(kCDNoFreeSource, engine.playSound(0, 0, 1, 0, 1, false));
    // 350 ms leaves a wide margin over the 0.1 s sound. Nothing is called on the engine meanwhile,
    // so the source is found free by its OpenAL state at the next play.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    EXPECT_EQ(AL_STOPPED, sourceState(first));
    EXPECT_EQ(first, engine.playSound(0, 0, 1, 0, 1, false));
}

TEST_F(CDSoundEngineTest, setsUpTheSourceAsAskedAndRecordsItsBuffer) {
    CDSoundEngine engine;
    ASSERT_TRUE(loadShort(engine, 3));
    const ALuint source = engine.playSound(3, 0, 1.5f, -1.0f, 0.3f, true);
    ASSERT_EQ(engine.sourceInfo(0)->sourceId, source);
    // The start values differ from what is expected, so a query that writes nothing makes the test
    // fail.
    ALfloat x = 9, y = 9, z = 9, pitch = 0, gain = 0;
    ALint looping = 0, buffer = 0;
    alGetSource3f(source, AL_POSITION, &x, &y, &z);
    alGetSourcef(source, AL_PITCH, &pitch);
    alGetSourcef(source, AL_GAIN, &gain);
    alGetSourcei(source, AL_LOOPING, &looping);
    alGetSourcei(source, AL_BUFFER, &buffer);
    // Pan becomes the x of the source's position, with y and z at 0.
    EXPECT_EQ(-1.0f, x);
    EXPECT_EQ(0.0f, y);
    EXPECT_EQ(0.0f, z);
    EXPECT_EQ(1.5f, pitch);
    EXPECT_EQ(0.3f, gain);
    EXPECT_EQ(1, looping);
    EXPECT_EQ(engine.bufferInfo(3)->bufferId, static_cast<ALuint>(buffer));
    // The engine's own record of the attached buffer has to agree with OpenAL's, because unloading
    // a buffer relies on knowing which sources use it.
    EXPECT_EQ(engine.bufferInfo(3)->bufferId, engine.sourceInfo(0)->attachedBufferId);
    EXPECT_EQ(AL_NO_ERROR, engine.lastErrorCode());
    // Pause, resume and stop reach that source.
    engine.pauseSound(source);
    EXPECT_EQ(AL_PAUSED, sourceState(source));
    engine.resumeAllSounds();
    EXPECT_EQ(AL_PLAYING, sourceState(source));
    // Stopping is not pausing: the resume that follows must leave the source stopped, where
    // alSourcePlay on it would start the sound from the beginning.
    engine.stopSourceGroup(0);
    EXPECT_EQ(AL_STOPPED, sourceState(source));
    engine.resumeSound(source);  // only a paused source resumes
    EXPECT_EQ(AL_STOPPED, sourceState(source));
}

// While muted the listener is at 0 and masterGain() reports the gain kept for unmuting. A gain set
// during the mute replaces the kept one without being heard: mute, set 0.5, unmute ends at 0.5. A
// second mute must not store the 0 of the first, or unmuting would stay silent.
TEST_F(CDSoundEngineTest, muteKeepsTheMasterGainForUnmuting) {
    const struct {
        const char* name;
        std::vector<char> steps;  // m mute, u unmute, g set 0.5
        float listenerAfter;
        float masterAfter;
    } cases[] = {
        {"mute, set, unmute", {'m', 'g', 'u'}, 0.5f, 0.5f},
        {"set, mute, unmute", {'g', 'm', 'u'}, 0.5f, 0.5f},
        {"set, mute", {'g', 'm'}, 0.0f, 0.5f},
        {"mute twice, unmute", {'m', 'm', 'u'}, 1.0f, 1.0f},
        {"mute, set", {'m', 'g'}, 0.0f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDSoundEngine engine;
        // Starts each row from a known listener gain, since "mute twice, unmute" expects to come
        // back to exactly 1.
        alListenerf(AL_GAIN, 1.0f);
        for (char s : c.steps) {
            if (s == 'm') engine.setMute(true);
            if (s == 'u') engine.setMute(false);
            if (s == 'g') engine.setMasterGain(0.5f);
        }
        ALfloat listener = -1;
        alGetListenerf(AL_GAIN, &listener);
        EXPECT_EQ(c.listenerAfter, listener);
        EXPECT_EQ(c.masterAfter, engine.masterGain());
    }
}

// The duration is the size divided by channels * bytes per sample * rate: 44100 bytes of 8-bit
// stereo at 11025 Hz make 44100 / (2 * 1 * 11025) = 2 s.
TEST_F(CDSoundEngineTest, reportsBufferDurationsSizesAndRates) {
    CDSoundEngine engine;
    // One block serves the four formats, as the largest row takes 88200 of its 176400 bytes.
    static const std::vector<uint8_t> pcm(176400, 0x80);
    const struct {
        ALenum format;
        ALsizei size, freq;
        float seconds;
    } cases[] = {
        {AL_FORMAT_MONO16, 88200, 44100, 1.0f},
        {AL_FORMAT_STEREO16, 88200, 44100, 0.5f},
        {AL_FORMAT_MONO8, 22050, 22050, 1.0f},
        {AL_FORMAT_STEREO8, 44100, 11025, 2.0f},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(engine.loadBufferFromData(id, pcm.data(), c.format, c.size, c.freq));
        EXPECT_FLOAT_EQ(c.seconds, engine.bufferDurationInSeconds(id));
        EXPECT_EQ(c.size, engine.bufferSizeInBytes(id));
        EXPECT_EQ(c.freq, engine.bufferFrequencyInHertz(id));
        ++id;
    }
    // Whole files: 10 s mono and stereo, and exactly 1 MiB of stereo frames.
    const struct {
        const char* file;
        ge_test::WavLayout layout;
        size_t bytes;
        float seconds;
    } files[] = {
        {"mono10.wav", {1, 16, 44100, 1, false, false, false}, 882000, 10.0f},
        {"stereo10.wav", {2, 16, 44100, 1, false, false, false}, 1764000, 10.0f},
        {"mebi.wav", {2, 16, 44100, 1, false, false, false}, 1048576, 262144.0f / 44100},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        ASSERT_TRUE(ge_test::writeWav(dir_ / f.file, f.layout, std::string(f.bytes, '\x01')));
        ASSERT_TRUE(engine.loadBuffer(id, dir_ / f.file));
        EXPECT_EQ(static_cast<ALsizei>(f.bytes), engine.bufferSizeInBytes(id));
        EXPECT_FLOAT_EQ(f.seconds, engine.bufferDurationInSeconds(id));
        ALint alSize = 0;
        // Asks OpenAL itself, so the engine's record cannot hide a buffer that was filled only in
        // part.
        alGetBufferi(engine.bufferInfo(id)->bufferId, AL_SIZE, &alSize);
        EXPECT_EQ(static_cast<ALint>(f.bytes), alSize);
        ++id;
    }
    // The loads above used ids 0 to 6. Id 10 is inside the table but empty, while -1, 64 and 1000
    // lie outside it; both kinds answer -1.
    for (int invalid : {-1, 10, 64, 1000}) {
        SCOPED_TRACE(invalid);
        EXPECT_EQ(-1.0f, engine.bufferDurationInSeconds(invalid));
        EXPECT_EQ(-1, engine.bufferSizeInBytes(invalid));
        EXPECT_EQ(-1, engine.bufferFrequencyInHertz(invalid));
    }
}

TEST_F(CDSoundEngineTest, unloadDetachesEverySourceOfTheBufferAndFreesTheId) {
    CDSoundEngine engine;
    ASSERT_TRUE(loadShort(engine, 2));
    ASSERT_TRUE(loadShort(engine, 4));
    // Three sources take indexes 0, 1 and 2: one looping on buffer 2, one stopped but still
    // attached to it, and one on buffer 4 that must not notice the unload.
    const ALuint playing = engine.playSound(2, 0, 1, 0, 1, true);
    const ALuint stopped = engine.playSound(2, 0, 1, 0, 1, false);
    const ALuint other = engine.playSound(4, 0, 1, 0, 1, true);
    engine.stopSound(stopped);
    // OpenAL will not delete a buffer while a source has it attached, even a stopped source, so
    // both sources must let go of buffer 2 first.
    ASSERT_TRUE(engine.unloadBuffer(2));
    for (ALuint source : {playing, stopped}) {
        ALint buffer = -1;
        alGetSourcei(source, AL_BUFFER, &buffer);
        EXPECT_EQ(0, buffer);
        EXPECT_NE(AL_PLAYING, sourceState(source));
    }
    EXPECT_EQ(0u, engine.sourceInfo(0)->attachedBufferId);
    EXPECT_EQ(0u, engine.sourceInfo(1)->attachedBufferId);
    EXPECT_EQ(AL_PLAYING, sourceState(other));  // another buffer's source plays on
    EXPECT_EQ(sound::kCDBufferEmpty, engine.bufferInfo(2)->bufferState);
    // The id keeps a usable OpenAL name after the unload, which is what lets the load below fill
    // it again.
    EXPECT_TRUE(alIsBuffer(engine.bufferInfo(2)->bufferId));  // a fresh buffer for the id
    EXPECT_EQ(kCDPlayRefused, engine.playSound(2, 0, 1, 0, 1, false));
    ASSERT_TRUE(loadShort(engine, 2));
    EXPECT_NE(kCDPlayRefused, engine.playSound(2, 0, 1, 0, 1, false));
    // Ids on either side of the table, which runs from 0 to 63 here.
    EXPECT_FALSE(engine.unloadBuffer(-1));
    EXPECT_FALSE(engine.unloadBuffer(64));
}

// A failed load marks the record as failed, not empty, and plays of that id are refused. The mark
// must not stick: once the file at the same path is good, loading the same id works.
TEST_F(CDSoundEngineTest, aFileThatFailsLeavesAFailedRecordAndTheNextLoadRetries) {
    CDSoundEngine engine;
    const std::string wav = dir_ / "late.wav";
    const std::string mp3 = dir_ / "late.mp3";
    const struct {
        const char* name;
        std::string path;
        std::string badBytes;  // "" leaves the file missing
    } cases[] = {
        {"missing wav", wav, ""},
        {"24-bit wav", wav, ge_test::wavBytes({1, 24, 44100, 1, false, false, false}, std::string(300, 'a'))},
        {"corrupt mp3", mp3, std::string(2048, '\x33')},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two rows share late.wav, and a pass ends by writing a good file there, so what
        // is left has to go before the bad state is set up.
        remove(c.path.c_str());
        if (!c.badBytes.empty()) {
            ASSERT_TRUE(ge_test::writeFile(c.path, c.badBytes));
        }
        EXPECT_FALSE(engine.loadBuffer(id, c.path));
        EXPECT_EQ(sound::kCDBufferFailed, engine.bufferInfo(id)->bufferState);
        EXPECT_EQ(kCDPlayRefused, engine.playSound(id, 0, 1, 0, 1, false));
        // The repair is written in the format of the file's extension, so the retry meets a file
        // that matches its name.
        if (c.path == mp3) {
            ASSERT_TRUE(ge_test::writeMp3(mp3, 1, 22050, 2205));
        } else {
            ASSERT_TRUE(ge_test::writeWav(wav, ge_test::WavLayout(), ge_test::patternBytes(882)));
        }
        EXPECT_TRUE(engine.loadBuffer(id, c.path));
        EXPECT_EQ(sound::kCDBufferLoaded, engine.bufferInfo(id)->bufferState);
        EXPECT_NE(kCDPlayRefused, engine.playSound(id, 0, 1, 0, 1, false));
        ++id;
    }
    EXPECT_FALSE(engine.loadBuffer(-1, wav));
    EXPECT_FALSE(engine.loadBufferFromData(-3, "ab", AL_FORMAT_MONO8, 2, 8000));
    // Negative ids are turned away before the table is grown, so its size is still the initial
    // one.
    EXPECT_EQ(64, engine.bufferTotal());
}

TEST_F(CDSoundEngineTest, sourceGroupsAreRedefinedOnlyWithinTheSources) {
    CDSoundEngine engine;
    // 20 + 13 = 33 is one more than the 32 sources.
    const int tooMany[] = {20, 13};
    EXPECT_FALSE(engine.defineSourceGroups(tooMany, 2));
    const int negative[] = {4, -1};
    EXPECT_FALSE(engine.defineSourceGroups(negative, 2));
    // A refused definition leaves the earlier grouping as it was, not half replaced.
    ASSERT_EQ(1u, engine.sourceGroupTotal());
    EXPECT_EQ(32, engine.sourceGroup(0)->totalSources);

    // Elements that are no number count as 0; sources are dealt out in order.
    ASSERT_TRUE(engine.defineSourceGroups(ge::ValueVector{ge::Value(2), ge::Value("x"), ge::Value(3.0)}));
    ASSERT_EQ(3u, engine.sourceGroupTotal());
    EXPECT_EQ(2, engine.sourceGroup(0)->totalSources);
    EXPECT_EQ(0, engine.sourceGroup(1)->totalSources);
    EXPECT_EQ((std::vector<int>{2 << 1, 3 << 1, 4 << 1}), engine.sourceGroup(2)->sourceStatuses);
    engine.setSourceGroupNonInterruptible(7, true);  // ignored
    engine.setSourceGroupEnabled(-1, true);          // ignored
    EXPECT_FALSE(engine.sourceGroup(2)->nonInterruptible);
}

TEST_F(CDSoundEngineTest, heldSourceControlsItsOwnOpenALSource) {
    CDSoundEngine engine;
    ASSERT_TRUE(loadShort(engine, 0));
    // 44100 samples last 1 s against 0.1 s for sound 0, so the duration tells which sound is
    // attached.
    static const std::vector<int16_t> longer(44100, 500);
    ASSERT_TRUE(engine.loadBufferFromData(1, longer.data(), AL_FORMAT_MONO16, 88200, 44100));
    sound::CDSoundSource* s = engine.soundSourceForSound(0, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(0, s->soundId());
    EXPECT_FLOAT_EQ(0.1f, s->durationInSeconds());
    EXPECT_EQ(1.0f, s->pitch());
    EXPECT_EQ(0.0f, s->pan());
    EXPECT_EQ(1.0f, s->gain());
    EXPECT_FALSE(s->looping());
    s->setPan(0.75f);
    s->setPitch(0.5f);
    s->setLooping(true);
    EXPECT_EQ(0.75f, s->pan());
    EXPECT_EQ(0.5f, s->pitch());
    EXPECT_TRUE(s->looping());
    s->setGain(0.6f);
    s->setMute(true);
    EXPECT_EQ(0.6f, s->gain());  // the pre-mute gain
    // While the source is muted a new gain is only kept: OpenAL stays at 0, and unmuting brings up
    // 0.2, not the 0.6 from before the mute.
    s->setGain(0.2f);
    ALfloat alGain = -1;
    alGetSourcef(s->sourceId(), AL_GAIN, &alGain);
    EXPECT_EQ(0.0f, alGain);
    s->setMute(false);
    alGetSourcef(s->sourceId(), AL_GAIN, &alGain);
    EXPECT_EQ(0.2f, alGain);

    s->setSoundId(1);
    EXPECT_EQ(1, s->soundId());
    EXPECT_FLOAT_EQ(1.0f, s->durationInSeconds());
    // Changing the sound must also update the engine's record for that source, or unloading buffer
    // 1 would miss it.
    EXPECT_EQ(engine.bufferInfo(1)->bufferId, engine.sourceInfo(s->sourceIndex())->attachedBufferId);
    EXPECT_TRUE(s->play());
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->pause());
    EXPECT_FALSE(s->isPlaying());
    // The source was paused a moment ago; after being disabled it is found stopped, so enabling it
    // again does not leave an old pause to resume.
    s->setEnabled(false);
    EXPECT_FALSE(s->play());
    EXPECT_EQ(AL_STOPPED, sourceState(s->sourceId()));
    s->setEnabled(true);
    EXPECT_TRUE(s->play());
    EXPECT_TRUE(s->stop());
    EXPECT_EQ(AL_NO_ERROR, s->lastError());
    // An id outside the table attaches nothing and keeps the old sound.
    s->setSoundId(500);
    EXPECT_EQ(1, s->soundId());
}

TEST_F(CDSoundEngineTest, aHeldSourceMayOutliveItsEngine) {
    sound::CDSoundSource* s = nullptr;
    {
        // The block ends the engine's life while the object lives on. The retain, like the pool's
        // reference, keeps only the CDSoundSource, not the engine.
        CDSoundEngine engine;
        ASSERT_TRUE(loadShort(engine, 0));
        s = engine.soundSourceForSound(0, 0);
        ASSERT_TRUE(s);
        s->retain();
    }
    // With the engine gone there is no buffer to measure, so the duration is -1, and setting a
    // sound must do nothing instead of reaching into the engine.
    EXPECT_EQ(-1.0f, s->durationInSeconds());
    s->setSoundId(0);
    // Gives back the test's own reference; the one in the pool goes when TearDown drains it, also
    // after the engine's end.
    s->release();
}

TEST_F(CDSoundEngineTest, aPlayWithNoContextCurrentReportsABadContext) {
    CDSoundEngine engine;
    ASSERT_TRUE(loadShort(engine, 0));
    int heard = 0;
    int tag = 0;
    // The address of tag identifies the observer for its removal. The callback captures heard by
    // reference, so it must be removed before this function returns.
    host::NotificationCenter::defaultCenter().addObserver(&tag, sound::kCDN_BadAlContext, nullptr,
                                                          [&](const host::Notification&) { ++heard; });
    // With no current context OpenAL calls cannot reach a source. The play has to fail with
    // kCDNoFreeSource and post one notification, not pick a source and claim success.
    alcMakeContextCurrent(nullptr);
    EXPECT_EQ(kCDNoFreeSource, engine.playSound(0, 0, 1, 0, 1, false));
    EXPECT_EQ(1, heard);
    alcMakeContextCurrent(engine.openALContext());
    EXPECT_NE(kCDNoFreeSource, engine.playSound(0, 0, 1, 0, 1, false));
    // The count stays at 1, so a play that works posts nothing.
    EXPECT_EQ(1, heard);
    host::NotificationCenter::defaultCenter().removeObserver(&tag);
}

TEST_F(CDSoundEngineTest, bothEnginesShareOneDeviceAndContext) {
    // Held by pointer so that the engine can be destroyed in the middle of the test while the
    // other holder remains.
    auto first = std::make_unique<CDSoundEngine>();
    ALCcontext* context = first->openALContext();
    auto other = host::AudioDevice::acquire(44100);
    ASSERT_TRUE(other);
    EXPECT_EQ(context, other->context());
    first.reset();
    // The other holder keeps it open and current.
    EXPECT_EQ(context, alcGetCurrentContext());
    other.reset();
    // The last holder closes the device, and the context stops being current with it.
    EXPECT_EQ(nullptr, alcGetCurrentContext());
}

// Mono 16-bit at 44.1 kHz through the loopback device: per-channel mean level of frames
// [skip, skip + count) after play.
struct Levels {
    // Mean absolute sample values, on the 16-bit scale.
    double left, right;
};

// Acquiring joins the device the engine already holds, so the samples come from the engine's own
// context. Rendering is what moves loopback time forward, so the result does not depend on the
// clock. Output is interleaved stereo: frame f has its left sample at 2f and its right at 2f + 1.
// The skipped frames are rendered too but left out of the mean.
Levels renderLevels(int skip, int count) {
    auto device = host::AudioDevice::acquire(44100);
    std::vector<int16_t> out(static_cast<size_t>(skip + count) * 2);
    EXPECT_TRUE(device->renderSamples(out.data(), skip + count));
    Levels l{0, 0};
    for (int f = skip; f < skip + count; ++f) {
        l.left += std::abs(out[f * 2]);
        l.right += std::abs(out[f * 2 + 1]);
    }
    l.left /= count;
    l.right /= count;
    return l;
}

TEST_F(CDSoundEngineTest, loopbackRendersPanGainAndLooping) {
    // Must come before the engine is built, because the engine opens the device with whichever
    // opener is set then.
    host::AudioDevice::setOpener(host::AudioDevice::openLoopback);
    CDSoundEngine engine;
    ASSERT_TRUE(engine.functioning());
    // 441 * 20 = 8820 samples last 0.2 s. The square wave has a period of 100 samples and a
    // constant size of 12000, so the mean level does not depend on where in the wave the
    // measurement starts.
    std::vector<int16_t> tone(441 * 20);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(i % 100 < 50 ? 12000 : -12000);
    ASSERT_TRUE(engine.loadBufferFromData(0, tone.data(), AL_FORMAT_MONO16, static_cast<ALsizei>(tone.size() * 2), 44100));

    ASSERT_NE(kCDNoFreeSource, engine.playSound(0, 0, 1, -1, 1, false));
    const Levels l = renderLevels(1024, 2048);
    // Without the stop the left-panned sound would still be mixed into the next measurement.
    engine.stopAllSounds();
    ASSERT_NE(kCDNoFreeSource, engine.playSound(0, 0, 1, 1, 0.5f, false));
    const Levels r = renderLevels(1024, 2048);
    engine.stopAllSounds();
    EXPECT_GT(l.left, 1000);
    EXPECT_GT(l.left, 4 * l.right);
    EXPECT_GT(r.right, 4 * r.left);
    // The second play has half the gain of the first and the opposite pan, so its loud side should
    // be half as strong as the first one's.
    EXPECT_NEAR(0.5, r.right / l.left, 0.05);

    // 0.2 s of sound: silent after it unless looping.
    engine.playSound(0, 0, 1, 0, 1, false);
    // 22050 skipped frames are 0.5 s, well past the 0.2 s sound, so what is measured is silence or
    // the loop.
    const Levels once = renderLevels(44100 / 2, 2048);
    engine.stopAllSounds();
    engine.playSound(0, 0, 1, 0, 1, true);
    const Levels looped = renderLevels(44100 / 2, 2048);
    EXPECT_LT(once.left + once.right, 5);  // the output's dither only
    EXPECT_GT(looped.left, 1000);
}

TEST(CDUtilities, resolvesRelativePathsUnderTheResourceRootWhenTheFileIsThere) {
    ge_test::TempDir dir;
    ge::FileUtils* files = ge::FileUtils::getInstance();
    // FileUtils is shared by the whole process, so the old root is kept and put back at the end.
    const std::string oldRoot = files->getDefaultResourceRootPath();
    files->setDefaultResourceRootPath(dir.path());
    // Makes a real folder, so that "sfx" tests a path that exists but is not a file.
    ASSERT_EQ(0, mkdir((dir / "sfx").c_str(), 0700));
    ASSERT_TRUE(ge_test::writeFile(dir / "sfx/a.wav", "x"));
    ASSERT_TRUE(ge_test::writeFile(dir / "top.mp3", "x"));
    const struct {
        std::string in, out;
    } cases[] = {
        {"/abs/x.wav", "/abs/x.wav"},
        {"", ""},
        {"sfx/a.wav", dir / "sfx/a.wav"},
        {"top.mp3", dir / "top.mp3"},
        {"sfx/missing.wav", "sfx/missing.wav"},
        {"sfx", "sfx"},  // a folder is no resource
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, sound::CDUtilities::fullPathFromRelativePath(c.in)) << c.in;
    files->setDefaultResourceRootPath(oldRoot);
}

} // namespace
