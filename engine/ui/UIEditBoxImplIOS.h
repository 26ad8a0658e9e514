// ge::ui::EditBoxImplIOS: the edit box on the device: a platform text field over the GL view
// while the user types (UIEditBoxImplIOS_objc), two engine labels for the text and the
// placeholder the rest of the time, and the design-to-screen conversions between them.
// Main thread.
#pragma once

#include <memory>
#include <string>

#include "math/Size.h"
#include "math/Vec2.h"
#include "ui/UIEditBoxImpl.h"

class UIEditBoxImplIOS_objc;

namespace ge {

class Label;
class LayerColor;
class Node;

namespace ui {

class EditBoxImplIOS : public EditBoxImpl {
public:
    explicit EditBoxImplIOS(EditBox* editBox);
    ~EditBoxImplIOS() override;

    bool initWithSize(const Size& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const Color3B& color) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color3B& color) override;
    void setInputMode(EditBox::InputMode inputMode) override;
    void setInputFlag(EditBox::InputFlag inputFlag) override;
    void setMaxLength(int maxLength) override { maxTextLength = maxLength; }
    int getMaxLength() override { return maxTextLength; }
    void setReturnType(EditBox::KeyboardReturnType returnType) override;
    bool isEditing() override;
    void setText(const char* text) override;
    const char* getText() override;
    void setPlaceHolder(const char* text) override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2& pos) override;
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void updatePosition(float dt) override;
    void visit() override;
    void onEnter() override;

    // From the controller: after the text field's editing ended or the text was set.
    virtual void refreshInactiveText();
    virtual void onEndEditing();

    UIEditBoxImplIOS_objc* getSystemControl() const { return systemControl.get(); }
    Label* getTextLabel() const { return label; }
    Label* getPlaceholderLabel() const { return labelPlaceHolder; }
    Node* getCaret() const;
    // While the field is edited: its text as typed (dots in a password box) in the text label,
    // the placeholder while it is empty, and the caret at the insertion point. The host's
    // field takes the keys but is not drawn: these are what a person sees.
    void refreshEditingText();

private:
    void initInactiveLabels(const Size& size);
    void setInactiveText(const char* text);
    void adjustTextFieldPosition();
    // The text as the label shows it: dots for a password.
    std::string shownText(const std::string& text) const;

    // Children of the edit box, held too: a script may take the box's children away.
    RefPtr<Label> label;
    RefPtr<Label> labelPlaceHolder;
    RefPtr<LayerColor> caret;
    RefPtr<Label> measure;  // not in the tree: the width of the text before the caret
    Size contentSize;
    Vec2 position;
    Vec2 anchorPoint = Vec2(0.5f, 0.5f);
    std::shared_ptr<UIEditBoxImplIOS_objc> systemControl;
    int maxTextLength = -1;  // negative: no limit
    std::string textCache;   // what getText last returned
};

} // namespace ui
} // namespace ge
