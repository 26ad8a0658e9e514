// ge::ui::CheckBox: the five images loaded and fitted, the toggle and its event. Main thread only.
#include "ui/UICheckBox.h"

#include <new>

#include "2d/sprites/Sprite.h"
#include "base/ObjectFactory.h"

namespace ge {
namespace ui {

namespace {
// Editor-file readers make check boxes by class name.
const ObjectFactory::TypeInfo checkBoxTypeInfoForFactory("CheckBox", &CheckBox::createInstance);

// All five sprites share one order value, so what tells them apart is the order in which
// initRenderer adds them: each cross comes after its box.
constexpr int32_t kCheckBoxRendererZ = -1;
constexpr int32_t kCheckBoxRendererTag = -1;

// These values index fileNames, textureTypes and rendererAdaptDirty, and also the local sprite
// arrays in loadInto and adaptRenderers. Changing the order here means changing both of those
// arrays to match.
enum CheckBoxRendererIndex : int { kBoxIndex = 0, kBoxSelectedIndex, kCrossIndex, kBoxDisabledIndex, kCrossDisabledIndex };
} // namespace

CheckBox::CheckBox() { setTouchEnabled(true); }

CheckBox::~CheckBox() {
    checkBoxEventListener = nullptr;
    checkBoxEventSelector = nullptr;
}

CheckBox* CheckBox::create() {
    auto* box = new (std::nothrow) CheckBox();
    if (box && box->init()) {
        box->autorelease();
        return box;
    }
    // One path serves both failures: deleting null does nothing when the allocation failed, and a
    // box whose init failed is not yet autoreleased.
    delete box;
    return nullptr;
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType texType) {
    auto* box = new (std::nothrow) CheckBox();
    if (box && box->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

Ref* CheckBox::createInstance() { return create(); }

bool CheckBox::init() {
    if (!Widget::init()) return false;
    // Initialising leaves the box unselected with its cross hidden, and sends no event for it.
    if (selected) {
        selected = false;
        if (frontCrossRenderer) frontCrossRenderer->setVisible(false);
    }
    return true;
}

bool CheckBox::init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                    const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                    TextureResType texType) {
    // Goes through the plain init first, so the base is set up and the state reset before any
    // image is loaded.
    if (!init()) return false;
    loadTextures(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType);
    return true;
}

std::string CheckBox::getDescription() const { return "CheckBox"; }

void CheckBox::initRenderer() {
    backGroundBoxRenderer = Sprite::create();
    backGroundSelectedBoxRenderer = Sprite::create();
    frontCrossRenderer = Sprite::create();
    backGroundBoxDisabledRenderer = Sprite::create();
    frontCrossDisabledRenderer = Sprite::create();
    for (Sprite* renderer : {backGroundBoxRenderer, backGroundSelectedBoxRenderer, frontCrossRenderer,
                             backGroundBoxDisabledRenderer, frontCrossDisabledRenderer}) {
        if (renderer) addProtectedChild(renderer, kCheckBoxRendererZ, kCheckBoxRendererTag);
    }
}

// [SECTION] Images

bool CheckBox::loadInto(int index, const std::string& name, TextureResType texType) {
    // Returns true only when a new image was taken, which the callers use to decide whether a new
    // fit is due. The index must be one of the enum's values; it is not checked.
    if (name.empty()) return false;
    if (fileNames[index] == name && textureTypes[index] == texType) return false;
    Sprite* renderers[kRendererCount] = {backGroundBoxRenderer, backGroundSelectedBoxRenderer, frontCrossRenderer,
                                         backGroundBoxDisabledRenderer, frontCrossDisabledRenderer};
    // Name and type are recorded even when the sprite is missing, since copySpecialProperties
    // reads them to load a clone.
    fileNames[index] = name;
    textureTypes[index] = texType;
    if (Sprite* renderer = renderers[index]) {
        switch (texType) {
            case TextureResType::LOCAL: renderer->setTexture(name); break;
            case TextureResType::PLIST: renderer->setSpriteFrame(name); break;
            default: break;
        }
    }
    updateChildrenDisplayedRGBA();
    return true;
}

void CheckBox::loadTextures(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType) {
    loadTextureBackGround(backGround, texType);
    loadTextureBackGroundSelected(backGroundSelected, texType);
    loadTextureFrontCross(cross, texType);
    loadTextureBackGroundDisabled(backGroundDisabled, texType);
    loadTextureFrontCrossDisabled(frontCrossDisabled, texType);
}

void CheckBox::loadTextureBackGround(const std::string& backGround, TextureResType texType) {
    // The plain background is the one image that sets the box's size, in line with
    // getVirtualRendererSize. The other four loaders only mark their own sprite to be fitted into
    // it.
    if (!loadInto(kBoxIndex, backGround, texType)) return;
    updateContentSizeWithTextureSize(backGroundBoxRenderer ? backGroundBoxRenderer->getContentSize() : Size::ZERO);
    rendererAdaptDirty[kBoxIndex] = true;
}

void CheckBox::loadTextureBackGroundSelected(const std::string& backGroundSelected, TextureResType texType) {
    if (loadInto(kBoxSelectedIndex, backGroundSelected, texType)) rendererAdaptDirty[kBoxSelectedIndex] = true;
}

void CheckBox::loadTextureFrontCross(const std::string& cross, TextureResType texType) {
    if (loadInto(kCrossIndex, cross, texType)) rendererAdaptDirty[kCrossIndex] = true;
}

void CheckBox::loadTextureBackGroundDisabled(const std::string& backGroundDisabled, TextureResType texType) {
    if (loadInto(kBoxDisabledIndex, backGroundDisabled, texType)) rendererAdaptDirty[kBoxDisabledIndex] = true;
}

void CheckBox::loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled, TextureResType texType) {
    if (loadInto(kCrossDisabledIndex, frontCrossDisabled, texType)) rendererAdaptDirty[kCrossDisabledIndex] = true;
}

// The plain background stands for the box in every state, so the reported size does not jump when
// the box is pressed or disabled.
Node* CheckBox::getVirtualRenderer() { return backGroundBoxRenderer; }

Size CheckBox::getVirtualRendererSize() const {
    return backGroundBoxRenderer ? backGroundBoxRenderer->getContentSize() : Size::ZERO;
}

// [SECTION] Fitting

void CheckBox::onSizeChanged() {
    Widget::onSizeChanged();
    // Every sprite's scale and position depend on the box's size, so all five need a new fit;
    // adaptRenderers does it later.
    for (bool& dirty : rendererAdaptDirty) dirty = true;
}

void CheckBox::fitRenderer(Sprite* renderer) {
    if (!renderer) return;
    // A box that follows its content shows each image at its natural size, centred.
    if (ignoreSize) {
        renderer->setScale(1.0f);
    } else {
        const Size textureSize = renderer->getContentSize();
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            // An image without extent would mean a division by zero, so it gets scale 1 and keeps
            // its position.
            return;
        }
        // Each sprite is scaled by its own image size, so images of different sizes cover the same
        // area: in a 60 x 30 box a 30 x 30 image gets 2 and 1, a 60 x 60 one gets 1 and 0.5.
        renderer->setScaleX(contentSize.width / textureSize.width);
        renderer->setScaleY(contentSize.height / textureSize.height);
    }
    renderer->setPosition(Vec2(contentSize.width / 2.0f, contentSize.height / 2.0f));
}

void CheckBox::adaptRenderers() {
    Sprite* renderers[kRendererCount] = {backGroundBoxRenderer, backGroundSelectedBoxRenderer, frontCrossRenderer,
                                         backGroundBoxDisabledRenderer, frontCrossDisabledRenderer};
    for (int i = 0; i < kRendererCount; ++i) {
        // Clearing the flag after the fit means a sprite is fitted once per change, however often
        // this is called.
        if (!rendererAdaptDirty[i]) continue;
        fitRenderer(renderers[i]);
        rendererAdaptDirty[i] = false;
    }
}

// [SECTION] Looks and state

void CheckBox::onPressStateChangedToNormal() {
    if (backGroundBoxRenderer) backGroundBoxRenderer->setVisible(true);
    if (backGroundSelectedBoxRenderer) backGroundSelectedBoxRenderer->setVisible(false);
    if (backGroundBoxDisabledRenderer) backGroundBoxDisabledRenderer->setVisible(false);
    if (frontCrossDisabledRenderer) frontCrossDisabledRenderer->setVisible(false);
    // Only shows the cross and never hides it. Hiding is left to init, setSelected, releaseUpEvent
    // and the disabled look.
    if (selected && frontCrossRenderer) frontCrossRenderer->setVisible(true);
}

// The normal cross is not touched, so a selected box keeps its cross while it is held down.
void CheckBox::onPressStateChangedToPressed() {
    if (backGroundBoxRenderer) backGroundBoxRenderer->setVisible(false);
    if (backGroundSelectedBoxRenderer) backGroundSelectedBoxRenderer->setVisible(true);
    if (backGroundBoxDisabledRenderer) backGroundBoxDisabledRenderer->setVisible(false);
    if (frontCrossDisabledRenderer) frontCrossDisabledRenderer->setVisible(false);
}

void CheckBox::onPressStateChangedToDisabled() {
    if (backGroundBoxRenderer) backGroundBoxRenderer->setVisible(false);
    if (backGroundSelectedBoxRenderer) backGroundSelectedBoxRenderer->setVisible(false);
    if (backGroundBoxDisabledRenderer) backGroundBoxDisabledRenderer->setVisible(true);
    // The normal cross is hidden whatever the state; a selected box shows the disabled cross in
    // its place.
    if (frontCrossRenderer) frontCrossRenderer->setVisible(false);
    if (selected && frontCrossDisabledRenderer) frontCrossDisabledRenderer->setVisible(true);
}

// Changes state and picture without sending an event; only releaseUpEvent tells the listeners.
void CheckBox::setSelected(bool select) {
    if (select == selected) return;
    selected = select;
    if (!bright) {
        // Dimmed, the disabled cross stands for the state; the normal cross stays hidden.
        if (frontCrossDisabledRenderer) frontCrossDisabledRenderer->setVisible(selected);
        // The normal cross needs no change here, because onPressStateChangedToNormal shows it
        // again if the box is selected by then.
        return;
    }
    if (frontCrossRenderer) frontCrossRenderer->setVisible(selected);
}

void CheckBox::releaseUpEvent() {
    // The base handles the release first, while the box still has its old state. The toggle
    // follows, and the event goes out last, so listeners find the new state and cross already in
    // place.
    Widget::releaseUpEvent();
    if (selected) {
        selected = false;
        if (frontCrossRenderer) frontCrossRenderer->setVisible(false);
        dispatchSelectChangedEvent(false);
    } else {
        selected = true;
        if (frontCrossRenderer) frontCrossRenderer->setVisible(true);
        dispatchSelectChangedEvent(true);
    }
}

void CheckBox::addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector) {
    checkBoxEventListener = target;
    checkBoxEventSelector = selector;
}

// Tells up to three receivers in a fixed order: the check box callback, the general one, which
// gets the event as an int, and last the listener with its selector. Each is skipped when not set,
// and setting one does not turn off another.
void CheckBox::dispatchSelectChangedEvent(bool selectedNow) {
    const EventType event = selectedNow ? EventType::SELECTED : EventType::UNSELECTED;
    // A listener may remove the box from its parent.
    const RefPtr<Widget> keep(this);
    if (checkBoxEventCallback) checkBoxEventCallback(this, event);
    if (gesEventCallback) gesEventCallback(this, static_cast<int>(event));
    // The listener is read only now, after both callbacks have run, so one that a callback
    // replaced or cleared is seen as it stands at this point.
    if (Ref* listener = checkBoxEventListener.get(); listener && checkBoxEventSelector)
        (listener->*checkBoxEventSelector)(this, event);
}

// [SECTION] Cloning

Widget* CheckBox::createCloneInstance() { return create(); }

void CheckBox::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<CheckBox*>(widget);
    // A null model or another kind of widget copies nothing.
    if (!model) return;
    // Going through the loaders, instead of copying the names, makes the clone's own sprites load
    // their images and marks them for fitting. Names the model never had are empty and are
    // skipped.
    loadTextureBackGround(model->fileNames[kBoxIndex], model->textureTypes[kBoxIndex]);
    loadTextureBackGroundSelected(model->fileNames[kBoxSelectedIndex], model->textureTypes[kBoxSelectedIndex]);
    loadTextureFrontCross(model->fileNames[kCrossIndex], model->textureTypes[kCrossIndex]);
    loadTextureBackGroundDisabled(model->fileNames[kBoxDisabledIndex], model->textureTypes[kBoxDisabledIndex]);
    loadTextureFrontCrossDisabled(model->fileNames[kCrossDisabledIndex], model->textureTypes[kCrossDisabledIndex]);
    // Sets the clone's state without an event, so copying a selected box does not notify the
    // listeners it is about to share.
    setSelected(model->selected);
    // The clone reports to the same receivers as its model; they can tell the two apart by the
    // sender passed with each event.
    checkBoxEventListener = model->checkBoxEventListener;
    checkBoxEventSelector = model->checkBoxEventSelector;
    checkBoxEventCallback = model->checkBoxEventCallback;
    gesEventCallback = model->gesEventCallback;
}

} // namespace ui
} // namespace ge
