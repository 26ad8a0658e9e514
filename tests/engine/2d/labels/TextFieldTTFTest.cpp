// TextFieldTTF: insertion up to a newline with the delegate's claims, backward deletion by UTF-8
// character, placeholder and secure display, colours, IME attach with the keyboard, the visit veto.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/labels/TextFieldTTF.h"
#include "base/Director.h"
#include "base/IMEDispatcher.h"
#include "engine/2d/labels/LabelTestSupport.h"
#include "engine/base/DirectorTestSupport.h"
#include "renderer/Renderer.h"

namespace {

const ge::Color4B kPlaceHolderGrey(127, 127, 127, 255);
// One character in three bytes, which keeps character counts and byte counts apart in the tests
// below.
const std::string kThreeByteChar = "\xE4\xB8\x80";  // U+4E00
const std::string kBullet = "\xE2\x80\xA2";

// Stands in for the window and notes each request to raise or lower the keyboard, so tests can
// compare the whole sequence.
class KeyboardView : public getest::FakeGLView {
public:
    // The autorelease pool takes over the reference from new, so callers must not release the view
    // themselves.
    static KeyboardView* create() {
        auto* view = new KeyboardView();
        view->setFrameSize(960, 640);
        view->autorelease();
        return view;
    }
    void setIMEKeyboardState(bool open) override { states.push_back(open); }
    std::vector<bool> states;
};

// Records each hook as "name:argument" and answers with the configured claims.
class RecordingFieldDelegate : public ge::TextFieldDelegate {
public:
    // True refuses the attach, and attachWithIME then returns false.
    bool onTextFieldAttachWithIME(ge::TextFieldTTF*) override {
        log.push_back("attach");
        return vetoAttach;
    }
    bool onTextFieldDetachWithIME(ge::TextFieldTTF*) override {
        log.push_back("detach");
        return vetoDetach;
    }
    // The text is built from pointer and length, so it need not end in a zero byte. A newline
    // arrives as a call of its own, which is why it has a separate claim; true means the field
    // must not insert the text.
    bool onTextFieldInsertText(ge::TextFieldTTF*, const char* text, size_t len) override {
        const std::string s(text, len);
        log.push_back("insert:" + s);
        return s == "\n" ? claimNewline : claimText;
    }
    // True keeps the bytes in the field.
    bool onTextFieldDeleteBackward(ge::TextFieldTTF*, const char* text, size_t len) override {
        log.push_back("delete:" + std::string(text, len));
        return claimDelete;
    }
    // True replaces the label's own visit.
    bool onVisit(ge::TextFieldTTF*, ge::Renderer*, const ge::Mat4&, uint32_t) override {
        log.push_back("visit");
        return claimVisit;
    }
    // With all flags false the delegate only watches, so a test sets just the claim it is about.
    bool vetoAttach = false, vetoDetach = false, claimText = false, claimNewline = false, claimDelete = false,
         claimVisit = false;
    std::vector<std::string> log;
};

class TextFieldTTFTest : public labeltest::LabelGLTest {
protected:
    // The view goes to the director before any field attaches, since raising the keyboard goes
    // through that view.
    void SetUp() override {
        labeltest::LabelGLTest::SetUp();
        if (HasFatalFailure()) return;
        view = KeyboardView::create();
        ge::Director::getInstance()->setOpenGLView(view);
        field = ge::TextFieldTTF::create("name", "Helvetica", 20);
        ASSERT_NE(field, nullptr);
    }
    // The dispatcher is shared between tests, so the field lets go of it before the base class
    // drains the pool. The field is null when SetUp stopped early.
    void TearDown() override {
        if (field) field->detachWithIME();
        labeltest::LabelGLTest::TearDown();
    }

    // What the label shows, not the input.
    std::string shown() const { return field->Label::getString(); }
    // Qualified like the call above, to read the colour the label draws with and not one the field
    // is holding back.
    ge::Color4B shownColor() const { return field->Label::getTextColor(); }

    KeyboardView* view = nullptr;
    ge::TextFieldTTF* field = nullptr;
};

// The label shows four letters while the input and its count stay empty: the placeholder is
// display only.
TEST_F(TextFieldTTFTest, newFieldShowsThePlaceholderInGreyWithNoInput) {
    EXPECT_EQ(shown(), "name");
    EXPECT_EQ(field->getPlaceHolder(), "name");
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getContentText(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    EXPECT_EQ(shownColor(), kPlaceHolderGrey);
    EXPECT_EQ(field->getPlaceHolderColor(), kPlaceHolderGrey);
    EXPECT_EQ(field->getSystemFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(field->getSystemFontSize(), 20);
    EXPECT_FALSE(field->isSecureTextEntry());
}

// Text before the first newline is offered first, then the newline; what follows is dropped.
// "ab\ncd" gives "insert:ab", "insert:\n" and "detach", and "cd" never appears. If the delegate
// claims "ab", the newline isn't offered and the field stays attached.
TEST_F(TextFieldTTFTest, insertStopsAtTheNewlineAndDetachesUnlessClaimed) {
    struct Case {
        const char* name;
        std::string typed;
        bool withDelegate, claimText, claimNewline;
        std::string input;
        bool stillAttached;
        std::vector<std::string> hooks;
    };
    const Case cases[] = {
        {"newline cuts and detaches", "ab\ncd", false, false, false, "ab", false, {}},
        {"lone newline detaches", "\n", false, false, false, "", false, {}},
        {"delegate lets it through", "ab\ncd", true, false, false, "ab", false, {"insert:ab", "insert:\n", "detach"}},
        {"delegate claims the newline", "\n", true, false, true, "", true, {"insert:\n"}},
        {"claimed text swallows the newline", "ab\n", true, true, false, "", true, {"insert:ab"}},
        {"no newline keeps the keyboard", "abc", false, false, false, "abc", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ge::TextFieldTTF* f = ge::TextFieldTTF::create("hint", "Helvetica", 12);
        RecordingFieldDelegate d;
        d.claimText = c.claimText;
        d.claimNewline = c.claimNewline;
        if (c.withDelegate) f->setDelegate(&d);
        ASSERT_TRUE(f->attachWithIME());
        // Attaching has already logged "attach" and raised the keyboard; clearing both leaves just
        // the effects of the insert.
        d.log.clear();
        view->states.clear();

        ge::IMEDispatcher::sharedDispatcher()->dispatchInsertText(c.typed.data(), c.typed.size());
        EXPECT_EQ(f->getString(), c.input);
        // Bytes equal characters here because the typed text is ASCII.
        EXPECT_EQ(f->getCharCount(), static_cast<int>(c.input.size()));
        EXPECT_EQ(d.log, c.hooks);
        // Detached: a second insert no longer reaches it, and the keyboard went down.
        d.claimText = false;
        // Probes the attachment: "z" lands in the field only if it still holds the input. The
        // claim is reset above, or the case with claimed text would turn the probe away as well.
        ge::IMEDispatcher::sharedDispatcher()->dispatchInsertText("z", 1);
        EXPECT_EQ(f->getString() == c.input + "z", c.stillAttached);
        EXPECT_EQ(view->states, c.stillAttached ? std::vector<bool>{} : std::vector<bool>{false});
        // The delegate is a local of this pass, so it is unhooked before the detach that would
        // call it.
        f->setDelegate(nullptr);
        f->detachWithIME();
    }
}

// Four bytes but two characters: the first delete takes three bytes at once, the second takes the
// a and brings the placeholder back with its colour.
TEST_F(TextFieldTTFTest, deleteBackwardRemovesWholeCharactersThenShowsThePlaceholder) {
    field->setString("a" + kThreeByteChar);
    EXPECT_EQ(field->getCharCount(), 2);
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "a");
    EXPECT_EQ(field->getCharCount(), 1);
    EXPECT_EQ(shown(), "a");
    field->deleteBackward();
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getCharCount(), 0);
    EXPECT_EQ(shown(), "name");
    EXPECT_EQ(shownColor(), kPlaceHolderGrey);
    field->deleteBackward();  // nothing left: no change, no crash
    EXPECT_EQ(shown(), "name");
}

// Deletion steps back over continuation bytes to find the start of a character. Three stray 0x80
// bytes have no start, so one byte goes and two remain; after "ab" the search ends at 0xE4 and
// takes all three bytes.
TEST_F(TextFieldTTFTest, deleteBackwardOnStrayContinuationBytesTakesOneByte) {
    struct Case {
        std::string text, left;
    };
    const Case cases[] = {
        {"\x80\x80\x80", "\x80\x80"},
        {"\xBF", ""},
        {"a\x80\x80", ""},                // a lead byte followed by two continuations is one character
        {"ab" + kThreeByteChar, "ab"},
    };
    for (const Case& c : cases) {
        field->setString(c.text);
        field->deleteBackward();
        // PrintToString keeps malformed bytes readable in a failure message.
        EXPECT_EQ(field->getString(), c.left) << testing::PrintToString(c.text);
    }
}

TEST_F(TextFieldTTFTest, delegateSeesTheBytesAboutToGoAndMayKeepThem) {
    RecordingFieldDelegate d;
    d.claimDelete = true;
    field->setDelegate(&d);
    field->setString("x" + kThreeByteChar);
    field->deleteBackward();
    // A single entry: the character's three bytes come in one call, and setString went past the
    // insert hook.
    EXPECT_EQ(d.log, std::vector<std::string>{"delete:" + kThreeByteChar});
    EXPECT_EQ(field->getString(), "x" + kThreeByteChar);
    field->setDelegate(nullptr);
}

// Bullets follow bytes while the count follows characters: 1 + 3 = 4 bullets for 2 characters, and
// a fifth after "b".
TEST_F(TextFieldTTFTest, secureEntryShowsABulletPerByteAndKeepsTheInput) {
    field->setString("a" + kThreeByteChar);
    field->setSecureTextEntry(true);
    std::string bullets;
    for (int i = 0; i < 4; ++i) bullets += kBullet;
    EXPECT_EQ(shown(), bullets);
    EXPECT_EQ(field->getCharCount(), 2);
    EXPECT_EQ(field->getString(), "a" + kThreeByteChar);
    field->insertText("b", 1);
    EXPECT_EQ(shown(), bullets + kBullet);
    EXPECT_EQ(field->getString(), "a" + kThreeByteChar + "b");
    field->setSecureTextEntry(false);
    EXPECT_EQ(shown(), "a" + kThreeByteChar + "b");
    // The placeholder is never hidden behind bullets.
    field->setSecureTextEntry(true);
    field->setString("");
    EXPECT_EQ(shown(), "name");
}

// A text colour set on an empty field is stored and reaches the label with the first input.
TEST_F(TextFieldTTFTest, textColourWaitsWhileThePlaceholderShows) {
    const ge::Color4B red(255, 0, 0, 255);
    field->setTextColor(red);
    EXPECT_EQ(shownColor(), kPlaceHolderGrey);
    field->insertText("q", 1);
    EXPECT_EQ(shownColor(), red);
    // Placeholder colours reach the label only while it is empty.
    field->setPlaceHolderColor(ge::Color3B(0, 0, 255));
    // A Color3B has no alpha, so the field fills in 255; the Color4B form below keeps its own 4.
    EXPECT_EQ(field->getPlaceHolderColor(), ge::Color4B(0, 0, 255, 255));
    EXPECT_EQ(shownColor(), red);
    field->setString("");
    EXPECT_EQ(shownColor(), ge::Color4B(0, 0, 255, 255));
    field->setPlaceHolderColor(ge::Color4B(1, 2, 3, 4));
    EXPECT_EQ(shownColor(), ge::Color4B(1, 2, 3, 4));
    field->setPlaceHolder("other");
    EXPECT_EQ(shown(), "other");
    field->setString("typed");
    // With input present the new placeholder is not displayed; the typed text stays.
    field->setPlaceHolder("third");
    EXPECT_EQ(shown(), "typed");
}

TEST_F(TextFieldTTFTest, attachAndDetachFollowTheDispatcherAndTheDelegateVetoes) {
    RecordingFieldDelegate d;
    field->setDelegate(&d);
    d.vetoAttach = true;
    EXPECT_FALSE(field->attachWithIME());
    // The delegate is asked before the keyboard, so a refused attach leaves no request behind.
    EXPECT_TRUE(view->states.empty());
    EXPECT_FALSE(field->detachWithIME());  // not the holder

    d.vetoAttach = false;
    EXPECT_TRUE(field->attachWithIME());
    EXPECT_EQ(view->states, std::vector<bool>{true});
    d.vetoDetach = true;
    EXPECT_FALSE(field->detachWithIME());
    // The holder refuses to let go, so another field cannot attach either.
    ge::TextFieldTTF* other = ge::TextFieldTTF::create("", "Helvetica", 12);
    EXPECT_FALSE(other->attachWithIME());
    d.vetoDetach = false;
    // Attaching a second field makes the first let go, which needs its delegate's consent.
    EXPECT_TRUE(other->attachWithIME());
    ge::IMEDispatcher::sharedDispatcher()->dispatchInsertText("k", 1);
    EXPECT_EQ(other->getString(), "k");
    EXPECT_EQ(field->getString(), "");
    EXPECT_TRUE(other->detachWithIME());
    // One raise for each successful attach and one lowering at the end. The handover and the
    // refused calls add no entry.
    EXPECT_EQ(view->states, (std::vector<bool>{true, true, false}));
    // TearDown detaches the field after this local delegate is gone, so the pointer must not
    // outlive the test body.
    field->setDelegate(nullptr);
}

// Without a view there is no keyboard to raise, yet the dispatcher still routes text to the field
// and lets it detach.
TEST_F(TextFieldTTFTest, attachWithoutAViewStillTakesTheInput) {
    ge::Director::getInstance()->setOpenGLView(nullptr);
    ASSERT_TRUE(field->attachWithIME());
    ge::IMEDispatcher::sharedDispatcher()->dispatchInsertText("hi", 2);
    EXPECT_EQ(field->getString(), "hi");
    EXPECT_TRUE(field->detachWithIME());
}

TEST_F(TextFieldTTFTest, delegateMayDrawInPlaceOfTheLabel) {
    RecordingFieldDelegate d;
    d.claimVisit = true;
    field->setDelegate(&d);
    ge::Renderer* renderer = ge::Director::getInstance()->getRenderer();
    field->setString("abc");
    // The dirty flag shows which visit ran, as the label's own clears it. It has to be set
    // beforehand, or the check after the claimed visit would prove nothing.
    ASSERT_TRUE(field->isContentDirty());
    field->visit(renderer, ge::Mat4::IDENTITY, 0);
    EXPECT_EQ(d.log, std::vector<std::string>{"visit"});
    EXPECT_TRUE(field->isContentDirty());  // the label's own visit did not run
    d.claimVisit = false;
    field->visit(renderer, ge::Mat4::IDENTITY, 0);
    EXPECT_FALSE(field->isContentDirty());
    field->setDelegate(nullptr);
}

} // namespace
