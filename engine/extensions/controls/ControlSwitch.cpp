// ge::extension::ControlSwitch and ControlSwitchSprite. Main thread only.
#include "extensions/controls/ControlSwitch.h"

#include <algorithm>
#include <new>

#include "2d/effects/ClippingNode.h"
#include "2d/labels/Label.h"
#include "base/Touch.h"
#include "renderer/Texture2D.h"

namespace ge {
namespace extension {

// [SECTION] ControlSwitchSprite

ControlSwitchSprite* ControlSwitchSprite::create(Sprite* mask, Sprite* onSide, Sprite* offSide, Sprite* thumb,
                                                 Label* onText, Label* offText) {
    auto* sprite = new (std::nothrow) ControlSwitchSprite();
    if (sprite && sprite->initWithMaskSprite(mask, onSide, offSide, thumb, onText, offText)) {
        sprite->autorelease();
        return sprite;
    }
    // Reached with null when the allocation failed, which delete accepts, or with a sprite whose
    // init failed.
    delete sprite;
    return nullptr;
}

ControlSwitchSprite::~ControlSwitchSprite() = default;

// Needs the four sprites; the labels may be null. The parts are stored first, then put under the
// clipper, and the layout runs last because it reads the stored parts and the content size.
bool ControlSwitchSprite::initWithMaskSprite(Sprite* mask, Sprite* onSide, Sprite* offSide, Sprite* thumb,
                                             Label* onText, Label* offText) {
    if (!mask || !onSide || !offSide || !thumb) return false;
    // As wide as the mask, but tall enough for a thumb that is higher than the mask.
    const Size size(mask->getContentSize().width,
                    std::max(mask->getContentSize().height, thumb->getContentSize().height));
    if (!Sprite::initWithTexture(mask->getTexture(), mask->getTextureRect())) return false;

    onPosition = 0.0f;
    // The slider offset at which the thumb's left edge meets x = 0. With an on side of 80 and a
    // thumb of 30 it is 15 - 80 = -65, and the thumb's centre lies at 80 - 65 = 15.
    offPosition = thumb->getContentSize().width * 0.5f - onSide->getContentSize().width;
    sliderXPosition = onPosition;

    setOnSprite(onSide);
    setOffSprite(offSide);
    setThumbSprite(thumb);
    setOnSideLabel(onText);
    setOffSideLabel(offText);
    setMaskSprite(mask);

    ClippingNode* clipper = ClippingNode::create();
    if (!clipper) return false;
    // A second sprite with the mask's texture and rectangle does the clipping; the mask sprite
    // itself is kept for its size and is not added to the tree.
    Sprite* stencil = Sprite::createWithTexture(mask->getTexture(), mask->getTextureRect(), false);
    if (!stencil) return false;
    clipperStencil = stencil;
    clipper->setStencil(clipperStencil);

    clipper->addChild(onSprite);
    clipper->addChild(offSprite);
    if (onLabel) clipper->addChild(onLabel);
    if (offLabel) clipper->addChild(offLabel);
    // Added last so that the thumb is drawn over both sides and their labels.
    clipper->addChild(thumbSprite);
    // The disabled look dims the sliding parts with the mask.
    clipper->setCascadeOpacityEnabled(true);
    setCascadeOpacityEnabled(true);
    addChild(clipper);

    setMaskTexture(mask->getTexture());
    setContentSize(size);
    clipper->setContentSize(size);
    needsLayout();
    return true;
}

float ControlSwitchSprite::getOnSideWidth() const { return onSprite ? onSprite->getContentSize().width : 0.0f; }
float ControlSwitchSprite::getOffSideWidth() const { return offSprite ? offSprite->getContentSize().width : 0.0f; }

// Lays the on side, the off side and the thumb out in one strip shifted by the slider position,
// with the thumb centred on the seam between the sides. Must run after each change of the position
// or the content size.
void ControlSwitchSprite::needsLayout() {
    if (!onSprite || !offSprite || !thumbSprite) return;
    const float height = getContentSize().height;
    const float onWidth = getOnSideWidth();
    const float s = sliderXPosition;
    onSprite->setPosition(onWidth / 2 + s, height / 2);
    offSprite->setPosition(onWidth + getOffSideWidth() / 2 + s, height / 2);
    thumbSprite->setPosition(onWidth + s, height / 2);
    // No slider offset here: the window stays still while the strip moves behind it.
    if (clipperStencil && maskSprite) clipperStencil->setPosition(maskSprite->getContentSize().width / 2, height / 2);
    const float thumbWidth = thumbSprite->getContentSize().width;
    if (onLabel) {
        onLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Each label is moved a sixth of the thumb's width away from the seam, since the thumb
        // covers part of both sides. With an on side of 80 and a thumb of 30, the on label sits at
        // 40 - 5 = 35 when the slider is at 0.
        onLabel->setPosition(onSprite->getPosition().x - thumbWidth / 6, height / 2);
    }
    if (offLabel) {
        offLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
        offLabel->setPosition(offSprite->getPosition().x + thumbWidth / 6, height / 2);
    }
    setFlippedY(true);
}

// Dragging and tweening both come through here, so neither can push the strip past its ends.
// Relies on offPosition not being above onPosition, which holds while half the thumb is no wider
// than the on side.
void ControlSwitchSprite::setSliderXPosition(float x) {
    if (x <= offPosition) {
        x = offPosition;
    } else if (x >= onPosition) {
        x = onPosition;
    }
    sliderXPosition = x;
    needsLayout();
}

// Called by the tween that setOn starts. The key is ignored, as the slider is the one value
// tweened here.
void ControlSwitchSprite::updateTweenAction(float value, const std::string&) { setSliderXPosition(value); }

void ControlSwitchSprite::setMaskSprite(Sprite* sprite) { maskSprite = sprite; }
void ControlSwitchSprite::setMaskTexture(Texture2D* texture) { maskTexture = texture; }
void ControlSwitchSprite::setOnSprite(Sprite* sprite) { onSprite = sprite; }
void ControlSwitchSprite::setOffSprite(Sprite* sprite) { offSprite = sprite; }
void ControlSwitchSprite::setThumbSprite(Sprite* sprite) { thumbSprite = sprite; }
void ControlSwitchSprite::setOnSideLabel(Label* label) { onLabel = label; }
void ControlSwitchSprite::setOffSideLabel(Label* label) { offLabel = label; }

// [SECTION] ControlSwitch

ControlSwitch* ControlSwitch::create(Sprite* mask, Sprite* onSide, Sprite* offSide, Sprite* thumb) {
    return create(mask, onSide, offSide, thumb, nullptr, nullptr);
}

ControlSwitch* ControlSwitch::create(Sprite* mask, Sprite* onSide, Sprite* offSide, Sprite* thumb, Label* onText,
                                     Label* offText) {
    auto* control = new (std::nothrow) ControlSwitch();
    if (control && control->initWithMaskSprite(mask, onSide, offSide, thumb, onText, offText)) {
        control->autorelease();
        return control;
    }
    delete control;
    return nullptr;
}

ControlSwitch::~ControlSwitch() = default;

bool ControlSwitch::initWithMaskSprite(Sprite* mask, Sprite* onSide, Sprite* offSide, Sprite* thumb) {
    return initWithMaskSprite(mask, onSide, offSide, thumb, nullptr, nullptr);
}

bool ControlSwitch::initWithMaskSprite(Sprite* mask, Sprite* onSide, Sprite* offSide, Sprite* thumb, Label* onText,
                                       Label* offText) {
    if (!Control::init()) return false;
    // Matches the sprite, whose slider starts at onPosition; no event is sent for this first
    // state.
    on = true;
    ControlSwitchSprite* sprite = ControlSwitchSprite::create(mask, onSide, offSide, thumb, onText, offText);
    if (!sprite) return false;
    switchSprite = sprite;
    const Size size = switchSprite->getContentSize();
    switchSprite->setPosition(size.width / 2, size.height / 2);
    addChild(switchSprite);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(size);
    setColor(Color3B(255, 0, 0));
    return true;
}

void ControlSwitch::setOn(bool isOn) { setOn(isOn, false); }

// The state changes and the event goes out at once, so with animated set, listeners already see
// the new state while the strip is still sliding.
void ControlSwitch::setOn(bool isOn, bool animated) {
    on = isOn;
    if (switchSprite) {
        const float target = on ? switchSprite->getOnPosition() : switchSprite->getOffPosition();
        if (animated) {
            // Starts from the current slider position, so after a drag the strip goes on from
            // where the finger left it.
            switchSprite->runAction(
                ActionTween::create(kSlideDuration, "sliderXPosition", switchSprite->getSliderXPosition(), target));
        } else {
            switchSprite->setSliderXPosition(target);
        }
    }
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlSwitch::setEnabled(bool value) {
    enabled = value;
    if (switchSprite) switchSprite->setOpacity(value ? 255 : kDisabledOpacity);
}

Vec2 ControlSwitch::locationFromTouch(Touch* touch) { return getTouchLocation(touch); }

bool ControlSwitch::onTouchBegan(Touch* touch, Event*) {
    if (!touch || !switchSprite || !isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) {
        return false;
    }
    moved = false;
    const Vec2 location = locationFromTouch(touch);
    // Remembers the gap between finger and slider so that the strip does not jump when the drag
    // begins. A touch at 20 with the slider at -65 stores 85; moving to 50 then gives 50 - 85 =
    // -35.
    initialTouchXPosition = location.x - switchSprite->getSliderXPosition();
    if (Sprite* thumb = switchSprite->getThumbSprite()) thumb->setColor(Color3B(166, 166, 166));
    switchSprite->needsLayout();
    return true;
}

void ControlSwitch::onTouchMoved(Touch* touch, Event*) {
    if (!touch || !switchSprite) return;
    const Vec2 location = locationFromTouch(touch);
    // One move event is enough to make this touch a drag, however short the distance.
    moved = true;
    switchSprite->setSliderXPosition(location.x - initialTouchXPosition);
}

// Shared by ended and cancelled touches, so a cancelled drag also settles on one side instead of
// leaving the strip midway.
void ControlSwitch::finishTouch(Touch* touch) {
    if (!switchSprite) return;
    if (Sprite* thumb = switchSprite->getThumbSprite()) thumb->setColor(Color3B(255, 255, 255));
    if (moved && touch) {
        const Vec2 location = locationFromTouch(touch);
        // The side follows the finger, not the slider: on a switch 90 wide, a release at 45 or
        // beyond turns it on. The slide is needed even if the state stays the same, to bring a
        // dragged strip back to its end.
        setOn(location.x >= switchSprite->getContentSize().width / 2, true);
    } else {
        setOn(!on, true);
    }
}

void ControlSwitch::onTouchEnded(Touch* touch, Event*) { finishTouch(touch); }
void ControlSwitch::onTouchCancelled(Touch* touch, Event*) { finishTouch(touch); }

} // namespace extension
} // namespace ge
