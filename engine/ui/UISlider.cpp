// ge::ui::Slider: renderers, image loading, the percent and its ball and progress placement,
// lazy fitting to the content size, touch handling and cloning. Main thread only.
// Sections: Images; Nine-slice and insets; Percent; Touch; Looks; Fitting; Cloning.
#include "ui/UISlider.h"

#include <cmath>
#include <limits>
#include <new>

#include "2d/sprites/Sprite.h"
#include "base/ObjectFactory.h"
#include "base/Touch.h"
#include "ui/UIScale9Sprite.h"

namespace ge {
namespace ui {

namespace {
// Built during static initialisation, before main runs; it pairs the name "Slider" with
// createInstance, so the string has to stay the one that lookups use.
const ObjectFactory::TypeInfo sliderTypeInfoForFactory("Slider", &Slider::createInstance);

// The ball's order is above the bars', so it draws over them. Both bars share one order, so the
// progress bar covers the plain bar only because initRenderer adds it second.
constexpr int32_t kSliderBarZ = -2;
constexpr int32_t kSliderBallZ = -1;
constexpr int32_t kSliderRendererTag = -1;

// Truncates toward zero; beyond the int range saturates, not-a-number counts as 0.
int sliderTruncatePercent(float value) {
    if (std::isnan(value)) return 0;
    // INT_MAX rounds up to 2147483648 as a float, so the test has to be >=; a value equal to it
    // would already overflow the cast below, which is undefined behaviour. INT_MIN converts
    // exactly.
    if (value >= static_cast<float>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<float>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
} // namespace

Slider::Slider() { setTouchEnabled(true); }

Slider::~Slider() = default;

// Returns null when allocation or init fails. The result is autoreleased, so a caller that neither
// retains it nor adds it to a parent loses it when the pool drains.
Slider* Slider::create() {
    auto* slider = new (std::nothrow) Slider();
    if (!slider) return nullptr;
    if (!slider->init()) {
        delete slider;
        return nullptr;
    }
    slider->autorelease();
    return slider;
}

Ref* Slider::createInstance() { return create(); }

std::string Slider::getDescription() const { return "Slider"; }

bool Slider::init() { return Widget::init(); }

void Slider::initRenderer() {
    barRenderer = Scale9Sprite::create();
    progressBarRenderer = Scale9Sprite::create();
    barRenderer->setScale9Enabled(false);
    progressBarRenderer->setScale9Enabled(false);
    // Anchored at the middle of its left edge, so that cutting or stretching the width in
    // setPercent leaves the left end at x = 0 and moves only the right end.
    progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    addProtectedChild(barRenderer, kSliderBarZ, kSliderRendererTag);
    addProtectedChild(progressBarRenderer, kSliderBarZ, kSliderRendererTag);

    slidBallNormalRenderer = Sprite::create();
    slidBallPressedRenderer = Sprite::create();
    slidBallPressedRenderer->setVisible(false);
    slidBallDisabledRenderer = Sprite::create();
    slidBallDisabledRenderer->setVisible(false);
    // One holder carries all three ball images: setPercent moves just the holder, and the press
    // state handlers choose which image is visible. Normal starts as the visible one.
    slidBallRenderer = Node::create();
    slidBallRenderer->addChild(slidBallNormalRenderer);
    slidBallRenderer->addChild(slidBallPressedRenderer);
    slidBallRenderer->addChild(slidBallDisabledRenderer);
    // The slider's colour and opacity reach the ball through its holder.
    slidBallRenderer->setCascadeColorEnabled(true);
    slidBallRenderer->setCascadeOpacityEnabled(true);
    addProtectedChild(slidBallRenderer, kSliderBallZ, kSliderRendererTag);
}

// [SECTION] Images

void Slider::loadBarTexture(const std::string& fileName, TextureResType texType) {
    // An empty name is ignored and the present image stays. Name and type are kept because
    // copySpecialProperties loads the clone's images from them.
    if (fileName.empty() || !barRenderer) return;
    textureFile = fileName;
    barTexType = texType;
    switch (texType) {
        case TextureResType::LOCAL: barRenderer->initWithFile(fileName); break;
        case TextureResType::PLIST: barRenderer->initWithSpriteFrameName(fileName); break;
        default: break;
    }
    updateChildrenDisplayedRGBA();
    // A new bar image can change both the scale and the content size, and the progress bar is
    // fitted to that same size, so both are marked. The fitting itself waits for adaptRenderers.
    barRendererAdaptDirty = true;
    progressBarRendererDirty = true;
    updateContentSizeWithTextureSize(barRenderer->getContentSize());
}

void Slider::loadProgressBarTexture(const std::string& fileName, TextureResType texType) {
    if (fileName.empty() || !progressBarRenderer) return;
    progressBarTextureFile = fileName;
    progressBarTexType = texType;
    switch (texType) {
        case TextureResType::LOCAL: progressBarRenderer->initWithFile(fileName); break;
        case TextureResType::PLIST: progressBarRenderer->initWithSpriteFrameName(fileName); break;
        default: break;
    }
    updateChildrenDisplayedRGBA();
    progressBarRenderer->setAnchorPoint(Vec2(0.0f, 0.5f));
    // Remembers the size of the whole image. setPercent later cuts the sprite's rectangle, so the
    // renderer's current size can't serve as the base for scales or for the next cut.
    progressBarTextureSize = progressBarRenderer->getContentSize();
    progressBarRendererDirty = true;
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType texType) {
    // All three images share one source type. An empty name leaves that state's image as it was,
    // so a single state can be replaced through this call.
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

namespace {
void sliderLoadBallImage(Sprite* sprite, const std::string& name, Widget::TextureResType texType) {
    switch (texType) {
        case Widget::TextureResType::LOCAL: sprite->setTexture(name); break;
        case Widget::TextureResType::PLIST: sprite->setSpriteFrame(name); break;
        default: break;
    }
}
} // namespace

void Slider::loadSlidBallTextureNormal(const std::string& normal, TextureResType texType) {
    if (normal.empty() || !slidBallNormalRenderer) return;
    slidBallNormalTextureFile = normal;
    ballNTexType = texType;
    sliderLoadBallImage(slidBallNormalRenderer, normal, texType);
    updateChildrenDisplayedRGBA();
}

void Slider::loadSlidBallTexturePressed(const std::string& pressed, TextureResType texType) {
    if (pressed.empty() || !slidBallPressedRenderer) return;
    slidBallPressedTextureFile = pressed;
    ballPTexType = texType;
    sliderLoadBallImage(slidBallPressedRenderer, pressed, texType);
    updateChildrenDisplayedRGBA();
}

void Slider::loadSlidBallTextureDisabled(const std::string& disabled, TextureResType texType) {
    if (disabled.empty() || !slidBallDisabledRenderer) return;
    slidBallDisabledTextureFile = disabled;
    ballDTexType = texType;
    sliderLoadBallImage(slidBallDisabledRenderer, disabled, texType);
    updateChildrenDisplayedRGBA();
}

// [SECTION] Nine-slice and insets

void Slider::setScale9Enabled(bool enabled) {
    // A call made before the renderers exist returns here without being remembered, so nine-slice
    // has to be switched on after init.
    if (scale9Enabled == enabled || !barRenderer || !progressBarRenderer) return;
    scale9Enabled = enabled;
    barRenderer->setScale9Enabled(enabled);
    progressBarRenderer->setScale9Enabled(enabled);
    adaptIgnoreSizeToScale9(enabled);
    // The inset setters only store their value while nine-slice is off, so the stored insets are
    // handed to the renderers now that the mode has changed.
    setCapInsetsBarRenderer(capInsetsBarRenderer);
    setCapInsetProgressBarRebderer(capInsetsProgressBarRenderer);
}

void Slider::ignoreContentAdaptWithSize(bool ignore) {
    // Nine-slice stretches to a given size, so taking the size from the image is refused while it
    // is on. prevIgnoreSize therefore holds the last accepted choice, not the last requested one.
    if (scale9Enabled && ignore) return;
    Widget::ignoreContentAdaptWithSize(ignore);
    prevIgnoreSize = ignore;
}

void Slider::setCapInsets(const Rect& capInsets) {
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRebderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const Rect& capInsets) {
    capInsetsBarRenderer = capInsets;
    if (scale9Enabled && barRenderer) barRenderer->setCapInsets(capInsets);
}

void Slider::setCapInsetProgressBarRebderer(const Rect& capInsets) {
    capInsetsProgressBarRenderer = capInsets;
    if (scale9Enabled && progressBarRenderer) progressBarRenderer->setCapInsets(capInsets);
}

// [SECTION] Percent

void Slider::setPercent(int value) {
    // Out-of-range values are clamped, which lets the touch handlers pass positions beyond the
    // bar's ends. No event is sent from here; the touch handlers call percentChangedEvent
    // themselves, so setting the percent from code stays silent.
    if (value > 100) value = 100;
    if (value < 0) value = 0;
    percent = value;
    // Before init there are no renderers to move.
    if (!slidBallRenderer || !progressBarRenderer) return;
    const float fraction = percent / 100.0f;
    // barLength is the width found by the last fitting. After a size change it is out of date
    // until adaptRenderers runs, and the fitting then calls setPercent again with the stored
    // percent to correct the placement.
    const float dis = barLength * fraction;
    slidBallRenderer->setPosition(Vec2(dis, contentSize.height / 2.0f));
    if (scale9Enabled) {
        // Here the progress bar is resized to end at the ball: with a barLength of 200 and 40
        // percent it becomes 80 wide.
        progressBarRenderer->setPreferredSize(Size(dis, progressBarTextureSize.height));
    } else if (Sprite* sprite = progressBarRenderer->getSprite()) {
        // Cut, not squeezed: only the left part of the image shows.
        Rect rect = sprite->getTextureRect();
        // The cut is in image units and the fitted scale brings it to the ball. A 100 wide image
        // on a 200 wide slider has scale 2; at 40 percent the rectangle is 40 wide and shows as
        // 80, the same as dis.
        rect.size.width = progressBarTextureSize.width * fraction;
        sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
    }
}

// The result is not clamped; setPercent does that. On a bar 200 long, x = 50 gives 25 and x = 250
// gives 125, which ends as 100. Before any fitting barLength can be 0: the division then gives
// infinity or not-a-number, which sliderTruncatePercent turns into an int limit or 0.
int Slider::getPercentWithBallPos(float px) const { return sliderTruncatePercent(px / barLength * 100.0f); }

void Slider::percentChangedEvent() {
    // A callback may remove the slider.
    const RefPtr<Widget> keep(this);
    // Both listeners are told, in this order, and also when the percent came out the same as
    // before. The reference above keeps this object alive for the second call if the first one
    // drops the slider.
    if (eventCallback) eventCallback(this, EventType::ON_PERCENTAGE_CHANGED);
    if (gesEventCallback) gesEventCallback(this, static_cast<int>(EventType::ON_PERCENTAGE_CHANGED));
}

// [SECTION] Touch

bool Slider::hitTest(const Vec2& worldPoint) {
    // A slider made with new and never initialised has no ball to hit.
    if (!slidBallNormalRenderer) return false;
    // The point is taken into the ball's own space, so its position and scale are already
    // accounted for. The normal image is measured even while another one is showing, so its size
    // alone sets the touch area; a press on the bar beside the ball does not count as a hit.
    const Vec2 p = slidBallNormalRenderer->convertToNodeSpace(worldPoint);
    const Size& size = slidBallNormalRenderer->getContentSize();
    return p.x >= 0.0f && p.x <= size.width && p.y >= 0.0f && p.y <= size.height;
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    // The base call comes first because hitted and touchBeganPosition are read after it. Its
    // result is kept in a local, so nothing of the slider is read once the listeners have run,
    // when it may be gone.
    const bool pass = Widget::onTouchBegan(touch, event);
    if (hitted) {
        const Vec2 nsp = convertToNodeSpace(touchBeganPosition);
        setPercent(getPercentWithBallPos(nsp.x));
        percentChangedEvent();
    }
    return pass;
}

void Slider::onTouchMoved(Touch* touch, Event*) {
    touchMovePosition = touch->getLocation();
    // The ball follows the touch's x in the slider's space, wherever the touch is vertically and
    // even past the ends, where setPercent holds it at 0 or 100. The event comes last, since a
    // listener may destroy the slider.
    const Vec2 nsp = convertToNodeSpace(touchMovePosition);
    setPercent(getPercentWithBallPos(nsp.x));
    percentChangedEvent();
}

void Slider::onTouchEnded(Touch* touch, Event* event) { Widget::onTouchEnded(touch, event); }

void Slider::onTouchCancelled(Touch* touch, Event* event) { Widget::onTouchCancelled(touch, event); }

// [SECTION] Looks

void Slider::onPressStateChangedToNormal() {
    if (!slidBallNormalRenderer || !slidBallPressedRenderer || !slidBallDisabledRenderer) return;
    // Exactly one of the three images is visible after each of these handlers. Their positions
    // need no care, as they share the holder that setPercent moves.
    slidBallNormalRenderer->setVisible(true);
    slidBallPressedRenderer->setVisible(false);
    slidBallDisabledRenderer->setVisible(false);
}

void Slider::onPressStateChangedToPressed() {
    if (!slidBallNormalRenderer || !slidBallPressedRenderer || !slidBallDisabledRenderer) return;
    slidBallNormalRenderer->setVisible(false);
    slidBallPressedRenderer->setVisible(true);
    slidBallDisabledRenderer->setVisible(false);
}

void Slider::onPressStateChangedToDisabled() {
    if (!slidBallNormalRenderer || !slidBallPressedRenderer || !slidBallDisabledRenderer) return;
    slidBallNormalRenderer->setVisible(false);
    slidBallPressedRenderer->setVisible(false);
    slidBallDisabledRenderer->setVisible(true);
}

// [SECTION] Fitting

Node* Slider::getVirtualRenderer() { return barRenderer; }

// The plain bar's image decides the slider's natural size; the ball and the progress bar have no
// part in it.
Size Slider::getVirtualRendererSize() const { return barRenderer ? barRenderer->getContentSize() : Size::ZERO; }

void Slider::onSizeChanged() {
    Widget::onSizeChanged();
    // Only marks the work, so several size changes in a row cost one fitting in adaptRenderers.
    barRendererAdaptDirty = true;
    progressBarRendererDirty = true;
}

void Slider::adaptRenderers() {
    if (!barRenderer || !progressBarRenderer) return;
    if (barRendererAdaptDirty) {
        // The bar goes first because it sets barLength, which the progress bar's fitting uses
        // through setPercent. In the other order the progress would be placed with the old length.
        barRendererScaleChangedWithSize();
        barRendererAdaptDirty = false;
    }
    if (progressBarRendererDirty) {
        progressBarRendererScaleChangedWithSize();
        progressBarRendererDirty = false;
    }
}

void Slider::barRendererScaleChangedWithSize() {
    if (unifySize) {
        // Each branch sets barLength to the content width, the one length that ball placement and
        // touch conversion both rely on. The branches differ only in how the bar image is made to
        // fill, or not fill, that size.
        barLength = contentSize.width;
        barRenderer->setPreferredSize(contentSize);
    } else if (ignoreSize) {
        barRenderer->setScale(1.0f);
        barLength = contentSize.width;
    } else {
        barLength = contentSize.width;
        if (scale9Enabled) {
            barRenderer->setPreferredSize(contentSize);
        } else {
            const Size textureSize = barRenderer->getContentSize();
            // An image without an area can't be scaled to fit, as the division would be by zero.
            // The length is already updated at this point, but position and percent are left as
            // they were.
            if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
                barRenderer->setScale(1.0f);
                return;
            }
            barRenderer->setScaleX(contentSize.width / textureSize.width);
            barRenderer->setScaleY(contentSize.height / textureSize.height);
        }
    }
    barRenderer->setPosition(Vec2(contentSize.width / 2.0f, contentSize.height / 2.0f));
    setPercent(percent);
}

void Slider::progressBarRendererScaleChangedWithSize() {
    const bool noTexture = progressBarTextureSize.width <= 0.0f || progressBarTextureSize.height <= 0.0f;
    if (unifySize) {
        progressBarRenderer->setPreferredSize(contentSize);
    } else if (ignoreSize) {
        if (!scale9Enabled) {
            // No image yet: a scale from a zero size would be infinite; keep 1.
            if (noTexture) {
                progressBarRenderer->setScale(1.0f);
            } else {
                // Divides by the remembered full image size, not the cut one; otherwise a lower
                // percent would give a larger scale and the bar would keep its length.
                progressBarRenderer->setScaleX(contentSize.width / progressBarTextureSize.width);
                progressBarRenderer->setScaleY(contentSize.height / progressBarTextureSize.height);
            }
        }
    } else {
        if (scale9Enabled) {
            progressBarRenderer->setPreferredSize(contentSize);
            // In nine-slice mode the fitted size replaces the image size, and its height is what
            // setPercent gives the bar when it sets the width for the percent.
            progressBarTextureSize = progressBarRenderer->getContentSize();
        } else {
            if (noTexture) {
                progressBarRenderer->setScale(1.0f);
                return;
            }
            progressBarRenderer->setScaleX(contentSize.width / progressBarTextureSize.width);
            progressBarRenderer->setScaleY(contentSize.height / progressBarTextureSize.height);
        }
    }
    progressBarRenderer->setPosition(Vec2(0.0f, contentSize.height / 2.0f));
    // The lines above fit the bar as if it were full; this cuts it back to the current percent.
    setPercent(percent);
}

// [SECTION] Cloning

Widget* Slider::createCloneInstance() { return create(); }

void Slider::copySpecialProperties(Widget* widget) {
    auto* slider = dynamic_cast<Slider*>(widget);
    // A null or a widget of another type leaves this one unchanged.
    if (!slider) return;
    prevIgnoreSize = slider->prevIgnoreSize;
    // The mode is set before the images are loaded, so the fitting they mark as due already runs
    // in the right mode.
    setScale9Enabled(slider->scale9Enabled);
    loadBarTexture(slider->textureFile, slider->barTexType);
    loadProgressBarTexture(slider->progressBarTextureFile, slider->progressBarTexType);
    loadSlidBallTextureNormal(slider->slidBallNormalTextureFile, slider->ballNTexType);
    loadSlidBallTexturePressed(slider->slidBallPressedTextureFile, slider->ballPTexType);
    loadSlidBallTextureDisabled(slider->slidBallDisabledTextureFile, slider->ballDTexType);
    setPercent(slider->getPercent());
    // The clone shares the listeners' behaviour but passes itself as sender. They are copied last,
    // and setPercent sends no event, so copying notifies nobody.
    eventCallback = slider->eventCallback;
    gesEventCallback = slider->gesEventCallback;
}

} // namespace ui
} // namespace ge
