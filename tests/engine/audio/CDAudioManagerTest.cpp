// The audio manager: modes and categories, the singleton, channel 0 as background music (load,
// restart, stop and pause, mute, loops and the completion listener), interruptions with
// activation retries, and the shared and asynchronous creation.
#include <AL/al.h>
#include <AL/alc.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "AudioManagerFixture.h"
#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "base/FileUtils.h"
#include "platform/host/Application.h"

using sound::CDAudioManager;
using sound::CDLongAudioSource;

namespace {

// Drives the shared audio manager through a simulated audio session, notification centre and file
// player, then compares the manager's state with what the session, the player and OpenAL report.
// Most cases follow one path: set the session's conditions, obtain the manager, act on it or post
// a notification, and check the effect on channel 0 and the engine. The manager, session and
// configured mode are shared by the whole process, so conditions that affect creation are set
// before the first sharedManager call, and tests that change the configured mode put it back.
class CDAudioManagerTest : public AudioManagerFixture {};

TEST_F(CDAudioManagerTest, modesChooseTheCategoryAndWhetherMusicPlays) {
    const char* ambient = host::kAudioSessionCategoryAmbient;
    const char* solo = host::kAudioSessionCategorySoloAmbient;
    // Modes 0, 1, 3 and 4 have a fixed result here, while mode 2 depends on other audio: 0 gives
    // solo ambient with music, 1 gives ambient without. The 9 rows show that an unlisted mode
    // behaves like mode 2, and the 7 that a value other than 1 also counts as other audio playing.
    const struct {
        int mode;
        uint32_t otherAudio;
        const char* category;
        bool music;
    } cases[] = {
        {0, 0, ambient, false},
        {1, 1, solo, true},
        {2, 0, solo, true},
        {2, 1, ambient, false},
        {3, 1, host::kAudioSessionCategoryPlayback, true},
        {4, 1, host::kAudioSessionCategoryPlayAndRecord, true},
        {9, 0, solo, true},
        {9, 7, ambient, false},
    };
    CDAudioManager* manager = CDAudioManager::sharedManager();
    EXPECT_EQ(sound::kCDModeEffectsPlusMusicIfNoOtherAudio, manager->mode());
    for (const auto& c : cases) {
        // Set before setMode, so that the choice between the two categories is made with this
        // row's value.
        host::AudioSession::shared().setOtherAudioIsPlaying(c.otherAudio);
        manager->setMode(c.mode);
        EXPECT_EQ(c.category, manager->audioSessionCategory()) << c.mode << "/" << c.otherAudio;
        EXPECT_EQ(c.category, host::AudioSession::shared().category()) << c.mode << "/" << c.otherAudio;
        EXPECT_EQ(c.music, manager->willPlayBackgroundMusic()) << c.mode << "/" << c.otherAudio;
    }
    EXPECT_FALSE(manager->isDeviceMuted());
    host::AudioSession::shared().setRouteName("");
    EXPECT_TRUE(manager->isDeviceMuted());
    // Made without activating the session.
    EXPECT_EQ(0, host::AudioSession::shared().activationCalls());
}

TEST_F(CDAudioManagerTest, otherAudioAtCreationLoadsTheMusicWithoutPlayingWhileEffectsPlay) {
    // Has to come before sharedManager: no setMode call follows, so the category checked below is
    // the one chosen while the manager is created.
    host::AudioSession::shared().setOtherAudioIsPlaying(1);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    EXPECT_EQ(host::kAudioSessionCategoryAmbient, host::AudioSession::shared().category());
    manager->playBackgroundMusic(path("one.mp3"), true);
    CDLongAudioSource* music = manager->backgroundMusic();
    // Loading and playing are separate outcomes: the player exists and the state is loaded, but
    // playback is withheld because the mode gave way to other audio.
    EXPECT_EQ(sound::kLASLoaded, music->state());
    EXPECT_TRUE(music->audioSourcePlayer());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    sound::CDSoundEngine* engine = manager->soundEngine();
    ASSERT_TRUE(engine->loadBuffer(0, path("click.wav")));
    const ALuint played = engine->playSound(0, 0, 1, 0, 1, false);
    // playSound reports failure through two different return values, so both must be ruled out
    // before the result counts as a playing source.
    EXPECT_NE(sound::kCDPlayRefused, played);
    EXPECT_NE(sound::kCDNoFreeSource, played);
}

TEST_F(CDAudioManagerTest, aSecondInstanceOfEitherSingletonAborts) {
    // The threadsafe style runs the test binary again for the child process instead of continuing
    // from a bare fork, which matters when the process may already have audio threads. The child
    // repeats this test from its start up to the death statement.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    CDAudioManager::sharedManager();
    EXPECT_DEATH(CDAudioManager second(2), "Attempted to allocate a second instance of a singleton\\.");
    sound::PlatformSimpleAudioEngine::sharedEngine();
    EXPECT_DEATH(sound::PlatformSimpleAudioEngine second,
                 "Attempted to allocate a second instance of a singleton\\.");
}

TEST_F(CDAudioManagerTest, playingTheLoadedFileRestartsItAndAnotherFileReplacesThePlayer) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(path("one.mp3"), true);
    // Kept for comparing identity: playing the same path again must reuse this player, so the
    // pointer is still valid after the second call.
    host::AudioFilePlayer* first = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_TRUE(first);
    sleepSeconds(0.3);
    // Nominally about 0.3 by now; the low bound only proves that playback moved, leaving room for
    // a slow start.
    EXPECT_GT(first->currentTime(), 0.05);
    manager->playBackgroundMusic(path("one.mp3"), true);
    EXPECT_EQ(first, manager->backgroundMusic()->audioSourcePlayer());
    // Without the restart the position would be about 0.3 or more, so a value under 0.2 shows that
    // it went back to the beginning.
    EXPECT_LT(first->currentTime(), 0.2);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    manager->playBackgroundMusic(path("two.mp3"), false);
    host::AudioFilePlayer* second = manager->backgroundMusic()->audioSourcePlayer();
    ASSERT_TRUE(second);
    EXPECT_EQ(path("two.mp3"), second->path());
    EXPECT_EQ(path("two.mp3"), manager->backgroundMusic()->audioSourceFilePath());
    // Passing false for looping becomes a loop count of 0, one play with no repeats; true becomes
    // -1, as the muted test below checks.
    EXPECT_EQ(0, second->numberOfLoops());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, resumeContinuesAfterPauseButNotAfterStop) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(path("one.mp3"), true);
    sleepSeconds(0.25);
    manager->pauseBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    host::AudioFilePlayer* player = manager->backgroundMusic()->audioSourcePlayer();
    // The position is read after pausing, so it stands still and can serve as the reference for
    // both bounds after resuming.
    const double pausedAt = player->currentTime();
    EXPECT_GT(pausedAt, 0.05);
    manager->resumeBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_GE(player->currentTime(), pausedAt);
    // The upper bound allows for the time between the resume and the read, but would catch a jump
    // far ahead.
    EXPECT_LT(player->currentTime(), pausedAt + 0.2);

    manager->stopBackgroundMusic();
    // Resuming is tied to a pause. After a stop it must do nothing, even though the same player is
    // still loaded.
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Play and rewind start a stopped source again.
    manager->rewindBackgroundMusic();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_LT(player->currentTime(), 0.2);
}

TEST_F(CDAudioManagerTest, aMutedManagerLoadsAndSetsTheLoopsWithoutPlaying) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // Muted before anything is loaded, so the player created later has to pick up the silence from
    // its source rather than from a mute call of its own.
    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(1)->mute());
    manager->playBackgroundMusic(path("one.mp3"), true);
    CDLongAudioSource* music = manager->backgroundMusic();
    ASSERT_TRUE(music->audioSourcePlayer());
    // The endless loop count must reach both the source and its player although playback is
    // refused, otherwise music started after unmuting would play once.
    EXPECT_EQ(-1, music->numberOfLoops());
    EXPECT_EQ(-1, music->audioSourcePlayer()->numberOfLoops());
    EXPECT_FLOAT_EQ(0.0f, music->audioSourcePlayer()->volume());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->pauseBackgroundMusic();
    manager->resumeBackgroundMusic();  // refused while muted
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setMute(false);
    // Unmuting brings back the source's own volume, 1.0 here, on the player that was created while
    // muted.
    EXPECT_FLOAT_EQ(1.0f, music->audioSourcePlayer()->volume());
}

TEST_F(CDAudioManagerTest, aSourceMutedBeforeLoadingAnotherFileStaysSilent) {
    CDLongAudioSource* channel = CDAudioManager::sharedManager()->audioSourceForChannel(1);
    channel->load(path("one.mp3"));
    channel->setVolume(0.6f);
    channel->setMute(true);
    // Loading while muted replaces the player; the new one must start at 0 and not at the 0.6 set
    // for the previous file.
    channel->load(path("two.mp3"));
    ASSERT_TRUE(channel->audioSourcePlayer());
    EXPECT_EQ(path("two.mp3"), channel->audioSourcePlayer()->path());
    EXPECT_FLOAT_EQ(0.0f, channel->audioSourcePlayer()->volume());
    // The source stores 0.8 while its player stays at 0. Unmuting then applies 0.8, the latest
    // value, and not the 0.6 in force when the mute began.
    channel->setVolume(0.8f);  // kept for unmuting
    EXPECT_FLOAT_EQ(0.0f, channel->audioSourcePlayer()->volume());
    channel->setMute(false);
    EXPECT_FLOAT_EQ(0.8f, channel->audioSourcePlayer()->volume());
    // Channels 0 and 1 exist in this setup; asking for one beyond them gives null, so callers have
    // to check the result.
    EXPECT_FALSE(CDAudioManager::sharedManager()->audioSourceForChannel(2));
}

TEST_F(CDAudioManagerTest, musicPlayedOnceTellsTheCompletionListenerOnTheMainThread) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    std::vector<std::thread::id> heard;
    // Only the address is used, as the listener's identity; the callback itself does the
    // recording.
    int listener = 0;
    manager->setBackgroundMusicCompletionListener(&listener, [&] { heard.push_back(std::this_thread::get_id()); });
    EXPECT_EQ(&listener, manager->backgroundMusicCompletionListener());
    manager->playBackgroundMusic(path("short.mp3"), false);
    // The list must be non-empty before heard[0] is read below, hence ASSERT rather than EXPECT.
    ASSERT_TRUE(runUntil([&] { return !heard.empty(); }, 3.0));
    EXPECT_EQ(std::this_thread::get_id(), heard[0]);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    // Looping for ever never ends.
    manager->playBackgroundMusic(path("short.mp3"), true);
    // This wait is meant to run out. One entry is left from the first play, so a second one would
    // mean that the looping music had reported an end.
    EXPECT_FALSE(runUntil([&] { return heard.size() > 1; }, 0.9));
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // No selector, no listener.
    manager->setBackgroundMusicCompletionListener(&listener, nullptr);
    manager->playBackgroundMusic(path("two.mp3"), false);
    // Jumps forward so that the end of the file falls within the wait below.
    manager->backgroundMusic()->audioSourcePlayer()->setCurrentTime(0.9);
    EXPECT_TRUE(runUntil([&] { return !manager->isBackgroundMusicPlaying(); }, 2.0));
    // Still the single entry from the first play: a null callback clears the listener even though
    // an address was passed with it.
    EXPECT_EQ(1u, heard.size());
}

TEST_F(CDAudioManagerTest, anInterruptionDropsTheContextAndItsEndRetriesTheActivation) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    ALCcontext* context = manager->soundEngine()->openALContext();
    ASSERT_TRUE(context);
    std::vector<double> sleeps;
    // Replaces the real pause between attempts with a record of its length. Otherwise a case with
    // ten retries would take 10 x 0.5 = 5 seconds.
    CDAudioManager::setRetrySleep([&](double s) { sleeps.push_back(s); });
    host::AudioSession& session = host::AudioSession::shared();

    // One attempt is made at once, then up to ten retries with a sleep before each. With 3
    // failures that is 3 sleeps and 4 attempts; with 10 the eleventh attempt succeeds; with 25 the
    // manager gives up after the same 11 attempts and the session stays inactive.
    const struct {
        int failures;
        size_t sleeps;
        int attempts;
        bool active;
    } cases[] = {
        {0, 0, 1, true},
        {3, 3, 4, true},
        {10, 10, 11, true},
        {25, 10, 11, false},
    };
    for (const auto& c : cases) {
        sleeps.clear();
        // Each round starts with a current context and an active session, so the null context and
        // inactive session checked below are the work of the interruption.
        alcMakeContextCurrent(context);
        ASSERT_TRUE(session.setActive(true));
        session.beginInterruption();
        EXPECT_TRUE(manager->interrupted());
        EXPECT_FALSE(session.isActive());
        EXPECT_FALSE(manager->audioSessionActive());
        EXPECT_EQ(nullptr, alcGetCurrentContext());
        // Set after the setup's own setActive call, which would otherwise use up one of the
        // failures.
        session.failNextActivations(c.failures);
        // The counter runs on across rounds, so only the difference belongs to this
        // endInterruption.
        const int before = session.activationCalls();
        session.endInterruption();
        EXPECT_FALSE(manager->interrupted());
        EXPECT_EQ(c.attempts, session.activationCalls() - before) << c.failures;
        EXPECT_EQ(c.sleeps, sleeps.size()) << c.failures;
        for (double s : sleeps) EXPECT_DOUBLE_EQ(0.5, s);
        EXPECT_EQ(c.active, session.isActive()) << c.failures;
        // Whatever the outcome, OpenAL works again.
        EXPECT_EQ(context, alcGetCurrentContext()) << c.failures;
        // The last case uses 11 of its 25 failures; the other 14 must not spill into later
        // activations.
        session.failNextActivations(0);
    }
}

TEST_F(CDAudioManagerTest, aBadContextResumesOnlyWhileInterruptedWithNoContext) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    ALCcontext* context = manager->soundEngine()->openALContext();
    host::AudioSession& session = host::AudioSession::shared();
    // The checks directly after each post rely on the observer having run by the time post
    // returns.
    auto post = [] { host::NotificationCenter::defaultCenter().post(sound::kCDN_BadAlContext); };

    // Not interrupted: nothing, even with no context.
    alcMakeContextCurrent(nullptr);
    post();
    EXPECT_EQ(0, session.activationCalls());
    EXPECT_EQ(nullptr, alcGetCurrentContext());

    alcMakeContextCurrent(context);
    // Calls the manager's handler directly, so the interruption comes from the manager alone and
    // not from the session.
    manager->audioSessionInterrupted();
    // Taken after the handler has run, so calls made while entering the interruption do not count
    // against the checks below.
    const int afterBegin = session.activationCalls();
    // Interrupted but a context is current: nothing.
    alcMakeContextCurrent(context);
    post();
    EXPECT_TRUE(manager->interrupted());
    EXPECT_EQ(afterBegin, session.activationCalls());
    // Interrupted with no context: resumed.
    alcMakeContextCurrent(nullptr);
    post();
    EXPECT_FALSE(manager->interrupted());
    // Exactly one more call: the first activation succeeds, so no retry is involved.
    EXPECT_EQ(afterBegin + 1, session.activationCalls());
    EXPECT_EQ(context, alcGetCurrentContext());
}

TEST_F(CDAudioManagerTest, theMusicPlayerPausedByAnInterruptionPlaysAgainAtItsEnd) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(path("one.mp3"), true);
    host::AudioSession::shared().beginInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    host::AudioSession::shared().endInterruption();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // Music kept off by the mode stays off.
    host::AudioSession::shared().setOtherAudioIsPlaying(1);
    // Choosing the mode again makes it take the new value of other audio into account, which turns
    // music off before the second interruption.
    manager->setMode(sound::kCDModeEffectsPlusMusicIfNoOtherAudio);
    host::AudioSession::shared().beginInterruption();
    host::AudioSession::shared().endInterruption();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, sharedManagerPostsOnceAndEndForgetsIt) {
    int posts = 0;
    int me = 0;
    // Registered before the first sharedManager call, as the notification is posted during that
    // call; the address of me merely identifies the observer.
    host::NotificationCenter::defaultCenter().addObserver(&me, sound::kCDN_AudioManagerInitialised, nullptr,
                                                          [&](const host::Notification&) { ++posts; });
    EXPECT_EQ(sound::kCDManagerUninitialised, CDAudioManager::sharedManagerState());
    CDAudioManager* manager = CDAudioManager::sharedManager();
    EXPECT_EQ(manager, CDAudioManager::sharedManager());
    EXPECT_EQ(sound::kCDManagerInitialised, CDAudioManager::sharedManagerState());
    // The second sharedManager call above returned the same object without posting again.
    EXPECT_EQ(1, posts);
    CDAudioManager::end();
    // existingManager looks without creating, so it can confirm that end removed the manager;
    // sharedManager would have made a new one.
    EXPECT_EQ(nullptr, CDAudioManager::existingManager());
    EXPECT_EQ(sound::kCDManagerUninitialised, CDAudioManager::sharedManagerState());
    // configure decides the mode of the next one.
    CDAudioManager::configure(sound::kCDModeEffectsOnly);
    EXPECT_EQ(sound::kCDModeEffectsOnly, CDAudioManager::sharedManager()->mode());
    EXPECT_EQ(2, posts);
    CDAudioManager::end();
    // The configured mode outlives end, so it is set back to the default that other tests expect
    // of a new manager.
    CDAudioManager::configure(sound::kCDModeEffectsPlusMusicIfNoOtherAudio);
}

TEST_F(CDAudioManagerTest, theAsynchronousCreationMakesTheManagerOnTheQueueThread) {
    std::mutex mutex;
    std::condition_variable cv;
    // Guarded by the mutex below, whereas opening is atomic because the test polls it without a
    // lock.
    bool open = false;
    std::atomic<bool> opening{false};
    // The device opening waits for the test, so the creation is caught under way.
    host::AudioDevice::setOpener([&](int rate) {
        // Raised before blocking, so once the test sees it the creation is certainly under way and
        // cannot finish until open is set.
        opening = true;
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a spurious wake-up as well as open having been set before this wait
        // began.
        cv.wait(lock, [&] { return open; });
        return host::AudioDevice::openDefault(rate);
    });
    std::atomic<bool> posted{false};
    std::thread::id postedOn;
    int me = 0;
    host::NotificationCenter::defaultCenter().addObserver(&me, sound::kCDN_AudioManagerInitialised, nullptr,
                                                          [&](const host::Notification&) {
                                                              // The thread id is stored before the atomic flag, so
                                                              // a test thread that sees posted as true also sees
                                                              // the complete id. Swapping the two lines would
                                                              // create a data race.
                                                              postedOn = std::this_thread::get_id();
                                                              posted = true;
                                                          });
    EXPECT_EQ(sound::kCDManagerUninitialised, CDAudioManager::sharedManagerState());
    CDAudioManager::initAsynchronously(sound::kCDModeMediaPlayback);
    // The state changes before initAsynchronously returns, whether or not the queue thread has
    // started.
    EXPECT_EQ(sound::kCDManagerInitialising, CDAudioManager::sharedManagerState());
    // Once the device is opening, a second call returns at once (it used to wait for the
    // creation's lock, so this test could hang when the queue thread was first).
    ASSERT_TRUE(runUntil([&] { return opening.load(); }, 5.0));
    CDAudioManager::initAsynchronously(sound::kCDModeEffectsOnly);  // ignored while under way
    EXPECT_EQ(sound::kCDManagerInitialising, CDAudioManager::sharedManagerState());
    {
        // Changing open under the mutex means the waiting thread cannot miss the change between
        // testing its predicate and going to sleep.
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    cv.notify_all();
    ASSERT_TRUE(runUntil([&] { return posted.load(); }, 5.0));
    EXPECT_NE(std::this_thread::get_id(), postedOn);
    EXPECT_EQ(sound::kCDManagerInitialised, CDAudioManager::sharedManagerState());
    ASSERT_TRUE(CDAudioManager::existingManager());
    // The mode of the first call survives, which proves that the second call changed nothing.
    EXPECT_EQ(sound::kCDModeMediaPlayback, CDAudioManager::existingManager()->mode());
    EXPECT_TRUE(CDAudioManager::existingManager()->soundEngine()->functioning());
    CDAudioManager::end();
    CDAudioManager::configure(sound::kCDModeEffectsPlusMusicIfNoOtherAudio);
}

TEST_F(CDAudioManagerTest, resigningWithPauseAndRestorePlaysTheRecordedChannelsAgain) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    // Without setResignBehavior nothing is observed.
    manager->playBackgroundMusic(path("one.mp3"), true);
    host::NotificationCenter::defaultCenter().post(host::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(manager->resigned());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    manager->setResignBehavior(sound::kCDResignPauseAndRestore, true);
    manager->setResignBehavior(sound::kCDResignPauseAndRestore, true);  // observed once
    // Lets the music advance, so the recorded pause position is clearly above zero.
    sleepSeconds(0.2);
    host::NotificationCenter::defaultCenter().post(host::kApplicationWillResignActiveNotification);
    EXPECT_TRUE(manager->resigned());
    EXPECT_EQ(host::kAudioSessionCategoryAmbient, host::AudioSession::shared().category());
    CDLongAudioSource* music = manager->backgroundMusic();
    EXPECT_TRUE(music->systemPaused());
    EXPECT_GT(music->systemPauseLocation(), 0.02);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // Channel 1 was not playing, so it is not marked and would not be started on return.
    EXPECT_FALSE(manager->audioSourceForChannel(1)->systemPaused());

    host::NotificationCenter::defaultCenter().post(host::kApplicationDidBecomeActiveNotification);
    EXPECT_FALSE(manager->resigned());
    EXPECT_EQ(host::kAudioSessionCategorySoloAmbient, host::AudioSession::shared().category());
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(music->systemPaused());
    // The recorded position is still readable after the restore, and playback continues from there
    // instead of from the start.
    EXPECT_GE(music->audioSourcePlayer()->currentTime(), music->systemPauseLocation());

    host::NotificationCenter::defaultCenter().post(host::kApplicationWillTerminateNotification);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, disablingRefusesPlayUntilEnabledAgain) {
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->playBackgroundMusic(path("one.mp3"), true);
    manager->setEnabled(false);
    // Disabling reaches the engine as well as the music, and stops what is already playing.
    EXPECT_FALSE(manager->soundEngine()->enabled());
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->playBackgroundMusic(path("one.mp3"), true);
    // Play is also tried directly on the source, since the refusal must hold there and not just in
    // the manager's own method.
    manager->backgroundMusic()->play();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->setEnabled(true);
    manager->backgroundMusic()->play();
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, aRelativeNameIsLookedUpUnderTheResourceRoot) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    const std::string oldRoot = files->getDefaultResourceRootPath();
    files->setDefaultResourceRootPath(dir_.path());
    CDLongAudioSource* channel = CDAudioManager::sharedManager()->audioSourceForChannel(1);
    channel->load("one.mp3");
    // Restored straight after the load and before any check, so a failing ASSERT cannot leave the
    // changed root to later tests.
    files->setDefaultResourceRootPath(oldRoot);
    // The source keeps the name as it was given; only the player receives the resolved path.
    EXPECT_EQ("one.mp3", channel->audioSourceFilePath());
    ASSERT_TRUE(channel->audioSourcePlayer());
    EXPECT_EQ(path("one.mp3"), channel->audioSourcePlayer()->path());
}

TEST_F(CDAudioManagerTest, aFileThePlayerCannotOpenLeavesTheChannelSilent) {
    // This file exists but holds one repeated byte, so opening it fails on its content, while
    // missing.mp3 fails because there is nothing to open.
    ASSERT_TRUE(ge_test::writeFile(path("noise.mp3"), std::string(2000, '\x33')));
    CDAudioManager* manager = CDAudioManager::sharedManager();
    for (const char* name : {"missing.mp3", "noise.mp3"}) {
        manager->playBackgroundMusic(path(name), true);
        CDLongAudioSource* music = manager->backgroundMusic();
        EXPECT_EQ(nullptr, music->audioSourcePlayer()) << name;
        // The state reads loaded even though no player was made, so it does not show that there is
        // sound to play; the player pointer does.
        EXPECT_EQ(sound::kLASLoaded, music->state()) << name;
        EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << name;
        // These calls run with a null player and must neither crash nor start playback.
        manager->pauseBackgroundMusic();
        manager->resumeBackgroundMusic();
        manager->rewindBackgroundMusic();
        manager->backgroundMusic()->setVolume(0.5f);
        EXPECT_FALSE(manager->isBackgroundMusicPlaying()) << name;
    }
}

} // namespace
