// Interval actions: the time mapping, sequences, spawns, repeats and the other composites.
#include <gtest/gtest.h>

#include <algorithm>

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/node/Node.h"
#include "engine/2d/actions/ActionTestSupport.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

using Log = std::vector<std::string>;

// RecordingAction writes each start, update and stop into the shared log through the pointer it is
// given, so the order of entries shows how a composite drives its parts. Each test has its own
// fixture object and so begins with an empty log.
class ActionIntervalTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        node = ge::Node::create();
    }
    ge::Node* node = nullptr;
    Log log;
};

TEST_F(ActionIntervalTest, zeroDurationDelayIsDoneOnSecondStep) {
    ge::DelayTime* delay = ge::DelayTime::create(0.0f);
    // A zero duration is replaced by the float epsilon, which keeps the division of elapsed time
    // by duration defined.
    EXPECT_EQ(delay->getDuration(), 1.1920929e-7f);
    RecordingAction* a = RecordingAction::create("a", 0.0f, &log);
    EXPECT_EQ(a->getDuration(), 1.1920929e-7f);
    a->startWithTarget(node);
    // The first step only sets the clock to zero, whatever is passed, so even 5 seconds don't
    // finish the action. The next 0.01 is far beyond the tiny duration and is clamped to 1.
    a->step(5.0f);
    EXPECT_FALSE(a->isDone());
    a->step(0.01f);
    EXPECT_TRUE(a->isDone());
    EXPECT_EQ(log, (Log{"a:start", "a:update(0)", "a:update(1)"}));
}

TEST_F(ActionIntervalTest, firstStepIgnoresDtAndLaterStepsClamp) {
    RecordingAction* a = RecordingAction::create("a", 2.0f, &log);
    a->startWithTarget(node);
    a->step(100.0f);
    // 0.5 of 2 seconds gives 0.25, so nothing of the 100 from the first step was counted.
    a->step(0.5f);
    a->step(100.0f);
    EXPECT_EQ(log, (Log{"a:start", "a:update(0)", "a:update(0.25)", "a:update(1)"}));
    // Unlike create, the setter takes zero as it is.
    a->setDuration(0.0f);
    EXPECT_EQ(a->getDuration(), 0.0f);
}

TEST_F(ActionIntervalTest, sequenceListWithOneActionPairsExtraAction) {
    RecordingAction* a = RecordingAction::create("a", 1.5f, &log);
    ge::Sequence* seq = ge::Sequence::create(a, nullptr);
    ASSERT_NE(seq, nullptr);
    // The filler action that completes the pair must add no time.
    EXPECT_EQ(seq->getDuration(), 1.5f);
    // The cast gives the null the type of an action, so this is a list whose first entry already
    // ends it.
    EXPECT_EQ(ge::Sequence::create(static_cast<ge::FiniteTimeAction*>(nullptr), nullptr), nullptr);
    EXPECT_EQ(ge::Sequence::create(std::vector<ge::FiniteTimeAction*>{}), nullptr);
    ge::Sequence* three = ge::Sequence::create(std::vector<ge::FiniteTimeAction*>{
        RecordingAction::create("x", 1, &log), RecordingAction::create("y", 2, &log),
        RecordingAction::create("z", 3, &log)});
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getDuration(), 6.0f);
}

TEST_F(ActionIntervalTest, sequenceRunsPartsInTurn) {
    ge::Sequence* seq = ge::Sequence::create(RecordingAction::create("a", 1, &log),
                                             RecordingAction::create("b", 1, &log), nullptr);
    seq->startWithTarget(node);
    EXPECT_TRUE(log.empty());  // parts start when they become current
    // Two parts of 1 second put the split at 0.5. Here 0.25 / 0.5 gives the first part 0.5, and
    // later (0.75 - 0.5) / 0.5 gives the second part 0.5.
    seq->update(0.25f);
    seq->update(0.75f);
    seq->update(1.0f);
    seq->stop();
    // The jump from 0.25 to 0.75 skips the first part's end, so it is first brought to 1 and
    // stopped, and only then does the second one start.
    EXPECT_EQ(log, (Log{"a:start", "a:update(0.5)", "a:update(1)", "a:stop", "b:start", "b:update(0.5)",
                        "b:update(1)", "b:stop"}));
}

TEST_F(ActionIntervalTest, sequenceSplitZeroRunsFirstPartInsideFirstUpdate) {
    ge::Sequence* seq = ge::Sequence::createWithTwoActions(ge::CallFunc::create([this] { log.push_back("call"); }),
                                                           RecordingAction::create("b", 1, &log));
    seq->startWithTarget(node);
    // The call takes none of the sequence's time, so the split is at 0 and the second part is
    // current at once. The first must still be run before it.
    seq->update(0.0f);
    EXPECT_EQ(log, (Log{"call", "b:start", "b:update(0)"}));
}

TEST_F(ActionIntervalTest, sequenceSplitOneStartsSecondPartOnlyAtEnd) {
    ge::Sequence* seq = ge::Sequence::createWithTwoActions(RecordingAction::create("a", 1, &log),
                                                           ge::CallFunc::create([this] { log.push_back("call"); }));
    seq->startWithTarget(node);
    seq->update(0.5f);
    // Even just before the end the first part is current, because the split is at 1.
    seq->update(0.999f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "call"), 0);
    seq->update(1.0f);
    EXPECT_EQ(log.back(), "call");
    EXPECT_EQ(std::count(log.begin(), log.end(), "call"), 1);
}

TEST_F(ActionIntervalTest, sequenceDrivenBackwardsRestartsFirstPart) {
    ge::Sequence* seq = ge::Sequence::create(RecordingAction::create("a", 1, &log),
                                             RecordingAction::create("b", 1, &log), nullptr);
    ge::ReverseTime* back = ge::ReverseTime::create(seq);
    back->startWithTarget(node);
    back->update(0.0f);  // sequence at 1
    log.clear();
    // Time now falls across the split at 0.5. The second part is taken back to 0 and stopped
    // before the first one starts again, so its effect is undone in the opposite order.
    back->update(0.75f);  // sequence at 0.25
    EXPECT_EQ(log, (Log{"b:update(0)", "b:stop", "a:start", "a:update(0.5)"}));
}

TEST_F(ActionIntervalTest, spawnLengthensShorterPartAndReverseRunsDelayFirst) {
    ge::Spawn* spawn = ge::Spawn::createWithTwoActions(RecordingAction::create("a", 1, &log),
                                                       RecordingAction::create("b", 3, &log));
    EXPECT_EQ(spawn->getDuration(), 3.0f);
    spawn->startWithTarget(node);
    // 1/6 of 3 seconds is 0.5 seconds: half of the short part, but only 0.166667 of the long one.
    spawn->update(1.0f / 6.0f);
    // At 1.5 seconds the short part is over. It gets its final update and stop, and the 2 seconds
    // of delay added to it fill the rest.
    spawn->update(0.5f);
    EXPECT_EQ(log, (Log{"b:start", "a:start", "a:update(0.5)", "b:update(0.166667)", "a:update(1)", "a:stop",
                        "b:update(0.5)"}));
    log.clear();
    ge::Spawn* back = spawn->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getDuration(), 3.0f);
    back->startWithTarget(node);
    // 1.5 seconds fall within the 2 second delay, while 0.9 below means 2.7 seconds and so lies in
    // the reversed part.
    back->update(0.5f);
    // The lengthened part plays its delay first: a' has not begun half way through.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a':start"), 0);
    back->update(0.9f);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a':start"), 1);
}

TEST_F(ActionIntervalTest, repeatRestartsInnerActionAtEachThird) {
    RecordingAction* inner = RecordingAction::create("a", 1, &log);
    ge::Repeat* rep = ge::Repeat::create(inner, 3);
    EXPECT_EQ(rep->getDuration(), 3.0f);
    rep->startWithTarget(node);
    rep->update(0.2f);
    log.clear();
    // The first run ends at 1/3, so 0.4 has to finish and stop that run before starting the next.
    rep->update(0.4f);
    EXPECT_EQ(log[0], "a:update(1)");
    EXPECT_EQ(log[1], "a:stop");
    EXPECT_EQ(log[2], "a:start");
    rep->update(0.5f);
    log.clear();
    rep->update(0.7f);
    // Only the entries at the border of 2/3 are compared; the progress after it depends on float
    // rounding.
    EXPECT_EQ((Log{log[0], log[1], log[2]}), (Log{"a:update(1)", "a:stop", "a:start"}));
    EXPECT_FALSE(rep->isDone());
    log.clear();
    rep->update(1.0f);
    EXPECT_TRUE(rep->isDone());
    // The last run ends with its stop and is not started once more.
    EXPECT_EQ(log.back(), "a:stop");
    EXPECT_EQ(log[log.size() - 2], "a:update(1)");
}

// Over an instant action the count is lowered by one: 3 becomes 2 and 1 becomes 0. A count of 0
// has to stay there, since as an unsigned value it would otherwise wrap round to a huge number.
TEST_F(ActionIntervalTest, repeatOverInstantActionRunsOneFewerAllInSecondUpdate) {
    struct Case {
        unsigned created;
        int runs;
    };
    for (const Case c : {Case{3, 2}, Case{1, 0}, Case{0, 0}}) {
        int calls = 0;
        ge::Repeat* rep = ge::Repeat::create(ge::CallFunc::create([&calls] { ++calls; }), c.created);
        rep->startWithTarget(node);
        rep->step(0.1f);
        EXPECT_EQ(calls, 0) << c.created;
        // The first step is only the update at 0; all the runs fall into this second one.
        rep->step(0.1f);
        EXPECT_EQ(calls, c.runs) << c.created;
        EXPECT_TRUE(rep->isDone()) << c.created;
        // Copies keep the creation count rather than lowering it again.
        for (ge::Repeat* copy : {rep->clone(), rep->reverse()}) {
            ASSERT_NE(copy, nullptr);
            calls = 0;
            copy->startWithTarget(node);
            copy->step(0.1f);
            copy->step(0.1f);
            EXPECT_EQ(calls, c.runs) << c.created;
        }
    }
}

TEST_F(ActionIntervalTest, repeatForeverCarriesOvershootIntoNextRun) {
    RecordingAction* inner = RecordingAction::create("a", 1, &log);
    ge::RepeatForever* forever = ge::RepeatForever::create(inner);
    EXPECT_EQ(forever->getDuration(), 0.0f);
    forever->startWithTarget(node);
    // Uses up the first step, whose time is ignored, so that the 1.25 below counts in full.
    forever->step(0.0f);
    log.clear();
    forever->step(1.25f);
    // 1.25 is 0.25 past the end. The inner action is started afresh, takes a step of 0 as its
    // ignored first step and then receives the 0.25, so no time is lost between runs.
    EXPECT_EQ(log, (Log{"a:update(1)", "a:start", "a:update(0)", "a:update(0.25)"}));
    EXPECT_FALSE(forever->isDone());
    log.clear();
    forever->stop();
    // Stopping the outer action does not pass a stop on to the inner one.
    EXPECT_TRUE(log.empty());
}

TEST_F(ActionIntervalTest, targetedActionRunsOnForcedTargetAndKeepsItsOwn) {
    ge::Node* other = ge::Node::create();
    RecordingAction* inner = RecordingAction::create("a", 1, &log);
    ge::TargetedAction* targeted = ge::TargetedAction::create(other, inner);
    targeted->startWithTarget(node);
    EXPECT_EQ(inner->getTarget(), other);
    targeted->update(0.5f);
    targeted->stop();
    // The outer action keeps the node it was started with, even though its inner action works on
    // the other one.
    EXPECT_EQ(targeted->getTarget(), node);
    EXPECT_EQ(log, (Log{"a:start", "a:update(0.5)", "a:stop"}));
}

TEST_F(ActionIntervalTest, compositeWithPartLackingReverseReversesToNull) {
    RecordingAction* fine = RecordingAction::create("a", 1, &log);
    // The last argument makes an action whose reverse is null. Each composite below must pass that
    // null on and not build a reverse with a missing part.
    RecordingAction* none = RecordingAction::create("n", 1, &log, false);
    EXPECT_EQ(ge::Sequence::createWithTwoActions(fine, none)->reverse(), nullptr);
    // Both orders are tried, since either part may be the one that can't be reversed.
    EXPECT_EQ(ge::Sequence::createWithTwoActions(none, fine)->reverse(), nullptr);
    EXPECT_EQ(ge::Spawn::createWithTwoActions(fine, none)->reverse(), nullptr);
    EXPECT_EQ(ge::Repeat::create(none, 2)->reverse(), nullptr);
    EXPECT_EQ(ge::RepeatForever::create(none)->reverse(), nullptr);
    EXPECT_EQ(ge::TargetedAction::create(node, none)->reverse(), nullptr);
    EXPECT_EQ(ge::Speed::create(none, 1)->reverse(), nullptr);
    EXPECT_NE(ge::Sequence::createWithTwoActions(fine, fine->clone())->reverse(), nullptr);
}

TEST_F(ActionIntervalTest, clonesHoldCopiesOfTheirParts) {
    RecordingAction* inner = RecordingAction::create("a", 2, &log);
    ge::Sequence* seq = ge::Sequence::create(inner, ge::DelayTime::create(1), nullptr);
    ge::Sequence* copy = seq->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDuration(), 3.0f);
    ge::ReverseTime* rt = ge::ReverseTime::create(inner);
    EXPECT_EQ(rt->getDuration(), 2.0f);
    // Reversing the reversal gives back a copy of the inner action: the same duration but a
    // different object, so running it leaves the original untouched.
    ge::ActionInterval* plain = rt->reverse();
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, inner);
    EXPECT_EQ(plain->getDuration(), 2.0f);
}

} // namespace
