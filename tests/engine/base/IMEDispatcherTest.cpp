// Text input routing: holder changes, refusals, forwarding and keyboard notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/IMEDispatcher.h"

namespace {

// Records every call it receives into a shared log as "name:call".
class RecordingImeDelegate : public ge::IMEDelegate {
public:
    // Keeps a reference to the log, so the log must outlive the delegate. The tests declare the
    // log first, which makes it the last to be destroyed.
    RecordingImeDelegate(std::string name, std::vector<std::string>& log)
        : name(std::move(name)), log(log) {}

    bool mayAttach = true;
    bool mayDetach = true;
    std::string text;

    bool canAttachWithIME() override { log.push_back(name + ":canAttach"); return mayAttach; }
    void didAttachWithIME() override { log.push_back(name + ":didAttach"); }
    bool canDetachWithIME() override { log.push_back(name + ":canDetach"); return mayDetach; }
    void didDetachWithIME() override { log.push_back(name + ":didDetach"); }
    // The text is taken by length and needs no terminating zero.
    void insertText(const char* t, size_t len) override {
        log.push_back(name + ":insert");
        text.append(t, len);
    }
    void deleteBackward() override { log.push_back(name + ":delete"); }
    void keyboardWillShow(ge::IMEKeyboardNotificationInfo& info) override {
        log.push_back(name + ":willShow");
        lastDuration = info.duration;
    }
    void keyboardDidShow(ge::IMEKeyboardNotificationInfo&) override { log.push_back(name + ":didShow"); }
    void keyboardWillHide(ge::IMEKeyboardNotificationInfo&) override { log.push_back(name + ":willHide"); }
    void keyboardDidHide(ge::IMEKeyboardNotificationInfo&) override { log.push_back(name + ":didHide"); }

    float lastDuration = 0;

private:
    std::string name;
    std::vector<std::string>& log;
};

// Keeps every base answer: it can never hold the keyboard.
class BaseImeDelegate : public ge::IMEDelegate {
public:
    const std::string& content() { return getContentText(); }
};

ge::IMEDispatcher* dispatcher() { return ge::IMEDispatcher::sharedDispatcher(); }

using Log = std::vector<std::string>;

TEST(IMEDispatcherTest, keyboardNotificationsReachNewestDelegateFirst) {
    Log log;
    // Neither delegate attaches, yet both hear the notifications: constructing one is enough. B is
    // built last and is therefore called first.
    RecordingImeDelegate a("A", log), b("B", log);
    ge::IMEKeyboardNotificationInfo info;
    info.duration = 0.25f;
    dispatcher()->dispatchKeyboardWillShow(info);
    dispatcher()->dispatchKeyboardDidShow(info);
    dispatcher()->dispatchKeyboardWillHide(info);
    dispatcher()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(log, (Log{"B:willShow", "A:willShow", "B:didShow", "A:didShow", "B:willHide", "A:willHide",
                        "B:didHide", "A:didHide"}));
    EXPECT_FLOAT_EQ(a.lastDuration, 0.25f);
}

TEST(IMEDispatcherTest, attachWithoutHolderAsksOnlyTheNewcomer) {
    struct Case {
        bool mayAttach;
        bool result;
        Log calls;
    };
    // A refusal ends the attempt after the question, so didAttach is not called and the result is
    // false.
    const Case cases[] = {
        {true, true, {"A:canAttach", "A:didAttach"}},
        {false, false, {"A:canAttach"}},
    };
    for (const Case& c : cases) {
        Log log;
        RecordingImeDelegate a("A", log);
        a.mayAttach = c.mayAttach;
        EXPECT_EQ(a.attachWithIME(), c.result);
        EXPECT_EQ(log, c.calls);
    }
}

TEST(IMEDispatcherTest, attachOverHolderAsksHolderFirstAndSwapsInOrder) {
    struct Case {
        bool holderMayDetach;
        bool newcomerMayAttach;
        bool result;
        Log calls;
        std::string receiver;  // who gets the text afterwards
    };
    // Both sides are asked before anything changes, so a refusal by either leaves A as holder with
    // no didDetach. If A refuses, B is not even asked. When both agree, A is told it lost the
    // keyboard before B is told it has it.
    const Case cases[] = {
        {true, true, true, {"A:canDetach", "B:canAttach", "A:didDetach", "B:didAttach"}, "B"},
        {false, true, false, {"A:canDetach"}, "A"},
        {true, false, false, {"A:canDetach", "B:canAttach"}, "A"},
    };
    for (const Case& c : cases) {
        Log log;
        // Both delegates are destroyed at the end of each pass, so the next case starts without a
        // holder from this one.
        RecordingImeDelegate a("A", log), b("B", log);
        ASSERT_TRUE(a.attachWithIME());
        // Drops the calls of A's own attach, leaving only those of the takeover to compare.
        log.clear();
        a.mayDetach = c.holderMayDetach;
        b.mayAttach = c.newcomerMayAttach;
        EXPECT_EQ(b.attachWithIME(), c.result);
        EXPECT_EQ(log, c.calls);
        // The routing of a real insert shows who holds the keyboard, independently of the calls
        // logged so far.
        dispatcher()->dispatchInsertText("x", 1);
        EXPECT_EQ((c.receiver == "A" ? a : b).text, "x");
        EXPECT_EQ((c.receiver == "A" ? b : a).text, "");
    }
}

TEST(IMEDispatcherTest, holderAttachingAgainDetachesThenAttaches) {
    Log log;
    RecordingImeDelegate a("A", log);
    ASSERT_TRUE(a.attachWithIME());
    log.clear();
    EXPECT_TRUE(a.attachWithIME());
    // The holder gets no shortcut: it is asked and told as if one delegate took over from another,
    // here with A in both roles.
    EXPECT_EQ(log, (Log{"A:canDetach", "A:canAttach", "A:didDetach", "A:didAttach"}));
}

TEST(IMEDispatcherTest, detachAsksOnlyTheHolder) {
    Log log;
    RecordingImeDelegate a("A", log), b("B", log);
    EXPECT_FALSE(b.detachWithIME());  // no holder at all
    ASSERT_TRUE(a.attachWithIME());
    log.clear();
    EXPECT_FALSE(b.detachWithIME());  // not the holder: not asked
    EXPECT_TRUE(log.empty());

    a.mayDetach = false;
    // The refusal leaves A as holder; the second attempt below succeeds only because of that.
    EXPECT_FALSE(a.detachWithIME());
    EXPECT_EQ(log, (Log{"A:canDetach"}));
    log.clear();
    a.mayDetach = true;
    EXPECT_TRUE(a.detachWithIME());
    EXPECT_EQ(log, (Log{"A:canDetach", "A:didDetach"}));
    log.clear();
    // With the holder gone, text and backspace are dropped without a call to any delegate,
    // although A and B both still exist.
    dispatcher()->dispatchInsertText("x", 1);
    dispatcher()->dispatchDeleteBackward();
    EXPECT_TRUE(log.empty());
}

TEST(IMEDispatcherTest, textAndBackspaceGoToHolderOnly) {
    Log log;
    RecordingImeDelegate a("A", log), b("B", log);
    ASSERT_TRUE(b.attachWithIME());
    log.clear();
    // Three bytes for each character, six in all. The length passed on is in bytes, and the text
    // must arrive without being split or altered.
    const std::string utf8 = "\xe4\xbd\xa0\xe5\xa5\xbd";  // two CJK characters
    dispatcher()->dispatchInsertText(utf8.data(), utf8.size());
    dispatcher()->dispatchDeleteBackward();
    EXPECT_EQ(log, (Log{"B:insert", "B:delete"}));
    EXPECT_EQ(b.text, utf8);
}

TEST(IMEDispatcherTest, emptyOrNullTextCallsNothingEvenWithHolder) {
    Log log;
    RecordingImeDelegate a("A", log);
    ASSERT_TRUE(a.attachWithIME());
    log.clear();
    // Either condition alone stops the call: a zero length with a valid pointer, or a null pointer
    // with a nonzero length.
    dispatcher()->dispatchInsertText("abc", 0);
    dispatcher()->dispatchInsertText(nullptr, 3);
    EXPECT_TRUE(log.empty());
}

TEST(IMEDispatcherTest, destroyedHolderLeavesNoHolderAndTextIsDropped) {
    Log log;
    RecordingImeDelegate b("B", log);
    {
        // A is destroyed at the end of this block while it still holds the keyboard, without
        // having been asked to detach.
        RecordingImeDelegate a("A", log);
        ASSERT_TRUE(a.attachWithIME());
    }
    log.clear();
    dispatcher()->dispatchInsertText("x", 1);
    dispatcher()->dispatchDeleteBackward();
    EXPECT_TRUE(log.empty());  // nobody, the destroyed holder included, heard anything
    // No holder: the next attach asks only the newcomer.
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_EQ(log, (Log{"B:canAttach", "B:didAttach"}));
}

TEST(IMEDispatcherTest, baseDelegateNeverHoldsTheKeyboard) {
    BaseImeDelegate d;
    // The base class refuses to attach, so there is no holder either and the detach below fails as
    // well.
    EXPECT_FALSE(d.attachWithIME());
    EXPECT_FALSE(d.detachWithIME());
    EXPECT_EQ(d.content(), "");
}

// A delegate that destroys another while it hears a notification.
class DestroyingImeDelegate : public ge::IMEDelegate {
public:
    std::unique_ptr<RecordingImeDelegate> victim;
    // Deletes the victim while the dispatcher is still going through its delegates. A repeated
    // call would do nothing, since the pointer is null by then.
    void keyboardWillShow(ge::IMEKeyboardNotificationInfo&) override { victim.reset(); }
};

TEST(IMEDispatcherTest, delegateDestroyedDuringNotificationIsSkipped) {
    Log log;
    auto victim = std::make_unique<RecordingImeDelegate>("V", log);
    DestroyingImeDelegate killer;  // newer, so it hears the notification first
    // The killer becomes the sole owner, so the victim lives until the notification and dies in
    // the middle of it.
    killer.victim = std::move(victim);
    ge::IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardWillShow(info);
    // The log belongs to the test and survives the victim, so an empty log shows that the
    // dispatcher skipped the destroyed delegate.
    EXPECT_TRUE(log.empty());
}

} // namespace
