// Groups that pass mute and enable switches on to their targets: the group's values on
// joining, changes only, in the order of joining, nested groups and held sources.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <string>
#include <vector>

#include "audio/CDAudioInterruptTargetGroup.h"
#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"
#include "base/AutoreleasePool.h"

namespace {

using sound::CDAudioInterruptTargetGroup;

// Checks how a group relays mute and enable changes. The first test uses recorders that append
// each call to one shared log, so that content and order can be compared, and clears the log
// between steps to isolate the calls of the last action. The second uses a real engine and
// sources, reading back reference counts and OpenAL gain. A recorder borrows its log pointer, so
// the log must outlive it.
struct Recorder {
    std::string name;
    std::vector<std::string>* log;
    void setMute(bool mute) { log->push_back(name + (mute ? " mute" : " unmute")); }
    void setEnabled(bool enabled) { log->push_back(name + (enabled ? " enable" : " disable")); }
};

TEST(CDAudioInterruptTargetGroup, passesChangesOnInTheOrderTargetsJoined) {
    std::vector<std::string> log;
    Recorder a{"a", &log}, b{"b", &log}, c{"c", &log}, d{"d", &log};
    CDAudioInterruptTargetGroup group;
    EXPECT_FALSE(group.mute());
    EXPECT_TRUE(group.enabled());
    group.addAudioInterruptTarget(&a);
    group.addAudioInterruptTarget(&b);
    EXPECT_EQ((std::vector<std::string>{"a unmute", "a enable", "b unmute", "b enable"}), log);
    log.clear();
    group.setMute(true);
    group.setMute(true);  // no change: nobody told
    EXPECT_EQ((std::vector<std::string>{"a mute", "b mute"}), log);
    log.clear();
    group.addAudioInterruptTarget(&c);  // joins muted
    EXPECT_EQ((std::vector<std::string>{"c mute", "c enable"}), log);
    log.clear();
    CDAudioInterruptTargetGroup inner;
    inner.addAudioInterruptTarget(&d);
    group.addAudioInterruptTarget(&inner);
    group.removeAudioInterruptTarget(&b);
    // Drops what d received when inner joined the muted group, so that the next comparison holds
    // only the two switches below.
    log.clear();
    group.setMute(false);
    group.setEnabled(false);
    EXPECT_EQ((std::vector<std::string>{"a unmute", "c unmute", "d unmute", "a disable", "c disable", "d disable"}),
              log);
    // The three are a, c and inner; d belongs to inner and is not counted here.
    EXPECT_EQ(3u, group.targetCount());
}

TEST(CDAudioInterruptTargetGroup, mutesRealSourcesAndHoldsThemWhileMembers) {
    sound::CDSoundEngine engine;
    sound::CDSoundSource* source = engine.soundSourceForSound(0, 0);
    ASSERT_TRUE(source);
    source->setGain(0.8f);
    const unsigned int held = source->getReferenceCount();
    {
        CDAudioInterruptTargetGroup group;
        group.addAudioInterruptTarget(source);
        group.addAudioInterruptTarget(&engine);
        sound::CDLongAudioSource music;
        group.addAudioInterruptTarget(&music);
        group.setEnabled(false);
        EXPECT_FALSE(music.enabled());
        EXPECT_FALSE(engine.enabled());
        group.setEnabled(true);
        // music is declared after the group and so is destroyed first; it has to leave before the
        // scope ends.
        group.removeAudioInterruptTarget(&music);
        EXPECT_EQ(held + 1, source->getReferenceCount());
        group.setMute(true);
        EXPECT_TRUE(source->mute());
        EXPECT_TRUE(engine.mute());
        // Starts at a value that is neither expected gain, so a query that writes nothing cannot
        // pass.
        ALfloat gain = -1;
        alGetSourcef(source->sourceId(), AL_GAIN, &gain);
        EXPECT_EQ(0.0f, gain);
        group.setMute(false);
        alGetSourcef(source->sourceId(), AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(0.8f, gain);
        EXPECT_FALSE(engine.mute());
    }
    EXPECT_EQ(held, source->getReferenceCount());
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
