// ge::ui::EditBoxImpl: what an edit box needs of the platform: the text control, its keyboard
// and the labels shown while nobody types. One per edit box, owned by it. Main thread.
#pragma once

#include "math/Color.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "ui/UIEditBox.h"

namespace ge {
namespace ui {

class EditBoxImpl {
public:
    explicit EditBoxImpl(EditBox* editBox) : editBox(editBox) {}
    virtual ~EditBoxImpl() = default;

    // Sizes are design points.
    virtual bool initWithSize(const Size& size) = 0;
    virtual void setFont(const char* fontName, int fontSize) = 0;
    virtual void setFontColor(const Color3B& color) = 0;
    virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const Color3B& color) = 0;
    virtual void setInputMode(EditBox::InputMode inputMode) = 0;
    virtual void setInputFlag(EditBox::InputFlag inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setReturnType(EditBox::KeyboardReturnType returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    // UTF-8, valid until the next call.
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    // A positive distance slides the view up (edited box only); a negative one brings it home.
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const Vec2& pos) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const Size& size) = 0;
    virtual void setAnchorPoint(const Vec2& anchorPoint) = 0;
    // Re-places the control so it follows the widget when an ancestor moves.
    virtual void updatePosition(float dt) = 0;
    virtual void visit() = 0;
    virtual void onEnter() = 0;

    void setDelegate(EditBoxDelegate* d) { delegate = d; }
    EditBoxDelegate* getDelegate() const { return delegate; }
    EditBox* getEditBox() const { return editBox; }

protected:
    EditBoxDelegate* delegate = nullptr;  // not owned
    EditBox* editBox;  // not held: the box that owns and deletes this implementation
};

// The implementation for this platform.
EditBoxImpl* createPlatformEditBoxImpl(EditBox* editBox);

} // namespace ui
} // namespace ge
