// ge::ui::TextField: the single-line text input widget, and ge::ui::UIGETextField, its inner
// text input label (its own delegate) with a length limit in characters and a password mode.
// IME hooks only raise flags; the widget's per-frame update turns them into events on the next
// frame. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "2d/labels/TextFieldTTF.h"
#include "base/TextAlignment.h"
#include "math/Color.h"
#include "math/Size.h"
#include "ui/UIWidget.h"

namespace ge {
namespace ui {

class UIGETextField : public TextFieldTTF, public TextFieldDelegate {
public:
    // Null when initialisation fails; an empty placeholder keeps the field's own (none).
    static UIGETextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);

    UIGETextField() = default;
    ~UIGETextField() override;

    void onEnter() override;

    bool onTextFieldAttachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(TextFieldTTF* sender) override;
    bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t len) override;
    bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* delText, size_t len) override;
    bool onVisit(TextFieldTTF* sender, Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Cut to the length limit at a character boundary before the field sees it.
    void insertText(const char* text, size_t len) override;
    void deleteBackward() override;

    // Opens the keyboard for this field, for screens that focus it from code.
    void attachToIME();

    // Plain stores: the text already shown is not redrawn.
    void setMaxLengthEnabled(bool enable) { maxLengthEnabled = enable; }
    bool isMaxLengthEnabled() const { return maxLengthEnabled; }
    void setMaxLength(int length) { maxLength = length; }
    int getMaxLength() const { return maxLength; }
    void setPasswordEnabled(bool enable) { passwordEnabled = enable; }
    bool isPasswordEnabled() const { return passwordEnabled; }
    // One printable ASCII character (33 to 126); anything else is ignored.
    void setPasswordStyleText(const std::string& styleText);
    const std::string& getPasswordStyleText() const { return passwordStyleText; }
    // Shows the style character once per character of text (up to the limit); the input stays.
    void setPasswordText(const std::string& text);

    void setAttachWithIME(bool attach) { attachWithIMEFlag = attach; }
    bool getAttachWithIME() const { return attachWithIMEFlag; }
    void setDetachWithIME(bool detach) { detachWithIMEFlag = detach; }
    bool getDetachWithIME() const { return detachWithIMEFlag; }
    void setInsertText(bool insert) { insertTextFlag = insert; }
    bool getInsertText() const { return insertTextFlag; }
    void setDeleteBackward(bool deleteBackward_) { deleteBackwardFlag = deleteBackward_; }
    bool getDeleteBackward() const { return deleteBackwardFlag; }

protected:
    bool maxLengthEnabled = false;
    int32_t maxLength = 0;
    bool passwordEnabled = false;
    std::string passwordStyleText = "*";
    bool attachWithIMEFlag = false;
    bool detachWithIMEFlag = false;
    bool insertTextFlag = false;
    bool deleteBackwardFlag = false;
};

class TextField : public Widget {
public:
    enum class EventType : int32_t { ATTACH_WITH_IME = 0, DETACH_WITH_IME = 1, INSERT_TEXT = 2, DELETE_BACKWARD = 3 };
    using ccTextFieldCallback = std::function<void(Ref*, EventType)>;
    enum class Type : int32_t { SYSTEM = 0, TTF = 1 };

    static TextField* create();
    // Null when initialisation fails.
    static TextField* create(const std::string& placeholder, const std::string& fontName, int fontSize);
    static Ref* createInstance();

    ~TextField() override;

    bool init() override;

    // A custom hit rectangle in node space, used while the touch area is enabled.
    void setTouchSize(const Size& size);
    Size getTouchSize() const { return Size(touchWidth, touchHeight); }
    void setTouchAreaEnabled(bool enable) { useTouchArea = enable; }
    bool hitTest(const Vec2& worldPoint) override;

    void setPlaceHolder(const std::string& value);
    const std::string& getPlaceHolder() const;
    const Color4B& getPlaceHolderColor() const;
    void setPlaceHolderColor(const Color3B& color);
    void setPlaceHolderColor(const Color4B& color);
    void setTextColor(const Color4B& textColor);

    void setFontSize(int size);
    int getFontSize() const { return fontSize; }
    // An existing file is taken as a TrueType font at the stored size; anything else is a
    // system font name.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return fontName; }

    // Closes the keyboard when this field holds it.
    virtual void didNotSelectSelf();

    // Cut to the length limit; in password mode the text is typed in anew (an insert event
    // follows next frame).
    void setString(const std::string& text);
    const std::string& getString() const;
    // Characters the renderer shows (the placeholder while empty, the password characters).
    int getStringLength() const;

    bool onTouchBegan(Touch* touch, Event* event) override;

    void setMaxLengthEnabled(bool enable);
    bool isMaxLengthEnabled() const;
    // Also cuts the present text to the new limit.
    void setMaxLength(int length);
    int getMaxLength() const;
    void setPasswordEnabled(bool enable);
    bool isPasswordEnabled() const;
    void setPasswordStyleText(const char* styleText);
    // What was last passed, even when the renderer refused it.
    const char* getPasswordStyleText() const { return passwordStyleText.c_str(); }

    void update(float dt) override;

    bool getAttachWithIME() const;
    void setAttachWithIME(bool attach);
    bool getDetachWithIME() const;
    void setDetachWithIME(bool detach);
    bool getInsertText() const;
    void setInsertText(bool insertText);
    bool getDeleteBackward() const;
    void setDeleteBackward(bool deleteBackward);

    void addEventListener(const ccTextFieldCallback& callback) { eventCallback = callback; }

    std::string getDescription() const override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    void attachWithIME();
    void onEnter() override;

    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment alignment);
    void setTextVerticalAlignment(TextVAlignment alignment);

    UIGETextField* getTextFieldRenderer() const { return textFieldRenderer; }

    // Public for scripts' new; create() is the usual way in.
    TextField() = default;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void textfieldRendererScaleChangedWithSize();
    // Holds the widget alive around both callbacks.
    void sendEvent(EventType type);

    UIGETextField* textFieldRenderer = nullptr;  // a protected child
    float touchWidth = 0.0f;
    float touchHeight = 0.0f;
    bool useTouchArea = false;
    ccTextFieldCallback eventCallback;
    std::string passwordStyleText;
    bool textFieldRendererAdaptDirty = true;
    std::string fontName = "Thonburi";
    int32_t fontSize = 10;
    Type fontType = Type::SYSTEM;
};

} // namespace ui
} // namespace ge
