// ge::ui::CheckBox: a two-state widget drawn from up to five images (box, pressed box, cross,
// disabled box, disabled cross); a completed tap toggles it and tells its listeners.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/UIWidget.h"

namespace ge {

class Sprite;

namespace ui {

class CheckBox;

enum class CheckBoxEventType : int32_t { SELECTED = 0, UNSELECTED = 1 };
// The older listener form: a member function of a target object.
using SEL_SelectedStateEvent = void (Ref::*)(Ref*, CheckBoxEventType);
#define checkboxselectedeventselector(_SELECTOR) (::ge::ui::SEL_SelectedStateEvent)(&_SELECTOR)

class CheckBox : public Widget {
public:
    using EventType = CheckBoxEventType;
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();
    ~CheckBox() override;

    bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);

    // Each loader ignores an empty name and a repeat of its last name and kind.
    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);
    // The only loader that sizes the widget.
    void loadTextureBackGround(const std::string& backGround, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& backGroundSelected,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& cross, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& backGroundDisabled,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled,
                                       TextureResType texType = TextureResType::LOCAL);

    // Silent: no listener hears it.
    void setSelected(bool selected);
    bool isSelected() const { return selected; }

    void addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector);
    void addEventListener(const ccCheckBoxCallback& callback) { checkBoxEventCallback = callback; }

    std::string getDescription() const override;
    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;

    // The five renderers in their order, for inspection.
    Sprite* getBackGroundBoxRenderer() const { return backGroundBoxRenderer; }
    Sprite* getBackGroundSelectedBoxRenderer() const { return backGroundSelectedBoxRenderer; }
    Sprite* getFrontCrossRenderer() const { return frontCrossRenderer; }
    Sprite* getBackGroundBoxDisabledRenderer() const { return backGroundBoxDisabledRenderer; }
    Sprite* getFrontCrossDisabledRenderer() const { return frontCrossDisabledRenderer; }

    // Public for scripts' new; create() is the usual way in.
    CheckBox();

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void releaseUpEvent() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Zero selected, one unselected, to the callback, the editor-event callback, the selector.
    void dispatchSelectChangedEvent(bool selectedNow);
    // Stores the name and kind and loads the renderer; false when the load was a repeat.
    bool loadInto(int index, const std::string& name, TextureResType texType);
    void fitRenderer(Sprite* renderer);

    static constexpr int kRendererCount = 5;

    Sprite* backGroundBoxRenderer = nullptr;  // the five are protected children
    Sprite* backGroundSelectedBoxRenderer = nullptr;
    Sprite* frontCrossRenderer = nullptr;
    Sprite* backGroundBoxDisabledRenderer = nullptr;
    Sprite* frontCrossDisabledRenderer = nullptr;
    bool selected = true;
    WeakRef<Ref> checkBoxEventListener;  // the listener may go first; it is then not called
    SEL_SelectedStateEvent checkBoxEventSelector = nullptr;
    ccCheckBoxCallback checkBoxEventCallback;
    TextureResType textureTypes[kRendererCount] = {TextureResType::LOCAL, TextureResType::LOCAL,
                                                   TextureResType::LOCAL, TextureResType::LOCAL,
                                                   TextureResType::LOCAL};
    std::string fileNames[kRendererCount];
    bool rendererAdaptDirty[kRendererCount] = {true, true, true, true, true};
};

} // namespace ui
} // namespace ge
