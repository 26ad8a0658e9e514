// The device edit box: the text field placed over the widget in screen points, fonts scaled
// the same way, the keyboard and entry settings mapped to the field's, and the labels that show
// the text (and, while it is edited, the caret): the host's field takes the keys but is not
// drawn. Main thread.
// Sections: Fonts and colours; Keyboard and entry settings; Text; Inactive labels; Keyboard;
// Placement.
#include "ui/UIEditBoxImplIOS.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/labels/Label.h"
#include "2d/node/LayerColor.h"
#include "base/Utf8.h"
#include "base/Director.h"
#include "math/AffineTransform.h"
#include "math/Rect.h"
#include "platform/GEEAGLView.h"
#include "platform/GLView.h"
#include "platform/host/Font.h"
#include "ui/UIEditBoxImplIOS_objc.h"

namespace ge {
namespace ui {

namespace {

// Design points between the box's edge and its label; the label loses twice this in width.
constexpr float kEditBoxIOSPadding = 5.0f;
// Text and placeholder labels share this order, and the caret is added one above it so that the
// text cannot cover it.
constexpr int32_t kEditBoxIOSLabelZOrder = 9999;
// One per byte of a hidden password's UTF-8 text.
const char* const kEditBoxIOSPasswordDot = "\xE2\x97\x8F";
// The attachment placeholder the platform may leave in a field's text.
const char* const kEditBoxIOSObjectReplacement = "\xEF\xBF\xBC";

// The design-to-screen terms, with neutral values where no device view is set.
struct EditBoxIOSScreen {
    // A design length times the scale, divided by contentScale, gives the field's points: 300 wide
    // at scaleX 1.5 and contentScale 2 becomes 225.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float contentScale = 1.0f;
    // Added after scaling and before the division by contentScale, so it is in the same unit as
    // viewHeight.
    Vec2 viewPortOrigin;
    float viewHeight = 0.0f;
};

// Read afresh on each call, so a caller gets the scales in force at that moment; nothing here is
// cached.
EditBoxIOSScreen editBoxIOSScreen() {
    EditBoxIOSScreen screen;
    Director* director = Director::getInstance();
    GLView* glview = director ? director->getOpenGLView() : nullptr;
    if (!glview) return screen;
    screen.scaleX = glview->getScaleX();
    screen.scaleY = glview->getScaleY();
    screen.viewPortOrigin = glview->getViewPortRect().origin;
    screen.viewHeight = glview->getFrameSize().height;
    screen.contentScale = glview->getContentScaleFactor();
    // The device view, when there is one, overrides both values just taken from the GL view.
    if (GEEAGLView* eaglview = glview->getEAGLView()) {
        screen.contentScale = static_cast<float>(eaglview->contentScaleFactor());
        screen.viewHeight = static_cast<float>(eaglview->getHeight());
    }
    // Callers divide by contentScale, so it must leave here positive.
    if (screen.contentScale <= 0.0f) screen.contentScale = 1.0f;
    return screen;
}

} // namespace

// Null when memory runs out. The result has no text field until initWithSize succeeds, and until
// then the setters that need one return without effect.
EditBoxImpl* createPlatformEditBoxImpl(EditBox* editBox) { return new (std::nothrow) EditBoxImplIOS(editBox); }

EditBoxImplIOS::EditBoxImplIOS(EditBox* editBox) : EditBoxImpl(editBox) {}

// The controller goes while the members here are still alive, because its destructor makes the
// field resign and takes it out of the view.
EditBoxImplIOS::~EditBoxImplIOS() {
    systemControl.reset();
}

// The controller comes first because the labels take their default font from its field. When it
// cannot be made, the call fails before any label is added to the box.
bool EditBoxImplIOS::initWithSize(const Size& size) {
    const EditBoxIOSScreen screen = editBoxIOSScreen();
    const host::Rect frame(0, 0, size.width * screen.scaleX / screen.contentScale,
                           size.height * screen.scaleY / screen.contentScale);
    systemControl = UIEditBoxImplIOS_objc::initWithFrame(frame, this);
    if (!systemControl) return false;
    // Must come before setContentSize, which is what puts the new labels in their place.
    initInactiveLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplIOS::initInactiveLabels(const Size& size) {
    const std::string defaultFontName = systemControl->textField()->font().name;

    label = Label::create();
    labelPlaceHolder = Label::create();
    // Both labels or neither: the refresh methods test for the pair and return early when it is
    // missing. This return also skips the caret and the measuring label.
    if (!label || !labelPlaceHolder) {
        label.reset();
        labelPlaceHolder.reset();
        return;
    }

    label->setAnchorPoint(Vec2(0.0f, 0.5f));
    label->setColor(Color3B::WHITE);
    // A new box has no text, so the placeholder is the label that starts visible.
    label->setVisible(false);
    editBox->addChild(label, kEditBoxIOSLabelZOrder);

    labelPlaceHolder->setAnchorPoint(Vec2(0.0f, 0.5f));
    labelPlaceHolder->setColor(Color3B::GRAY);
    editBox->addChild(labelPlaceHolder, kEditBoxIOSLabelZOrder);

    // The insertion point while the field is edited.
    caret = LayerColor::create(Color4B::WHITE, 2, 1);
    measure = Label::create();
    if (caret) {
        caret->setVisible(false);
        editBox->addChild(caret, kEditBoxIOSLabelZOrder + 1);
    }

    // Two thirds of the box's height, cut to a whole number: a box 50 high gets size 33.
    const int fontSize = static_cast<int>(size.height * 2 / 3);
    // Has to follow the creation of the caret and the measuring label, since setFont sizes those
    // too.
    setFont(defaultFontName.c_str(), fontSize);
    setPlaceholderFont(defaultFontName.c_str(), fontSize);
}

// [SECTION] Fonts and colours

void EditBoxImplIOS::setFont(const char* fontName, int fontSize) {
    const std::string name = fontName ? fontName : "";
    if (systemControl) {
        const EditBoxIOSScreen screen = editBoxIOSScreen();
        // The size comes in design units. The labels use it as it is, being part of the scene,
        // while the field needs points: size 40 at scaleX 1.5 and contentScale 2 gives 30.
        const double points = fontSize * screen.scaleX / screen.contentScale;
        std::optional<host::Font> font;
        // A name that yields no font ends at the system font, just as an empty or null one does.
        if (!name.empty()) font = host::Font::fontWithName(name, points);
        if (!font) font = host::Font::systemFontOfSize(points);
        systemControl->textField()->setFont(*font);
    }
    if (label) {
        label->setSystemFontName(name);
        label->setSystemFontSize(static_cast<float>(fontSize));
    }
    // Must match the text label's font and size, or the caret and the visible piece worked out in
    // refreshEditingText would not fit the drawn text.
    if (measure) {
        measure->setSystemFontName(name);
        measure->setSystemFontSize(static_cast<float>(fontSize));
    }
    // A fifth taller than the font, so size 40 gives 48; the lower bound keeps a caret of height 1
    // for a zero size.
    if (caret) caret->setContentSize(Size(2, std::max(1.0f, fontSize * 1.2f)));
}

void EditBoxImplIOS::setFontColor(const Color3B& color) {
    if (systemControl) {
        // Colour bytes of 0 to 255 become the field's 0 to 1 range, always opaque.
        systemControl->textField()->setTextColor(host::Color{color.r / 255.0, color.g / 255.0, color.b / 255.0, 1.0});
    }
    if (label) label->setColor(color);
    if (caret) caret->setColor(color);
}

void EditBoxImplIOS::setPlaceholderFont(const char* fontName, int fontSize) {
    // Only the engine's label gets this font; the field's own placeholder keeps its settings.
    if (!labelPlaceHolder) return;
    labelPlaceHolder->setSystemFontName(fontName ? fontName : "");
    labelPlaceHolder->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplIOS::setPlaceholderFontColor(const Color3B& color) {
    if (labelPlaceHolder) labelPlaceHolder->setColor(color);
}

// [SECTION] Keyboard and entry settings

void EditBoxImplIOS::setInputMode(EditBox::InputMode inputMode) {
    if (!systemControl) return;
    int keyboardType = 0;  // the platform's default keyboard
    // Each call replaces the keyboard chosen before. NUMERIC and DECIMAL share one, and a mode
    // without a case goes back to the default.
    switch (inputMode) {
    case EditBox::InputMode::EMAIL_ADDRESS: keyboardType = 7; break;
    case EditBox::InputMode::NUMERIC: keyboardType = 8; break;
    case EditBox::InputMode::PHONE_NUMBER: keyboardType = 5; break;
    case EditBox::InputMode::URL: keyboardType = 3; break;
    case EditBox::InputMode::DECIMAL: keyboardType = 8; break;
    default: break;
    }
    systemControl->textField()->setKeyboardType(keyboardType);
}

void EditBoxImplIOS::setInputFlag(EditBox::InputFlag inputFlag) {
    if (!systemControl) return;
    UICustomUITextField* field = systemControl->textField();
    // Flags add up: nothing here clears one set before.
    switch (inputFlag) {
    // This also switches the labels to dots, because shownText asks the field. The labels are not
    // redrawn here, so the change shows at the next refresh.
    case EditBox::InputFlag::PASSWORD: field->setSecureTextEntry(true); break;
    case EditBox::InputFlag::SENSITIVE: field->setAutocorrectionType(1); break;
    case EditBox::InputFlag::INITIAL_CAPS_WORD: field->setAutocapitalizationType(1); break;
    case EditBox::InputFlag::INITIAL_CAPS_SENTENCE: field->setAutocapitalizationType(2); break;
    case EditBox::InputFlag::INITIAL_CAPS_ALL_CHARACTERS: field->setAutocapitalizationType(3); break;
    default: break;
    }
}

void EditBoxImplIOS::setReturnType(EditBox::KeyboardReturnType returnType) {
    if (!systemControl) return;
    // Stays 0 for a return type without a case, which undoes an earlier choice.
    int returnKeyType = 0;
    switch (returnType) {
    case EditBox::KeyboardReturnType::DONE: returnKeyType = 9; break;
    case EditBox::KeyboardReturnType::SEND: returnKeyType = 7; break;
    case EditBox::KeyboardReturnType::SEARCH: returnKeyType = 6; break;
    case EditBox::KeyboardReturnType::GO: returnKeyType = 1; break;
    default: break;
    }
    systemControl->textField()->setReturnKeyType(returnKeyType);
}

// The controller sets this state before its "began" callbacks and clears it before the "ended"
// ones, so a delegate sees true in the former and false in the latter.
bool EditBoxImplIOS::isEditing() { return systemControl && systemControl->isEditState(); }

// [SECTION] Text

const char* EditBoxImplIOS::getText() {
    // Every call rewrites textCache, and with it the buffer an earlier result points to. Methods
    // here that go on to call others therefore copy the result into a string first.
    textCache = systemControl ? systemControl->textField()->text() : std::string();
    const size_t width = std::strlen(kEditBoxIOSObjectReplacement);
    // The search resumes at the place just erased, not after it, so neighbouring placeholders all
    // go: with two after "a", both are found at index 1.
    for (size_t at = textCache.find(kEditBoxIOSObjectReplacement); at != std::string::npos;
         at = textCache.find(kEditBoxIOSObjectReplacement, at)) {
        textCache.erase(at, width);
    }
    return textCache.c_str();
}

void EditBoxImplIOS::setText(const char* text) {
    if (!text || !systemControl) return;
    UICustomUITextField* field = systemControl->textField();
    // Text equal to the field's is not written again, so a delegate that sets back what was just
    // typed leaves the field untouched.
    if (field->text() != text) field->setText(text);
    // Just one of these two calls does work: the first returns unless the field is hidden, the
    // second returns if it is.
    refreshInactiveText();
    refreshEditingText();
}

void EditBoxImplIOS::setPlaceHolder(const char* text) {
    // Null is ignored, while an empty string clears the placeholder. Whether the label shows
    // depends on the text, not on this call.
    if (!text) return;
    if (systemControl) systemControl->textField()->setPlaceholder(text);
    if (labelPlaceHolder) labelPlaceHolder->setString(text);
}

// [SECTION] Inactive labels

std::string EditBoxImplIOS::shownText(const std::string& text) const {
    if (!systemControl || !systemControl->textField()->isSecureTextEntry()) return text;
    std::string dots;
    // Counts bytes, not characters: "é" is two bytes and shows two dots. refreshEditingText relies
    // on this when it turns the caret's byte offset into an offset among the dots.
    for (size_t i = 0; i < text.size(); ++i) dots += kEditBoxIOSPasswordDot;
    return dots;
}

void EditBoxImplIOS::setInactiveText(const char* text) {
    if (!label || !systemControl) return;
    // Copied before getText below can overwrite the buffer that the argument may point into.
    const std::string given = text ? text : "";
    label->setString(systemControl->textField()->isSecureTextEntry() ? shownText(given) : getText());
    // Long text is kept inside the box.
    const float maxWidth = editBox->getContentSize().width - kEditBoxIOSPadding * 2;
    const Size labelSize = label->getContentSize();
    // A box 200 wide leaves 190, so a label 250 wide is limited to 190 at its present height. The
    // first test keeps a box narrower than the padding from casting a negative width to unsigned.
    if (maxWidth > 0.0f && labelSize.width > maxWidth) {
        label->setDimensions(static_cast<unsigned>(maxWidth), static_cast<unsigned>(labelSize.height));
    }
}

void EditBoxImplIOS::refreshInactiveText() {
    if (!systemControl || !label || !labelPlaceHolder) return;
    // A visible field means editing, and then the labels belong to refreshEditingText.
    if (!systemControl->textField()->isHidden()) return;
    const std::string text = getText();
    setInactiveText(text.c_str());
    label->setVisible(!text.empty());
    labelPlaceHolder->setVisible(text.empty());
}

// Defined here because turning the LayerColor pointer into a Node pointer needs the full class,
// which the header only declares. Null when the caret could not be made.
Node* EditBoxImplIOS::getCaret() const { return caret.get(); }

void EditBoxImplIOS::refreshEditingText() {
    if (!systemControl || !label || !labelPlaceHolder) return;
    UICustomUITextField* field = systemControl->textField();
    if (field->isHidden()) return;
    const std::string text = getText();
    label->setVisible(!text.empty());
    labelPlaceHolder->setVisible(text.empty());

    // The caret's place in bytes: the field counts UTF-16 units.
    size_t caretByte = text.size();
    std::u16string units;
    // Example: in "éa" with the caret at unit 1, the part before it is "é", two bytes, so
    // caretByte becomes 2. If either conversion fails, the caret stays at the end of the text.
    if (utf8ToUtf16(text, units)) {
        std::string before;
        // The field's position can exceed the units here, since getText drops the attachment
        // placeholders that the field still counts.
        const size_t at = std::min<size_t>(field->selectedRange().location, units.size());
        if (utf16ToUtf8(units.substr(0, at), before)) caretByte = std::min(before.size(), text.size());
    }
    const std::string shown = shownText(text);
    // Each byte of a password became one three-byte dot, so caretByte 2 becomes 6.
    const size_t shownCaret = field->isSecureTextEntry() ? caretByte * std::strlen(kEditBoxIOSPasswordDot) : caretByte;

    // A text wider than the box shows the piece around the caret: from the first character
    // that keeps the caret inside, as far as the box holds.
    std::vector<size_t> starts;
    // Collects the offset where each character begins, skipping UTF-8 continuation bytes, so that
    // no cut falls inside a character. "aé" gives 0 and 1, and the end, 3, is added after the
    // loop.
    for (size_t i = 0; i < shown.size(); ++i) {
        if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    // The end counts as a start too: the list is never empty, and a caret behind the last
    // character has an entry.
    starts.push_back(shown.size());
    const float maxWidth = std::max(0.0f, editBox->getContentSize().width - kEditBoxIOSPadding * 2);
    auto width = [&](size_t from, size_t to) {
        // Without a measuring label each width is 0, so nothing counts as too wide and the whole
        // text is shown.
        if (!measure || to <= from) return 0.0f;
        measure->setString(shown.substr(from, to - from));
        return measure->getContentSize().width;
    };
    // The index of the caret's character, or of the next one if the offset falls inside a
    // character. The offset never exceeds the text's length, so the index is valid.
    const size_t caretIndex = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), shownCaret) - starts.begin());
    size_t first = 0;
    // Example: ten characters 20 wide each, room for 100, caret at index 8. The 160 before the
    // caret is too wide; the search tries 4 (fits), 2 (does not) and 3 (fits), so first is 3.
    if (width(0, starts[caretIndex]) > maxWidth) {
        size_t lo = 0, hi = caretIndex;  // the smallest start whose piece up to the caret fits
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (width(starts[mid], starts[caretIndex]) <= maxWidth) hi = mid; else lo = mid + 1;
        }
        first = lo;
    }
    size_t last = starts.size() - 1;
    // In the same example the rest from 3 is 140 wide, and end 9 would need 120, so last falls
    // back to 8. The piece up to the caret is known to fit, which makes caretIndex a valid lower
    // bound.
    if (width(starts[first], shown.size()) > maxWidth) {
        size_t lo = caretIndex, hi = starts.size() - 1;  // the largest end that still fits
        while (lo < hi) {
            // Rounds up because lo takes the value of mid: rounded down, lo 8 and hi 9 would give
            // 8 again and the loop would not end.
            const size_t mid = (lo + hi + 1) / 2;
            if (width(starts[first], starts[mid]) <= maxWidth) lo = mid; else hi = mid - 1;
        }
        last = lo;
    }
    // Lifts the width limit that setInactiveText may have set, as the piece chosen here already
    // fits.
    label->setDimensions(0, 0);
    label->setString(shown.substr(starts[first], starts[last] - starts[first]));
    if (!caret) return;
    // With first 3 and the caret at 8, the 100 in front of it plus the padding gives x 105.
    const float x = kEditBoxIOSPadding + std::min(width(starts[first], starts[caretIndex]), maxWidth);
    caret->setPosition(Vec2(x, (contentSize.height - caret->getContentSize().height) / 2));
    // Solid while the text changes, blinking while it rests.
    caret->stopAllActions();
    caret->setVisible(true);
    // The delay comes first, so each call leaves the caret visible for half a second before it
    // first hides. Stopping the old actions above keeps repeated calls from piling up blinks.
    if (auto* blink = Sequence::create(DelayTime::create(0.5f), Hide::create(), DelayTime::create(0.5f),
                                       Show::create(), nullptr)) {
        if (auto* forever = RepeatForever::create(blink)) caret->runAction(forever);
    }
}

void EditBoxImplIOS::onEndEditing() {
    if (!systemControl) return;
    // Hidden first: from here on refreshEditingText returns early, so a late selection message
    // cannot bring the caret back.
    systemControl->textField()->setHidden(true);
    if (caret) {
        caret->stopAllActions();
        caret->setVisible(false);
    }
    if (!label || !labelPlaceHolder) return;
    const std::string text = getText();
    if (text.empty()) {
        label->setVisible(false);
        labelPlaceHolder->setVisible(true);
    } else {
        label->setVisible(true);
        labelPlaceHolder->setVisible(false);
        // Puts the text back from its beginning, in place of the piece around the caret that
        // editing may have left in the label.
        setInactiveText(text.c_str());
    }
}

// [SECTION] Keyboard

void EditBoxImplIOS::openKeyboard() {
    if (!systemControl) return;
    // The field must be visible before the refresh below, which does nothing for a hidden one.
    systemControl->textField()->setHidden(false);
    systemControl->openKeyboard();
    refreshEditingText();
}

void EditBoxImplIOS::closeKeyboard() {
    // Labels and caret are not touched here; that happens in onEndEditing, which the controller
    // calls when the field gives up the keyboard.
    if (systemControl) systemControl->closeKeyboard();
}

void EditBoxImplIOS::doAnimationWhenKeyboardMove(float duration, float distance) {
    if (!systemControl) return;
    // Only the edited box lifts the view; any box may bring it home.
    if (systemControl->isEditState() || distance < 0.0f) {
        systemControl->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
    }
}

// [SECTION] Placement

void EditBoxImplIOS::adjustTextFieldPosition() {
    if (!systemControl) return;
    const Size& size = editBox->getContentSize();
    // Uses the box's world transform, so moves and scales of its ancestors count; for a rotated
    // box the result is the upright rectangle around it.
    const Rect rect = rectApplyAffineTransform(Rect(0.0f, 0.0f, size.width, size.height),
                                               editBox->getNodeToWorldAffineTransform());
    // UIKit places the field by its top-left corner, y downwards.
    const Vec2 designTopLeft(rect.origin.x, rect.origin.y + rect.size.height);
    const EditBoxIOSScreen screen = editBoxIOSScreen();
    const double x = (designTopLeft.x * screen.scaleX + screen.viewPortOrigin.x) / screen.contentScale;
    // Flipped before dividing, as the height and the scaled y share a unit. With height 1334,
    // design top 600, scaleY 1.5, no origin and contentScale 2, this is (1334 - 900) / 2 = 217.
    const double y = (screen.viewHeight - (designTopLeft.y * screen.scaleY + screen.viewPortOrigin.y)) /
                     screen.contentScale;
    systemControl->setPosition(host::Point{x, y});
}

void EditBoxImplIOS::setPosition(const Vec2& pos) {
    // The stored value does not enter the calculation, which reads the box's own transform; the
    // call serves as a signal to place the field again.
    position = pos;
    adjustTextFieldPosition();
}

void EditBoxImplIOS::setAnchorPoint(const Vec2& anchor) {
    anchorPoint = anchor;
    setPosition(position);
}

void EditBoxImplIOS::setContentSize(const Size& size) {
    contentSize = size;
    const Vec2 labelPosition(kEditBoxIOSPadding, size.height / 2);
    // Labels are children of the box and stay in design units; with their anchor at the left
    // middle, this centres them vertically behind the padding.
    if (label) label->setPosition(labelPosition);
    if (labelPlaceHolder) labelPlaceHolder->setPosition(labelPosition);
    if (!systemControl) return;
    const EditBoxIOSScreen screen = editBoxIOSScreen();
    systemControl->setContentSize(host::Size{size.width * screen.scaleX / screen.contentScale,
                                             size.height * screen.scaleY / screen.contentScale});
}

void EditBoxImplIOS::updatePosition(float /*dt*/) {
    if (systemControl) adjustTextFieldPosition();
}

// Nothing to do: the labels and caret are children of the box and disappear with it, and the
// field's own visibility follows editing.
void EditBoxImplIOS::setVisible(bool /*visible*/) {}

void EditBoxImplIOS::visit() {}

void EditBoxImplIOS::onEnter() {
    // The box's place on screen depends on its ancestors, so the field is placed anew once the box
    // enters the scene.
    adjustTextFieldPosition();
    const std::string text = getText();
    setInactiveText(text.c_str());
}

} // namespace ui
} // namespace ge
