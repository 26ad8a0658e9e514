// The EAGL view as text-input client: first responder on the engine's request, marked and
// committed text into the IME dispatcher, keyboard notifications in design units for every
// delegate, the caret, sliding the view, and a tap closing an edit box's field. Driven through
// the host keyboard and notification center on a real Mesa context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerKeyboard.h"
#include "base/IMEDelegate.h"
#include "engine/base/DirectorTestSupport.h"
#include "platform/GEDirectorCaller.h"
#include "platform/GEEAGLView.h"
#include "platform/GLViewImpl.h"
#include "platform/host/Application.h"
#include "platform/host/Device.h"
#include "platform/host/Environment.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/Keyboard.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/Window.h"

namespace {

using getest::director;

// Turns a rectangle into text so that a failed comparison prints its numbers. std::to_string keeps
// six decimals, so smaller differences do not count.
std::string rectText(const ge::Rect& r) {
    return std::to_string(r.origin.x) + "," + std::to_string(r.origin.y) + "," + std::to_string(r.size.width) + "," +
           std::to_string(r.size.height);
}

// Logs what the IME dispatcher delivers, in order, so a test can compare the whole sequence at
// once. Constructing one is enough to receive keyboard notifications; text and deletions need
// attachWithIME first.
class RecordingIMEDelegate : public ge::IMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Builds the string from the pointer and the length, so it does not depend on a terminator.
    void insertText(const char* text, size_t len) override { log.push_back("insert:" + std::string(text, len)); }
    void deleteBackward() override { log.push_back("delete"); }
    void keyboardWillShow(ge::IMEKeyboardNotificationInfo& info) override { note("willShow", info); }
    void keyboardDidShow(ge::IMEKeyboardNotificationInfo& info) override { note("didShow", info); }
    void keyboardWillHide(ge::IMEKeyboardNotificationInfo& info) override { note("willHide", info); }
    void keyboardDidHide(ge::IMEKeyboardNotificationInfo& info) override { note("didHide", info); }

    std::vector<std::string> log;
    // A copy of the latest notification, which lets a test read the converted rectangles after the
    // dispatch has returned.
    ge::IMEKeyboardNotificationInfo last;

private:
    void note(const char* what, const ge::IMEKeyboardNotificationInfo& info) {
        log.push_back(what);
        last = info;
    }
};

// An edit box's platform text field, as the view finds it by class name.
class UICustomUITextField : public host::View {
    HOST_DECLARE_CLASS(UICustomUITextField, View)
public:
    // Lets a test give the field the keyboard directly through becomeFirstResponder.
    bool canBecomeFirstResponder() override { return true; }
};

// Gives each test a fresh host with default settings and virtual time. A test calls makeView
// itself, since the view size varies, and then drives either the host keyboard or hand-made
// notifications through post.
class EAGLViewTextInputTest : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        host::Environment::reset();
        host::resetHost(host::ClockMode::Virtual);
    }
    void TearDown() override {
        // The base class is torn down while the window and the view are still held here. Their
        // references go next, and the host is reset last, once nothing of the test uses it.
        DirectorTestBase::TearDown();
        window.reset();
        eagl.reset();
        GEDirectorCaller::destroy();
        host::resetHost(host::ClockMode::Virtual);
        // Tests change the system version, so the defaults must be back before another test reads
        // them.
        host::Environment::reset();
    }
    // A portrait 320 x 568 view at content scale 2 in a shown window, handed to the director.
    void makeView(double w = 320, double h = 568) {
        // The formats must be chosen before the next statement reads them to build the view.
        ge::GLViewImpl::chooseSurfaceFormats();
        eagl = GEEAGLView::viewWithFrame(host::Rect(0, 0, w, h), ge::GLViewImpl::getPixelFormat(),
                                         ge::GLViewImpl::getDepthFormat(), false, nullptr, false, 0);
        // A failed ASSERT leaves this helper and not the calling test, which would go on without a
        // view.
        ASSERT_NE(eagl, nullptr);
        // At scale 2 the 320 x 568 points become 640 x 1136 pixels. The scale is set before the
        // layout below and before the engine view is created from this one.
        eagl->setContentScaleFactor(2.0);
        window = host::Window::create(host::Rect(0, 0, w, h));
        window->addSubview(eagl);
        window->makeKeyAndVisible();
        eagl->layoutIfNeeded();
        glview = ge::GLViewImpl::createWithEAGLView(eagl);
        director()->setOpenGLView(glview);
        // With a scale of 1 a design unit equals a pixel, which is why the tests expect host
        // points times 2.
        ASSERT_FLOAT_EQ(glview->getScaleY(), 1.0f);
    }
    // Posts a keyboard notification straight to the centre, without the host keyboard, so the
    // frames can be chosen freely. An omitted begin frame is sent as an empty rectangle.
    void post(const char* name, const host::Rect& end, const host::Rect& begin = host::Rect()) {
        host::UserInfo info;
        info[host::kKeyboardFrameBeginUserInfoKey] = begin;
        info[host::kKeyboardFrameEndUserInfoKey] = end;
        info[host::kKeyboardAnimationDurationUserInfoKey] = 0.25;
        host::NotificationCenter::defaultCenter().post(name, nullptr, info);
    }
    // Runs the queued host work until nothing is left. Keyboard changes complete there, so tests
    // call it before checking visibility or the did notifications.
    static void settle() { host::RunLoop::main().runUntilIdle(); }

    std::shared_ptr<GEEAGLView> eagl;
    std::shared_ptr<host::Window> window;
    // A plain pointer: the view is handed to the director, and the fixture does not delete it.
    ge::GLViewImpl* glview = nullptr;
};

TEST_F(EAGLViewTextInputTest, composedTextReachesTheEngineOnceOnCommit) {
    makeView();
    RecordingIMEDelegate field;
    ASSERT_TRUE(field.attachWithIME());

    eagl->setMarkedText("ni");
    // New marked text replaces the old, so the commit sends "nih" once and not "ninih". Nothing
    // may reach the engine while composing.
    eagl->setMarkedText("nih");
    EXPECT_TRUE(field.log.empty());
    eagl->unmarkText();
    // The first call committed and cleared the marked text, so this one has nothing to send.
    eagl->unmarkText();
    // Empty text must not reach the delegate, so it has no entry in the expected log.
    eagl->insertText("");
    eagl->insertText("好");
    // Every other road drops what was being composed.
    eagl->setMarkedText("x");
    // Deleting drops the marked "x" and still sends one delete. The unmarkText that follows
    // therefore adds nothing, and the same holds after insertText("z").
    eagl->deleteBackward();
    eagl->unmarkText();
    eagl->setMarkedText("y");
    eagl->insertText("z");
    eagl->unmarkText();
    eagl->setMarkedText("w");
    // Asking this question drops the marked "w" even though the answer is no. The check below
    // depends on that, so the two lines cannot change places.
    EXPECT_FALSE(eagl->canBecomeFirstResponder());
    EXPECT_FALSE(eagl->markedText().has_value());
    const std::vector<std::string> expected = {"insert:nih", "insert:好", "delete", "insert:z"};
    EXPECT_EQ(field.log, expected);
    EXPECT_FALSE(eagl->hasText());
}

TEST_F(EAGLViewTextInputTest, firstResponderOnlyOnTheEnginesRequestAndTheKeyboardTypesIntoIt) {
    makeView();
    RecordingIMEDelegate field, other;
    ASSERT_TRUE(field.attachWithIME());
    // Attaching a delegate does not let the view take the keyboard; that needs the engine's
    // setIMEKeyboardState(true).
    EXPECT_FALSE(eagl->canBecomeFirstResponder());
    EXPECT_FALSE(eagl->isFirstResponder());

    glview->setIMEKeyboardState(true);
    EXPECT_TRUE(eagl->isFirstResponder());
    settle();
    ASSERT_TRUE(host::Keyboard::shared().isVisible());
    EXPECT_TRUE(eagl->isKeyboardShown());
    EXPECT_TRUE(host::Keyboard::shared().type("abc"));
    // Composing adds nothing to the log. The commit on the next line produces the single
    // "insert:zh".
    EXPECT_TRUE(host::Keyboard::shared().compose("zh"));
    EXPECT_TRUE(host::Keyboard::shared().commit());
    EXPECT_TRUE(host::Keyboard::shared().backspace());
    EXPECT_TRUE(host::Keyboard::shared().pressReturn());

    glview->setIMEKeyboardState(false);
    EXPECT_FALSE(eagl->isFirstResponder());
    EXPECT_FALSE(eagl->canBecomeFirstResponder());
    settle();
    EXPECT_FALSE(host::Keyboard::shared().isVisible());
    EXPECT_FALSE(eagl->isKeyboardShown());
    // With the keyboard hidden, typing reports false and "lost" must be missing from the log
    // compared below.
    EXPECT_FALSE(host::Keyboard::shared().type("lost"));

    const std::vector<std::string> expected = {"willShow", "didShow", "insert:abc", "insert:zh", "delete",
                                               "insert:\n", "willHide", "didHide"};
    EXPECT_EQ(field.log, expected);
    // Keyboard notifications reach every delegate, not only the one holding the keyboard.
    const std::vector<std::string> notes = {"willShow", "didShow", "willHide", "didHide"};
    // This delegate was never attached, so it sees the four notifications but none of the text.
    EXPECT_EQ(other.log, notes);
}

// Keys of the window reach the field holding the keyboard as the phone's keyboard delivers
// them; Escape is the back key for the keyboard listeners, never typed.
TEST_F(EAGLViewTextInputTest, windowKeysTypeIntoTheFocusedFieldAndEscapeIsTheBackKey) {
    makeView();
    std::vector<std::string> keys;
    auto* listener = ge::EventListenerKeyboard::create();
    // Both callbacks write to the local vector by reference, so the listener has to be removed
    // before the test returns.
    listener->onKeyPressed = [&](int32_t code, ge::Event*) { keys.push_back("down:" + std::to_string(code)); };
    listener->onKeyReleased = [&](int32_t code, ge::Event*) { keys.push_back("up:" + std::to_string(code)); };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    RecordingIMEDelegate field;
    // The vector of keys is not cleared after this press, so the later comparison also shows that
    // a plain letter does not reach the keyboard listeners.
    host::KeyInjector::press('a', "a");  // nothing holds the keyboard yet
    ASSERT_TRUE(field.attachWithIME());
    glview->setIMEKeyboardState(true);
    settle();
    // Drops the show notifications so that the log holds typed input alone.
    field.log.clear();
    // The text decides what is inserted, not the code: 'a' with "A" gives "A", and code 0 still
    // delivers the two non-ASCII characters. Keys with empty text act by their code.
    const struct {
        int code;
        const char* text;
    } typed[] = {
        {'a', "a"}, {'a', "A"}, {0, "\xC3\xA9"}, {0, "\xE4\xB8\xAD"}, {host::kKeySpace, " "},
        {host::kKeyBackspace, ""}, {host::kKeyDelete, ""}, {host::kKeyEscape, ""}, {host::kKeyEnter, ""},
        {host::kKeyShift, ""}, {host::kKeyLeft, ""},
    };
    for (const auto& k : typed) host::KeyInjector::press(k.code, k.text);
    // Eleven presses leave seven entries, because Delete, Escape, Shift and Left add nothing to
    // the field.
    const std::vector<std::string> expected = {"insert:a", "insert:A", "insert:\xC3\xA9", "insert:\xE4\xB8\xAD",
                                               "insert: ", "delete", "insert:\n"};
    // The view's text edits at its end: Delete (forward) and Left find nothing to act on.
    EXPECT_EQ(field.log, expected);
    const std::string back = std::to_string(ge::EventKeyboard::KEY_BACK);
    // Escape alone reaches the listeners, once down and once up, although ten other keys were
    // pressed with it.
    EXPECT_EQ(keys, (std::vector<std::string>{"down:" + back, "up:" + back}));

    // Without a field holding the keyboard, Escape is still the back key and text goes nowhere.
    glview->setIMEKeyboardState(false);
    // The hide notifications arrive here and are cleared next, so an empty log later means that no
    // key was delivered.
    settle();
    field.log.clear();
    keys.clear();
    host::KeyInjector::press('b', "b");
    host::KeyInjector::press(host::kKeyBackspace);
    host::KeyInjector::press(host::kKeyEscape);
    EXPECT_TRUE(field.log.empty());
    EXPECT_EQ(keys, (std::vector<std::string>{"down:" + back, "up:" + back}));
    director()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(EAGLViewTextInputTest, keyboardFramesBecomeDesignUnitsAndPlaceTheCaret) {
    makeView();
    RecordingIMEDelegate a, b;
    post(host::kKeyboardWillShowNotification, host::Rect(0, 352, 320, 216), host::Rect(0, 568, 320, 216));
    // The y axis is flipped and the result doubled: 568 - 352 - 216 = 0 for the end frame. The
    // begin frame lies below the screen, 568 - 568 - 216 = -216, which becomes -432.
    EXPECT_EQ(rectText(a.last.end), rectText(ge::Rect(0, 0, 640, 432)));
    EXPECT_EQ(rectText(a.last.begin), rectText(ge::Rect(0, -432, 640, 432)));
    EXPECT_FLOAT_EQ(a.last.duration, 0.25f);
    ASSERT_TRUE(eagl->keyboardShowNotification().has_value());
    // The will notification is stored but does not count as shown; that waits for the did
    // notification. Hiding works the same way, so the keyboard still counts as shown after
    // willHide.
    EXPECT_FALSE(eagl->isKeyboardShown());
    post(host::kKeyboardDidShowNotification, host::Rect(0, 352, 320, 216));
    EXPECT_TRUE(eagl->isKeyboardShown());
    // The terms are the view height 568, the end rectangle's y of 0 and height of 432, and a fixed
    // 12, so the caret's y is 568 - 444 = 124.
    EXPECT_EQ(eagl->caretRect(), host::Rect(0, 568 - (0 + 432 + 12), 640, 0));
    post(host::kKeyboardWillHideNotification, host::Rect(0, 568, 320, 216));
    EXPECT_TRUE(eagl->isKeyboardShown());
    post(host::kKeyboardDidHideNotification, host::Rect(0, 568, 320, 216));
    EXPECT_FALSE(eagl->isKeyboardShown());
    // Once the keyboard is hidden the caret goes back to an empty rectangle.
    EXPECT_EQ(eagl->caretRect(), host::Rect());
    const std::vector<std::string> notes = {"willShow", "didShow", "willHide", "didHide"};
    EXPECT_EQ(a.log, notes);
    EXPECT_EQ(b.log, notes);
}

TEST_F(EAGLViewTextInputTest, orientationPicksTheAxesBeforeVersionEightOnly) {
    makeView(568, 320);
    RecordingIMEDelegate d;
    struct Case {
        const char* version;
        int orientation;
        ge::Rect end;
    } cases[] = {
        // Landscape right: (x, y, w, h) -> (y, x, h, w), times the content scale.
        {"7.1", 3, ge::Rect(2 * 100, 0, 2 * 162, 2 * 568)},
        // Landscape left: (y, W - x - w, h, w).
        {"7.1", 4, ge::Rect(2 * 100, 2 * (568 - 0 - 568), 2 * 162, 2 * 568)},
        // From version 8 the status bar no longer matters: portrait, y -> H - y - h.
        {"9.0", 3, ge::Rect(0, 2 * (320 - 100 - 162), 2 * 568, 2 * 162)},
    };
    for (const Case& c : cases) {
        // The view is made once, before the loop, so the version and orientation must be read when
        // a notification arrives and not when the view is created.
        host::Environment::current().systemVersion = c.version;
        host::Application::shared().setStatusBarOrientation(c.orientation);
        // The same frame is posted for each row. In the last one y becomes 320 - 100 - 162 = 58,
        // or 116 after scaling.
        post(host::kKeyboardWillShowNotification, host::Rect(0, 100, 568, 162));
        EXPECT_EQ(rectText(d.last.end), rectText(c.end)) << c.version << " " << c.orientation;
    }
}

TEST_F(EAGLViewTextInputTest, slidingMovesFromTheHomeFrameAndNegativeGoesHome) {
    makeView();
    host::Environment::current().systemVersion = "9.0";
    // Copied before the first slide, because the later positions are measured from it.
    const host::Rect home = eagl->frame();
    eagl->doAnimationWhenKeyboardMoveWithDuration(0.3f, 40.0f);
    // The distance is in design units: 40 at scale 2 moves the view up by 20 points.
    EXPECT_EQ(eagl->frame(), host::Rect(home.origin.x, home.origin.y - 20, home.size.width, home.size.height));
    EXPECT_FLOAT_EQ(static_cast<float>(host::View::lastCommittedAnimationDuration()), 0.3f);
    EXPECT_TRUE(host::View::lastCommittedAnimationBeganFromCurrentState());
    eagl->doAnimationWhenKeyboardMoveWithDuration(0.3f, 60.0f);   // from home, not from the last slide
    // 60 units are 30 points from home. Counting from the previous slide would have given 50.
    EXPECT_EQ(eagl->frame().origin.y, home.origin.y - 30);
    // A negative distance restores the home frame whatever its size, so -20 does not move the view
    // 10 points down.
    eagl->doAnimationWhenKeyboardMoveWithDuration(0.3f, -20.0f);
    EXPECT_EQ(eagl->frame(), home);

    host::Environment::current().systemVersion = "7.0";
    host::Application::shared().setStatusBarOrientation(3);
    eagl->doAnimationWhenKeyboardMoveWithDuration(0.3f, 40.0f);
    // Before version 8 this landscape orientation slides along x, not y.
    EXPECT_EQ(eagl->frame().origin.x, home.origin.x + 20);
    // Orientation 0 selects no direction, so the animation is still committed but the view keeps
    // the x of the previous slide.
    host::Application::shared().setStatusBarOrientation(0);
    const int commits = host::View::committedAnimationCount();
    eagl->doAnimationWhenKeyboardMoveWithDuration(0.3f, 40.0f);
    EXPECT_EQ(host::View::committedAnimationCount(), commits + 1);
    EXPECT_EQ(eagl->frame().origin.x, home.origin.x + 20);   // committed with no frame change
}

TEST_F(EAGLViewTextInputTest, anotherEditPostsTheStoredWillShowAgain) {
    makeView();
    RecordingIMEDelegate d;
    // No willShow has been stored yet, so there is nothing to post.
    eagl->doAnimationWhenAnotherEditBeClicked();
    EXPECT_TRUE(d.log.empty());
    post(host::kKeyboardWillShowNotification, host::Rect(0, 352, 320, 216));
    eagl->doAnimationWhenAnotherEditBeClicked();
    const std::vector<std::string> expected = {"willShow", "willShow"};
    EXPECT_EQ(d.log, expected);
    // The repeated notification carries the original frames, so the converted end rectangle is the
    // same as the first time.
    EXPECT_EQ(rectText(d.last.end), rectText(ge::Rect(0, 0, 640, 432)));
}

TEST_F(EAGLViewTextInputTest, aTapWhileTheKeyboardIsUpClosesTheEditFieldThenReachesTheEngine) {
    makeView();
    auto plain = host::View::create(host::Rect(0, 0, 50, 20));
    auto field = std::make_shared<UICustomUITextField>();
    // The plain view is added first, so the search for the edit field has to get past a subview of
    // another class.
    eagl->addSubview(plain);
    eagl->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    settle();
    // Posted by hand so that the view counts the keyboard as shown, which is the state under which
    // a tap closes the field.
    post(host::kKeyboardDidShowNotification, host::Rect(0, 352, 320, 216));
    ASSERT_TRUE(eagl->isKeyboardShown());

    host::TouchInjector::began({{7, host::Point{100, 100}}}, eagl.get());
    EXPECT_FALSE(field->isFirstResponder());
    // Closing the field must not swallow the tap; the engine still receives its touch.
    EXPECT_EQ(glview->getAllTouches().size(), 1u);
    // Lifts the same touch id so that no touch stays down when the test ends.
    host::TouchInjector::ended({{7, host::Point{100, 100}}});
}

} // namespace
