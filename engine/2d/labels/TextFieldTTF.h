// ge::TextFieldTTF: a label the user types into through the IME dispatcher, showing a placeholder
// while empty and bullets in secure mode; ge::TextFieldDelegate vetoes its steps. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "2d/labels/Label.h"
#include "base/IMEDelegate.h"
#include "math/Color.h"

namespace ge {

class Mat4;
class Renderer;
class TextFieldTTF;

// Each hook answers true to take the step over (or forbid it); the field then does nothing more.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* /*sender*/) { return false; }
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* /*sender*/) { return false; }
    // text: UTF-8 bytes, not terminated.
    virtual bool onTextFieldInsertText(TextFieldTTF* /*sender*/, const char* /*text*/, size_t /*len*/) {
        return false;
    }
    // delText: the last bytes of the input, those about to go.
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* /*sender*/, const char* /*delText*/, size_t /*len*/) {
        return false;
    }
    virtual bool onVisit(TextFieldTTF* /*sender*/, Renderer* /*renderer*/, const Mat4& /*transform*/,
                         uint32_t /*flags*/) {
        return false;
    }
};

class TextFieldTTF : public Label, public IMEDelegate {
public:
    // An empty system-font label, registered with the IME dispatcher until destroyed.
    TextFieldTTF();
    ~TextFieldTTF() override;

    // Autoreleased; never null short of memory.
    static TextFieldTTF* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    // Always true.
    bool initWithPlaceHolder(const std::string& placeholder, const std::string& fontName, float fontSize);

    // Not retained.
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    TextFieldDelegate* getDelegate() const { return delegate_; }

    // Characters (not bytes) of the input text.
    int getCharCount() const { return charCount; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Label::visit;

    // The input text: never the placeholder or the bullets.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return inputText; }
    // Kept for the input; the label shows it only while there is input.
    void setTextColor(const Color4B& color) override;

    // True when the dispatcher made this field the holder; the keyboard comes up when there is a
    // GL view.
    bool attachWithIME() override;
    bool detachWithIME() override;

    virtual const Color4B& getPlaceHolderColor() const { return placeHolderColor; }
    virtual void setPlaceHolderColor(const Color3B& color);
    virtual void setPlaceHolderColor(const Color4B& color);
    virtual void setPlaceHolder(const std::string& text);
    virtual const std::string& getPlaceHolder() const { return placeHolder; }
    // One bullet per byte of the input.
    virtual void setSecureTextEntry(bool value);
    virtual bool isSecureTextEntry() const { return secureTextEntry; }

    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    // A newline ends the input: what follows it is dropped and the field detaches.
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;
    const std::string& getContentText() override { return inputText; }

protected:
    TextFieldDelegate* delegate_ = nullptr;
    int charCount = 0;
    std::string inputText;
    std::string placeHolder;
    Color4B placeHolderColor = Color4B(127, 127, 127, 255);
    Color4B inputTextColor = Color4B(255, 255, 255, 255);
    bool secureTextEntry = false;

private:
    void showPlaceHolder();
};

} // namespace ge
