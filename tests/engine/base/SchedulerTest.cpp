// Scheduler: timers, per-frame priorities, re-entrancy, pause and time scale, script timers and
// the main-thread queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "engine/base/FakeScriptEngine.h"

namespace {

// Drives a Scheduler by hand with chosen time steps and compares what ran, in which order and with
// what elapsed time. Within one update the per-frame functions run first, then the timers, the
// script timers and last the functions queued for the main thread. A new timer uses its first
// update only to start, so many tests call update once more than the number of firings they
// expect. Targets are often plain local ints, of which only the address matters. Many cases change
// the schedule from inside a callback, while the scheduler is walking its lists.
struct Firing {
    int update;  // 1-based number of the update in which it fired
    float elapsed;
};

// One timer and the time steps fed to it. firesAt and elapsedAtFiring run in parallel, one entry
// for each expected firing. repeat counts the firings after the first, so 2 gives three, and
// scheduledAfter tells whether the timer is still there at the end.
struct TimerCase {
    const char* name;
    float interval;
    uint32_t repeat;
    float delay;
    std::vector<float> dts;
    std::vector<int> firesAt;
    std::vector<float> elapsedAtFiring;
    bool scheduledAfter;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

class TimerTable : public testing::TestWithParam<TimerCase> {};

TEST_P(TimerTable, firesAtTheExpectedUpdatesWithElapsedTime) {
    const TimerCase& c = GetParam();
    ge::Scheduler scheduler;
    int target = 0;
    std::vector<Firing> firings;
    int update = 0;
    // The callback reads the counter by reference, and the loop raises it before each update, so a
    // firing carries the number of the update it happened in.
    scheduler.schedule([&](float elapsed) { firings.push_back({update, elapsed}); }, &target, c.interval,
                       c.repeat, c.delay, false, "t");
    for (float dt : c.dts) {
        ++update;
        scheduler.update(dt);
    }
    // Stops here on a different number of firings, because the loop below uses the same index for
    // all three lists.
    ASSERT_EQ(firings.size(), c.firesAt.size());
    for (size_t i = 0; i < firings.size(); ++i) {
        EXPECT_EQ(firings[i].update, c.firesAt[i]) << "firing " << i;
        EXPECT_NEAR(firings[i].elapsed, c.elapsedAtFiring[i], 1e-5) << "firing " << i;
    }
    EXPECT_EQ(scheduler.isScheduled("t", &target), c.scheduledAfter);
}

// In onceAfterDelay the timer starts in update 1, has 0.3 in update 2 and 0.6 in update 3, which
// passes the delay of 0.5 and fires its only time. In delayedRepeatOne the delay is met exactly in
// update 2 with nothing left over, so the interval of 1 needs updates 3 and 4. In
// longFrameFiresOnce the 5.0 of update 2 gives one firing, and the count restarts at 0, so the
// last 0.5 is not enough.
INSTANTIATE_TEST_SUITE_P(
    Scheduler, TimerTable,
    testing::Values(
        // The first update only starts the timer.
        TimerCase{"firstUpdateOnlyStarts", 1.0f, ge::kRepeatForever, 0.0f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f},
                  {3, 5}, {1.0f, 1.0f}, true},
        // A long frame fires once and drops the excess.
        TimerCase{"longFrameFiresOnce", 1.0f, ge::kRepeatForever, 0.0f, {5.0f, 5.0f, 0.5f}, {2}, {5.0f}, true},
        TimerCase{"repeatTwoFiresThreeTimes", 1.0f, 2, 0.0f, {1, 1, 1, 1, 1, 1}, {2, 3, 4}, {1, 1, 1}, false},
        // What passes the delay carries over: 0.8 - 0.5 = 0.3, then 0.7, 1.1.
        TimerCase{"delayRemainderCarriesOver", 1.0f, ge::kRepeatForever, 0.5f, {0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f},
                  {3, 5}, {0.8f, 1.1f}, true},
        TimerCase{"zeroIntervalFiresEveryUpdate", 0.0f, ge::kRepeatForever, 0.0f, {0.1f, 0.1f, 0.1f}, {2, 3},
                  {0.1f, 0.1f}, true},
        TimerCase{"onceAfterDelay", 0.0f, 0, 0.5f, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, {3}, {0.6f}, false},
        TimerCase{"delayedRepeatOne", 1.0f, 1, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {2, 4}, {0.5f, 1.0f},
                  false}),
    [](const testing::TestParamInfo<TimerCase>& info) { return std::string(info.param.name); });

TEST(Scheduler, constantsHaveTheirFixedValues) {
    // This is the largest uint32_t value minus one.
    EXPECT_EQ(ge::kRepeatForever, 4294967294u);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest int cannot be
    // written as one literal with a minus sign.
    EXPECT_EQ(ge::Scheduler::kSystemPriority, -2147483647 - 1);
}

// Target whose methods are scheduled as selectors; the elapsed time of each tick is kept, so a
// test can tell which interval was in force.
struct SelectorTarget : ge::Ref {
    void tick(float elapsed) { ticks.push_back(elapsed); }
    void other(float) { ++others; }
    std::vector<float> ticks;
    int others = 0;
};

TEST(Scheduler, schedulingTheSameSelectorOrKeyTwiceOnlyChangesTheInterval) {
    ge::Scheduler scheduler;
    SelectorTarget target;
    int keyed = 0;
    // First: interval 1, fires once (repeat 0). Second: interval 0.5, forever: only the
    // interval may change, so the timer still stops after one firing.
    scheduler.schedule(GE_SCHEDULE_SELECTOR(SelectorTarget::tick), &target, 1.0f, 0, 0.0f, false);
    scheduler.schedule(GE_SCHEDULE_SELECTOR(SelectorTarget::tick), &target, 0.5f, ge::kRepeatForever, 0.0f, false);
    scheduler.schedule([&](float) { ++keyed; }, &target, 1.0f, 0, 0.0f, false, "k");
    scheduler.schedule([&](float) { keyed += 100; }, &target, 0.5f, ge::kRepeatForever, 0.0f, false, "k");
    for (int i = 0; i < 6; ++i) scheduler.update(0.5f);
    ASSERT_EQ(target.ticks.size(), 1u);
    // The first update starts the timer and the second reaches 0.5 and fires. Under the old
    // interval the value would have been 1.0.
    EXPECT_FLOAT_EQ(target.ticks[0], 0.5f);
    // Had the second callback replaced the first, this would be 100.
    EXPECT_EQ(keyed, 1);  // the first callback stays
    EXPECT_FALSE(scheduler.isScheduled("k", &target));
}

TEST(Scheduler, selectorAndKeyTimersOfOneTargetAreSearchedByKind) {
    ge::Scheduler scheduler;
    SelectorTarget target;
    int keyed = 0;
    scheduler.schedule(GE_SCHEDULE_SELECTOR(SelectorTarget::tick), &target, 0.0f, false);
    scheduler.schedule(GE_SCHEDULE_SELECTOR(SelectorTarget::other), &target, 0.0f, false);
    // The key has the same name as the selector's method, so removing one kind of timer must not
    // find the other.
    scheduler.schedule([&](float) { ++keyed; }, &target, 0.0f, ge::kRepeatForever, 0.0f, false, "tick");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    scheduler.unschedule(GE_SCHEDULE_SELECTOR(SelectorTarget::tick), &target);
    scheduler.update(0.1f);
    // Update 1 starts all three timers and update 2 fires them. Then the selector is removed, so
    // update 3 fires only the other two, which reach 2.
    EXPECT_EQ(target.ticks.size(), 1u);
    EXPECT_EQ(target.others, 2);
    EXPECT_EQ(keyed, 2);
    EXPECT_TRUE(scheduler.isScheduled("tick", &target));
    scheduler.unschedule("tick", &target);
    EXPECT_FALSE(scheduler.isScheduled("tick", &target));
}

TEST(Scheduler, perFrameUpdatesRunByPriorityWithArrivalOrderForTies) {
    ge::Scheduler scheduler;
    // Each entry needs an address of its own, because scheduling the same target again would
    // change its entry and not add one.
    int targets[5];
    std::vector<std::string> order;
    scheduler.schedulePerFrame([&](float) { order.push_back("-5 first"); }, &targets[0], -5, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("0"); }, &targets[1], 0, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("3"); }, &targets[2], 3, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("-5 second"); }, &targets[3], -5, false);
    scheduler.schedulePerFrame([&](float) { order.push_back("system"); }, &targets[4],
                               ge::Scheduler::kSystemPriority, false);
    scheduler.update(0.016f);
    // The system entry runs first although it was added last, and the two at -5 keep the order in
    // which they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"system", "-5 first", "-5 second", "0", "3"}));
}

TEST(Scheduler, perFrameUpdateReceivesScaledDeltaAndPausedOneIsSkipped) {
    ge::Scheduler scheduler;
    int a = 0, b = 0;
    std::vector<float> seen;
    int bCalls = 0;
    scheduler.schedulePerFrame([&](float dt) { seen.push_back(dt); }, &a, 0, false);
    scheduler.schedulePerFrame([&](float) { ++bCalls; }, &b, 0, true);
    scheduler.update(0.5f);
    scheduler.setTimeScale(2.0f);
    scheduler.update(0.5f);
    scheduler.setTimeScale(0.0f);
    scheduler.update(0.5f);
    // The step of 0.5 is multiplied by 1, 2 and 0. At scale zero the function is still called,
    // with a delta of 0.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 0.0f}));
    EXPECT_EQ(bCalls, 0);
    EXPECT_FLOAT_EQ(scheduler.getTimeScale(), 0.0f);
}

TEST(Scheduler, timeScaleZeroKeepsTimersStill) {
    ge::Scheduler scheduler;
    int target = 0, fired = 0;
    scheduler.schedule([&](float) { ++fired; }, &target, 0.5f, ge::kRepeatForever, 0.0f, false, "t");
    scheduler.setTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) scheduler.update(1.0f);
    EXPECT_EQ(fired, 0);
    scheduler.setTimeScale(1.0f);
    // One update is enough because the timer already started during the updates at scale zero; if
    // it had not, this one would only start it and nothing would fire.
    scheduler.update(1.0f);
    EXPECT_EQ(fired, 1);
}

TEST(Scheduler, timerThatUnschedulesItselfFinishesAndTheNextTimerStillFires) {
    ge::Scheduler scheduler;
    int target = 0;
    std::vector<std::string> fired;
    scheduler.schedule(
        [&](float) {
            fired.push_back("a");
            scheduler.unschedule("a", &target);
            fired.push_back("a done");  // still safely inside its own call
        },
        &target, 0.0f, ge::kRepeatForever, 0.0f, false, "a");
    scheduler.schedule([&](float) { fired.push_back("b"); }, &target, 0.0f, ge::kRepeatForever, 0.0f, false, "b");
    scheduler.update(0.1f);  // starts both
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    // Update 2 fires a and then b, although a left the list during the walk; update 3 has only b.
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "a done", "b", "b"}));
    EXPECT_FALSE(scheduler.isScheduled("a", &target));
    EXPECT_TRUE(scheduler.isScheduled("b", &target));
}

// A timer unscheduled from its own call keeps its callback, and what the callback captured,
// until the call returns; then they go at once, whichever way it was unscheduled.
TEST(Scheduler, timerUnscheduledFromItsOwnCallDiesWhenTheCallReturns) {
    struct Case {
        const char* name;
        // Takes the scheduler and the target as arguments, so the same test body serves all three
        // ways of removing the timer.
        std::function<void(ge::Scheduler&, void*)> remove;
    };
    const Case cases[] = {
        {"unschedule", [](ge::Scheduler& s, void* t) { s.unschedule("t", t); }},
        {"unscheduleAllForTarget", [](ge::Scheduler& s, void* t) { s.unscheduleAllForTarget(t); }},
        {"unscheduleAll", [](ge::Scheduler& s, void*) { s.unscheduleAll(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With a sibling, removing the timer by its key leaves the target with another one; alone,
        // the target loses its last timer in the middle of its turn.
        for (bool withSibling : {false, true}) {
            SCOPED_TRACE(withSibling ? "beside another timer" : "alone");
            ge::Scheduler scheduler;
            int target = 0;
            auto captured = std::make_shared<int>(0);
            // Tells whether the callback object still exists without keeping it alive.
            std::weak_ptr<int> watch = captured;
            bool aliveAfterRemoval = false;
            scheduler.schedule(
                [&, captured](float) {
                    c.remove(scheduler, &target);
                    // Runs after the removal and goes through the callback's own captures, so it
                    // depends on the callback outliving its timer.
                    aliveAfterRemoval = !watch.expired();
                },
                &target, 0.0f, ge::kRepeatForever, 0.0f, false, "t");
            if (withSibling) scheduler.schedule([](float) {}, &target, 0.0f, ge::kRepeatForever, 0.0f, false, "s");
            // Drops the test's own share, so that the callback holds the only one and its end can
            // be seen through the weak pointer.
            captured.reset();
            scheduler.update(0.1f);  // starts it
            scheduler.update(0.1f);  // fires it
            EXPECT_TRUE(aliveAfterRemoval);
            EXPECT_TRUE(watch.expired());
            EXPECT_FALSE(scheduler.isScheduled("t", &target));
            // One more walk after the removal, to show that the scheduler keeps no trace of the
            // dead timer.
            scheduler.update(0.1f);
        }
    }
}

TEST(Scheduler, unscheduleAllForTargetDuringItsWalkRemovesItAtTheEndOfItsTurn) {
    ge::Scheduler scheduler;
    int target = 0, other = 0;
    std::vector<std::string> fired;
    scheduler.schedule(
        [&](float) {
            fired.push_back("a");
            scheduler.unscheduleAllForTarget(&target);
        },
        &target, 0.0f, ge::kRepeatForever, 0.0f, false, "a");
    scheduler.schedule([&](float) { fired.push_back("b"); }, &target, 0.0f, ge::kRepeatForever, 0.0f, false, "b");
    scheduler.schedule([&](float) { fired.push_back("other"); }, &other, 0.0f, ge::kRepeatForever, 0.0f, false, "o");
    int updates = 0;
    scheduler.schedulePerFrame([&](float) { ++updates; }, &target, 0, false);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    // Both timers of the target were started, but a fires first and drops b before its turn; the
    // other target is still reached in the same walk.
    EXPECT_EQ(fired, (std::vector<std::string>{"a", "other"}));
    // The per-frame function runs before the timers, so in the second update it had already run
    // when the timer removed it.
    EXPECT_EQ(updates, 2);  // removed during the walk, so it ran in that frame
    scheduler.update(0.1f);
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(scheduler.isScheduled("b", &target));

    // Again, but a timer is added back during the turn: the element stays and the new one runs.
    fired.clear();
    scheduler.schedule(
        [&](float) {
            fired.push_back("a");
            scheduler.unscheduleAllForTarget(&target);
            scheduler.schedule([&](float) { fired.push_back("c"); }, &target, 0.0f, ge::kRepeatForever, 0.0f, false,
                               "c");
        },
        &target, 0.0f, ge::kRepeatForever, 0.0f, false, "a");
    scheduler.update(0.1f);  // starts a
    scheduler.update(0.1f);  // a fires and drops everything, c is added behind the walk
    scheduler.update(0.1f);  // starts c
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_TRUE(scheduler.isScheduled("c", &target));
    EXPECT_EQ(std::count(fired.begin(), fired.end(), std::string("a")), 1);
    // The timer c starts in the third update of this part and fires in the fourth and the fifth,
    // while a had its only firing in the second.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), std::string("c")), 2);
}

TEST(Scheduler, timerRemovingAnotherTargetsLastTimerDuringTheWalkIsSafe) {
    ge::Scheduler scheduler;
    int first = 0, second = 0, third = 0;
    std::vector<std::string> fired;
    scheduler.schedule(
        [&](float) {
            fired.push_back("first");
            // The second target comes next in the walk and loses its only timer here, so the step
            // to the following target must not rely on it. That the third one fires shows the walk
            // goes on.
            scheduler.unschedule("s", &second);
        },
        &first, 0.0f, ge::kRepeatForever, 0.0f, false, "f");
    scheduler.schedule([&](float) { fired.push_back("second"); }, &second, 0.0f, ge::kRepeatForever, 0.0f, false, "s");
    scheduler.schedule([&](float) { fired.push_back("third"); }, &third, 0.0f, ge::kRepeatForever, 0.0f, false, "t");
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "third"}));
}

TEST(Scheduler, priorityChangeDuringUpdateIsIgnoredOutsideItMovesTheEntry) {
    ge::Scheduler scheduler;
    int a = 0, b = 0;
    std::string order;
    scheduler.schedulePerFrame([&](float) { order += "a"; }, &a, 1, false);
    scheduler.schedulePerFrame(
        [&](float) {
            order += "b";
            scheduler.schedulePerFrame([&](float) { order += "A"; }, &a, 5, false);  // ignored
        },
        &b, 2, false);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    // Neither the new priority nor the new callback was taken: a still runs before b and still
    // adds a small letter.
    EXPECT_EQ(order, "abab");

    order.clear();
    // Outside an update the same call takes effect in full: priority 3 puts a behind b at 2, and
    // the new callback adds the capital letter.
    scheduler.schedulePerFrame([&](float) { order += "A"; }, &a, 3, false);
    scheduler.update(0.1f);
    EXPECT_EQ(order, "bA");
}

TEST(Scheduler, updateUnscheduledEarlierInTheFrameIsSkippedAndReschedulingOnlyClearsTheMark) {
    ge::Scheduler scheduler;
    int a = 0, b = 0;
    int bCalls = 0;
    bool reschedule = false;
    scheduler.schedulePerFrame(
        [&](float) {
            // Runs at priority -1, ahead of the entry at 1, so that entry is marked before its
            // turn comes in the same update.
            scheduler.unscheduleUpdate(&b);
            if (reschedule) scheduler.schedulePerFrame([&](float) { bCalls += 100; }, &b, 7, false);
        },
        &a, -1, false);
    scheduler.schedulePerFrame([&](float) { ++bCalls; }, &b, 1, false);
    scheduler.update(0.1f);
    EXPECT_EQ(bCalls, 0);
    scheduler.update(0.1f);
    EXPECT_EQ(bCalls, 0);

    // Needed because the earlier updates removed the entry; this adds it afresh with a callback
    // that counts by one.
    scheduler.schedulePerFrame([&](float) { ++bCalls; }, &b, 1, false);
    reschedule = true;
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    // Two updates with the old callback give 2; the replacement would have given 200.
    EXPECT_EQ(bCalls, 2);  // mark cleared each frame; the old callback and priority stay
}

TEST(Scheduler, pauseFreezesTimersAndUpdateResumeContinuesFromThere) {
    ge::Scheduler scheduler;
    int target = 0;
    std::vector<float> firings;
    int updates = 0;
    scheduler.schedule([&](float e) { firings.push_back(e); }, &target, 1.0f, ge::kRepeatForever, 0.0f, false, "t");
    scheduler.schedulePerFrame([&](float) { ++updates; }, &target, 0, false);
    scheduler.update(0.5f);  // starts
    scheduler.update(0.5f);  // elapsed 0.5
    scheduler.pauseTarget(&target);
    // These four updates amount to 2 seconds, enough for two firings if the timer were not paused.
    for (int i = 0; i < 4; ++i) scheduler.update(0.5f);
    EXPECT_TRUE(firings.empty());
    EXPECT_EQ(updates, 2);
    scheduler.resumeTarget(&target);
    scheduler.update(0.5f);
    ASSERT_EQ(firings.size(), 1u);
    // The 0.5 from before the pause and the 0.5 after it make up the interval of 1; the paused
    // time is not counted.
    EXPECT_FLOAT_EQ(firings[0], 1.0f);
    EXPECT_EQ(updates, 3);
}

TEST(Scheduler, timersOfAPausedNewElementWaitAndExistingElementKeepsItsFlag) {
    ge::Scheduler scheduler;
    int target = 0, fired = 0;
    scheduler.schedule([&](float) { ++fired; }, &target, 0.0f, ge::kRepeatForever, 0.0f, true, "a");
    // The pause belongs to the target and not to the single timer: the first call created it
    // paused, so the false given here has no effect.
    scheduler.schedule([&](float) { ++fired; }, &target, 0.0f, ge::kRepeatForever, 0.0f, false, "b");
    for (int i = 0; i < 3; ++i) scheduler.update(0.1f);
    EXPECT_EQ(fired, 0);
    scheduler.resumeTarget(&target);
    scheduler.update(0.1f);
    scheduler.update(0.1f);
    // The first update after the resume only starts the two timers and the second fires each once.
    EXPECT_EQ(fired, 2);
}

TEST(Scheduler, badInputIsIgnoredWithoutEffect) {
    ge::Scheduler scheduler;
    SelectorTarget target;
    int fired = 0;
    // Shared by the calls that must be refused; any that was accepted would show in the counter.
    auto count = [&](float) { ++fired; };
    scheduler.schedule(count, nullptr, 0.0f, ge::kRepeatForever, 0.0f, false, "k");
    scheduler.schedule(count, &target, 0.0f, ge::kRepeatForever, 0.0f, false, "");
    scheduler.schedule(nullptr, &target, 0.0f, false);
    scheduler.schedule(GE_SCHEDULE_SELECTOR(SelectorTarget::tick), nullptr, 0.0f, false);
    scheduler.schedulePerFrame(count, nullptr, 0, false);
    scheduler.unschedule("", &target);
    scheduler.unschedule("k", nullptr);
    scheduler.unschedule(nullptr, &target);
    scheduler.unschedule(GE_SCHEDULE_SELECTOR(SelectorTarget::tick), nullptr);
    scheduler.unschedule("missing", &target);
    scheduler.unscheduleUpdate(nullptr);
    // This target is valid but has nothing scheduled, which must be as harmless as a null one; the
    // same goes for resuming it below.
    scheduler.unscheduleUpdate(&target);
    scheduler.unscheduleAllForTarget(nullptr);
    scheduler.unscheduleScriptEntry(12345);
    scheduler.pauseTarget(nullptr);
    scheduler.resumeTarget(&target);
    EXPECT_FALSE(scheduler.isScheduled("k", nullptr));
    EXPECT_FALSE(scheduler.isScheduled("", &target));
    // One update would start a timer accepted by mistake, and the following ones would fire it, so
    // three are enough to expose it.
    for (int i = 0; i < 3; ++i) scheduler.update(0.1f);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(target.ticks.empty());
}

TEST(Scheduler, emptyCallbackTimerDoesNothingWhenTriggered) {
    ge::Scheduler scheduler;
    int target = 0;
    // Repeat 1 allows two firings. An empty callback still uses them up, in updates 2 and 3.
    scheduler.schedule(ge::SchedulerFunc(), &target, 0.0f, 1, 0.0f, false, "empty");
    for (int i = 0; i < 4; ++i) scheduler.update(0.1f);
    EXPECT_FALSE(scheduler.isScheduled("empty", &target));  // fired twice, then cancelled
}

TEST(Scheduler, unscheduleAllWithMinPriorityKeepsLowerUpdatesAndDropsTimersAndScripts) {
    getest::InstalledEngine engine;
    std::string order;
    {
        ge::Scheduler scheduler;
        int neg = 0, zero = 0, pos = 0, timed = 0;
        scheduler.schedulePerFrame([&](float) { order += "n"; }, &neg, -3, false);
        scheduler.schedulePerFrame([&](float) { order += "z"; }, &zero, 0, false);
        scheduler.schedulePerFrame([&](float) { order += "p"; }, &pos, 2, false);
        // At -9 this entry lies below the limit of 0, but its target also has a timer, and
        // dropping the timers takes the whole target.
        scheduler.schedulePerFrame([&](float) { order += "t"; }, &timed, -9, false);
        scheduler.schedule([&](float) { order += "T"; }, &timed, 0.0f, ge::kRepeatForever, 0.0f, false, "k");
        scheduler.scheduleScriptFunc(42, 0.0f, false);
        scheduler.unscheduleAllWithMinPriority(0);
        // Drops any count the pool has on the script entry, so that handler 42 must be released by
        // the next line.
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(engine->releasedHandlers, std::vector<int32_t>{42});
        scheduler.update(0.1f);
        scheduler.update(0.1f);
        // The timed target lost its update too, whatever its priority.
        EXPECT_EQ(order, "nn");
        // Without a limit the entry at -3 goes as well, so the update below adds nothing.
        scheduler.unscheduleAll();
        scheduler.update(0.1f);
        EXPECT_EQ(order, "nn");
    }
}

TEST(Scheduler, destructorUnschedulesEverythingAndReleasesScriptHandlers) {
    // Declared before the scheduler's block, so the engine is still installed to receive the
    // handlers that the scheduler's destructor releases.
    getest::InstalledEngine engine;
    {
        ge::Scheduler scheduler;
        int target = 0;
        scheduler.schedule([](float) {}, &target, 0.0f, ge::kRepeatForever, 0.0f, false, "k");
        scheduler.schedulePerFrame([](float) {}, &target, 0, false);
        scheduler.scheduleScriptFunc(5, 1.0f, false);
        scheduler.scheduleScriptFunc(6, 1.0f, true);
        // Leaves the scheduler as the holder of the entries; nothing may be released yet, and its
        // destructor must then release both, the paused one included.
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_TRUE(engine->releasedHandlers.empty());
    }
    EXPECT_EQ(engine->releasedHandlers, (std::vector<int32_t>{5, 6}));
}

TEST(Scheduler, scriptTimerFiresScheduleEventsUntilItsEntryIsUnscheduled) {
    getest::InstalledEngine engine;
    ge::Scheduler scheduler;
    uint32_t id = scheduler.scheduleScriptFunc(7, 0.5f, false);
    uint32_t pausedId = scheduler.scheduleScriptFunc(8, 0.5f, true);
    // Script entries draw their ids from one rising counter, whether they are paused or not.
    EXPECT_EQ(pausedId, id + 1);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();  // the scheduler keeps them
    for (int i = 0; i < 5; ++i) scheduler.update(0.25f);  // starts, .25, .5 fire, .25, .5 fire
    ASSERT_EQ(engine->events.size(), 2u);
    // The paused entry would have sent the value 8, so two events that both carry 7 show that it
    // never fired.
    for (const auto& e : engine->events) {
        EXPECT_EQ(e.type, ge::kScheduleEvent);
        EXPECT_EQ(e.value, 7);
        EXPECT_FLOAT_EQ(e.elapsed, 0.5f);
        EXPECT_EQ(e.nativeObject, nullptr);
    }
    // Only marks the entry: the handler stays until the next update takes it out, and no further
    // event is sent.
    scheduler.unscheduleScriptEntry(id);
    EXPECT_TRUE(engine->releasedHandlers.empty());  // removed at the next update
    scheduler.update(0.5f);
    scheduler.update(0.5f);
    EXPECT_EQ(engine->events.size(), 2u);
    EXPECT_EQ(engine->releasedHandlers, std::vector<int32_t>{7});
    scheduler.unscheduleScriptEntry(id);  // already gone: nothing
    scheduler.update(0.5f);
    EXPECT_EQ(engine->releasedHandlers, std::vector<int32_t>{7});
}

TEST(Scheduler, scriptTimerThatUnschedulesEverythingInItsCallbackIsSafe) {
    getest::InstalledEngine engine;
    ge::Scheduler scheduler;
    scheduler.scheduleScriptFunc(1, 0.0f, false);
    scheduler.scheduleScriptFunc(2, 0.0f, false);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    // Empties the script list while it is being walked, from inside one of its own entries.
    engine->onEvent = [&](const getest::RecordedEvent&) { scheduler.unscheduleAll(); };
    scheduler.update(0.1f);  // starts both
    scheduler.update(0.1f);  // the last entry fires first and drops both
    scheduler.update(0.1f);
    // Both timers were due, but the first callback removed the other one before its turn, so only
    // handler 2 was called.
    EXPECT_EQ(engine->events.size(), 1u);
    EXPECT_EQ(engine->events[0].value, 2);
    EXPECT_EQ(engine->releasedHandlers, (std::vector<int32_t>{1, 2}));
}

TEST(Scheduler, queuedFunctionRunsInTheNextUpdateAfterTimersAndScriptTimers) {
    getest::InstalledEngine engine;
    ge::Scheduler scheduler;
    int target = 0;
    std::vector<std::string> order;
    scheduler.schedulePerFrame([&](float) { order.push_back("update"); }, &target, 0, false);
    scheduler.schedule([&](float) { order.push_back("timer"); }, &target, 0.0f, ge::kRepeatForever, 0.0f, false, "t");
    scheduler.scheduleScriptFunc(3, 0.0f, false);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    engine->onEvent = [&](const getest::RecordedEvent&) { order.push_back("script"); };
    scheduler.update(0.1f);  // starts the timers
    // The first update has already run the per-frame function, which does not need a start, so its
    // entry is dropped before the order is recorded.
    order.clear();
    std::thread producer([&] { scheduler.performFunctionInMainThread([&] { order.push_back("queued"); }); });
    // Waiting for the thread makes certain that the function is in the queue before the update.
    producer.join();
    scheduler.update(0.1f);
    EXPECT_EQ(order, (std::vector<std::string>{"update", "timer", "script", "queued"}));
}

TEST(Scheduler, functionQueuedByAQueuedFunctionRunsInTheFollowingUpdate) {
    ge::Scheduler scheduler;
    std::vector<int> ran;
    scheduler.performFunctionInMainThread([&] {
        ran.push_back(1);
        // Added while the queue is being run, it waits for the following update, so a function
        // that keeps queuing itself cannot hold one update forever.
        scheduler.performFunctionInMainThread([&] { ran.push_back(2); });
    });
    scheduler.update(0.1f);
    EXPECT_EQ(ran, std::vector<int>{1});
    scheduler.update(0.1f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

// A scheduled callback or a handed-over function that runs out of memory ends that update; the
// scheduler walks again the next one, and the functions queued behind the failed one run then,
// before those queued since.
TEST(Scheduler, anUpdateCutShortByAFailureLeavesTheRestForTheNext) {
    ge::Scheduler scheduler;
    int target = 0;
    bool failUpdate = true;
    int updates = 0;
    scheduler.schedulePerFrame(
        [&](float) {
            updates++;
            // The exchange returns the old flag and clears it, so only the first call throws and
            // the second update can finish.
            if (std::exchange(failUpdate, false)) throw std::bad_alloc();
        },
        &target, 0, false);
    EXPECT_THROW(scheduler.update(0.1f), std::bad_alloc);
    scheduler.update(0.1f);
    EXPECT_EQ(updates, 2) << "a scheduler left mid-walk runs no update again";

    std::vector<int> ran;
    scheduler.performFunctionInMainThread([&] { ran.push_back(1); });
    scheduler.performFunctionInMainThread([&] { throw std::bad_alloc(); });
    scheduler.performFunctionInMainThread([&] { ran.push_back(3); });
    // The first function runs and the second throws; the third has not run and stays in the queue.
    EXPECT_THROW(scheduler.update(0.1f), std::bad_alloc);
    // Queued after the failure, it must come behind the function left over from before, which
    // gives 1, 3, 4. The one that threw is not run again.
    scheduler.performFunctionInMainThread([&] { ran.push_back(4); });
    scheduler.update(0.1f);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
    scheduler.unscheduleAll();
}

TEST(Scheduler, functionsFromEightThreadsRunOnTheMainThreadInProducerOrder) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 1000;
    ge::Scheduler scheduler;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::vector<int>> seen(kThreads);  // touched on the main thread only
    // A plain int is enough, like the lists above, because the functions run inside update on one
    // thread. It stays 0 unless one runs elsewhere.
    int offMain = 0;
    int total = 0;
    std::atomic<int> started{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            started.fetch_add(1);
            for (int i = 0; i < kPerThread; ++i) {
                // The numbers t and i are captured by value because both loops have moved on by
                // the time the function runs.
                scheduler.performFunctionInMainThread([&, t, i] {
                    if (std::this_thread::get_id() != mainThread) ++offMain;
                    seen[static_cast<size_t>(t)].push_back(i);
                    ++total;
                });
            }
        });
    }
    // Drain while the producers run, as the frame loop would.
    for (int frame = 0; frame < 100000 && total < kThreads * kPerThread; ++frame) {
        scheduler.update(0.016f);
        if (started.load() == kThreads) std::this_thread::yield();
    }
    for (auto& p : producers) p.join();
    // With the producers finished, this takes in whatever was queued after the loop's last update,
    // so the total must be 8 times 1000.
    scheduler.update(0.016f);
    EXPECT_EQ(total, kThreads * kPerThread);
    EXPECT_EQ(offMain, 0);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[static_cast<size_t>(t)].size(), static_cast<size_t>(kPerThread)) << "producer " << t;
        // Position i must hold i, which proves the order within one producer; how the producers
        // mix with each other is left open.
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[static_cast<size_t>(t)][static_cast<size_t>(i)], i);
    }
}

} // namespace
