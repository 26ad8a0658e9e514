// ge::TextFieldTTF: IME attach and detach, insertion up to a newline, backward deletion by UTF-8
// character, placeholder and secure display. Main thread only.
#include "2d/labels/TextFieldTTF.h"

#include <new>

#include "base/Director.h"
#include "platform/GLView.h"

namespace ge {

namespace {

// Bytes that start a UTF-8 character (the top two bits are not 10).
int textFieldCountChars(const char* text, size_t len) {
    int n = 0;
    for (size_t i = 0; i < len; ++i) {
        // For the two bytes C3 A9 of one accented letter, C3 masks to C0 and is counted, while A9
        // masks to 80 and is not, which gives 1.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
    }
    return n;
}

bool textFieldIsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

const char kTextFieldBullet[] = "\xE2\x80\xA2";  // U+2022

void textFieldSetKeyboard(bool open) {
    if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(open);
}

} // namespace

TextFieldTTF::TextFieldTTF() = default;

TextFieldTTF::~TextFieldTTF() = default;

TextFieldTTF* TextFieldTTF::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    auto* field = new (std::nothrow) TextFieldTTF();
    if (!field) return nullptr;
    field->initWithPlaceHolder(placeholder, fontName, fontSize);
    field->autorelease();
    return field;
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                       float fontSize) {
    placeHolder = placeholder;
    setSystemFontName(fontName);
    setSystemFontSize(fontSize);
    // The Label versions are called by name because this class's own setters would store the
    // placeholder and its colour as the user's input.
    Label::setTextColor(placeHolderColor);
    Label::setString(placeHolder);
    return true;
}

void TextFieldTTF::showPlaceHolder() {
    Label::setTextColor(placeHolderColor);
    Label::setString(placeHolder);
}

// [SECTION] IME

bool TextFieldTTF::attachWithIME() {
    const bool attached = IMEDelegate::attachWithIME();
    // The keyboard follows the dispatcher's answer, so a refused attach leaves it as it was;
    // detaching works the same way.
    if (attached) textFieldSetKeyboard(true);
    return attached;
}

bool TextFieldTTF::detachWithIME() {
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) textFieldSetKeyboard(false);
    return detached;
}

bool TextFieldTTF::canAttachWithIME() {
    // The delegate answers true to forbid the step, hence the negation; without a delegate the
    // step is allowed.
    return !delegate_ || !delegate_->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME() {
    return !delegate_ || !delegate_->onTextFieldDetachWithIME(this);
}

// For "ab\ncd" the delegate is offered "ab" and, if it declines, the text is appended. The newline
// is then offered on its own, and if that is declined too the field detaches. A lone newline skips
// the first part, as no length is left before it.
void TextFieldTTF::insertText(const char* text, size_t len) {
    if (!text) return;
    std::string insert(text, len);
    const size_t newline = insert.find('\n');
    if (newline != std::string::npos) {
        len = newline;
        insert.erase(newline);
    }
    if (len > 0) {
        // A claimed insertion also swallows the newline that ended it.
        if (delegate_ && delegate_->onTextFieldInsertText(this, insert.c_str(), len)) return;
        charCount += textFieldCountChars(insert.data(), len);
        // Going through setString also rebuilds the bullets and replaces the placeholder's colour
        // when this is the first input.
        setString(inputText + insert);
    }
    if (newline == std::string::npos) return;
    if (delegate_ && delegate_->onTextFieldInsertText(this, "\n", 1)) return;
    detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    const size_t size = inputText.size();
    if (size == 0) return;
    // The length grows from the end until it reaches a byte that starts a character. For the bytes
    // 61 C3 A9 it stops at C3 with length 2, which leaves 61.
    size_t deleteLen = 1;
    while (deleteLen < size && textFieldIsContinuation(inputText[size - deleteLen])) ++deleteLen;
    // Only continuation bytes: no character start to find, so one byte goes per backspace.
    if (textFieldIsContinuation(inputText[size - deleteLen])) deleteLen = 1;

    // The delegate is asked before anything changes, because the pointer it gets leads into
    // inputText itself.
    if (delegate_ && delegate_->onTextFieldDeleteBackward(this, inputText.data() + size - deleteLen, deleteLen)) {
        return;
    }
    if (size <= deleteLen) {
        inputText.clear();
        charCount = 0;
        showPlaceHolder();
        return;
    }
    setString(inputText.substr(0, size - deleteLen));
}

// [SECTION] Display

void TextFieldTTF::setString(const std::string& text) {
    std::string display;
    if (!text.empty()) {
        // text may be inputText itself, as it is when setSecureTextEntry calls; assigning a string
        // to itself leaves it unchanged.
        inputText = text;
        if (secureTextEntry) {
            // A bullet takes three bytes in UTF-8.
            display.reserve(inputText.size() * 3);
            for (size_t i = 0; i < inputText.size(); ++i) display += kTextFieldBullet;
        } else {
            display = inputText;
        }
    } else {
        inputText.clear();
    }
    if (inputText.empty()) {
        showPlaceHolder();
    } else {
        Label::setTextColor(inputTextColor);
        Label::setString(display);
    }
    charCount = textFieldCountChars(inputText.data(), inputText.size());
}

void TextFieldTTF::setTextColor(const Color4B& color) {
    inputTextColor = color;
    if (!inputText.empty()) Label::setTextColor(inputTextColor);
}

void TextFieldTTF::setPlaceHolderColor(const Color3B& color) {
    placeHolderColor = Color4B(color.r, color.g, color.b, 255);
    if (inputText.empty()) Label::setTextColor(placeHolderColor);
}

void TextFieldTTF::setPlaceHolderColor(const Color4B& color) {
    placeHolderColor = color;
    if (inputText.empty()) Label::setTextColor(placeHolderColor);
}

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    placeHolder = text;
    if (inputText.empty()) showPlaceHolder();
}

void TextFieldTTF::setSecureTextEntry(bool value) {
    if (secureTextEntry == value) return;
    secureTextEntry = value;
    // The input stays the same; setting it again only rebuilds what the label shows.
    setString(inputText);
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A true answer replaces the label's whole visit, so nothing is drawn here unless the delegate
    // draws it.
    if (delegate_ && delegate_->onVisit(this, renderer, parentTransform, parentFlags)) return;
    Label::visit(renderer, parentTransform, parentFlags);
}

} // namespace ge
