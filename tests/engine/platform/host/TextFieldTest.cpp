// The host text field and keyboard: the keyboard follows the first responder (and stays up
// between two fields), typing goes through the delegate's checks in UTF-16 units, selections
// are replaced, backspace takes whole characters, return asks the delegate, and the
// editing-changed targets hear every change.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "platform/host/Keyboard.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/NotificationCenter.h"
#include "platform/host/Pasteboard.h"
#include "platform/host/RunLoop.h"
#include "platform/host/TextField.h"
#include "platform/host/Window.h"

namespace {

class RecordingFieldDelegate : public host::TextFieldDelegate {
public:
    bool textFieldShouldBeginEditing(host::TextField&) override {
        log.push_back("begin");
        return allowBegin;
    }
    bool textFieldShouldEndEditing(host::TextField& f) override {
        log.push_back("end");
        if (onEnd) onEnd(f);
        return allowEnd;
    }
    bool textFieldShouldReturn(host::TextField& f) override {
        log.push_back("return");
        f.resignFirstResponder();
        return false;
    }
    bool shouldChangeCharactersInRange(host::TextField& f, host::TextRange r, const std::string& s) override {
        log.push_back("change:" + std::to_string(r.location) + "+" + std::to_string(r.length) + ":" + s);
        return maxLength < 0 ||
               host::TextField::utf16Length(f.text()) - r.length + host::TextField::utf16Length(s) <= size_t(maxLength);
    }
    void textFieldDidChangeSelection(host::TextField& f) override {
        log.push_back("caret:" + std::to_string(f.selectedRange().location));
    }
    void textFieldTabPressed(host::TextField&) override { log.push_back("tab"); }
    bool allowBegin = true;
    bool allowEnd = true;
    long maxLength = -1;
    std::vector<std::string> log;
    std::function<void(host::TextField&)> onEnd;
};

class TextFieldTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        window = host::Window::create(host::Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        a = std::make_shared<host::TextField>(host::Rect(10, 10, 200, 30));
        b = std::make_shared<host::TextField>(host::Rect(10, 50, 200, 30));
        window->addSubview(a);
        window->addSubview(b);
        a->setDelegate(&delegate);
        a->addTarget([this] { changes.push_back(a->text()); }, host::TextField::kEditingChanged);
        for (const char* name : {host::kKeyboardWillShowNotification, host::kKeyboardDidShowNotification,
                                 host::kKeyboardWillHideNotification, host::kKeyboardDidHideNotification}) {
            host::NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const host::Notification& n) {
                notes.push_back(n.name);
                const host::Rect* end = n.get<host::Rect>(host::kKeyboardFrameEndUserInfoKey);
                if (end) lastEnd = *end;
            });
        }
    }
    static void settle() { host::RunLoop::main().runUntilIdle(); }

    std::shared_ptr<host::Window> window;
    std::shared_ptr<host::TextField> a, b;
    RecordingFieldDelegate delegate;
    std::vector<std::string> changes;
    std::vector<std::string> notes;
    host::Rect lastEnd;
};

TEST_F(TextFieldTest, keyboardFollowsTheFirstResponderAndStaysUpBetweenFields) {
    delegate.allowBegin = false;
    EXPECT_FALSE(a->becomeFirstResponder());
    settle();
    EXPECT_TRUE(notes.empty());
    delegate.allowBegin = true;
    ASSERT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(a->isEditing());
    EXPECT_TRUE(notes.empty());   // the keyboard comes on the next pass
    settle();
    const std::vector<std::string> shown = {host::kKeyboardWillShowNotification, host::kKeyboardDidShowNotification};
    EXPECT_EQ(notes, shown);
    EXPECT_EQ(lastEnd, host::Rect(0, 568 - host::Keyboard::kDefaultHeight, 320, host::Keyboard::kDefaultHeight));
    EXPECT_EQ(host::Keyboard::shared().frame(), lastEnd);

    ASSERT_TRUE(b->becomeFirstResponder());
    settle();
    EXPECT_EQ(notes, shown);
    EXPECT_FALSE(a->isEditing());

    ASSERT_TRUE(b->resignFirstResponder());
    settle();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[3], host::kKeyboardDidHideNotification);
    EXPECT_FALSE(host::Keyboard::shared().isVisible());
    EXPECT_EQ(host::Keyboard::shared().frame(), host::Rect());
}

TEST_F(TextFieldTest, typingAsksTheDelegateInUtf16UnitsAndReplacesTheSelection) {
    ASSERT_TRUE(a->becomeFirstResponder());
    settle();
    delegate.maxLength = 5;
    for (const char* s : {"12", "345", "6"}) EXPECT_TRUE(host::Keyboard::shared().type(s));
    EXPECT_EQ(a->text(), "12345");
    a->setSelectedRange({1, 1});
    host::Keyboard::shared().type("x");
    EXPECT_EQ(a->text(), "1x345");
    const std::vector<std::string> expected = {"12", "12345", "1x345"};
    EXPECT_EQ(changes, expected);

    // A character outside the basic plane is two units.
    a->setText("");
    delegate.maxLength = 3;
    host::Keyboard::shared().type("\xF0\x9F\x98\x80");   // U+1F600
    host::Keyboard::shared().type("\xE5\xA5\xBD");       // 好
    host::Keyboard::shared().type("a");
    EXPECT_EQ(a->text(), "\xF0\x9F\x98\x80\xE5\xA5\xBD");
    EXPECT_EQ(delegate.log.back(), "change:3+0:a");
}

TEST_F(TextFieldTest, backspaceTakesWholeCharactersAndComposingCommitsOnce) {
    ASSERT_TRUE(a->becomeFirstResponder());
    settle();
    host::Keyboard::shared().type("a\xE5\xA5\xBD");
    host::Keyboard::shared().backspace();
    EXPECT_EQ(a->text(), "a");
    EXPECT_EQ(delegate.log.back(), "change:1+1:");
    host::Keyboard::shared().backspace();
    host::Keyboard::shared().backspace();   // nothing left: no change asked
    EXPECT_EQ(a->text(), "");
    EXPECT_EQ(delegate.log.back(), "change:0+1:");
    host::Keyboard::shared().compose("n");
    host::Keyboard::shared().compose("ni");
    EXPECT_EQ(a->text(), "");
    host::Keyboard::shared().commit();
    host::Keyboard::shared().commit();
    EXPECT_EQ(a->text(), "ni");
}

TEST_F(TextFieldTest, returnAsksTheDelegateWhichEndsEditing) {
    ASSERT_TRUE(a->becomeFirstResponder());
    settle();
    delegate.allowEnd = false;
    host::Keyboard::shared().pressReturn();
    EXPECT_TRUE(a->isFirstResponder());
    delegate.allowEnd = true;
    host::Keyboard::shared().pressReturn();
    EXPECT_FALSE(a->isFirstResponder());
    const std::vector<std::string> expected = {"begin", "return", "end", "return", "end"};
    EXPECT_EQ(delegate.log, expected);
    settle();
    EXPECT_FALSE(host::Keyboard::shared().type("late"));
}

TEST_F(TextFieldTest, aFieldInNoWindowIsNotAskedAndANestedResignAsksOnce) {
    auto loose = std::make_shared<host::TextField>(host::Rect(0, 0, 100, 30));
    loose->setDelegate(&delegate);
    EXPECT_FALSE(loose->becomeFirstResponder());
    EXPECT_TRUE(delegate.log.empty());
    EXPECT_FALSE(loose->isEditing());

    // The delegate closes the field while it is asked whether editing may end.
    delegate.onEnd = [](host::TextField& f) {
        f.resignFirstResponder();
        f.removeFromSuperview();
    };
    ASSERT_TRUE(a->becomeFirstResponder());
    settle();
    ASSERT_TRUE(host::Keyboard::shared().isVisible());
    EXPECT_TRUE(host::Keyboard::shared().pressReturn());
    EXPECT_EQ(delegate.log, (std::vector<std::string>{"begin", "return", "end"}));
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_FALSE(a->isEditing());
    EXPECT_EQ(window->firstResponder(), nullptr);
    settle();
    EXPECT_FALSE(host::Keyboard::shared().isVisible());
}

TEST_F(TextFieldTest, removingTheFirstResponderFromItsWindowHidesTheKeyboard) {
    ASSERT_TRUE(b->becomeFirstResponder());
    settle();
    ASSERT_TRUE(host::Keyboard::shared().isVisible());
    b->removeFromSuperview();
    settle();
    EXPECT_FALSE(host::Keyboard::shared().isVisible());
    EXPECT_FALSE(host::Keyboard::shared().type("x"));
}

// A desktop's editing keys: the arrows, Home and End move the caret over whole characters
// (a selection collapses to its side), Delete takes the character after it, Tab asks the
// delegate, Control+V types the pasteboard's text and Control with anything else types nothing.
TEST_F(TextFieldTest, desktopKeysMoveTheCaretDeleteAtItPasteAndTab) {
    ASSERT_TRUE(a->becomeFirstResponder());
    settle();
    host::Keyboard& keyboard = host::Keyboard::shared();
    // "a", a four-byte character (two UTF-16 units), then a CJK character.
    keyboard.type("a\xF0\x9F\x98\x80\xE5\xA5\xBD");
    delegate.log.clear();
    struct Step {
        int key;
        bool control;
        const char* text;
        std::string expectText;
        size_t expectCaret;
    } steps[] = {
        {host::kKeyLeft, false, "", "a\xF0\x9F\x98\x80\xE5\xA5\xBD", 3},
        {host::kKeyLeft, false, "", "a\xF0\x9F\x98\x80\xE5\xA5\xBD", 1},  // over the pair whole
        {'x', false, "x", "ax\xF0\x9F\x98\x80\xE5\xA5\xBD", 2},
        {host::kKeyDelete, false, "", "ax\xE5\xA5\xBD", 2},                // the pair whole
        {host::kKeyHome, false, "", "ax\xE5\xA5\xBD", 0},
        {host::kKeyLeft, false, "", "ax\xE5\xA5\xBD", 0},                  // at the start: stays
        {host::kKeyDelete, false, "", "x\xE5\xA5\xBD", 0},
        {host::kKeyEnd, false, "", "x\xE5\xA5\xBD", 2},
        {host::kKeyRight, false, "", "x\xE5\xA5\xBD", 2},                  // at the end: stays
        {host::kKeyDelete, false, "", "x\xE5\xA5\xBD", 2},                 // nothing after it
        {'a', true, "a", "x\xE5\xA5\xBD", 2},                              // Control+A types nothing
        {'v', true, "", "x\xE5\xA5\xBDone two", 9},                        // the pasted line
    };
    host::Pasteboard::general().setString("one\r\ntwo");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        const bool took = keyboard.pressKey(step.key, step.text, step.control);
        EXPECT_EQ(took, !(step.control && step.key == 'a'));
        EXPECT_EQ(a->text(), step.expectText);
        EXPECT_EQ(a->selectedRange().location, step.expectCaret);
    }
    // A selection: Right collapses it to its end, Left to its start.
    a->setSelectedRange(host::TextRange{1, 3});
    keyboard.pressKey(host::kKeyRight, "");
    EXPECT_EQ(a->selectedRange().location, 4u);
    a->setSelectedRange(host::TextRange{1, 3});
    keyboard.pressKey(host::kKeyLeft, "");
    EXPECT_EQ(a->selectedRange().location, 1u);
    EXPECT_EQ(a->selectedRange().length, 0u);

    // The delegate heard each move once and each change; Tab goes to it too.
    EXPECT_TRUE(keyboard.pressKey(host::kKeyTab, ""));
    EXPECT_EQ(delegate.log.back(), "tab");
    const std::vector<std::string> firstMoves(delegate.log.begin(), delegate.log.begin() + 3);
    EXPECT_EQ(firstMoves, (std::vector<std::string>{"caret:3", "caret:1", "change:1+0:x"}));
    // A paste bigger than a paste takes, or not text, types nothing.
    const std::string before = a->text();
    host::Pasteboard::general().setString(std::string(host::Pasteboard::kMaxPasteBytes + 1, 'z'));
    EXPECT_TRUE(keyboard.pressKey('v', "", true));
    host::Pasteboard::general().setString("\xFF\xFE");
    EXPECT_TRUE(keyboard.pressKey('v', "", true));
    EXPECT_EQ(a->text(), before);

    // Without a field nothing takes the keys.
    ASSERT_TRUE(a->resignFirstResponder());
    settle();
    EXPECT_FALSE(keyboard.pressKey(host::kKeyLeft, ""));
    EXPECT_FALSE(keyboard.pressKey('v', "", true));
}

// A paste past the field's limit keeps what fits, cut between whole characters: 30 characters
// into a field holding 10 of its 32 take 22, and a character of two UTF-16 units is not split.
TEST_F(TextFieldTest, aPasteThatDoesNotFitKeepsWhatFits) {
    ASSERT_TRUE(a->becomeFirstResponder());
    settle();
    host::Keyboard& keyboard = host::Keyboard::shared();
    delegate.maxLength = 32;
    keyboard.type("0123456789");
    std::string thirty;
    for (int i = 0; i < 30; ++i) thirty += "\xE5\xA5\xBD";  // 好
    host::Pasteboard::general().setString(thirty);
    EXPECT_TRUE(keyboard.pressKey('v', "", true));
    EXPECT_EQ(a->text(), "0123456789" + thirty.substr(0, 22 * 3));
    EXPECT_EQ(host::TextField::utf16Length(a->text()), 32u);
    // Full: nothing more goes in.
    EXPECT_TRUE(keyboard.pressKey('v', "", true));
    EXPECT_EQ(host::TextField::utf16Length(a->text()), 32u);
    // One unit left and a pair next: the pair is not split, the rest is not taken.
    keyboard.pressKey(host::kKeyBackspace, "");
    host::Pasteboard::general().setString("\xF0\x9F\x98\x80z");
    EXPECT_TRUE(keyboard.pressKey('v', "", true));
    EXPECT_EQ(host::TextField::utf16Length(a->text()), 31u);
}

TEST(PasteboardTest, aPasteIsOneLineOfValidText) {
    const struct {
        std::string given, taken;
    } cases[] = {
        {"plain", "plain"},
        {"two\nlines", "two lines"},
        {"dos\r\nline\rmac", "dos line mac"},
        {"tab\there", "tab here"},
        {"bell\x07 del\x7F", "bell del"},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE4\xBD\xA0\xE5\xA5\xBD"},
        {"broken \xE4\xBD", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(host::Pasteboard::forOneLine(c.given), c.taken) << c.given;
}

} // namespace
