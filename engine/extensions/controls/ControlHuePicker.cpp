// ge::extension::ControlHuePicker: the slider placed on the ring by the hue, and touches on the
// ring turned into a hue. Main thread only.
#include "extensions/controls/ControlHuePicker.h"

#include <cmath>
#include <new>

#include "2d/sprites/Sprite.h"
#include "base/Create.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "extensions/controls/ControlUtility.h"

namespace ge {
namespace extension {

namespace {
constexpr float kHuePickerDegreesToRadians = 0.017453292f;
constexpr uint8_t kHuePickerDisabledSliderOpacity = 128;
// The ring as touches find it: between these distances of a point just left of the origin.
constexpr double kHueRingInner = 59.0;
constexpr double kHueRingOuter = 80.0;
constexpr double kHueRingCentreX = -10.0;
// Between the ring's outer edge and the slider's track.
constexpr float kHueRingSliderInset = 15.0f;
} // namespace

ControlHuePicker* ControlHuePicker::create(Node* target, const Vec2& pos) {
    return createAutoreleased(new (std::nothrow) ControlHuePicker(),
                              [&](ControlHuePicker* picker) { return picker->initWithTargetAndPos(target, pos); });
}

ControlHuePicker::~ControlHuePicker() {
    removeAllChildrenWithCleanup(true);
}

bool ControlHuePicker::initWithTargetAndPos(Node* target, const Vec2& pos) {
    if (!Control::init()) return false;
    setBackground(ControlUtility::addSpriteToTarget("huePickerBackground.png", target, pos, Vec2::ZERO));
    setSlider(ControlUtility::addSpriteToTarget("colourPicker.png", target, pos, Vec2::ANCHOR_MIDDLE));
    // Every placement measures the ring and moves the slider.
    if (!background || !slider) {
        logWarning("ControlHuePicker: the sprite frames of the ring and the slider are required");
        return false;
    }
    slider->setPosition(Vec2(pos.x, pos.y + background->getBoundingBox().size.height * 0.5f));
    startPos = pos;
    hue = 0.0f;
    huePercentage = 0.0f;
    return true;
}

void ControlHuePicker::setBackground(Sprite* sprite) {
    if (sprite != background) background = sprite;
}

void ControlHuePicker::setSlider(Sprite* sprite) {
    if (sprite != slider) slider = sprite;
}

void ControlHuePicker::setHue(float hueValue) {
    hue = hueValue;
    setHuePercentage(hue / 360.0f);
}

void ControlHuePicker::setHuePercentage(float percentage) {
    // A grey has no hue: its slider rests where hue 0 does rather than at no position at all.
    if (std::isnan(percentage)) percentage = 0.0f;
    huePercentage = percentage;
    hue = huePercentage * 360.0f;
    if (!background || !slider) return;

    const Vec2 centre = ringCentre();
    const float radius = background->getBoundingBox().size.width * 0.5f - kHueRingSliderInset;
    const float angle = (huePercentage * 360.0f - 180.0f) * kHuePickerDegreesToRadians;
    slider->setPosition(Vec2(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)));
}

Vec2 ControlHuePicker::ringCentre() const {
    const Rect ring = background->getBoundingBox();
    return Vec2(startPos.x + ring.size.width * 0.5f, startPos.y + ring.size.height * 0.5f);
}

void ControlHuePicker::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    if (slider) slider->setOpacity(enabled ? 255 : kHuePickerDisabledSliderOpacity);
}

void ControlHuePicker::updateSliderPosition(const Vec2& location) {
    if (!background) return;
    const Vec2 centre = ringCentre();
    const float angle = std::atan2(location.y - centre.y, location.x - centre.x);
    setHue(angle * 180.0f / static_cast<float>(M_PI) + 180.0f);
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

bool ControlHuePicker::checkSliderPosition(const Vec2& location) {
    const double dx = static_cast<double>(location.x) - kHueRingCentreX;
    const double dy = static_cast<double>(location.y);
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance <= kHueRingInner || distance >= kHueRingOuter) return false;
    updateSliderPosition(location);
    return true;
}

bool ControlHuePicker::onTouchBegan(Touch* touch, Event*) {
    if (!isEnabled() || !isVisible()) return false;
    return checkSliderPosition(getTouchLocation(touch));
}

void ControlHuePicker::onTouchMoved(Touch* touch, Event*) { checkSliderPosition(getTouchLocation(touch)); }

} // namespace extension
} // namespace ge
