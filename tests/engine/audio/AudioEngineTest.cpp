// The newer audio engine through its facade, on OpenAL Soft's null output: ids and states,
// limits and profiles, volumes, finish callbacks, failed files, early stops and the end.
#include <AL/al.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "audio/AudioCache.h"
#include "audio/AudioPlayer.h"
#include "engine/audio/AudioEngineTestSupport.h"
#include "engine/base/MainThreadHandOffTestSupport.h"

namespace {

using ge::experimental::AudioEngine;
using ge::experimental::AudioProfile;

// Plays generated files through the static AudioEngine calls and looks behind them, through
// impl(), at sources, players and caches. A play takes an id and one of 32 sources at once, stays
// initialising until its file is decoded, and then plays; a file already decoded skips the wait.
// The source comes back when the instance is stopped, ends, fails or is uncached. Since decoding
// finishes later, tests wait with playing() or pumpUntil() before they check anything that depends
// on the data. Ids count up from 0 until end() discards the engine.
class AudioEngineTest : public ge_test::AudioEngineTestBase {};

TEST_F(AudioEngineTest, handsOutIdsAtOnceAndPlaysWhenTheDataIsReady) {
    const std::string path = monoWav("a.wav", 0.5);
    const int first = AudioEngine::play2d(path, true);
    EXPECT_EQ(0, first);
    EXPECT_EQ(AudioEngine::kStateInitialising, AudioEngine::getState(first));
    EXPECT_EQ(-1.0f, AudioEngine::getDuration(first));
    EXPECT_EQ(0.0f, AudioEngine::getCurrentTime(first));
    EXPECT_FALSE(AudioEngine::setCurrentTime(first, 0.1f));
    AudioEngine::pause(first);  // nothing to pause yet
    EXPECT_EQ(AudioEngine::kStateInitialising, AudioEngine::getState(first));
    // Reaching the playing state also shows that the pause above was dropped and not kept for when
    // the data arrived.
    ASSERT_TRUE(playing(first));
    EXPECT_FLOAT_EQ(0.5f, AudioEngine::getDuration(first));

    // Decoded before: playing when play2d returns.
    const int second = AudioEngine::play2d(path);
    EXPECT_EQ(1, second);
    EXPECT_EQ(AudioEngine::kStatePlaying, AudioEngine::getState(second));
    AudioEngine::resume(second);  // playing already: nothing
    EXPECT_EQ(AudioEngine::kStatePlaying, AudioEngine::getState(second));

    AudioEngine::pause(first);
    EXPECT_EQ(AudioEngine::kStatePaused, AudioEngine::getState(first));
    // Asks OpenAL itself, so that the state the engine reports and the state of the real source
    // are both checked.
    ALint state = 0;
    alGetSourcei(impl()->source(first), AL_SOURCE_STATE, &state);
    EXPECT_EQ(AL_PAUSED, state);
    AudioEngine::resume(first);
    EXPECT_EQ(AudioEngine::kStatePlaying, AudioEngine::getState(first));

    // Ids are never reused while the implementation lives.
    AudioEngine::stop(first);
    // Ids 0 and 1 are both free of instances now, yet the next plays must get 2 and 3.
    AudioEngine::stop(second);
    EXPECT_EQ(-1, AudioEngine::getState(first));
    EXPECT_EQ(2, AudioEngine::play2d(path));
    EXPECT_EQ(3, AudioEngine::play2d(path));
}

TEST_F(AudioEngineTest, callsTheFinishCallbackOnTheMainThreadAndThenRestsTheUpdate) {
    const std::string mp3 = dir_ / "click.mp3";
    // 13230 frames at 44100 Hz are 0.3 s, short enough to wait for the natural end. The play does
    // not loop, or the finish callback would never come.
    ASSERT_TRUE(ge_test::writeMp3(mp3, 1, 44100, 13230));
    const int id = AudioEngine::play2d(mp3);
    ASSERT_NE(-1, id);
    std::vector<std::pair<int, std::string>> finished;
    std::thread::id ranOn;
    // The callback writes to locals by reference, which works because it fires inside the
    // pumpUntil() below, while they still exist.
    AudioEngine::setFinishCallback(id, [&](int audioID, const std::string& path) {
        finished.emplace_back(audioID, path);
        ranOn = std::this_thread::get_id();
        // Still playing as far as the caller can tell; the record goes right after.
        EXPECT_NE(-1, AudioEngine::getState(audioID));
    });
    EXPECT_TRUE(impl()->isUpdateScheduled());
    ASSERT_TRUE(pumpUntil([&] { return !finished.empty(); }));
    ASSERT_EQ(1u, finished.size());
    EXPECT_EQ(id, finished[0].first);
    EXPECT_EQ(mp3, finished[0].second);
    EXPECT_EQ(std::this_thread::get_id(), ranOn);
    EXPECT_EQ(-1, AudioEngine::getState(id));
    // The full count shows that a natural end gives the source back without a call to stop().
    EXPECT_EQ(32, impl()->freeSourceCount());
    // Nothing left to watch: the update rests until the next play.
    EXPECT_FALSE(impl()->isUpdateScheduled());
    ASSERT_NE(-1, AudioEngine::play2d(mp3));
    EXPECT_TRUE(impl()->isUpdateScheduled());
}

TEST_F(AudioEngineTest, failsEveryInstanceOfAnUndecodableFileAndRetriesItLater) {
    ge_test::WavLayout three;
    three.channels = 3;
    const std::string path = dir_ / "three.wav";
    // Three channels of 16-bit samples make 6 bytes a frame, so this is 4410 frames.
    ASSERT_TRUE(ge_test::writeWav(path, three, ge_test::patternBytes(4410 * 6)));
    std::vector<std::pair<int, std::string>> finished;
    auto record = [&](int audioID, const std::string& p) { finished.emplace_back(audioID, p); };
    std::string out = printed([&] {
        const int a = AudioEngine::play2d(path);
        const int b = AudioEngine::play2d(path);
        AudioEngine::setFinishCallback(a, record);
        AudioEngine::setFinishCallback(b, record);
        // Waits for both callbacks: each instance must hear of the failure itself, even though the
        // file is shared.
        ASSERT_TRUE(pumpUntil([&] { return finished.size() == 2; }));
        EXPECT_EQ(-1, AudioEngine::getState(a));
        EXPECT_EQ(-1, AudioEngine::getState(b));
    });
    // The message appears once for two plays, so the second did not set off another decode.
    // printed() gives it without the "warning: " that the cache tests read from stderr.
    EXPECT_EQ("void ge::experimental::AudioCache::readDataTask(): Unsupported Format, channel count is greater "
              "than stereo\n",
              out);
    // The second may hear first: it can arrive after the failure and fail at once.
    std::sort(finished.begin(), finished.end());
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{0, path}, {1, path}}), finished);
    // The failed cache has to be gone, or the next play of this path would meet the old failure
    // and never read the new file.
    EXPECT_EQ(nullptr, impl()->cache(path));
    EXPECT_EQ(32, impl()->freeSourceCount());
    // A fixed file under the same name decodes afresh.
    ge_test::WavLayout mono;
    ASSERT_TRUE(ge_test::writeWav(path, mono, ge_test::constantPcm16(4410, 1)));
    const int again = AudioEngine::play2d(path, true);
    EXPECT_TRUE(playing(again));
}

TEST_F(AudioEngineTest, refusesTheThirtyThirdInstanceAndBadMaximums) {
    const std::string path = monoWav("a.wav", 0.2);
    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(0));
    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(33));
    EXPECT_EQ(32, AudioEngine::getMaxAudioInstance());
    // Looping keeps all 32 instances alive, so none can end by itself and free a place before the
    // next play is tried.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(i, AudioEngine::play2d(path, true));
    int refused = 0;
    EXPECT_EQ("Fail to play " + path + " cause by limited max instance of AudioEngine\n",
              printed([&] { refused = AudioEngine::play2d(path, true); }));
    EXPECT_EQ(-1, refused);
    // Accepted although 32 instances are running, which is more than the new maximum; it shows its
    // effect on the plays after stopAll().
    EXPECT_TRUE(AudioEngine::setMaxAudioInstance(1));
    AudioEngine::stopAll();
    // The refused play used up no id: 0 to 31 were handed out, and the next success gets 32.
    ASSERT_EQ(32, AudioEngine::play2d(path, true));
    EXPECT_EQ(-1, AudioEngine::play2d(path, true));
}

TEST_F(AudioEngineTest, profilesLimitTheirInstancesAndTheirDelay) {
    const std::string path = monoWav("a.wav", 0.2);
    AudioProfile two;
    two.name = "two";
    two.maxInstances = 2;
    const int a = AudioEngine::play2d(path, true, 1.0f, &two);
    ASSERT_NE(-1, AudioEngine::play2d(path, true, 1.0f, &two));
    int refused = 0;
    EXPECT_EQ("Fail to play " + path + " cause by limited max instance of AudioProfile\n",
              printed([&] { refused = AudioEngine::play2d(path, true, 1.0f, &two); }));
    EXPECT_EQ(-1, refused);
    ASSERT_NE(nullptr, AudioEngine::getProfile("two"));
    EXPECT_EQ(2u, AudioEngine::getProfile(a)->maxInstances);
    // Other profiles and the default one are not counted against it.
    EXPECT_NE(-1, AudioEngine::play2d(path, true));
    // Stopping one of the two frees a place in the profile, so the same play that was refused now
    // succeeds.
    AudioEngine::stop(a);
    EXPECT_NE(-1, AudioEngine::play2d(path, true, 1.0f, &two));

    // On the engine's clock, held where each start is tried.
    static double now;
    // A lambda without captures can read this variable only because it is static.
    now = 100.0;
    ge::setClock([] { return now; });
    AudioProfile spaced;
    spaced.name = "spaced";
    spaced.minDelay = 0.5;
    // The delay of 0.5 s counts from the last start that succeeded and must be exceeded, not just
    // reached. After 100.0, the try at 100.5 is exactly 0.5 s later and fails; 100.51 plays, so
    // the refused tries did not restart the wait; 101.0 is only 0.49 s after that and fails.
    const struct {
        double at;
        bool plays;
    } starts[] = {{100.0, true}, {100.2, false}, {100.5, false}, {100.51, true}, {101.0, false}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.at);
        now = s.at;
        int id = 0;
        const std::string out = printed([&] { id = AudioEngine::play2d(path, true, 1.0f, &spaced); });
        EXPECT_EQ(s.plays, id != -1);
        EXPECT_EQ(s.plays ? "" : "Fail to play " + path + " cause by limited minimum delay\n", out);
    }
}

TEST_F(AudioEngineTest, clampsVolumesToZeroAndOne) {
    const std::string path = monoWav("a.wav", 0.2);
    const struct {
        float given, kept;
    } cases[] = {{3.0f, 1.0f}, {-1.0f, 0.0f}, {0.7f, 0.7f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const int id = AudioEngine::play2d(path, true, c.given);
        ASSERT_TRUE(playing(id));
        EXPECT_EQ(c.kept, AudioEngine::getVolume(id));
        // Starts at -1, a gain no source can have, so a query that wrote nothing would not pass
        // for a match.
        ALfloat gain = -1;
        alGetSourcef(impl()->source(id), AL_GAIN, &gain);
        EXPECT_EQ(c.kept, gain);
        // Goes out of range from the other side: 3.0 gives -2.0, -1.0 gives 2.0, and 0.7 gives
        // about 0.3. OpenAL rejects a negative gain and would leave the source at its old one, so
        // an unclamped value would show up as a difference from getVolume().
        AudioEngine::setVolume(id, 1.0f - c.given);
        alGetSourcef(impl()->source(id), AL_GAIN, &gain);
        EXPECT_EQ(AudioEngine::getVolume(id), gain);
    }
}

TEST_F(AudioEngineTest, answersUnknownIdsQuietlyExceptLoopAndVolume) {
    std::string out = printed([] {
        EXPECT_FALSE(AudioEngine::isLoop(7));
        EXPECT_EQ(0.0f, AudioEngine::getVolume(7));
        EXPECT_EQ(-1, AudioEngine::getState(7));
        EXPECT_EQ(-1.0f, AudioEngine::getDuration(7));
        EXPECT_EQ(nullptr, AudioEngine::getProfile(7));
        AudioEngine::stop(7);
        AudioEngine::pause(7);
        AudioEngine::resume(7);
        AudioEngine::setVolume(7, 0.5f);
        AudioEngine::setLoop(7, true);
        AudioEngine::uncache("never played.wav");
    });
    // Comparing the whole output proves the silence of the other calls as well as the wording of
    // these two.
    EXPECT_EQ("AudioEngine::isLoop-->The audio instance 7 is non-existent\n"
              "AudioEngine::getVolume-->The audio instance 7 is non-existent\n",
              out);
    // A missing file: no id and no word.
    out = printed([this] { EXPECT_EQ(-1, AudioEngine::play2d(dir_ / "missing.wav")); });
    EXPECT_EQ("", out);
}

TEST_F(AudioEngineTest, stopAllTellsItsListenerWithoutStartingTheEngine) {
    int heard = 0;
    AudioEngine::setStopAllListener([&heard] { ++heard; });
    AudioEngine::stopAll();
    AudioEngine::uncacheAll();
    // The listener refers to a local of this test, so it must be removed before the test returns.
    AudioEngine::setStopAllListener(nullptr);
    // One notice for both calls together, and the engine was not created for either of them.
    EXPECT_EQ(1, heard);
    EXPECT_EQ(nullptr, impl());
}

TEST_F(AudioEngineTest, withoutADevicePlaysNothing) {
    // The opener hands back an empty Opened, which stands for a machine where no device could be
    // opened.
    host::AudioDevice::setOpener([](int) { return host::AudioDevice::Opened(); });
    EXPECT_FALSE(AudioEngine::lazyInit());
    EXPECT_EQ(-1, AudioEngine::play2d(monoWav("a.wav", 0.1)));
    // The failed start leaves no half-built implementation behind.
    EXPECT_EQ(nullptr, impl());
}

TEST_F(AudioEngineTest, refusesToPlayWhileNoMainThreadQueueIsPublished) {
    const std::string path = monoWav("a.wav", 0.2);
    // Starts the engine while the queue is still there, so that the missing queue is the only
    // reason left for the refusal below.
    ASSERT_TRUE(AudioEngine::lazyInit());
    {
        // What the director's purge leaves: nobody would start the instance or end it.
        ge_test::PublishedQueue none(nullptr);
        int id = 0;
        const std::string out = printed([&] { id = AudioEngine::play2d(path); });
        EXPECT_EQ(AudioEngine::kInvalidAudioId, id);
        EXPECT_EQ("int ge::experimental::AudioEngineImpl::play2d(const std::string &, bool, float): no main-thread "
                  "queue, " +
                      path + " not played\n",
                  out);
        // The refusal must leave nothing behind: no source taken and no cache entry made for the
        // file.
        EXPECT_EQ(32, impl()->freeSourceCount());
        EXPECT_EQ(nullptr, impl()->cache(path));
    }
    // The null queue lasted only for the block above. The same path plays now, so the refusal was
    // not remembered against it.
    EXPECT_TRUE(playing(AudioEngine::play2d(path)));
}

TEST_F(AudioEngineTest, stoppingBeforeTheDataIsReadyFreesTheSourceAndStartsNothing) {
    const std::string path = monoWav("long.wav", 10.0);
    const int id = AudioEngine::play2d(path);
    // The source is taken by play2d itself, before any data exists, which is why stop() has one to
    // return here.
    EXPECT_EQ(31, impl()->freeSourceCount());
    AudioEngine::stop(id);
    EXPECT_EQ(32, impl()->freeSourceCount());
    EXPECT_EQ(nullptr, impl()->player(id));
    // stop() ends the instance but not the decoding. Holding the cache lets the test wait for that
    // decoding to finish.
    const auto cache = impl()->cache(path);
    ASSERT_TRUE(cache);
    ASSERT_TRUE(pumpUntil([&] { return cache->isReady(); }));
    // Gives a start that was still queued for the stopped instance time to run; had it done so,
    // the id would have a state and a player again.
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(-1, AudioEngine::getState(id));
    EXPECT_EQ(nullptr, impl()->player(id));
    // The cache stays for the next play, which starts at once.
    const int next = AudioEngine::play2d(path);
    EXPECT_EQ(AudioEngine::kStatePlaying, AudioEngine::getState(next));
}

TEST_F(AudioEngineTest, uncacheStopsTheFileAndDropsItsData) {
    const std::string path = monoWav("a.wav", 0.2);
    const int a = AudioEngine::play2d(path, true);
    ASSERT_TRUE(playing(a));
    const int other = AudioEngine::play2d(monoWav("b.wav", 0.2), true);
    AudioEngine::uncache(path);
    EXPECT_EQ(-1, AudioEngine::getState(a));
    EXPECT_EQ(nullptr, impl()->cache(path));
    // Only asks that the other instance still exists, since its file may not be decoded yet.
    EXPECT_NE(-1, AudioEngine::getState(other));
    AudioEngine::uncacheAll();
    EXPECT_EQ(-1, AudioEngine::getState(other));
    // Both instances were looping, so their sources can only have come back through the two
    // uncache calls.
    EXPECT_EQ(32, impl()->freeSourceCount());
}

TEST_F(AudioEngineTest, endLeavesNoStaleRecordsAndTheNextEngineCountsFromZero) {
    const std::string path = monoWav("a.wav", 0.2);
    AudioProfile limited;
    limited.name = "limited";
    limited.maxInstances = 1;
    // Changes the engine's own default profile in place. The plays below fill both limits exactly:
    // one instance under "limited" and two under the default.
    AudioEngine::getDefaultProfile()->maxInstances = 2;
    ASSERT_EQ(0, AudioEngine::play2d(path, true, 1.0f, &limited));
    ASSERT_EQ(1, AudioEngine::play2d(path, true));
    ASSERT_EQ(2, AudioEngine::play2d(path, true));
    // Both pointers are taken before end() on purpose, to see what they still show afterwards.
    AudioProfile* heldDefault = AudioEngine::getDefaultProfile();
    AudioProfile* heldNamed = AudioEngine::getProfile("limited");
    ASSERT_NE(nullptr, heldNamed);
    AudioEngine::end();
    EXPECT_EQ(nullptr, impl());
    EXPECT_EQ(nullptr, AudioEngine::getProfile("limited"));
    EXPECT_EQ(0u, AudioEngine::getDefaultProfile()->maxInstances);
    // Profiles handed out before stay readable (a script may hold them) but steer nothing.
    EXPECT_EQ("limited", heldNamed->name);
    EXPECT_EQ(2u, heldDefault->maxInstances);
    // Writes through the old pointer; the new default must stay at 0, so the two are separate
    // objects.
    heldDefault->maxInstances = 7;
    EXPECT_EQ(0u, AudioEngine::getDefaultProfile()->maxInstances);
    // "limited" allows a single instance, so this would be refused if the one from before end()
    // were still counted.
    const int fresh = AudioEngine::play2d(path, true, 1.0f, &limited);
    EXPECT_EQ(0, fresh);
    // Initialising and not playing: the decoded data went with the old engine, and the file has to
    // be read again.
    EXPECT_EQ(AudioEngine::kStateInitialising, AudioEngine::getState(fresh));
    EXPECT_EQ(-1, AudioEngine::getState(1));
    EXPECT_EQ(-1, AudioEngine::getState(2));
    // A maximum of 0 in the default profile does not forbid playing. Id 1 is handed out again,
    // which is why its old record was checked to be gone first.
    EXPECT_EQ(1, AudioEngine::play2d(path, true));
    EXPECT_TRUE(playing(fresh));
}

} // namespace
