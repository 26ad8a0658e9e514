// ge::ui::Button: the looks loaded and fitted, the press zoom and the title. Main thread only.
// Sections: Images; Cap insets and nine-slice; Size; Looks; Title; Cloning.
#include "ui/UIButton.h"

#include <new>

#include "2d/actions/ActionTransform.h"
#include "2d/labels/Label.h"
#include "base/FileUtils.h"
#include "base/ObjectFactory.h"
#include "math/Color.h"
#include "ui/UIScale9Sprite.h"

namespace ge {
namespace ui {

namespace {
// Editor-file readers make buttons by class name.
const ObjectFactory::TypeInfo buttonTypeInfoForFactory("Button", &Button::createInstance);

constexpr int32_t kButtonRendererZ = -2;
constexpr int32_t kButtonTitleZ = -1;
constexpr int32_t kButtonRendererTag = -1;
constexpr float kButtonZoomDuration = 0.05f;
const Color3B kButtonPressedGray(166, 166, 166);
} // namespace

Button::Button() { setTouchEnabled(true); }

Button::~Button() = default;

Button* Button::create() {
    auto* button = new (std::nothrow) Button();
    if (!button) return nullptr;
    // Until autorelease is called nothing else owns the button, so a failed init has to delete it
    // here.
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

Button* Button::create(const std::string& normalImage, const std::string& selectedImage,
                       const std::string& disableImage, TextureResType texType) {
    auto* button = new (std::nothrow) Button();
    if (!button) return nullptr;
    if (!button->init(normalImage, selectedImage, disableImage, texType)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

Ref* Button::createInstance() { return create(); }

bool Button::init() { return Widget::init(); }

bool Button::init(const std::string& normalImage, const std::string& selectedImage, const std::string& disableImage,
                  TextureResType texType) {
    // The base init has to succeed before any image is loaded. Image loading itself reports
    // nothing, so a missing or empty image name does not make this init fail.
    if (!Widget::init()) return false;
    loadTextures(normalImage, selectedImage, disableImage, texType);
    return true;
}

std::string Button::getDescription() const { return "Button"; }

void Button::initRenderer() {
    buttonNormalRenderer = Scale9Sprite::create();
    buttonClickedRenderer = Scale9Sprite::create();
    buttonDisabledRenderer = Scale9Sprite::create();
    // The sprites start unsliced to agree with scale9Enabled, which starts false. setScale9Enabled
    // returns early when the flag already has the asked value, so it would not correct a sprite
    // that began in the other mode.
    for (Scale9Sprite* renderer : {buttonNormalRenderer, buttonClickedRenderer, buttonDisabledRenderer}) {
        if (renderer) renderer->setScale9Enabled(false);
    }
    titleRenderer = Label::create();
    if (titleRenderer) titleRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    for (Scale9Sprite* renderer : {buttonNormalRenderer, buttonClickedRenderer, buttonDisabledRenderer}) {
        if (renderer) addProtectedChild(renderer, kButtonRendererZ, kButtonRendererTag);
    }
    if (titleRenderer) addProtectedChild(titleRenderer, kButtonTitleZ, kButtonRendererTag);
}

// [SECTION] Images

void Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType texType) {
    // Each loader skips an empty name on its own, so passing an empty string for one look leaves
    // that look as it was and still loads the others.
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

namespace {
// LOCAL takes the name as an image file, PLIST as the name of a sprite frame. With any other type
// the sprite is left unchanged.
void buttonLoadRenderer(Scale9Sprite* renderer, const std::string& name, Widget::TextureResType type) {
    if (!renderer) return;
    switch (type) {
        case Widget::TextureResType::LOCAL: renderer->initWithFile(name); break;
        case Widget::TextureResType::PLIST: renderer->initWithSpriteFrameName(name); break;
        default: break;
    }
}

Size buttonRendererSize(const Scale9Sprite* renderer) { return renderer ? renderer->getContentSize() : Size::ZERO; }
} // namespace

// Of the three loaders only this one touches the button's size; the pressed and disabled images
// are fitted to whatever size results. Under unifySize the title counts as well, and a sliced
// button then keeps the size it has. The new image is not fitted here: the dirty flag leaves that
// to adaptRenderers.
void Button::loadTextureNormal(const std::string& normal, TextureResType texType) {
    // Both name and type must match for the load to be skipped, so the same name asked for as a
    // file and then as a sprite frame loads again.
    if (normal.empty() || (normal == normalFileName && texType == normalTexType)) return;
    normalFileName = normal;
    normalTexType = texType;
    buttonLoadRenderer(buttonNormalRenderer, normal, texType);
    normalTextureSize = buttonRendererSize(buttonNormalRenderer);
    updateChildrenDisplayedRGBA();
    if (unifySize) {
        if (!scale9Enabled) updateContentSizeWithTextureSize(getNormalSize());
    } else {
        updateContentSizeWithTextureSize(normalTextureSize);
    }
    // From here on getVirtualRendererSize answers with the image's size and no longer falls back
    // to the title's.
    normalTextureLoaded = true;
    normalTextureAdaptDirty = true;
}

void Button::loadTexturePressed(const std::string& selected, TextureResType texType) {
    if (selected.empty() || (selected == clickedFileName && texType == pressedTexType)) return;
    clickedFileName = selected;
    pressedTexType = texType;
    buttonLoadRenderer(buttonClickedRenderer, selected, texType);
    pressedTextureSize = buttonRendererSize(buttonClickedRenderer);
    updateChildrenDisplayedRGBA();
    // This flag picks the path in the press handlers: with it set they swap to the pressed sprite,
    // without it they alter the normal sprite instead.
    pressedTextureLoaded = true;
    pressedTextureAdaptDirty = true;
}

void Button::loadTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (disabled.empty() || (disabled == disabledFileName && texType == disabledTexType)) return;
    disabledFileName = disabled;
    disabledTexType = texType;
    buttonLoadRenderer(buttonDisabledRenderer, disabled, texType);
    disabledTextureSize = buttonRendererSize(buttonDisabledRenderer);
    updateChildrenDisplayedRGBA();
    disabledTextureAdaptDirty = true;
}

// [SECTION] Cap insets and nine-slice

namespace {
// A direction in which the image is smaller than the insets cannot be sliced: it loses them.
Rect buttonInsetsWithin(const Rect& capInsets, const Size& textureSize) {
    // Each direction is judged alone, by the inset's size and not its origin. Insets at (10, 10)
    // of 80 x 30 on a 60 x 40 image become x = 0, width = 0, while y = 10 and height = 30 stay.
    Rect insets = capInsets;
    if (textureSize.width < capInsets.size.width) {
        insets.origin.x = 0.0f;
        insets.size.width = 0.0f;
    }
    if (textureSize.height < capInsets.size.height) {
        insets.origin.y = 0.0f;
        insets.size.height = 0.0f;
    }
    return insets;
}
} // namespace

void Button::setCapInsets(const Rect& capInsets) {
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const Rect& capInsets) {
    // The insets are trimmed against the image loaded now, and the trimmed value is what is
    // stored. Insets set while the image size is still zero are therefore lost, and a later load
    // does not bring them back; load the image first.
    capInsetsNormal = buttonInsetsWithin(capInsets, normalTextureSize);
    if (scale9Enabled && buttonNormalRenderer) buttonNormalRenderer->setCapInsets(capInsetsNormal);
}

void Button::setCapInsetsPressedRenderer(const Rect& capInsets) {
    capInsetsPressed = buttonInsetsWithin(capInsets, pressedTextureSize);
    if (scale9Enabled && buttonClickedRenderer) buttonClickedRenderer->setCapInsets(capInsetsPressed);
}

void Button::setCapInsetsDisabledRenderer(const Rect& capInsets) {
    capInsetsDisabled = buttonInsetsWithin(capInsets, disabledTextureSize);
    if (scale9Enabled && buttonDisabledRenderer) buttonDisabledRenderer->setCapInsets(capInsetsDisabled);
}

// Switches all three sprites together, then reapplies what depends on the mode: the insets, the
// fit and the displayed look.
void Button::setScale9Enabled(bool enabled) {
    if (scale9Enabled == enabled) return;
    scale9Enabled = enabled;
    for (Scale9Sprite* renderer : {buttonNormalRenderer, buttonClickedRenderer, buttonDisabledRenderer}) {
        if (renderer) renderer->setScale9Enabled(enabled);
    }
    adaptIgnoreSizeToScale9(scale9Enabled);
    // The inset setters hand their value to a sprite only while scale9Enabled is true, so insets
    // stored earlier reach the sprites through these calls. They must come after the flag is
    // changed above.
    setCapInsetsNormalRenderer(capInsetsNormal);
    setCapInsetsPressedRenderer(capInsetsPressed);
    setCapInsetsDisabledRenderer(capInsetsDisabled);
    // The fit changes with the slicing even when the size stays.
    normalTextureAdaptDirty = true;
    pressedTextureAdaptDirty = true;
    disabledTextureAdaptDirty = true;
    brightStyle = BrightStyle::NONE;
    setBright(bright);
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
    // Under unifySize the request is not recorded at all; the size is just worked out again from
    // the title and image, or from customSize when sliced.
    if (unifySize) {
        updateContentSize();
        return;
    }
    // A nine-slice button keeps its own size.
    if (scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    prevIgnoreSize = ignore;
}

// [SECTION] Size

Size Button::getNormalSize() const {
    Size titleSize = titleRenderer ? titleRenderer->getContentSize() : Size::ZERO;
    Size imageSize = buttonRendererSize(buttonNormalRenderer);
    // Width and height are chosen separately, so the result may match neither part: a 120 x 20
    // title over a 100 x 40 image gives 120 x 40.
    return Size(titleSize.width > imageSize.width ? titleSize.width : imageSize.width,
                titleSize.height > imageSize.height ? titleSize.height : imageSize.height);
}

// A button with a title but no normal image yet takes the title's size. Once the image is loaded
// it alone decides, unless unifySize asks for the larger of both.
Size Button::getVirtualRendererSize() const {
    if (unifySize) return getNormalSize();
    if (!normalTextureLoaded && titleRenderer && !titleRenderer->getString().empty()) {
        return titleRenderer->getContentSize();
    }
    return normalTextureSize;
}

// The disabled look wins over any press style. A bright button whose style is neither NORMAL nor
// HIGHLIGHT yields null, so callers have to check the result.
Node* Button::getVirtualRenderer() {
    if (!bright) return buttonDisabledRenderer;
    switch (brightStyle) {
        case BrightStyle::NORMAL: return buttonNormalRenderer;
        case BrightStyle::HIGHLIGHT: return buttonClickedRenderer;
        default: return nullptr;
    }
}

void Button::updateContentSize() {
    if (unifySize) {
        // This sets the size through ProtectedNode rather than through the button's own
        // setContentSize, and then calls onSizeChanged itself so that the title is centred and the
        // looks are marked for fitting.
        ProtectedNode::setContentSize(scale9Enabled ? customSize : getNormalSize());
        onSizeChanged();
        return;
    }
    // Outside unifySize a new title can resize only a button that follows its content; one with a
    // size of its own keeps it.
    if (ignoreSize) setContentSize(getVirtualRendererSize());
}

void Button::onSizeChanged() {
    Widget::onSizeChanged();
    // The title is moved at once, to (100, 30) in a 200 x 60 button, while the three looks are
    // only marked and wait for adaptRenderers.
    if (titleRenderer) titleRenderer->setPosition(contentSize.width / 2.0f, contentSize.height / 2.0f);
    normalTextureAdaptDirty = true;
    pressedTextureAdaptDirty = true;
    disabledTextureAdaptDirty = true;
}

// Fits only the looks marked since the last call, so several loads and size changes in between
// cost one fit each. A flag is cleared even when the look had no renderer or no image size; the
// next load or size change sets it again.
void Button::adaptRenderers() {
    if (normalTextureAdaptDirty) {
        normalTextureScaleChangedWithSize();
        normalTextureAdaptDirty = false;
    }
    if (pressedTextureAdaptDirty) {
        pressedTextureScaleChangedWithSize();
        pressedTextureAdaptDirty = false;
    }
    if (disabledTextureAdaptDirty) {
        disabledTextureScaleChangedWithSize();
        disabledTextureAdaptDirty = false;
    }
}

namespace {
// Fits one look's renderer to the button; false when it was left uncentred (no image size).
bool buttonFitRenderer(Scale9Sprite* renderer, bool ignoreSize, bool unifySize, bool scale9, const Size& size,
                       const Size& textureSize, float& fitX, float& fitY) {
    // A button that follows its content shows the image at its natural scale, so both fit factors
    // are 1. When it is also sliced, the scale and the factors are left as they are and only the
    // position is set.
    if (ignoreSize && !unifySize) {
        if (!scale9) {
            renderer->setScale(1.0f);
            fitX = fitY = 1.0f;
        }
    } else if (scale9) {
        // A sliced sprite takes the button's size as its preferred size and stretches inside its
        // insets. The scale has to be 1 then, or the size would be applied twice.
        renderer->setPreferredSize(size);
        fitX = fitY = 1.0f;
        renderer->setScale(1.0f, 1.0f);
    } else {
        // A zero image size never divides.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            renderer->setScale(1.0f);
            // Leaves before the factors are written, so fitX and fitY keep their earlier values
            // and the press handlers go on using those.
            return false;
        }
        // A 200 x 50 button over a 100 x 50 image gives fitX = 2 and fitY = 1. For the normal and
        // pressed looks these land in fields that the press handlers use as the resting scale.
        fitX = size.width / textureSize.width;
        fitY = size.height / textureSize.height;
        renderer->setScaleX(fitX);
        renderer->setScaleY(fitY);
    }
    renderer->setPosition(size.width / 2.0f, size.height / 2.0f);
    return true;
}
} // namespace

void Button::normalTextureScaleChangedWithSize() {
    if (!buttonNormalRenderer) return;
    buttonFitRenderer(buttonNormalRenderer, ignoreSize, unifySize, scale9Enabled, contentSize, normalTextureSize,
                      normalTextureScaleXInSize, normalTextureScaleYInSize);
}

void Button::pressedTextureScaleChangedWithSize() {
    if (!buttonClickedRenderer) return;
    buttonFitRenderer(buttonClickedRenderer, ignoreSize, unifySize, scale9Enabled, contentSize, pressedTextureSize,
                      pressedTextureScaleXInSize, pressedTextureScaleYInSize);
}

void Button::disabledTextureScaleChangedWithSize() {
    if (!buttonDisabledRenderer) return;
    // The disabled look keeps no fit scales of its own.
    float fitX = 1.0f;
    float fitY = 1.0f;
    if (scale9Enabled && !(ignoreSize && !unifySize)) buttonDisabledRenderer->setScale(1.0f);
    buttonFitRenderer(buttonDisabledRenderer, ignoreSize, unifySize, scale9Enabled, contentSize, disabledTextureSize,
                      fitX, fitY);
}

// [SECTION] Looks

void Button::showLooks(bool normal, bool pressed, bool disabled) {
    if (buttonNormalRenderer) buttonNormalRenderer->setVisible(normal);
    if (buttonClickedRenderer) buttonClickedRenderer->setVisible(pressed);
    if (buttonDisabledRenderer) buttonDisabledRenderer->setVisible(disabled);
}

void Button::onPressStateChangedToNormal() {
    // The visibility is set before the check below, so the normal look appears even when another
    // sprite or the title is missing; the scaling needs all three.
    showLooks(true, false, false);
    if (!buttonNormalRenderer || !buttonClickedRenderer || !titleRenderer) return;
    if (pressedTextureLoaded) {
        // With the zoom turned off a press only swaps which look is visible, so there is no scale
        // to bring back.
        if (!pressedActionEnabled) return;
        // A zoom from the press may still be running and would go on changing the scale against
        // the new one, so it is stopped first.
        buttonNormalRenderer->stopAllActions();
        buttonClickedRenderer->stopAllActions();
        // The press left the normal sprite at the zoomed scale, so this animation shrinks from
        // there back to the fit. The pressed sprite is hidden by now and is simply set.
        ScaleTo* zoom = ScaleTo::create(kButtonZoomDuration, normalTextureScaleXInSize, normalTextureScaleYInSize);
        buttonNormalRenderer->runAction(zoom);
        buttonClickedRenderer->setScale(pressedTextureScaleXInSize, pressedTextureScaleYInSize);
        titleRenderer->stopAllActions();
        if (unifySize) {
            // Under unifySize the title rests at scale 1 whatever the image's fit is; otherwise it
            // shares the normal look's factors.
            titleRenderer->runAction(ScaleTo::create(kButtonZoomDuration, 1.0f, 1.0f));
        } else {
            // A running action belongs to one node, so the title needs a copy of its own.
            titleRenderer->runAction(zoom->clone());
        }
        return;
    }
    if (scale9Enabled) {
        // Undoes the gray tint that a press gives a sliced button without a pressed image.
        buttonNormalRenderer->setColor(Color3B::WHITE);
        return;
    }
    buttonNormalRenderer->stopAllActions();
    buttonNormalRenderer->setScale(normalTextureScaleXInSize, normalTextureScaleYInSize);
    titleRenderer->stopAllActions();
    titleRenderer->setScaleX(unifySize ? 1.0f : normalTextureScaleXInSize);
    titleRenderer->setScaleY(unifySize ? 1.0f : normalTextureScaleYInSize);
}

void Button::onPressStateChangedToPressed() {
    // Unlike the return to normal, a press changes nothing at all, visibility included, when one
    // of these is missing.
    if (!buttonNormalRenderer || !buttonClickedRenderer || !titleRenderer) return;
    if (pressedTextureLoaded) {
        showLooks(false, true, false);
        if (!pressedActionEnabled) return;
        buttonNormalRenderer->stopAllActions();
        buttonClickedRenderer->stopAllActions();
        // The zoom is added to the fit, not multiplied. With the default 0.1 a fit of 2 grows to
        // 2.1, which is 5 percent, while a fit of 0.5 grows to 0.6, which is 20 percent.
        const float zoomX = pressedTextureScaleXInSize + zoomScale;
        const float zoomY = pressedTextureScaleYInSize + zoomScale;
        ScaleTo* zoom = ScaleTo::create(kButtonZoomDuration, zoomX, zoomY);
        buttonClickedRenderer->runAction(zoom);
        // The normal sprite is hidden here, but it takes the zoomed scale at once so that the
        // release animation starts from the size the pressed look had.
        buttonNormalRenderer->setScale(zoomX, zoomY);
        titleRenderer->stopAllActions();
        if (unifySize) {
            titleRenderer->runAction(ScaleTo::create(kButtonZoomDuration, 1.0f + zoomScale, 1.0f + zoomScale));
        } else {
            titleRenderer->runAction(zoom->clone());
        }
        return;
    }
    // No pressed image was loaded, so the normal look stays visible and has to show the press
    // itself.
    showLooks(true, true, false);
    if (scale9Enabled) {
        // A sliced look shows the press by colour and keeps its scale, and its title is left
        // alone.
        buttonNormalRenderer->setColor(kButtonPressedGray);
        return;
    }
    buttonNormalRenderer->stopAllActions();
    // Without a pressed image the zoom is set in one step, not animated, and pressedActionEnabled
    // is not consulted.
    buttonNormalRenderer->setScale(normalTextureScaleXInSize + zoomScale, normalTextureScaleYInSize + zoomScale);
    titleRenderer->stopAllActions();
    titleRenderer->setScaleX(unifySize ? 1.0f + zoomScale : normalTextureScaleXInSize + zoomScale);
    titleRenderer->setScaleY(unifySize ? 1.0f + zoomScale : normalTextureScaleYInSize + zoomScale);
}

void Button::onPressStateChangedToDisabled() {
    // Each sprite is checked by itself here, so the disabled look is shown even when the title or
    // another look is missing.
    showLooks(false, false, true);
    if (buttonNormalRenderer) buttonNormalRenderer->setScale(normalTextureScaleXInSize, normalTextureScaleYInSize);
    if (buttonClickedRenderer) {
        buttonClickedRenderer->setScale(pressedTextureScaleXInSize, pressedTextureScaleYInSize);
    }
}

// [SECTION] Title

void Button::setTitleText(const std::string& text) {
    if (!titleRenderer || text == titleRenderer->getString()) return;
    titleRenderer->setString(text);
    // The title can decide the button's size, so the size is worked out again after every real
    // change of text.
    updateContentSize();
}

const std::string& Button::getTitleText() const {
    // The function returns a reference, so the empty text for a missing title has to outlive the
    // call.
    static const std::string kNoTitle;
    return titleRenderer ? titleRenderer->getString() : kNoTitle;
}

void Button::setTitleColor(const Color3B& color) {
    if (titleRenderer) titleRenderer->setColor(color);
}

const Color3B& Button::getTitleColor() const { return titleRenderer ? titleRenderer->getColor() : Color3B::WHITE; }

void Button::setTitleFontSize(float size) {
    if (!titleRenderer) return;
    // The label has separate settings for the two kinds of font, and fontType says which is in
    // use. A size of 18.7 becomes 18 in a TrueType configuration, while the system font is handed
    // 18.7; the recorded size is 18 either way.
    if (fontType == FontType::TTF) {
        TTFConfig config = titleRenderer->getTTFConfig();
        config.fontSize = static_cast<int>(size);
        titleRenderer->setTTFConfig(config);
    } else {
        titleRenderer->setSystemFontSize(size);
    }
    updateContentSize();
    fontSize = static_cast<int32_t>(size);
}

// Also applies the recorded size, so a button whose font size was never set is given size 10 by
// this call, whichever kind of font is chosen.
void Button::setTitleFontName(const std::string& name) {
    if (!titleRenderer) return;
    if (FileUtils::getInstance()->isFileExist(name)) {
        TTFConfig config = titleRenderer->getTTFConfig();
        config.fontFilePath = name;
        config.fontSize = fontSize;
        titleRenderer->setTTFConfig(config);
        fontType = FontType::TTF;
    } else {
        titleRenderer->setSystemFontName(name);
        // This tests the kind of font used until now, so it must run before fontType is
        // overwritten below.
        if (fontType == FontType::TTF) titleRenderer->requestSystemFontRefresh();
        titleRenderer->setSystemFontSize(static_cast<float>(fontSize));
        fontType = FontType::SYSTEM;
    }
    fontName = name;
    updateContentSize();
}

// [SECTION] Cloning

Widget* Button::createCloneInstance() { return create(); }

void Button::copySpecialProperties(Widget* widget) {
    // A null model or one that is not a Button fails the cast, and nothing is copied.
    auto* model = dynamic_cast<Button*>(widget);
    if (!model) return;
    prevIgnoreSize = model->prevIgnoreSize;
    // Slicing and images come before the insets: the inset setters trim against the loaded image's
    // size and pass the result to the sprite only while slicing is on.
    setScale9Enabled(model->scale9Enabled);
    loadTextureNormal(model->normalFileName, model->normalTexType);
    loadTexturePressed(model->clickedFileName, model->pressedTexType);
    loadTextureDisabled(model->disabledFileName, model->disabledTexType);
    setCapInsetsNormalRenderer(model->capInsetsNormal);
    setCapInsetsPressedRenderer(model->capInsetsPressed);
    setCapInsetsDisabledRenderer(model->capInsetsDisabled);
    setTitleText(model->getTitleText());
    // The name goes before the size because it decides fontType, which setTitleFontSize reads, and
    // because it applies this button's own recorded size, which the next call then replaces with
    // the model's.
    setTitleFontName(model->getTitleFontName());
    setTitleFontSize(model->getTitleFontSize());
    setTitleColor(model->getTitleColor());
    setPressedActionEnabled(model->pressedActionEnabled);
    setZoomScale(model->zoomScale);
}

} // namespace ui
} // namespace ge
