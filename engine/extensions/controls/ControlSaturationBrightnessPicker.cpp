// ge::extension::ControlSaturationBrightnessPicker: the tint, the slider placement with its
// value box, and touches on the disc. Main thread only.
#include "extensions/controls/ControlSaturationBrightnessPicker.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/sprites/Sprite.h"
#include "base/Create.h"
#include "base/Log.h"
#include "base/Touch.h"

namespace ge {
namespace extension {

namespace {
// Maps points on a disc to a saturation and brightness pair, and back. A touch goes to
// checkSliderPosition, which drops points outside the disc, then to updateSliderPosition, which
// places the slider and reads both values from the same point; the event goes out last.
// moveSliderToHsv works out a point from a colour and enters updateSliderPosition directly, so no
// event is sent. Both directions rely on the start position, box inset and box side that init
// stores, and must use the same formula.
constexpr uint8_t kSaturationPickerDisabledSliderOpacity = 128;
constexpr int kSaturationPickerBoxInset = 35;
} // namespace

ControlSaturationBrightnessPicker* ControlSaturationBrightnessPicker::create(Node* target, const Vec2& pos) {
    return createAutoreleased(new (std::nothrow) ControlSaturationBrightnessPicker(),
                              [&](ControlSaturationBrightnessPicker* picker) {
                                  return picker->initWithTargetAndPos(target, pos);
                              });
}

ControlSaturationBrightnessPicker::~ControlSaturationBrightnessPicker() {
    removeAllChildrenWithCleanup(true);
    // Resetting drops this picker's references only; it does not take the sprites out of the
    // target.
    background.reset();
    overlay.reset();
    shadow.reset();
    slider.reset();
}

bool ControlSaturationBrightnessPicker::initWithTargetAndPos(Node* target, const Vec2& pos) {
    if (!Control::init()) return false;
    background = ControlUtility::addSpriteToTarget("colourPickerBackground.png", target, pos, Vec2::ZERO);
    overlay = ControlUtility::addSpriteToTarget("colourPickerOverlay.png", target, pos, Vec2::ZERO);
    shadow = ControlUtility::addSpriteToTarget("colourPickerShadow.png", target, pos, Vec2::ZERO);
    // The disc images are anchored at their lower-left corner, so pos is that corner. The slider
    // is anchored at its middle, so that setPosition puts its centre on the picked point.
    slider = ControlUtility::addSpriteToTarget("colourPicker.png", target, pos, Vec2::ANCHOR_MIDDLE);
    // The disc and the slider are measured and moved by every placement.
    if (!background || !overlay || !shadow || !slider) {
        logWarning("ControlSaturationBrightnessPicker: the sprite frames of the disc and the slider are required");
        return false;
    }
    startPos = pos;
    boxPos = kSaturationPickerBoxInset;
    // The fraction is cut off: a disc 175 wide gives a box of 87.
    boxSize = static_cast<int>(background->getContentSize().width * 0.5f);
    return true;
}

void ControlSaturationBrightnessPicker::tintWithHsv(const HsvColor& hsv) {
    if (!background) return;
    HsvColor full = hsv;
    // Saturation and value are overridden in a copy, so a dark or pale colour still tints the disc
    // with its pure hue.
    full.s = 1.0;
    full.v = 1.0;
    const RgbaColor rgb = ControlUtility::rgbFromHsv(full);
    background->setColor(Color3B(static_cast<uint8_t>(rgb.r * 255.0), static_cast<uint8_t>(rgb.g * 255.0),
                                 static_cast<uint8_t>(rgb.b * 255.0)));
}

void ControlSaturationBrightnessPicker::moveSliderToHsv(const HsvColor& hsv) {
    const auto box = static_cast<float>(boxSize);
    const auto inset = static_cast<float>(boxPos);
    // The inverse of the reading in updateSliderPosition. With the start at 0, an inset of 35 and
    // a box of 70, saturation 0.25 and brightness 0.5 give the point (87.5, 70).
    updateSliderPosition(Vec2(startPos.x + inset + box * (1.0f - static_cast<float>(hsv.s)),
                              startPos.y + inset + box * static_cast<float>(hsv.v)));
}

Vec2 ControlSaturationBrightnessPicker::discCentre() const {
    const Rect disc = background->getBoundingBox();
    return Vec2(startPos.x + disc.size.width * 0.5f, startPos.y + disc.size.height * 0.5f);
}

float ControlSaturationBrightnessPicker::discRadius() const { return background->getBoundingBox().size.width * 0.5f; }

void ControlSaturationBrightnessPicker::updateSliderPosition(Vec2 location) {
    if (!background || !slider) return;
    const Vec2 centre = discCentre();
    const float radius = discRadius();
    const float dx = location.x - centre.x;
    const float dy = location.y - centre.y;
    // A point beyond the rim is pulled back along the line to the centre. With centre (70, 70) and
    // radius 70, (210, 70) becomes (140, 70). Touches outside are dropped before this, so it
    // matters for callers that skip that check.
    if (std::sqrt(dx * dx + dy * dy) > radius) {
        const float angle = std::atan2(dy, dx);
        location = Vec2(std::cos(angle) * radius + centre.x, std::sin(angle) * radius + centre.y);
    }
    slider->setPosition(location);

    // The values only: the slider stays where the finger is.
    const float left = startPos.x + static_cast<float>(boxPos);
    const float bottom = startPos.y + static_cast<float>(boxPos);
    const auto box = static_cast<float>(boxSize);
    // The right edge stops one point short, so saturation bottoms out at 1 / box rather than 0:
    // with a box of 70 the lowest is about 0.014. Brightness covers the full 0 to 1.
    const float x = std::clamp(location.x, left, left + box - 1.0f);
    const float y = std::clamp(location.y, bottom, bottom + box);
    saturation = 1.0f - std::fabs((left - x) / box);
    brightness = std::fabs((bottom - y) / box);
}

bool ControlSaturationBrightnessPicker::checkSliderPosition(const Vec2& location) {
    if (!background) return false;
    // A finger that leaves the disc during a drag changes nothing: the slider stays at its last
    // point until the finger comes back.
    if (location.distance(discCentre()) > discRadius()) return false;
    updateSliderPosition(location);
    // Sent after the values are stored, so a listener reads the new ones.
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
    return true;
}

void ControlSaturationBrightnessPicker::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (slider) slider->setOpacity(enabled ? 255 : kSaturationPickerDisabledSliderOpacity);
}

bool ControlSaturationBrightnessPicker::onTouchBegan(Touch* touch, Event*) {
    if (!isEnabled() || !isVisible()) return false;
    return checkSliderPosition(getTouchLocation(touch));
}

void ControlSaturationBrightnessPicker::onTouchMoved(Touch* touch, Event*) {
    checkSliderPosition(getTouchLocation(touch));
}

} // namespace extension
} // namespace ge
