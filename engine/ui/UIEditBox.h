// ge::ui::EditBox: a one-line text entry that types into the platform's own text field while
// the keyboard is up and shows engine labels over a nine-slice background the rest of the time.
// The widget keeps the settings and forwards each to its platform implementation. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "base/IMEDelegate.h"
#include "math/Color.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "ui/UIWidget.h"

namespace ge {
namespace ui {

class EditBox;
class EditBoxImpl;
class Scale9Sprite;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* /*editBox*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*editBox*/) {}
    virtual void editBoxTextChanged(EditBox* /*editBox*/, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox* /*editBox*/) {}
};

class EditBox : public Widget, public IMEDelegate {
public:
    // The numbers are what scripts pass.
    enum class KeyboardReturnType : int32_t { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4 };
    enum class InputMode : int32_t {
        ANY = 0,
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6,
    };
    enum class InputFlag : int32_t {
        PASSWORD = 0,
        SENSITIVE = 1,
        INITIAL_CAPS_WORD = 2,
        INITIAL_CAPS_SENTENCE = 3,
        INITIAL_CAPS_ALL_CHARACTERS = 4,
    };

    // Only the normal background is used; the other two are accepted for callers that pass them.
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite = nullptr,
                           Scale9Sprite* disabledSprite = nullptr);
    // The background from a sprite-frame name (PLIST) or an image file (LOCAL).
    static EditBox* create(const Size& size, const std::string& normalSprite,
                           TextureResType texType = TextureResType::LOCAL);

    ~EditBox() override;

    // A missing background leaves the box without one; it still takes text.
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);
    bool initWithSizeAndBackgroundSprite(const Size& size, const std::string& normalSprite,
                                         TextureResType texType = TextureResType::LOCAL);

    // Not retained.
    void setDelegate(EditBoxDelegate* delegate);
    EditBoxDelegate* getDelegate() const { return delegate; }

    // Script function ids for the "began", "ended", "return" and "changed" events; the previous
    // one is released through the script engine.
    void registerScriptEditBoxHandler(int handler);
    void unregisterScriptEditBoxHandler();
    int getScriptEditBoxHandler() const { return scriptEditBoxHandler; }

    // Null is ignored. UTF-8.
    void setText(const char* text);
    // Never null: "" without an implementation.
    const char* getText() const;

    // A font change waits until both its name and its size were given.
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    void setFontSize(int fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    // Null is ignored.
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return placeHolder.c_str(); }

    void setInputMode(InputMode inputMode);
    void setInputFlag(InputFlag inputFlag);
    // Negative means no limit; 0 before any call although nothing is limited then.
    void setMaxLength(int maxLength);
    int getMaxLength() const { return maxLength; }
    void setReturnType(KeyboardReturnType returnType);

    // The widget's own touch callback: a touch that ends on the box opens the keyboard.
    void touchDownAction(Ref* sender, TouchEventType controlEvent);
    // The box Tab goes on to: the next, in reading order (rows from the top, each from the
    // left, round to the first), of the boxes a person can reach under the nearest parent
    // that holds another, below the scene (a dialog's boxes are a form apart from the screen
    // under it); null when the box is alone.
    EditBox* nextInForm();

    // [SECTION] Node overrides
    using Widget::setPosition;
    void setPosition(const Vec2& pos) override;
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override;

    // [SECTION] Keyboard (every edit box hears these, not only the edited one)
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

    EditBoxImpl* getImpl() const { return editBoxImpl; }
    Scale9Sprite* getBackgroundSprite() const { return backgroundSprite; }
    float getAdjustHeight() const { return adjustHeight; }

    // Public for scripts' new; create() is the usual way in.
    EditBox() = default;

protected:
    void adaptRenderers() override;
    void updatePosition(float dt);

    EditBoxImpl* editBoxImpl = nullptr;   // owned
    EditBoxDelegate* delegate = nullptr;  // not owned
    Scale9Sprite* backgroundSprite = nullptr;  // a protected child; may be null
    std::string placeHolder;
    std::string fontName;
    std::string placeholderFontName;
    int fontSize = -1;
    int placeholderFontSize = -1;
    int maxLength = 0;
    float adjustHeight = 0.0f;
    int scriptEditBoxHandler = 0;
};

} // namespace ui
} // namespace ge
