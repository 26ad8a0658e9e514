// Notification delivery: order, removal, object filters, stored copies and posts from other
// threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "HostFixture.h"
#include "platform/host/NotificationCenter.h"

using host::Notification;
using host::NotificationCenter;

namespace {

// Exercises the process-wide notification center with observers identified by the address of a
// local int and callbacks that record what reached them. Each case registers on defaultCenter(),
// posts by name and checks the record with no run loop pass in between, because the callbacks run
// inside post(). Later cases change the set of observers while posts are under way, first from
// within a callback and then from several threads at once.
class NotificationCenterTest : public HostFixture {};

TEST_F(NotificationCenterTest, observersHearInRegistrationOrderAndRemovedOnesHearNothing) {
    auto& center = NotificationCenter::defaultCenter();
    std::vector<int> heard;
    int a = 0, b = 0, c = 0;
    // Registering b, a, c with numbers 2, 1, 3 means the expected order cannot come from sorting
    // by number.
    center.addObserver(&b, "N", nullptr, [&](const Notification&) { heard.push_back(2); });
    center.addObserver(&a, "N", nullptr, [&](const Notification&) { heard.push_back(1); });
    center.addObserver(&c, "N", nullptr, [&](const Notification&) { heard.push_back(3); });
    center.addObserver(&c, "Other", nullptr, [&](const Notification&) { heard.push_back(99); });
    center.post("N");
    EXPECT_EQ(heard, (std::vector<int>{2, 1, 3}));
    heard.clear();
    center.removeObserver(&a);
    center.post("N");
    EXPECT_EQ(heard, (std::vector<int>{2, 3}));
}

TEST_F(NotificationCenterTest, repostingAStoredCopyDeliversTheSameNameAndUserInfo) {
    auto& center = NotificationCenter::defaultCenter();
    Notification stored;
    std::vector<Notification> got;
    int me = 0;
    center.addObserver(&me, host::kKeyboardWillShowNotification, nullptr,
                       [&](const Notification& n) { got.push_back(n); });
    {
        Notification n{host::kKeyboardWillShowNotification, &me,
                       {{host::kKeyboardFrameEndUserInfoKey, host::Rect(0, 104, 568, 216)},
                        {host::kKeyboardAnimationDurationUserInfoKey, 0.25},
                        {"text", std::string("x")}}};
        center.post(n);
        // n is gone when this block ends, so the second post can rely only on what the copy itself
        // holds.
        stored = n;
    }
    center.post(stored);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].name, got[0].name);
    EXPECT_EQ(got[1].object, &me);
    ASSERT_NE(got[1].get<host::Rect>(host::kKeyboardFrameEndUserInfoKey), nullptr);
    EXPECT_EQ(*got[1].get<host::Rect>(host::kKeyboardFrameEndUserInfoKey), host::Rect(0, 104, 568, 216));
    EXPECT_DOUBLE_EQ(*got[1].get<double>(host::kKeyboardAnimationDurationUserInfoKey), 0.25);
    EXPECT_EQ(*got[1].get<std::string>("text"), "x");
    // A lookup with the wrong type gives null instead of converting, so callers must test the
    // pointer before they dereference it.
    EXPECT_EQ(got[1].get<double>("text"), nullptr);
}

TEST_F(NotificationCenterTest, objectFilterDeliversOnlyThatSendersPosts) {
    auto& center = NotificationCenter::defaultCenter();
    int playerA = 0, playerB = 0, observer = 0;
    int heardA = 0, heardAny = 0;
    // One observer may hold two registrations for the same name when their object filters differ.
    // The post from playerB raises only heardAny; the one from playerA raises both, giving 1 and
    // 2.
    center.addObserver(&observer, "DidFinish", &playerA, [&](const Notification&) { ++heardA; });
    center.addObserver(&observer, "DidFinish", nullptr, [&](const Notification&) { ++heardAny; });
    center.post("DidFinish", &playerB);
    center.post("DidFinish", &playerA);
    EXPECT_EQ(heardA, 1);
    EXPECT_EQ(heardAny, 2);
}

TEST_F(NotificationCenterTest, observerRemovedDuringAPostIsNotCalledLater) {
    auto& center = NotificationCenter::defaultCenter();
    int first = 0, second = 0, calls = 0;
    center.addObserver(&first, "N", nullptr, [&](const Notification&) {
        ++calls;
        center.removeObserver(&second);
        center.addObserver(&first, "N", nullptr, [&](const Notification&) { calls += 100; });
    });
    center.addObserver(&second, "N", nullptr, [&](const Notification&) { calls += 10; });
    center.post("N");
    // Only the first callback's own 1 may count. A total of 11 would mean the removed observer was
    // still called, and 101 that the one added during the post already took part in it.
    EXPECT_EQ(calls, 1);
}

TEST_F(NotificationCenterTest, postsFromOtherThreadsReachObserversOnThePostingThread) {
    auto& center = NotificationCenter::defaultCenter();
    constexpr int kThreads = 4, kPosts = 2000;
    std::atomic<int> heard{0}, offThread{0};
    // Every thread has its own copy. The posters set theirs to 1 through 4, so a callback that
    // reads 0 is running on a thread that posted nothing.
    thread_local int postingThread = 0;
    int listener = 0, churn = 0;
    center.addObserver(&listener, "Loaded", nullptr, [&](const Notification&) {
        ++heard;
        if (postingThread == 0) ++offThread;  // not delivered where it was posted
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&center, t] {
            postingThread = t + 1;
            for (int i = 0; i < kPosts; ++i) center.post("Loaded");
        });
    }
    // Observers come and go meanwhile, here and from inside callbacks on the posters.
    for (int i = 0; i < 2000; ++i) {
        // This callback and the loop below both remove churn, so either may find it already gone.
        // Removal has to accept that, also while a post is running.
        center.addObserver(&churn, "Loaded", nullptr, [&center, &churn](const Notification&) {
            center.removeObserver(&churn, "Loaded");
        });
        center.removeObserver(&churn);
    }
    for (auto& t : posters) t.join();
    EXPECT_EQ(kThreads * kPosts, heard.load());
    EXPECT_EQ(0, offThread.load());
    center.removeObserver(&churn);
    // Only the listener's registration may be left, which also requires that the center was empty
    // when the test began.
    EXPECT_EQ(1u, center.observerCount());
}

} // namespace
