// host::TextField: a one-line text control. While first responder it takes what the keyboard
// types, asking its delegate before it begins and ends editing, before every change (with the
// range and replacement in UTF-16 units) and on the return key, and telling the targets of
// editing-changed after each change. Main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/Font.h"
#include "platform/host/TextInput.h"
#include "platform/host/View.h"

namespace host {

class TextField;

struct TextRange {
    size_t location = 0;   // UTF-16 code units
    size_t length = 0;
};

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual bool textFieldShouldEndEditing(TextField&) { return true; }
    virtual bool textFieldShouldReturn(TextField&) { return true; }
    virtual bool shouldChangeCharactersInRange(TextField&, TextRange, const std::string& /*replacement*/) {
        return true;
    }
    // The caret or selection moved without the text changing.
    virtual void textFieldDidChangeSelection(TextField&) {}
    // Tab was pressed in the field.
    virtual void textFieldTabPressed(TextField&) {}
};

class TextField : public View, public TextInput {
    HOST_DECLARE_CLASS(TextField, View)
public:
    // The control event bit of editing-changed.
    static constexpr unsigned kEditingChanged = 0x20000;

    explicit TextField(const Rect& frame = Rect());

    const std::string& text() const { return text_; }
    // Replaces the text and puts the caret at its end (no delegate call, no action).
    void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& text) { placeholder_ = text; }
    const Font& font() const { return font_; }
    void setFont(const Font& font) { font_ = font; }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; }
    bool isBackgroundClear() const { return backgroundClear_; }
    void setBackgroundClear(bool clear) { backgroundClear_ = clear; }
    int borderStyle() const { return borderStyle_; }
    void setBorderStyle(int style) { borderStyle_ = style; }
    int contentVerticalAlignment() const { return verticalAlignment_; }
    void setContentVerticalAlignment(int alignment) { verticalAlignment_ = alignment; }

    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool on) { secure_ = on; }
    int keyboardType() const { return keyboardType_; }
    void setKeyboardType(int type) { keyboardType_ = type; }
    int autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(int type) { autocorrection_ = type; }
    int autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(int type) { autocapitalization_ = type; }
    int returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(int type) { returnKeyType_ = type; }

    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }   // not retained
    // Targets for control events (only kEditingChanged is sent).
    int addTarget(std::function<void()> action, unsigned events);
    void removeTarget(int id);

    // The selection the next typing replaces (UTF-16 units); an empty one is the caret.
    // Setting it tells the delegate when it moved.
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);
    bool isEditing() const { return editing_; }

    // The rectangle the text is drawn in; the whole bounds unless a subclass insets it.
    virtual Rect textRectForBounds(const Rect& bounds) const { return bounds; }
    virtual Rect editingRectForBounds(const Rect& bounds) const { return bounds; }

    bool canBecomeFirstResponder() override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    bool hasText() override { return !text_.empty(); }
    void insertText(const std::string& text) override;
    void pasteText(const std::string& text) override;
    void deleteBackward() override;
    void setMarkedText(const std::string& text) override { marked_ = text; }
    void unmarkText() override;
    void returnKeyPressed() override;
    // Left and Right step over a whole character; a selection collapses to its side.
    void moveCaret(CaretMove move) override;
    void deleteForward() override;
    void tabPressed() override;

    // Length of a UTF-8 text in UTF-16 code units.
    static size_t utf16Length(const std::string& text);

private:
    // Replaces range (UTF-16 units) by text when the delegate agrees; true when it did.
    bool replace(TextRange range, const std::string& text);
    void sendEditingChanged();
    size_t unitsOfCharacterBefore(size_t location) const;
    size_t unitsOfCharacterAfter(size_t location) const;

    std::string text_;
    std::string placeholder_;
    Font font_ = Font::systemFontOfSize(17);
    Color textColor_;
    bool backgroundClear_ = false;
    int borderStyle_ = 0;
    int verticalAlignment_ = 0;
    bool secure_ = false;
    int keyboardType_ = 0;
    int autocorrection_ = 0;
    int autocapitalization_ = 0;
    int returnKeyType_ = 0;
    TextFieldDelegate* delegate_ = nullptr;
    struct Target {
        int id;
        unsigned events;
        std::function<void()> action;
    };
    std::vector<Target> targets_;
    int nextTarget_ = 1;
    TextRange selection_;
    bool editing_ = false;
    bool ending_ = false;  // inside the delegate's should-end
    std::optional<std::string> marked_;
};

} // namespace host
