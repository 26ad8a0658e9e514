// ge::extension::ControlSlider: range and allowed range, the thumb and progress placement, and
// touches mapped to values. Main thread only.
#include "extensions/controls/ControlSlider.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "extensions/controls/ControlUtility.h"

namespace ge {
namespace extension {

namespace {
// Keeps a value, the thumb's place and the cut progress image in step. A touch is turned into a
// clamped location, then into a value within the allowed limits, and handed to setValue, which
// clamps to the full range, lays out the sprites and sends the event. The thumb is therefore
// placed from the value, not from the finger. The allowed limits bind touches only; code calling
// setValue can go past them. Init must store the sprites and the range before its first setValue.
const Color3B kControlSliderSelectedThumbGrey{166, 166, 166};
constexpr uint8_t kControlSliderDisabledThumbOpacity = 128;

// Shared ending of the sprite-based create functions: a slider whose init failed is deleted, and a
// good one is autoreleased, so a caller that wants to keep it must retain it or add it to a
// parent.
ControlSlider* finishControlSlider(ControlSlider* slider, bool initialised) {
    if (!slider) return nullptr;
    if (!initialised) {
        delete slider;
        return nullptr;
    }
    slider->autorelease();
    return slider;
}
} // namespace

// [SECTION] Creation

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile) {
    Sprite* background = bgFile ? Sprite::create(bgFile) : nullptr;
    Sprite* progress = progressFile ? Sprite::create(progressFile) : nullptr;
    Sprite* thumb = thumbFile ? Sprite::create(thumbFile) : nullptr;
    return create(background, progress, thumb);
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite) {
    auto* slider = new (std::nothrow) ControlSlider();
    // The null test comes first in the condition, so init is not called when the allocation
    // failed.
    return finishControlSlider(slider, slider && slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite));
}

ControlSlider* ControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile,
                                     const char* selectedThumbSpriteFile) {
    Sprite* background = bgFile ? Sprite::create(bgFile) : nullptr;
    Sprite* progress = progressFile ? Sprite::create(progressFile) : nullptr;
    Sprite* thumb = thumbFile ? Sprite::create(thumbFile) : nullptr;
    Sprite* selectedThumb = selectedThumbSpriteFile ? Sprite::create(selectedThumbSpriteFile) : nullptr;
    return create(background, progress, thumb, selectedThumb);
}

ControlSlider* ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                     Sprite* selectedThumbSprite) {
    auto* slider = new (std::nothrow) ControlSlider();
    return finishControlSlider(
        slider, slider && slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite, selectedThumbSprite));
}

ControlSlider::~ControlSlider() = default;

bool ControlSlider::initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb) {
    if (!thumb) {
        logWarning("ControlSlider: the background, progress and thumb sprites are required");
        return false;
    }
    // The thumb is checked above because its texture is read here. The other sprites, and a copy
    // that could not be made, are left to the four-sprite init to refuse.
    Sprite* selectedThumb = Sprite::createWithTexture(thumb->getTexture(), thumb->getTextureRect(), false);
    if (selectedThumb) selectedThumb->setColor(kControlSliderSelectedThumbGrey);
    return initWithSprites(background, progress, thumb, selectedThumb);
}

bool ControlSlider::initWithSprites(Sprite* background, Sprite* progress, Sprite* thumb, Sprite* selectedThumb) {
    // Every later layout and touch measures these four; a slider without one is refused.
    if (!background || !progress || !thumb || !selectedThumb) {
        logWarning("ControlSlider: the background, progress and thumb sprites are required");
        return false;
    }
    if (!Control::init()) return false;

    ignoreAnchorPointForPosition(false);
    setBackgroundSprite(background);
    setProgressSprite(progress);
    setThumbSprite(thumb);
    setSelectedThumbSprite(selectedThumb);

    // The content must hold the larger of the two in each direction. A background of 200 by 10 and
    // a thumb of 20 by 40, centred on one point, give 200 by 40. The boxes are measured before the
    // sprites are moved below.
    const Rect maxRect = ControlUtility::rectUnion(background->getBoundingBox(), thumb->getBoundingBox());
    setContentSize(Size(maxRect.size.width, maxRect.size.height));

    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    background->setPosition(Vec2(contentSize.width / 2, contentSize.height / 2));
    addChild(background);

    // Anchored at its left edge, the progress stays put there while needsLayout changes its width,
    // so it grows and shrinks on the right.
    progress->setAnchorPoint(Vec2(0.0f, 0.5f));
    progress->setPosition(Vec2(0.0f, contentSize.height / 2));
    addChild(progress);

    thumb->setPosition(Vec2(0.0f, contentSize.height / 2));
    addChild(thumb);

    selectedThumb->setPosition(Vec2(0.0f, contentSize.height / 2));
    // The two thumbs share one place and only one is shown at a time; sliderBegan and sliderEnded
    // swap them.
    selectedThumb->setVisible(false);
    addChild(selectedThumb);

    minimumValue = 0.0f;
    maximumValue = 1.0f;
    // Touches may reach the whole range until a script narrows it.
    minimumAllowedValue = minimumValue;
    maximumAllowedValue = maximumValue;
    // Comes after the children and the range are in place, since it lays out the sprites for the
    // starting value and sends a first VALUE_CHANGED.
    setValue(minimumValue);
    return true;
}

// [SECTION] Sprites

void ControlSlider::setThumbSprite(Sprite* sprite) {
    if (sprite != thumbSprite) thumbSprite = sprite;
}

void ControlSlider::setSelectedThumbSprite(Sprite* sprite) {
    if (sprite != selectedThumbSprite) selectedThumbSprite = sprite;
}

void ControlSlider::setProgressSprite(Sprite* sprite) {
    if (sprite != progressSprite) progressSprite = sprite;
}

void ControlSlider::setBackgroundSprite(Sprite* sprite) {
    if (sprite != backgroundSprite) backgroundSprite = sprite;
}

// [SECTION] Value and range

void ControlSlider::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (thumbSprite) thumbSprite->setOpacity(enabled ? 255 : kControlSliderDisabledThumbOpacity);
}

void ControlSlider::setValue(float v) {
    // Not a number would end up as the thumb's position.
    if (std::isnan(v)) v = minimumValue;
    v = std::max(v, minimumValue);
    v = std::min(v, maximumValue);
    value = v;
    // Layout runs before the event, so a listener finds the thumb and progress already at the new
    // value.
    needsLayout();
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSlider::setMinimumValue(float v) {
    minimumValue = v;
    minimumAllowedValue = v;
    if (minimumValue >= maximumValue) maximumValue = minimumValue + 1.0f;
    // The current value is kept if it still fits and is otherwise moved to the nearest limit. The
    // event is sent in both cases.
    setValue(value);
}

void ControlSlider::setMaximumValue(float v) {
    maximumValue = v;
    maximumAllowedValue = v;
    if (maximumValue <= minimumValue) minimumValue = maximumValue - 1.0f;
    setValue(value);
}

float ControlSlider::valueForLocation(const Vec2& location) const {
    const float width = backgroundSprite ? backgroundSprite->getContentSize().width : 0.0f;
    // A missing or zero-width background counts as the left end instead of dividing by zero.
    const float percent = width > 0.0f ? location.x / width : 0.0f;
    float v = minimumValue + percent * (maximumValue - minimumValue);
    // With a range of 0 to 10, allowed limits of 2 and 8 and a width of 200, a touch at x 190
    // gives 9.5, which becomes 8. The lower limit is applied last, so it wins if the two cross.
    v = std::min(v, maximumAllowedValue);
    v = std::max(v, minimumAllowedValue);
    return v;
}

// [SECTION] Layout

void ControlSlider::needsLayout() {
    // A slider that has not been initialised can still receive setValue; it stores the value and
    // skips the layout.
    if (!thumbSprite || !selectedThumbSprite || !backgroundSprite || !progressSprite) return;
    const float range = maximumValue - minimumValue;
    float percent = range > 0.0f ? (value - minimumValue) / range : 0.0f;
    // An infinite limit can turn the division into infinity by infinity, which is not a number; 0
    // keeps the thumb at the left end.
    if (!std::isfinite(percent)) percent = 0.0f;

    Vec2 position = thumbSprite->getPosition();
    // Only x changes; y stays at the height given in init. A value of 0.25 on a range of 0 to 1
    // with a background 200 wide puts both thumbs at x 50 and cuts the progress to a width of 50.
    position.x = percent * backgroundSprite->getContentSize().width;
    thumbSprite->setPosition(position);
    selectedThumbSprite->setPosition(position);

    // The progress shows exactly the part left of the thumb.
    Rect textureRect = progressSprite->getTextureRect();
    textureRect = Rect(textureRect.origin.x, textureRect.origin.y, position.x, textureRect.size.height);
    // The current rotation flag is passed back unchanged, so the call alters only the visible
    // width.
    progressSprite->setTextureRect(textureRect, progressSprite->isTextureRectRotated(), textureRect.size);
}

// [SECTION] Touches

Vec2 ControlSlider::locationFromTouch(Touch* touch) {
    Vec2 location = getTouchLocation(touch);
    const float width = backgroundSprite ? backgroundSprite->getContentSize().width : 0.0f;
    if (location.x < 0.0f) {
        location.x = 0.0f;
    } else if (location.x > width) {
        location.x = width;
    }
    return location;
}

bool ControlSlider::isTouchInside(Touch* touch) {
    if (!touch) return false;
    Vec2 location = touch->getLocation();
    // The bounding box is in the parent's space, so the touch is converted to that space before
    // the test, not to the slider's own.
    if (parent) location = parent->convertToNodeSpace(location);
    Rect box = getBoundingBox();
    const float thumbWidth = thumbSprite ? thumbSprite->getContentSize().width : 0.0f;
    // The thumb can stand at either end and reach past the box. A box from x 100 to 300 with a
    // thumb 20 wide accepts touches from 90 to 310.
    box.size.width += thumbWidth;
    box.origin.x -= thumbWidth / 2;
    return box.containsPoint(location);
}

bool ControlSlider::onTouchBegan(Touch* touch, Event*) {
    // The inside test comes first because it also turns away a null touch.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    sliderBegan(locationFromTouch(touch));
    return true;
}

void ControlSlider::onTouchMoved(Touch* touch, Event*) { sliderMoved(locationFromTouch(touch)); }

// The location is not needed: sliderEnded reads the thumb's position instead.
void ControlSlider::onTouchEnded(Touch*, Event*) { sliderEnded(Vec2::ZERO); }

// A slider made with new and never initialised has no sprites to show or hide.
void ControlSlider::sliderBegan(const Vec2& location) {
    setSelected(true);
    if (thumbSprite) thumbSprite->setVisible(false);
    if (selectedThumbSprite) selectedThumbSprite->setVisible(true);
    // Pressing moves the thumb to the finger at once, without waiting for a move.
    setValue(valueForLocation(location));
}

void ControlSlider::sliderMoved(const Vec2& location) { setValue(valueForLocation(location)); }

void ControlSlider::sliderEnded(const Vec2&) {
    // Runs while the slider is still selected, so ending a touch that never began sets no value.
    // The thumb's x is mapped back through the allowed limits, so limits narrowed during the drag
    // take effect here, and one more VALUE_CHANGED is sent.
    if (isSelected() && thumbSprite) setValue(valueForLocation(thumbSprite->getPosition()));
    if (thumbSprite) thumbSprite->setVisible(true);
    if (selectedThumbSprite) selectedThumbSprite->setVisible(false);
    setSelected(false);
}

} // namespace extension
} // namespace ge
