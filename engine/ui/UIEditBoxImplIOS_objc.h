// The edit box's platform side: UICustomUITextField (the text field, its text inset from the
// edge) and UIEditBoxImplIOS_objc (owns the field, is its delegate and reports to the engine's
// implementation and the box's delegate and script handler). Main thread.
#pragma once

#include <memory>
#include <string>

#include "platform/host/Geometry.h"
#include "platform/host/Object.h"
#include "platform/host/TextField.h"

namespace ge {
namespace ui {
class EditBoxImplIOS;
} // namespace ui
} // namespace ge

class UICustomUITextField : public host::TextField {
    HOST_DECLARE_CLASS(UICustomUITextField, TextField)
public:
    explicit UICustomUITextField(const host::Rect& frame) : host::TextField(frame) {}

    host::Rect textRectForBounds(const host::Rect& bounds) const override;
    host::Rect editingRectForBounds(const host::Rect& bounds) const override;
};

class UIEditBoxImplIOS_objc : public host::Object, public host::TextFieldDelegate {
    HOST_DECLARE_CLASS(UIEditBoxImplIOS_objc, Object)
public:
    // Null when the text field cannot be made.
    static std::shared_ptr<UIEditBoxImplIOS_objc> initWithFrame(const host::Rect& frame,
                                                                ge::ui::EditBoxImplIOS* editBox);
    UIEditBoxImplIOS_objc(const host::Rect& frame, ge::ui::EditBoxImplIOS* editBox);
    // The field resigns and leaves the view without reporting to the dying box.
    ~UIEditBoxImplIOS_objc() override;

    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance);
    // Keeps the field's size (UIKit points, top-left origin).
    void setPosition(const host::Point& pos);
    // Keeps the field's origin.
    void setContentSize(const host::Size& size);
    void visit() {}
    // Puts the field over the GL view and gives it the keyboard.
    void openKeyboard();
    void closeKeyboard();
    // The next run-loop pass after a second field began while the keyboard was up.
    void animationSelector();

    UICustomUITextField* textField() const { return textField_.get(); }
    ge::ui::EditBoxImplIOS* editBox() const { return editBox_; }
    void setEditBox(ge::ui::EditBoxImplIOS* editBox) { editBox_ = editBox; }
    bool isEditState() const { return editState_; }

    // host::TextFieldDelegate
    bool textFieldShouldBeginEditing(host::TextField& sender) override;
    bool textFieldShouldEndEditing(host::TextField& sender) override;
    bool textFieldShouldReturn(host::TextField& sender) override;
    bool shouldChangeCharactersInRange(host::TextField& sender, host::TextRange range,
                                       const std::string& replacement) override;
    void textFieldDidChangeSelection(host::TextField& sender) override;
    // Tab: the next box of the form takes the keyboard, as a tap on it would.
    void textFieldTabPressed(host::TextField& sender) override;
    // The editing-changed action.
    void textChanged();

private:
    // The box's script handler, when it has one, hears the event as a common script event.
    void sendScriptEvent(const char* name);

    std::shared_ptr<UICustomUITextField> textField_;
    ge::ui::EditBoxImplIOS* editBox_ = nullptr;  // not owned: it owns this controller
    bool editState_ = false;
    int textChangedTarget_ = 0;
};
