// ge::ui::TextField and its inner field on a real GL context: the placeholder and font
// records, the length limit on typed and set text, password mode and its style character,
// events one frame after the keyboard action, the custom touch area and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/IMEDispatcher.h"
#include "base/ObjectFactory.h"
#include "base/Utf8.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "ui/UITextField.h"

namespace {

using Code = ge::EventTouch::EventCode;
using ge::ui::TextField;
using ge::ui::UIGETextField;

// Drives a text field with synthetic touches and the shared keyboard dispatcher, then checks the
// input text apart from what the inner label shows. makeField puts a field into the running scene
// with a listener that appends event numbers to the fixture's vector. The typing helpers name no
// field: they reach whichever one is attached, so a test attaches a field by attachWithIME or a
// touch before it types. Events arrive with a later frame, so tests that check them run a frame
// first and clear what earlier steps left behind.
class TextFieldWidgetTest : public getest::GLSceneTest {
protected:
    // A field in the running scene, centred on (480, 320), holding the keyboard.
    TextField* makeField() {
        TextField* field = TextField::create();
        field->setPosition(ge::Vec2(480, 320));
        scene->addChild(field);
        // Fields made in one test share this vector through the captured fixture. The enum is
        // stored as its integer so lists compare with plain numbers: 0 is attach, 1 detach, 2
        // insert and 3 delete.
        field->addEventListener([this](ge::Ref*, TextField::EventType type) {
            events.push_back(static_cast<int>(type));
        });
        return field;
    }
    static void type(const std::string& text) {
        // The length is in bytes, not characters: a Chinese character in these tests is passed as
        // three.
        ge::IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    static void backspace() { ge::IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }
    // What the inner label shows, as opposed to the input text.
    static std::string shown(TextField* field) { return field->getTextFieldRenderer()->ge::Label::getString(); }
    std::vector<int> events;
};

TEST_F(TextFieldWidgetTest, newFieldShowsItsPlaceholderAtTwentyWhileTheRecordSaysTen) {
    TextField* field = TextField::create();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getFontSize(), 10);
    EXPECT_EQ(field->getFontName(), "Thonburi");
    EXPECT_EQ(field->getPlaceHolder(), "input words here");
    EXPECT_FLOAT_EQ(field->getTextFieldRenderer()->getSystemFontSize(), 20);
    EXPECT_EQ(shown(field), "input words here");
    EXPECT_EQ(field->getString(), "");
    EXPECT_TRUE(field->isTouchEnabled());
    EXPECT_EQ(field->getDescription(), "TextField");
    EXPECT_EQ(field->getTextFieldRenderer()->getPasswordStyleText(), "*");
    EXPECT_GT(field->getContentSize().width, 0);

    // With a size given to create, record and inner label agree at 24, unlike the default field
    // above with 10 against 20.
    TextField* named = TextField::create("Name", "Helvetica", 24);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->getPlaceHolder(), "Name");
    EXPECT_EQ(named->getFontSize(), 24);
    EXPECT_FLOAT_EQ(named->getTextFieldRenderer()->getSystemFontSize(), 24);
}

TEST_F(TextFieldWidgetTest, typedTextIsCutToTheLimitAtCharacterBoundaries) {
    // The limit counts characters, not bytes. With limit 5 and "abc" present, two places are free,
    // so "defg" adds "de". With limit 4 and "ab" present, two of the three Chinese characters fit,
    // although the result is then eight bytes long.
    struct Case {
        int maxLength;
        std::string present, typed, expected;
    } cases[] = {
        {5, "abc", "defg", "abcde"},
        {5, "abcde", "f", "abcde"},
        {0, "", "a", ""},
        {4, "ab", "\xE4\xB8\xAD\xE6\x96\x87\xE5\xAD\x97", "ab\xE4\xB8\xAD\xE6\x96\x87"},
        {3, "", "xy", "xy"},
    };
    for (const Case& c : cases) {
        TextField* field = makeField();
        // The present text goes in before the limit is switched on and is within it in each case,
        // so any cut comes from the typing.
        field->setString(c.present);
        field->setMaxLengthEnabled(true);
        field->setMaxLength(c.maxLength);
        field->attachWithIME();
        type(c.typed);
        EXPECT_EQ(field->getString(), c.expected) << c.maxLength << " " << c.present << "+" << c.typed;
        // One more character tests the limit from both sides: "xy" under limit 3 still grows,
        // while "abcde" under limit 5 must stay as it is.
        type("z");
        EXPECT_EQ(field->getString().size() > c.expected.size(),
                  static_cast<int>(ge::getUtf8CharacterCount(c.expected)) < c.maxLength)
            << c.maxLength << " " << c.present << "+" << c.typed;
        field->removeFromParent();
    }
}

TEST_F(TextFieldWidgetTest, setStringHonoursTheLimitAndANewLimitCutsThePresentText) {
    TextField* field = makeField();
    field->setMaxLengthEnabled(true);
    field->setMaxLength(5);
    field->setString("abcdefgh");
    EXPECT_EQ(field->getString(), "abcde");
    // Lowering the limit cuts the stored text at once, with no new setString: "abcde" becomes
    // "abc".
    field->setMaxLength(3);
    EXPECT_EQ(field->getString(), "abc");
    field->setMaxLength(0);
    EXPECT_EQ(field->getString(), "");
    field->setString("abc");
    EXPECT_EQ(field->getString(), "");
    // A negative limit behaves like zero: no text gets in.
    field->setMaxLength(-4);
    field->setString("abc");
    EXPECT_EQ(field->getString(), "");
}

TEST_F(TextFieldWidgetTest, passwordModeShowsTheStyleCharacterPerCharacterAndKeepsTheInput) {
    TextField* field = makeField();
    field->setPasswordEnabled(true);
    field->attachWithIME();
    type("ab");
    // These three bytes are one character, so five bytes of input show as three stars.
    type("\xE4\xB8\xAD");
    EXPECT_EQ(field->getString(), "ab\xE4\xB8\xAD");
    EXPECT_EQ(shown(field), "***");
    // One backspace takes away the whole three-byte character, not its last byte.
    backspace();
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_EQ(shown(field), "**");
    // The shown text is rebuilt at once from the kept input, without waiting for another key.
    field->setPasswordStyleText("#");
    EXPECT_EQ(shown(field), "##");
    backspace();
    backspace();
    EXPECT_EQ(shown(field), "input words here");
}

TEST_F(TextFieldWidgetTest, onlyOnePrintableAsciiCharacterBecomesThePasswordStyle) {
    // Refused are two characters, a space, the control codes 0x1f and 0x7f, and a character of two
    // UTF-8 bytes. The accepted "!" and "~" further down are the two ends of the printable range
    // without the space.
    const char* refused[] = {"ab", " ", "", "\x7f", "\x1f", "\xC3\xA9"};
    for (const char* style : refused) {
        TextField* field = TextField::create();
        field->setPasswordStyleText(style);
        EXPECT_EQ(field->getTextFieldRenderer()->getPasswordStyleText(), "*") << style;
        // The widget records even a refused style, while the inner field stays with the star. To
        // learn what is drawn, ask the inner field.
        EXPECT_STREQ(field->getPasswordStyleText(), style);
    }
    for (const char* style : {"!", "~", "0"}) {
        TextField* field = TextField::create();
        field->setPasswordStyleText(style);
        EXPECT_EQ(field->getTextFieldRenderer()->getPasswordStyleText(), style);
    }
    TextField* field = TextField::create();
    field->setPasswordStyleText(nullptr);
    EXPECT_EQ(field->getTextFieldRenderer()->getPasswordStyleText(), "*");
}

TEST_F(TextFieldWidgetTest, eventsArriveOneFrameAfterTheKeyboardAction) {
    TextField* field = makeField();
    std::vector<int> editorEvents;
    field->addGESEventListener([&editorEvents](ge::Ref*, int type) { editorEvents.push_back(type); });
    getest::runFrame();

    finger(Code::kBegan, 480, 320);
    finger(Code::kEnded, 480, 320);
    // The touch has already been handled, but its attach event is held back until the next frame.
    EXPECT_TRUE(events.empty());
    getest::runFrame();
    EXPECT_EQ(events, (std::vector<int>{0}));

    // An insert and a delete between two frames are both reported, as 2 then 3, and the two typed
    // characters give a single insert event.
    type("hi");
    backspace();
    EXPECT_EQ(events, (std::vector<int>{0}));
    getest::runFrame();
    EXPECT_EQ(events, (std::vector<int>{0, 2, 3}));

    // A touch elsewhere that reaches the field lets the keyboard go.
    finger(Code::kBegan, 20, 20);
    getest::runFrame();
    EXPECT_EQ(events, (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(editorEvents, events);
    // Another frame adds nothing, so an action is not reported twice.
    getest::runFrame();
    EXPECT_EQ(events.size(), 4u);
}

TEST_F(TextFieldWidgetTest, aTypedNewlineDetachesWithoutAnInsertEvent) {
    TextField* field = makeField();
    getest::runFrame();
    field->attachWithIME();
    getest::runFrame();
    // Drops the attach event, so the list below holds just what the newline caused.
    events.clear();
    type("\n");
    getest::runFrame();
    EXPECT_EQ(events, (std::vector<int>{1}));
    EXPECT_EQ(field->getString(), "");
}

TEST_F(TextFieldWidgetTest, setStringRaisesAnInsertEventOnlyInPasswordMode) {
    for (bool password : {false, true}) {
        TextField* field = makeField();
        getest::runFrame();
        events.clear();
        field->setPasswordEnabled(password);
        field->setString("secret");
        EXPECT_EQ(field->getString(), "secret");
        EXPECT_EQ(shown(field), password ? "******" : "secret");
        // The insert event of password mode waits for a frame like a typed one; without this call
        // the list would be empty in both modes.
        getest::runFrame();
        EXPECT_EQ(events, password ? std::vector<int>{2} : std::vector<int>{}) << password;
        field->removeFromParent();
    }
}

TEST_F(TextFieldWidgetTest, customTouchAreaIsMeasuredFromTheNodeOriginByTheAnchor) {
    TextField* field = makeField();
    field->setTouchAreaEnabled(true);
    field->setTouchSize(ge::Size(100, 40));
    EXPECT_TRUE(field->getTouchSize().equals(ge::Size(100, 40)));
    struct Case {
        // The 100 x 40 area is centred on the node's origin, its lower left corner, so it spans
        // -50 to 50 across and -20 to 20 up. Points on the edge hit; half a unit beyond, at 50.5
        // or -20.5, they miss.
        float x, y;
        bool hits;
    } cases[] = {{-50, -20, true}, {0, 30, false}, {50, 20, true}, {0, 0, true}, {50.5f, 0, false}, {0, -20.5f, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(field->hitTest(field->convertToWorldSpace(ge::Vec2(c.x, c.y))), c.hits) << c.x << "," << c.y;
    }
}

TEST_F(TextFieldWidgetTest, innerFieldRunsWithTheSceneAndIsItsOwnDelegate) {
    TextField* field = makeField();
    UIGETextField* inner = field->getTextFieldRenderer();
    // Shows that entering the scene reached the inner field as well as the widget.
    EXPECT_TRUE(inner->isRunning());
    EXPECT_EQ(inner->getDelegate(), inner);
}

TEST_F(TextFieldWidgetTest, cloneCarriesTextLimitsPasswordAndCallback) {
    TextField* model = makeField();
    model->setPlaceHolder("Who");
    model->setFontSize(18);
    model->setMaxLengthEnabled(true);
    model->setMaxLength(4);
    // Six characters are cut to four here, so the copy receives "abcd" and shows four style
    // characters.
    model->setString("abcdef");
    model->setPasswordEnabled(true);
    model->setPasswordStyleText("#");

    auto* copy = dynamic_cast<TextField*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "abcd");
    EXPECT_EQ(copy->getPlaceHolder(), "Who");
    EXPECT_EQ(copy->getFontSize(), 18);
    EXPECT_TRUE(copy->isMaxLengthEnabled());
    EXPECT_EQ(copy->getMaxLength(), 4);
    EXPECT_TRUE(copy->isPasswordEnabled());
    EXPECT_STREQ(copy->getPasswordStyleText(), "#");
    EXPECT_EQ(shown(copy), "####");

    // The copy joins the running scene and the list is cleared, so the 0 below comes from
    // attaching the copy.
    scene->addChild(copy);
    getest::runFrame();
    events.clear();
    copy->attachWithIME();
    getest::runFrame();
    EXPECT_EQ(events, (std::vector<int>{0}));  // the model's callback came along
}

TEST_F(TextFieldWidgetTest, factoryMakesTextFieldsByClassName) {
    auto* field = dynamic_cast<TextField*>(ge::ObjectFactory::getInstance()->createObject("TextField"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isTouchEnabled());
}

} // namespace
