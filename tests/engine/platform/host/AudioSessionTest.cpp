// The audio session stand-in: categories, activation failures, the other-audio property, the
// route, and interruptions told to the delegate and then the listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/AudioSession.h"

using host::AudioSession;

namespace {

// Drives the one shared AudioSession and checks what it records and whom it tells. SessionHeard
// can serve as delegate or listener and appends its name and the event to a log owned by the test,
// so a single vector shows the order across observers. The fixture resets the session around each
// test, since its state would otherwise carry over.
struct SessionHeard : host::AudioSessionDelegate, host::AudioSessionInterruptionListener {
    SessionHeard(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void beginInterruption() override { log.push_back(name + ".begin"); }
    void endInterruption() override { log.push_back(name + ".end"); }
    void sessionInterruptionBegan() override { log.push_back(name + ".began"); }
    void sessionInterruptionEnded() override { log.push_back(name + ".ended"); }
    std::vector<std::string>& log;
    std::string name;
};

class AudioSessionTest : public testing::Test {
protected:
    void SetUp() override { AudioSession::shared().reset(); }
    void TearDown() override { AudioSession::shared().reset(); }
};

TEST_F(AudioSessionTest, recordsTheCategoryAndFailsTheQueuedActivations) {
    AudioSession& s = AudioSession::shared();
    EXPECT_TRUE(s.setCategory(host::kAudioSessionCategorySoloAmbient));
    EXPECT_EQ("AVAudioSessionCategorySoloAmbient", s.category());
    // Each activation uses up one queued failure, so the third succeeds. Failed attempts count as
    // calls too, which is why activationCalls is 3.
    s.failNextActivations(2);
    EXPECT_FALSE(s.setActive(true));
    EXPECT_FALSE(s.setActive(true));
    EXPECT_FALSE(s.isActive());
    EXPECT_TRUE(s.setActive(true));
    EXPECT_TRUE(s.isActive());
    EXPECT_EQ(3, s.activationCalls());
    EXPECT_EQ(0u, s.otherAudioIsPlaying());
    EXPECT_EQ("Speaker", s.routeName());
}

TEST_F(AudioSessionTest, interruptionsReachTheDelegateThenTheListenersStillRegistered) {
    std::vector<std::string> log;
    SessionHeard delegate(log, "d"), first(log, "a"), second(log, "b");
    AudioSession& s = AudioSession::shared();
    s.setDelegate(&delegate);
    s.addInterruptionListener(&first);
    s.addInterruptionListener(&second);
    s.addInterruptionListener(&first);  // once only
    ASSERT_TRUE(s.setActive(true));
    s.beginInterruption();
    EXPECT_TRUE(s.isInterrupted());
    EXPECT_FALSE(s.isActive());
    // Leaves in the middle of the interruption, so this listener hears the beginning but not the
    // end.
    s.removeInterruptionListener(&first);
    s.endInterruption();
    EXPECT_FALSE(s.isInterrupted());
    // The delegate comes before the listeners in both phases. A single a.began shows that the
    // repeated registration was ignored.
    EXPECT_EQ(log, (std::vector<std::string>{"d.begin", "a.began", "b.began", "d.end", "b.ended"}));
    s.removeInterruptionListener(&second);
}

} // namespace
