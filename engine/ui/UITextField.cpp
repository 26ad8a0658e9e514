// ge::ui::TextField and ge::ui::UIGETextField. Main thread only.
// Sections: UIGETextField; TextField: creation; Touch; Text; Limits, password and flags; Events;
// Fitting and cloning.
#include "ui/UITextField.h"

#include <algorithm>
#include <new>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/Utf8.h"
#include "ui/UIHelper.h"

namespace ge {
namespace ui {

namespace {
// Editor-file readers make text fields by class name.
const ObjectFactory::TypeInfo textFieldTypeInfoForFactory("TextField", &TextField::createInstance);

// Lets the user type into a text shown on screen. TextField is the widget; it holds a
// UIGETextField, which takes the keyboard input, applies the length limit and covers passwords.
// That inner field is its own delegate: its hooks raise flags, and TextField::update polls them,
// sends the matching events and clears them. A touch on the widget opens the keyboard and a miss
// closes it. Changes to text or font update the widget's size and raise a flag that makes
// adaptRenderers lay the field out again.
constexpr int32_t kTextFieldRendererZ = -1;
constexpr int32_t kTextFieldRendererTag = -1;

// An empty name or a missing FileUtils counts as no file, so the name is then used as a system
// font.
bool textFieldFontFileExists(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    return files && !name.empty() && files->isFileExist(name);
}

// The first count characters; a negative limit keeps none.
std::string textFieldFirstCharacters(const std::string& text, int count) {
    // The clamp comes before the cast because -3 cast to an unsigned size would be a huge count,
    // not zero.
    return Helper::getSubStringOfUTF8String(text, 0, static_cast<std::string::size_type>(std::max(count, 0)));
}
} // namespace

// [SECTION] UIGETextField

UIGETextField* UIGETextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    auto* field = new (std::nothrow) UIGETextField();
    if (!field) return nullptr;
    if (!field->initWithPlaceHolder("", fontName, fontSize)) {
        // Not autoreleased yet, so it is deleted directly.
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (!placeholder.empty()) field->setPlaceHolder(placeholder);
    return field;
}

UIGETextField::~UIGETextField() = default;

void UIGETextField::onEnter() {
    // The node's own enter step too, so actions and listeners on the field are not left paused.
    TextFieldTTF::onEnter();
    // The field is its own delegate, so the hooks below get its events. This happens on entering
    // the scene, not at creation.
    setDelegate(this);
}

void UIGETextField::attachToIME() { TextFieldTTF::attachWithIME(); }

bool UIGETextField::onTextFieldAttachWithIME(TextFieldTTF*) {
    // The hook only raises a flag. The event goes out when TextField::update next runs, not from
    // inside the keyboard's call.
    setAttachWithIME(true);
    return false;
}

bool UIGETextField::onTextFieldDetachWithIME(TextFieldTTF*) {
    setDetachWithIME(true);
    return false;
}

bool UIGETextField::onTextFieldInsertText(TextFieldTTF*, const char* text, size_t len) {
    // A lone line break raises no flag, so it leads to no INSERT_TEXT event.
    if (len == 1 && text && text[0] == '\n') return false;
    setInsertText(true);
    // True once the limit is on and reached, for example with 5 characters and a maxLength of 5.
    // Input that would only partly fit has already been cut by insertText.
    return maxLengthEnabled && getCharCount() >= maxLength;
}

bool UIGETextField::onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) {
    setDeleteBackward(true);
    return false;
}

bool UIGETextField::onVisit(TextFieldTTF*, Renderer*, const Mat4&, uint32_t) { return false; }

void UIGETextField::insertText(const char* text, size_t len) {
    // Null text becomes an empty string; otherwise len decides how many bytes are taken.
    std::string input = text ? std::string(text, len) : std::string();
    // A line break skips the limit, so the return key still gets through to the base field when
    // the text is full.
    if (input != "\n" && maxLengthEnabled) {
        // Counts characters, not bytes: an accented letter stored as two bytes in UTF-8 counts
        // once.
        const int present = getUtf8CharacterCount(getString());
        if (present >= maxLength) {
            // Full: nothing goes in, but the password characters are shown again.
            if (passwordEnabled) setPasswordText(getString());
            return;
        }
        if (present + getUtf8CharacterCount(input) > maxLength) {
            // With a maxLength of 6 and 4 characters present, "abc" would make 7, so only "ab"
            // goes in. The difference is above zero here, because a full field has already
            // returned.
            input = textFieldFirstCharacters(input, maxLength - present);
        }
    }
    TextFieldTTF::insertText(input.c_str(), input.size());
    // Runs after the base insert, so getString already holds the new characters and the mask gets
    // the right length. An empty field is left alone to show its placeholder.
    if (passwordEnabled && getCharCount() > 0) setPasswordText(getString());
}

void UIGETextField::deleteBackward() {
    TextFieldTTF::deleteBackward();
    // With the last character gone the placeholder shows instead.
    if (getCharCount() > 0 && passwordEnabled) setPasswordText(getString());
}

void UIGETextField::setPasswordStyleText(const std::string& styleText) {
    if (styleText.size() != 1) return;
    const auto c = static_cast<unsigned char>(styleText[0]);
    // Takes exactly one visible ASCII character: "*" is 42 and passes, a space is 32 and does not.
    // An empty, longer or multi-byte string is ignored and the earlier mask character stays.
    if (c < 33 || c > 126) return;
    passwordStyleText = styleText;
}

void UIGETextField::setPasswordText(const std::string& text) {
    int count = getUtf8CharacterCount(text);
    // With a limit of 3, a five-character text shows three mask characters. A negative limit shows
    // none.
    if (maxLengthEnabled && count > maxLength) count = std::max(maxLength, 0);
    std::string shown;
    for (int i = 0; i < count; ++i) shown += passwordStyleText;
    // The label's own text only: the input stays as typed.
    Label::setString(shown);
}

// [SECTION] TextField: creation

TextField* TextField::create() {
    auto* field = new (std::nothrow) TextField();
    if (!field) return nullptr;
    if (!field->init()) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    return field;
}

TextField* TextField::create(const std::string& placeholder, const std::string& name, int size) {
    auto* field = new (std::nothrow) TextField();
    if (!field) return nullptr;
    if (!field->init()) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (field->textFieldRenderer) {
        // Goes to the renderer directly; the font calls below measure the field again once the
        // real font is in.
        field->textFieldRenderer->setPlaceHolder(placeholder);
        field->textFieldRendererAdaptDirty = true;
        field->updateContentSizeWithTextureSize(field->textFieldRenderer->getContentSize());
    }
    // The name settles fontType, which setFontSize then uses to pick its branch.
    field->setFontName(name);
    field->setFontSize(size);
    return field;
}

Ref* TextField::createInstance() { return create(); }

TextField::~TextField() = default;

bool TextField::init() {
    if (!Widget::init()) return false;
    // Touches are how the user opens the keyboard, so they are switched on for every new field.
    setTouchEnabled(true);
    return true;
}

void TextField::initRenderer() {
    textFieldRenderer = UIGETextField::create("input words here", "Thonburi", 20);
    if (textFieldRenderer) addProtectedChild(textFieldRenderer, kTextFieldRendererZ, kTextFieldRendererTag);
}

std::string TextField::getDescription() const { return "TextField"; }

Node* TextField::getVirtualRenderer() { return textFieldRenderer; }

Size TextField::getVirtualRendererSize() const {
    return textFieldRenderer ? textFieldRenderer->getContentSize() : Size::ZERO;
}

void TextField::onEnter() {
    Widget::onEnter();
    // update is what turns the raised flags into events; unless it is scheduled, typing would send
    // none.
    scheduleUpdate();
}

// [SECTION] Touch

void TextField::setTouchSize(const Size& size) {
    touchWidth = size.width;
    touchHeight = size.height;
}

bool TextField::hitTest(const Vec2& worldPoint) {
    if (!useTouchArea) return Widget::hitTest(worldPoint);
    const Vec2 p = convertToNodeSpace(worldPoint);
    // The area is shifted by the anchor: a touchWidth of 200 with an anchor x of 0.5 spans -100 to
    // 100 in node space. Points exactly on an edge count as hits.
    const float left = -touchWidth * anchorPoint.x;
    const float bottom = -touchHeight * anchorPoint.y;
    return p.x >= left && p.x <= left + touchWidth && p.y >= bottom && p.y <= bottom + touchHeight;
}

bool TextField::onTouchBegan(Touch* touch, Event* event) {
    // Runs first, because hitted is read right after it to choose between opening and closing the
    // keyboard.
    const bool pass = Widget::onTouchBegan(touch, event);
    // Every touch that reaches this field and misses it lets the keyboard go.
    if (hitted) {
        if (textFieldRenderer) textFieldRenderer->attachWithIME();
    } else {
        didNotSelectSelf();
    }
    return pass;
}

void TextField::didNotSelectSelf() {
    if (textFieldRenderer) textFieldRenderer->detachWithIME();
}

void TextField::attachWithIME() {
    if (textFieldRenderer) textFieldRenderer->attachWithIME();
}

// [SECTION] Text

void TextField::setString(const std::string& text) {
    if (!textFieldRenderer) return;
    // A copy is needed because text can be a reference to the field's own string: setMaxLength
    // passes getString(), and clearing the field below would empty it.
    std::string shown = text;
    if (isMaxLengthEnabled()) {
        const int maxChars = getMaxLength();
        if (getUtf8CharacterCount(text) + getUtf8CharacterCount(getString()) > maxChars) {
            // The new text replaces the old, so it may use the whole limit: with a limit of 5,
            // "abcdefg" becomes "abcde" and "abcd" stays whole.
            shown = textFieldFirstCharacters(shown, maxChars);
        }
    }
    if (isPasswordEnabled()) {
        // Typed in anew, so the hooks (and the insert event) see it as input.
        textFieldRenderer->setPasswordText(shown);
        // Cleared first, because insertText counts the characters already present against the
        // limit.
        textFieldRenderer->setString("");
        textFieldRenderer->insertText(shown.c_str(), shown.size());
    } else {
        textFieldRenderer->setString(shown);
    }
    textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(textFieldRenderer->getContentSize());
}

const std::string& TextField::getString() const {
    static const std::string noText;
    return textFieldRenderer ? textFieldRenderer->getString() : noText;
}

int TextField::getStringLength() const { return textFieldRenderer ? textFieldRenderer->getStringLength() : 0; }

void TextField::setPlaceHolder(const std::string& value) {
    if (!textFieldRenderer) return;
    textFieldRenderer->setPlaceHolder(value);
    textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(textFieldRenderer->getContentSize());
}

const std::string& TextField::getPlaceHolder() const {
    static const std::string noText;
    return textFieldRenderer ? textFieldRenderer->getPlaceHolder() : noText;
}

const Color4B& TextField::getPlaceHolderColor() const {
    // A plain grey to refer to when there is no renderer.
    static const Color4B noColor(127, 127, 127, 255);
    return textFieldRenderer ? textFieldRenderer->getPlaceHolderColor() : noColor;
}

void TextField::setPlaceHolderColor(const Color3B& color) {
    if (textFieldRenderer) textFieldRenderer->setPlaceHolderColor(color);
}

void TextField::setPlaceHolderColor(const Color4B& color) {
    if (textFieldRenderer) textFieldRenderer->setPlaceHolderColor(color);
}

void TextField::setTextColor(const Color4B& textColor) {
    if (textFieldRenderer) textFieldRenderer->setTextColor(textColor);
}

void TextField::setFontName(const std::string& name) {
    if (!textFieldRenderer) return;
    if (textFieldFontFileExists(name)) {
        TTFConfig config = textFieldRenderer->getTTFConfig();
        config.fontFilePath = name;
        // Uses the stored size, so a size set earlier under a system font carries over to the
        // file.
        config.fontSize = fontSize;
        if (textFieldRenderer->setTTFConfig(config)) {
            fontType = Type::TTF;
        } else {
            // The label fell back to its default system font; later sizes must go there too.
            logWarning("TextField: '%s' is not a usable TrueType font", name.c_str());
            fontType = Type::SYSTEM;
        }
    } else {
        textFieldRenderer->setSystemFontName(name);
        // fontType still holds the previous kind here, so the test is true only when a TrueType
        // font is being left.
        if (fontType == Type::TTF) textFieldRenderer->requestSystemFontRefresh();
        fontType = Type::SYSTEM;
    }
    // Keeps the requested name even when the font was refused, so a clone asks for the same one.
    fontName = name;
    textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(textFieldRenderer->getContentSize());
}

void TextField::setFontSize(int size) {
    if (!textFieldRenderer) return;
    if (fontType == Type::TTF) {
        TTFConfig config = textFieldRenderer->getTTFConfig();
        config.fontSize = size;
        textFieldRenderer->setTTFConfig(config);
    } else {
        textFieldRenderer->setSystemFontSize(static_cast<float>(size));
    }
    // Also read by setFontName when it later builds a TrueType config.
    fontSize = size;
    textFieldRendererAdaptDirty = true;
    updateContentSizeWithTextureSize(textFieldRenderer->getContentSize());
}

// The area is simply the widget's content size. It reaches the label as its dimensions at the next
// fit, and only while ignoreSize is off.
void TextField::setTextAreaSize(const Size& size) { setContentSize(size); }

void TextField::setTextHorizontalAlignment(TextHAlignment alignment) {
    // Both axes are set in one call, so the vertical one is read back and kept.
    if (textFieldRenderer) textFieldRenderer->setAlignment(alignment, textFieldRenderer->getVerticalAlignment());
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment) {
    if (textFieldRenderer) textFieldRenderer->setAlignment(textFieldRenderer->getHorizontalAlignment(), alignment);
}

// [SECTION] Limits, password and flags

void TextField::setMaxLengthEnabled(bool enable) {
    if (textFieldRenderer) textFieldRenderer->setMaxLengthEnabled(enable);
}

bool TextField::isMaxLengthEnabled() const { return textFieldRenderer && textFieldRenderer->isMaxLengthEnabled(); }

void TextField::setMaxLength(int length) {
    if (!textFieldRenderer) return;
    textFieldRenderer->setMaxLength(length);
    // Sets the present text again so the new limit applies to it: with the limit on, "abcdef" and
    // a length of 4 become "abcd".
    setString(getString());
}

int TextField::getMaxLength() const { return textFieldRenderer ? textFieldRenderer->getMaxLength() : 0; }

void TextField::setPasswordEnabled(bool enable) {
    if (textFieldRenderer) textFieldRenderer->setPasswordEnabled(enable);
}

bool TextField::isPasswordEnabled() const { return textFieldRenderer && textFieldRenderer->isPasswordEnabled(); }

void TextField::setPasswordStyleText(const char* styleText) {
    const std::string style = styleText ? styleText : "";
    if (textFieldRenderer) textFieldRenderer->setPasswordStyleText(style);
    // Stored as given, even if the renderer refused it; a clone passes it through the same check.
    passwordStyleText = style;
    // Setting the text again redraws the mask with the new character when passwords are on.
    setString(getString());
}

// The flags live in the renderer, where the hooks raise them. This accessor and the ones after it
// pass them through, and a missing renderer reads as false.
bool TextField::getAttachWithIME() const { return textFieldRenderer && textFieldRenderer->getAttachWithIME(); }
void TextField::setAttachWithIME(bool attach) {
    if (textFieldRenderer) textFieldRenderer->setAttachWithIME(attach);
}
bool TextField::getDetachWithIME() const { return textFieldRenderer && textFieldRenderer->getDetachWithIME(); }
void TextField::setDetachWithIME(bool detach) {
    if (textFieldRenderer) textFieldRenderer->setDetachWithIME(detach);
}
bool TextField::getInsertText() const { return textFieldRenderer && textFieldRenderer->getInsertText(); }
void TextField::setInsertText(bool insertText) {
    if (textFieldRenderer) textFieldRenderer->setInsertText(insertText);
}
bool TextField::getDeleteBackward() const { return textFieldRenderer && textFieldRenderer->getDeleteBackward(); }
void TextField::setDeleteBackward(bool deleteBackward) {
    if (textFieldRenderer) textFieldRenderer->setDeleteBackward(deleteBackward);
}

// [SECTION] Events

void TextField::update(float) {
    // Events go out in this fixed order, whichever happened first since the last update.
    if (getAttachWithIME()) {
        sendEvent(EventType::ATTACH_WITH_IME);
        setAttachWithIME(false);
    }
    if (getDetachWithIME()) {
        sendEvent(EventType::DETACH_WITH_IME);
        setDetachWithIME(false);
    }
    // The flag is a plain yes or no, so several insertions between two updates give one
    // INSERT_TEXT event.
    if (getInsertText()) {
        sendEvent(EventType::INSERT_TEXT);
        setInsertText(false);
        textFieldRendererAdaptDirty = true;
        // Typed characters go straight to the renderer, not through setString, so the widget
        // learns the new size here.
        if (textFieldRenderer) updateContentSizeWithTextureSize(textFieldRenderer->getContentSize());
    }
    if (getDeleteBackward()) {
        sendEvent(EventType::DELETE_BACKWARD);
        setDeleteBackward(false);
        textFieldRendererAdaptDirty = true;
        if (textFieldRenderer) updateContentSizeWithTextureSize(textFieldRenderer->getContentSize());
    }
}

void TextField::sendEvent(EventType type) {
    // A callback may remove the field.
    const RefPtr<Widget> keep(this);
    if (eventCallback) eventCallback(this, type);
    // The second callback gets the same event, with its type as a plain number.
    if (gesEventCallback) gesEventCallback(this, static_cast<int>(type));
}

// [SECTION] Fitting and cloning

void TextField::onSizeChanged() {
    Widget::onSizeChanged();
    textFieldRendererAdaptDirty = true;
}

void TextField::adaptRenderers() {
    if (!textFieldRendererAdaptDirty) return;
    textfieldRendererScaleChangedWithSize();
    textFieldRendererAdaptDirty = false;
}

void TextField::textfieldRendererScaleChangedWithSize() {
    if (!textFieldRenderer) return;
    // With ignoreSize on, the label keeps its own dimensions and the widget follows it. Otherwise
    // the content size becomes the label's box, and no scale is applied in either case.
    if (!ignoreSize) {
        textFieldRenderer->setDimensions(static_cast<unsigned int>(contentSize.width),
                                         static_cast<unsigned int>(contentSize.height));
    }
    textFieldRenderer->setPosition(contentSize.width / 2.0f, contentSize.height / 2.0f);
}

Widget* TextField::createCloneInstance() { return create(); }

void TextField::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<TextField*>(widget);
    if (!model || !model->textFieldRenderer || !textFieldRenderer) return;
    // The text goes in before the limit and password settings; setMaxLength and
    // setPasswordStyleText below set it again under the model's rules.
    setString(model->textFieldRenderer->getString());
    setPlaceHolder(model->getPlaceHolder());
    // The size goes before the name here, because setFontName reads the stored size for a font
    // file: a model at size 32 stores 32 first, and the file is then opened at 32.
    setFontSize(model->fontSize);
    setFontName(model->fontName);
    // Switched on before setMaxLength, whose second pass over the text cuts only when the limit is
    // on.
    setMaxLengthEnabled(model->isMaxLengthEnabled());
    setMaxLength(model->getMaxLength());
    setPasswordEnabled(model->isPasswordEnabled());
    setPasswordStyleText(model->passwordStyleText.c_str());
    // The flags follow the text calls, so the clone ends up with the model's values whatever those
    // calls raised. A flag still pending on the model makes the clone send that event too.
    setAttachWithIME(model->getAttachWithIME());
    setDetachWithIME(model->getDetachWithIME());
    setInsertText(model->getInsertText());
    setDeleteBackward(model->getDeleteBackward());
    // The clone gets copies of both callbacks, and sendEvent passes them the clone itself as the
    // sender.
    eventCallback = model->eventCallback;
    gesEventCallback = model->gesEventCallback;
}

} // namespace ui
} // namespace ge
