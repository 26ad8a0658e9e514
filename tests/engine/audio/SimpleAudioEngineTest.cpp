// The simple audio facade over the shared engine: volume clamping, effects with their sound ids
// (one load per file, refusals retried, freed ids reused), the default arguments, music through
// channel 0, end and re-creation, and invalid handles.
#include <AL/al.h>
#include <AL/alc.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AudioManagerFixture.h"
#include "audio/CDBufferManager.h"
#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "base/FileUtils.h"

using sound::PlatformSimpleAudioEngine;
using sound::SimpleAudioEngine;

namespace {

// Both accessors fetch the singleton anew on each call. A test may therefore call end() and go on
// using them, where a stored pointer would dangle.
class SimpleAudioEngineTest : public AudioManagerFixture {
protected:
    SimpleAudioEngine* audio() { return SimpleAudioEngine::getInstance(); }
    PlatformSimpleAudioEngine* shared() { return PlatformSimpleAudioEngine::sharedEngine(); }
    // A play answers with an OpenAL source name or one of the two refusal codes, and OpenAL gives
    // the name 0 to no source.
    static bool isSourceName(unsigned int handle) {
        return handle != sound::kCDPlayRefused && handle != sound::kCDNoFreeSource && handle != 0;
    }
};

// Values are clamped to the range 0 to 1, and NaN becomes full volume. The effects volume has no
// copy of its own to drift: the facade, the engine's master gain and OpenAL's listener must show
// the same number.
TEST_F(SimpleAudioEngineTest, volumesAreClampedAndEffectsVolumeIsTheMasterGain) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float in;
        float out;
    } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {nan, 1.0f}, {0.4f, 0.4f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        audio()->setBackgroundMusicVolume(c.in);
        EXPECT_FLOAT_EQ(c.out, audio()->getBackgroundMusicVolume()) << c.in;
        audio()->setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(c.out, audio()->getEffectsVolume()) << c.in;
        EXPECT_FLOAT_EQ(c.out, shared()->soundEngine()->masterGain()) << c.in;
        ALfloat listener = -1;
        alGetListenerf(AL_GAIN, &listener);
        EXPECT_FLOAT_EQ(c.out, listener) << c.in;
    }
}

TEST_F(SimpleAudioEngineTest, aMissingEffectIsRefusedAndEveryLaterPlayRetriesTheLoad) {
    const std::string later = path("later.wav");
    EXPECT_EQ(0xFEEDBABu, audio()->playEffect(later.c_str()));
    sound::CDBufferManager* buffers = shared()->bufferManager();
    EXPECT_TRUE(buffers->loadedBuffers().empty());
    // The failed load had been given id 0, which goes back on the freed list; otherwise repeated
    // plays of a missing file would use up ids.
    EXPECT_EQ(std::vector<int>{0}, buffers->freedBuffers());
    audio()->preloadEffect(later.c_str());
    EXPECT_EQ(0xFEEDBABu, audio()->playEffect(later.c_str()));
    EXPECT_TRUE(buffers->loadedBuffers().empty());

    ge_test::WavLayout mono;
    // Nothing remembers the earlier failures, so once the file exists the same call loads it, and
    // takes id 0 back from the freed list.
    ASSERT_TRUE(ge_test::writeWav(later, mono, ge_test::patternBytes(2000)));
    EXPECT_TRUE(isSourceName(audio()->playEffect(later.c_str())));
    ASSERT_EQ(1u, buffers->loadedBuffers().count(later));
    EXPECT_EQ(0, buffers->loadedBuffers().at(later));
    EXPECT_TRUE(buffers->freedBuffers().empty());
}

TEST_F(SimpleAudioEngineTest, oneFilePlayedTwiceLoadsOnceOnTwoSources) {
    const std::string click = path("click.wav");
    const unsigned int first = audio()->playEffect(click.c_str());
    const unsigned int second = audio()->playEffect(click.c_str());
    EXPECT_TRUE(isSourceName(first));
    EXPECT_TRUE(isSourceName(second));
    // The two plays share one buffer but overlap on separate sources, so each handle controls its
    // own play.
    EXPECT_NE(first, second);
    EXPECT_EQ(1u, shared()->bufferManager()->loadedBuffers().size());
    EXPECT_EQ(1, shared()->bufferManager()->nextBufferId());
}

// One file by any spelling (or a link to it) is one buffer, and the loaded effects together
// stay within GE_MAX_EFFECTS_BYTES: past it an effect is refused with a line and plays nothing.
TEST_F(SimpleAudioEngineTest, effectsShareOneCeilingAndOneBufferAFile) {
    const std::string click = path("click.wav");
    // The link has a different name but leads to the same file, so comparing cleaned-up path
    // strings would not be enough to match it.
    ASSERT_EQ(symlink(click.c_str(), path("link.wav").c_str()), 0);
    for (const std::string& spelling : {click, path("./click.wav"), dir_.path() + "/click.wav", path("link.wav")})
        EXPECT_TRUE(isSourceName(audio()->playEffect(spelling.c_str()))) << spelling;
    sound::CDBufferManager* buffers = shared()->bufferManager();
    EXPECT_EQ(1u, buffers->loadedBuffers().size());

    // The ceiling is global. A destructor resets it even when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { sound::setMaxEffectsBytes(0); }
    } restore;
    ge_test::WavLayout mono;
    std::vector<std::string> effects;
    for (int i = 0; i < 4; ++i) {
        effects.push_back(path("e" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(ge_test::writeWav(effects.back(), mono, ge_test::patternBytes(10000)));
    }
    // click.wav and three of these fit, the fourth would not.
    sound::setMaxEffectsBytes(8820 + 3 * 10000 + 5000);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(isSourceName(audio()->playEffect(effects[size_t(i)].c_str()))) << i;
    testing::internal::CaptureStderr();
    EXPECT_EQ(0xFEEDBABu, audio()->playEffect(effects[3].c_str()));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("CDSoundEngine: " + effects[3] + " would take the loaded effects past 43820 bytes in all "
                          "(GE_MAX_EFFECTS_BYTES); it is refused"),
              std::string::npos)
        << logged;
    // Unloading one makes room.
    audio()->unloadEffect(effects[0].c_str());
    EXPECT_TRUE(isSourceName(audio()->playEffect(effects[3].c_str())));
}

TEST_F(SimpleAudioEngineTest, anUnloadedEffectComesBackUnderTheMostRecentlyFreedId) {
    const std::string click = path("click.wav"), horn = path("horn.wav");
    audio()->preloadEffect(click.c_str());
    audio()->preloadEffect(horn.c_str());
    sound::CDBufferManager* buffers = shared()->bufferManager();
    // With false as the second argument this only looks the file up: after the unload below it
    // answers kCDNoSoundId and does not load the file again.
    EXPECT_EQ(0, buffers->bufferForFile(click, false));
    EXPECT_EQ(1, buffers->bufferForFile(horn, false));

    audio()->unloadEffect(click.c_str());
    EXPECT_EQ(sound::kCDNoSoundId, buffers->bufferForFile(click, false));
    EXPECT_FALSE(shared()->soundEngine()->validateBufferId(0));
    EXPECT_TRUE(isSourceName(audio()->playEffect(click.c_str())));
    EXPECT_EQ(0, buffers->bufferForFile(click, false));  // its old id: none other was freed

    audio()->unloadEffect(click.c_str());
    audio()->unloadEffect(horn.c_str());
    audio()->unloadEffect(horn.c_str());  // not loaded: nothing
    // Ids are kept in the order they were freed, and the unload of a file that is not loaded must
    // not add 1 a second time, or two files could be given the same id.
    EXPECT_EQ((std::vector<int>{0, 1}), buffers->freedBuffers());
    EXPECT_TRUE(isSourceName(audio()->playEffect(click.c_str())));
    // The freed list is used from its end: with 0 and 1 on it, click.wav, which had 0 before, now
    // gets 1. Reuse leaves nextBufferId() at 2.
    EXPECT_EQ(1, buffers->bufferForFile(click, false));
    EXPECT_EQ(2, buffers->nextBufferId());
}

TEST_F(SimpleAudioEngineTest, playEffectWithOnlyAPathPlaysOnceAtPitchOnePanZeroGainOne) {
    const unsigned int handle = audio()->playEffect(path("click.wav").c_str());
    ASSERT_TRUE(isSourceName(handle));
    // Start values that match none of the expected results, so a query on a bad handle cannot
    // pass.
    ALint looping = -1;
    ALfloat pitch = 0, gain = 0, x = 9, y = 9, z = 9;
    alGetSourcei(handle, AL_LOOPING, &looping);
    alGetSourcef(handle, AL_PITCH, &pitch);
    alGetSourcef(handle, AL_GAIN, &gain);
    alGetSource3f(handle, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(AL_FALSE, looping);
    EXPECT_FLOAT_EQ(1.0f, pitch);
    // This is the source's own gain; the effects volume acts on the listener and does not show
    // here.
    EXPECT_FLOAT_EQ(1.0f, gain);
    EXPECT_FLOAT_EQ(0.0f, x);

    const unsigned int looped = audio()->playEffect(path("horn.wav").c_str(), true, 1.5f, -1.0f, 0.5f);
    ASSERT_TRUE(isSourceName(looped));
    alGetSourcei(looped, AL_LOOPING, &looping);
    alGetSourcef(looped, AL_PITCH, &pitch);
    alGetSource3f(looped, AL_POSITION, &x, &y, &z);
    EXPECT_EQ(AL_TRUE, looping);
    EXPECT_FLOAT_EQ(1.5f, pitch);
    EXPECT_FLOAT_EQ(-1.0f, x);

    audio()->pauseEffect(looped);
    ALint state = 0;
    alGetSourcei(looped, AL_SOURCE_STATE, &state);
    EXPECT_EQ(AL_PAUSED, state);
    audio()->resumeEffect(looped);
    alGetSourcei(looped, AL_SOURCE_STATE, &state);
    EXPECT_EQ(AL_PLAYING, state);
    audio()->pauseAllEffects();
    alGetSourcei(looped, AL_SOURCE_STATE, &state);
    EXPECT_EQ(AL_PAUSED, state);
    // Sets the effect playing again, so the stop after it is tested on a playing source and not on
    // a paused one.
    audio()->resumeAllEffects();
    audio()->stopEffect(looped);
    alGetSourcei(looped, AL_SOURCE_STATE, &state);
    EXPECT_EQ(AL_STOPPED, state);
}

TEST_F(SimpleAudioEngineTest, invalidHandlesOnlyRecordAnOpenALError) {
    // Loading an effect first brings up the engine and its context, without which OpenAL has
    // nowhere to record an error.
    audio()->preloadEffect(path("click.wav").c_str());
    // Clears an error left from the set-up. alGetError returns the recorded error and resets it,
    // so each check below sees just the call before it.
    alGetError();
    for (unsigned int handle : {0xFEEDBABu, 0xFEEDFACu}) {
        audio()->stopEffect(handle);
        EXPECT_EQ(AL_INVALID_NAME, alGetError()) << handle;
        audio()->pauseEffect(handle);
        EXPECT_EQ(AL_INVALID_NAME, alGetError()) << handle;
        audio()->resumeEffect(handle);
        EXPECT_EQ(AL_INVALID_NAME, alGetError()) << handle;
    }
}

TEST_F(SimpleAudioEngineTest, musicPlaysOnChannelZeroAndStopWithReleaseKeepsTheFile) {
    const std::string music = path("one.mp3");
    EXPECT_TRUE(audio()->willPlayBackgroundMusic());
    audio()->preloadBackgroundMusic(music.c_str());
    sound::CDLongAudioSource* channel = shared()->audioManager()->backgroundMusic();
    // Preloading opens the file on the channel without starting it.
    EXPECT_EQ(music, channel->audioSourceFilePath());
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());

    audio()->playBackgroundMusic(music.c_str());
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    EXPECT_EQ(0, channel->numberOfLoops());  // the facade's default plays once
    audio()->playBackgroundMusic(music.c_str(), true);
    EXPECT_EQ(-1, channel->numberOfLoops());
    shared()->playBackgroundMusic(music);  // the shared engine's form without a flag loops
    EXPECT_EQ(-1, channel->numberOfLoops());

    // Both values of the flag must end alike: the music stops, but the channel keeps its path and
    // its player, so a rewind can start it again.
    for (bool release : {true, false}) {
        audio()->playBackgroundMusic(music.c_str(), true);
        audio()->stopBackgroundMusic(release);
        EXPECT_FALSE(audio()->isBackgroundMusicPlaying()) << release;
        EXPECT_EQ(music, channel->audioSourceFilePath()) << release;
        EXPECT_TRUE(channel->audioSourcePlayer()) << release;
        // Resume acts on paused music. After a stop it must leave the channel silent.
        audio()->resumeBackgroundMusic();
        EXPECT_FALSE(audio()->isBackgroundMusicPlaying()) << release;
    }
    // Unlike resume, rewind starts stopped music again, from the beginning.
    audio()->rewindBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
    audio()->pauseBackgroundMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    audio()->resumeBackgroundMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, musicThatCannotBeOpenedLeavesChannelZeroSilent) {
    audio()->playBackgroundMusic(path("absent.mp3").c_str(), true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // A file that cannot be opened leaves the channel without a player, so later calls on the
    // channel have to cope with a null one.
    EXPECT_FALSE(shared()->audioManager()->backgroundMusic()->audioSourcePlayer());
    audio()->playBackgroundMusic("", true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
}

TEST_F(SimpleAudioEngineTest, relativeNamesAreFoundThroughTheSearchPaths) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::vector<std::string> saved = files->getSearchPaths();
    files->addSearchPath(dir_.path());
    const unsigned int handle = audio()->playEffect("click.wav");
    audio()->playBackgroundMusic("one.mp3", true);
    const bool playing = audio()->isBackgroundMusicPlaying();
    // The search paths are process-wide. They go back before the checks, which is why the playing
    // state was read into a variable first.
    files->setSearchPaths(saved);
    EXPECT_TRUE(isSourceName(handle));
    EXPECT_TRUE(playing);
    // The channel stores the full path that was found, not the short name it was given.
    EXPECT_EQ(path("one.mp3"), shared()->audioManager()->backgroundMusic()->audioSourceFilePath());
}

TEST_F(SimpleAudioEngineTest, endReleasesEverythingAndALaterCallMakesItAgain) {
    audio()->playEffect(path("click.wav").c_str());
    // The existing... accessors report without creating. Asking sharedEngine() here would make the
    // very object whose absence is checked after end().
    ASSERT_TRUE(PlatformSimpleAudioEngine::existingEngine());
    ASSERT_TRUE(sound::CDAudioManager::existingManager());
    SimpleAudioEngine::end();
    EXPECT_FALSE(PlatformSimpleAudioEngine::existingEngine());
    EXPECT_FALSE(sound::CDAudioManager::existingManager());
    EXPECT_EQ(sound::kCDManagerUninitialised, sound::CDAudioManager::sharedManagerState());

    EXPECT_TRUE(isSourceName(audio()->playEffect(path("click.wav").c_str())));
    ASSERT_TRUE(PlatformSimpleAudioEngine::existingEngine());
    EXPECT_TRUE(sound::CDAudioManager::existingManager());
    // The count of 1 belongs to the new buffer manager: the effect was loaded again and nothing
    // was carried over from before end().
    EXPECT_EQ(1u, shared()->bufferManager()->loadedBuffers().size());
    EXPECT_TRUE(shared()->soundEngine()->functioning());
}

TEST_F(SimpleAudioEngineTest, muteAndEnableGoThroughTheAudioManager) {
    PlatformSimpleAudioEngine* engine = shared();
    engine->setMute(true);
    EXPECT_TRUE(engine->audioManager()->mute());
    EXPECT_TRUE(engine->soundEngine()->mute());
    // Muted and disabled are separate states. A muted engine would still accept a play, so the
    // refusal below comes from being disabled.
    engine->setEnabled(false);
    EXPECT_FALSE(engine->audioManager()->enabled());
    EXPECT_EQ(sound::kCDPlayRefused, engine->playEffect(path("click.wav"), false));
    engine->setEnabled(true);
    engine->setMute(false);
    EXPECT_TRUE(isSourceName(engine->playEffect(path("click.wav"), false)));
    sound::CDSoundSource* source = engine->soundSourceForFile(path("horn.wav"));
    ASSERT_TRUE(source);
    // click.wav was given id 0 by the play above, so the next new file gets 1.
    EXPECT_EQ(1, source->soundId());
    EXPECT_FALSE(engine->soundSourceForFile(path("absent.wav")));
}

// As ./run.sh on a machine without sound output: the engine carries on without a sound.
TEST_F(SimpleAudioEngineTest, withoutAnOutputDeviceEffectsAreRefusedAndMusicStaysSilent) {
    // Has to come before the first audio() call here, since that call creates the engine and opens
    // the device.
    host::AudioDevice::setOpener([](int) { return host::AudioDevice::Opened(); });
    EXPECT_EQ(0xFEEDBABu, audio()->playEffect(path("click.wav").c_str()));
    EXPECT_FALSE(shared()->soundEngine()->functioning());
    audio()->playBackgroundMusic(path("one.mp3").c_str(), true);
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // These calls have no player and no context to work on; the test is that they return quietly
    // and change nothing.
    audio()->pauseBackgroundMusic();
    audio()->resumeBackgroundMusic();
    audio()->setEffectsVolume(0.5f);
    audio()->stopAllEffects();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    // The end of an interruption normally makes the context current again. With no device there is
    // none to restore, so the current context must still be null.
    host::AudioSession::shared().beginInterruption();
    host::AudioSession::shared().endInterruption();
    EXPECT_EQ(nullptr, alcGetCurrentContext());
}

} // namespace
