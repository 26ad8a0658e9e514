// The edit box's text field and its controller: the field's delegate messages become the
// edit box delegate's calls and the script handler's events. Main thread.
#include "ui/UIEditBoxImplIOS_objc.h"

#include <cstdint>

#include "base/Director.h"
#include "base/ScriptSupport.h"
#include "platform/GEEAGLView.h"
#include "platform/GLView.h"
#include "platform/host/Font.h"
#include "platform/host/RunLoop.h"
#include "ui/UIEditBox.h"
#include "ui/UIEditBoxImplIOS.h"

namespace {

// Points between the field's edge and its text, in design points.
constexpr double kEditBoxObjcTextInset = 5.0;

// Null without a director or a view; callers then fall back to neutral scales or skip the view's
// part.
ge::GLView* editBoxObjcGLView() {
    ge::Director* director = ge::Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

GEEAGLView* editBoxObjcEAGLView() {
    ge::GLView* glview = editBoxObjcGLView();
    return glview ? glview->getEAGLView() : nullptr;
}

// Keeps the box alive while its delegate or script runs, either of which may drop it, and
// until the end of the frame, as the text field's own call is still on the stack then.
class EditBoxObjcHold {
public:
    explicit EditBoxObjcHold(ge::ui::EditBox* box) : box(box) {
        if (box) box->retain();
    }
    ~EditBoxObjcHold() {
        // Pairs with the retain in the constructor.
        if (box) box->autorelease();
    }
    // A copy would release the box a second time for a single retain.
    EditBoxObjcHold(const EditBoxObjcHold&) = delete;
    EditBoxObjcHold& operator=(const EditBoxObjcHold&) = delete;

private:
    ge::ui::EditBox* box;
};

} // namespace

// [SECTION] Text field

host::Rect UICustomUITextField::textRectForBounds(const host::Rect& bounds) const {
    ge::GLView* glview = editBoxObjcGLView();
    const double scaleX = glview ? glview->getScaleX() : 1.0;
    const double contentScale = glview ? glview->getContentScaleFactor() : 1.0;
    // The horizontal scale serves all four edges: 5 at scaleX 1.5 and contentScale 2 is 3.75
    // points, so a field of 225 by 45 leaves 217.5 by 37.5 for text.
    const double p = kEditBoxObjcTextInset * scaleX / (contentScale > 0.0 ? contentScale : 1.0);
    return host::Rect(bounds.origin.x + p, bounds.origin.y + p, bounds.size.width - 2 * p, bounds.size.height - 2 * p);
}

host::Rect UICustomUITextField::editingRectForBounds(const host::Rect& bounds) const {
    // The same rectangle as at rest, so the text does not shift when editing begins.
    return textRectForBounds(bounds);
}

// [SECTION] Controller

std::shared_ptr<UIEditBoxImplIOS_objc> UIEditBoxImplIOS_objc::initWithFrame(const host::Rect& frame,
                                                                          ge::ui::EditBoxImplIOS* editBox) {
    // Shared ownership is needed beyond the return value: textFieldShouldBeginEditing takes a weak
    // pointer to the controller for its delayed call.
    auto controller = std::make_shared<UIEditBoxImplIOS_objc>(frame, editBox);
    if (!controller->textField_) return nullptr;
    return controller;
}

UIEditBoxImplIOS_objc::UIEditBoxImplIOS_objc(const host::Rect& frame, ge::ui::EditBoxImplIOS* editBox)
    : textField_(std::make_shared<UICustomUITextField>(frame)), editBox_(editBox) {
    UICustomUITextField& field = *textField_;
    field.setTextColor(host::Color{1, 1, 1, 1});
    // The same two thirds that initInactiveLabels uses, here in points, until setFont replaces it.
    field.setFont(host::Font::systemFontOfSize(frame.size.height * 2 / 3));
    field.setContentVerticalAlignment(0);
    field.setBackgroundClear(true);
    field.setBorderStyle(0);
    field.setDelegate(this);
    // EditBoxImplIOS reads this flag to tell a resting box from an edited one, so it must start as
    // hidden.
    field.setHidden(true);
    field.setReturnKeyType(0);
    // The callback holds a plain pointer to this controller; the number is kept so that the
    // destructor can remove it.
    textChangedTarget_ = field.addTarget([this] { textChanged(); }, host::TextField::kEditingChanged);
}

UIEditBoxImplIOS_objc::~UIEditBoxImplIOS_objc() {
    if (!textField_) return;
    // The box is going: its delegate and script hear nothing from this last resign.
    textField_->setDelegate(nullptr);
    textField_->removeTarget(textChangedTarget_);
    // Only after the delegate and the target are gone, so that resigning cannot call back into a
    // box being destroyed.
    textField_->resignFirstResponder();
    textField_->removeFromSuperview();
    textField_.reset();
}

void UIEditBoxImplIOS_objc::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) {
    if (GEEAGLView* eaglview = editBoxObjcEAGLView()) eaglview->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void UIEditBoxImplIOS_objc::setPosition(const host::Point& pos) {
    host::Rect frame = textField_->frame();
    frame.origin = pos;
    textField_->setFrame(frame);
}

void UIEditBoxImplIOS_objc::setContentSize(const host::Size& size) {
    host::Rect frame = textField_->frame();
    frame.size = size;
    textField_->setFrame(frame);
}

void UIEditBoxImplIOS_objc::openKeyboard() {
    // Into the view first: a field outside a window cannot become first responder.
    if (GEEAGLView* eaglview = editBoxObjcEAGLView()) eaglview->addSubview(textField_);
    textField_->becomeFirstResponder();
}

void UIEditBoxImplIOS_objc::closeKeyboard() {
    // Resigning comes before removal, so the end-of-editing messages run while the field is still
    // in the view.
    textField_->resignFirstResponder();
    textField_->removeFromSuperview();
}

void UIEditBoxImplIOS_objc::animationSelector() {
    if (GEEAGLView* eaglview = editBoxObjcEAGLView()) eaglview->doAnimationWhenAnotherEditBeClicked();
}

void UIEditBoxImplIOS_objc::sendScriptEvent(const char* name) {
    ge::ui::EditBox* box = editBox_ ? editBox_->getEditBox() : nullptr;
    if (!box) return;
    // Looked up for each event, so a handler removed during "ended" does not get the "return" that
    // follows.
    const int handler = box->getScriptEditBoxHandler();
    if (handler == 0) return;
    ge::ScriptEngineProtocol* engine = ge::ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) return;
    // The data and event live on the stack and are valid only until sendEvent returns.
    ge::CommonScriptData data(handler, name, box);
    ge::ScriptEvent event(ge::kCommonEvent, &data);
    engine->sendEvent(&event);
}

bool UIEditBoxImplIOS_objc::textFieldShouldBeginEditing(host::TextField& /*sender*/) {
    // Set before any callback, so a delegate that asks isEditing gets true.
    editState_ = true;
    GEEAGLView* eaglview = editBoxObjcEAGLView();
    if (eaglview && eaglview->isKeyboardShown()) {
        // The keyboard stays up for the new field: every box re-runs its will-show handling.
        std::weak_ptr<UIEditBoxImplIOS_objc> self = sharedAs<UIEditBoxImplIOS_objc>();
        host::RunLoop::main().performAfterDelay(
            [self] {
                // The box may be gone by the next pass; the weak pointer then yields nothing and
                // the call is dropped.
                if (auto controller = self.lock()) controller->animationSelector();
            },
            0.0);
    }
    if (!editBox_) return true;
    ge::ui::EditBox* box = editBox_->getEditBox();
    // The box owns the implementation, so holding it also keeps editBox_ usable after the delegate
    // returns.
    EditBoxObjcHold hold(box);
    if (ge::ui::EditBoxDelegate* delegate = editBox_->getDelegate()) delegate->editBoxEditingDidBegin(box);
    sendScriptEvent("began");
    return true;
}

bool UIEditBoxImplIOS_objc::textFieldShouldEndEditing(host::TextField& /*sender*/) {
    editState_ = false;
    if (!editBox_) return true;
    ge::ui::EditBox* box = editBox_->getEditBox();
    EditBoxObjcHold hold(box);
    // Changes the labels only if the field is already hidden; for one still visible, onEndEditing
    // below does that work.
    editBox_->refreshInactiveText();
    if (ge::ui::EditBoxDelegate* delegate = editBox_->getDelegate()) {
        delegate->editBoxEditingDidEnd(box);
        delegate->editBoxReturn(box);
    }
    sendScriptEvent("ended");
    // Sent whenever editing ends, by whatever route, not just for the return key.
    sendScriptEvent("return");
    // Comes last, so text that the delegate or script set in the calls above is what the label
    // shows.
    editBox_->onEndEditing();
    return true;
}

bool UIEditBoxImplIOS_objc::textFieldShouldReturn(host::TextField& sender) {
    // Resigning leads to textFieldShouldEndEditing, which sends the events; nothing is reported
    // from here.
    if (&sender == textField_.get()) textField_->resignFirstResponder();
    return false;
}

bool UIEditBoxImplIOS_objc::shouldChangeCharactersInRange(host::TextField& sender, host::TextRange range,
                                                          const std::string& replacement) {
    const int maxLength = editBox_ ? editBox_->getMaxLength() : -1;
    if (maxLength < 0) return true;
    // UTF-16 code units, as the field counts them.
    const int64_t current = static_cast<int64_t>(host::TextField::utf16Length(sender.text()));
    // With limit 10, 9 units present, 2 selected and 4 pasted, the result is 11 and the whole
    // paste is refused, not cut. Signed 64-bit values keep the subtraction from wrapping.
    const int64_t length = current - static_cast<int64_t>(range.length) +
                           static_cast<int64_t>(host::TextField::utf16Length(replacement));
    return length <= maxLength;
}

void UIEditBoxImplIOS_objc::textFieldDidChangeSelection(host::TextField& /*sender*/) {
    // Covers caret moves that leave the text unchanged, for which textChanged does not run.
    if (editBox_) editBox_->refreshEditingText();
}

void UIEditBoxImplIOS_objc::textFieldTabPressed(host::TextField& /*sender*/) {
    ge::ui::EditBox* box = editBox_ ? editBox_->getEditBox() : nullptr;
    if (!box) return;
    EditBoxObjcHold hold(box);
    ge::ui::EditBox* next = box->nextInForm();
    // With no next box, this one simply keeps the keyboard.
    if (!next) return;
    // Both boxes are held, since the switch can run the delegates and scripts of either.
    EditBoxObjcHold holdNext(next);
    next->touchDownAction(next, ge::ui::Widget::TouchEventType::ENDED);
}

void UIEditBoxImplIOS_objc::textChanged() {
    if (!editBox_) return;
    // Before the callbacks, so the label already matches the field when they run. A callback that
    // sets other text refreshes it again through setText.
    editBox_->refreshEditingText();
    ge::ui::EditBox* box = editBox_->getEditBox();
    EditBoxObjcHold hold(box);
    if (ge::ui::EditBoxDelegate* delegate = editBox_->getDelegate()) {
        // The pointer is to the implementation's cache: a delegate that sets or reads the box's
        // text overwrites it and must copy it first if it still needs it.
        delegate->editBoxTextChanged(box, editBox_->getText());
    }
    sendScriptEvent("changed");
}
