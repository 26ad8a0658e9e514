// ge::extension::ControlPotentiometer: the range, the progress and thumb following the value,
// and touches turned into values by their swept angle. Main thread only.
#include "extensions/controls/ControlPotentiometer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "2d/effects/ProgressTimer.h"
#include "2d/sprites/Sprite.h"
#include "base/Create.h"
#include "base/Log.h"
#include "base/Touch.h"

namespace ge {
namespace extension {

namespace {
// Turns a drag around a centre point into a value. The create function gathers three parts, and
// init refuses the knob when one is missing, then lays them out. A touch that begins inside the
// circle stores its location; each move adds the sweep since the stored location to the value and
// stores the new one. Range changes and moves alike end in setValue, which clamps, redraws and
// sends the event. The limits must differ before setValue runs, because it divides by maximum
// minus minimum.
const Color3B kPotentiometerHeldThumbGrey{166, 166, 166};
constexpr uint8_t kPotentiometerDisabledThumbOpacity = 128;
} // namespace

ControlPotentiometer* ControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                   const char* thumbFile) {
    // A file name that is null and an image that cannot be made both become a null part here, so
    // the single check in init covers either case.
    Sprite* track = backgroundFile ? Sprite::create(backgroundFile) : nullptr;
    Sprite* progressSprite = progressFile ? Sprite::create(progressFile) : nullptr;
    ProgressTimer* progress = progressSprite ? ProgressTimer::create(progressSprite) : nullptr;
    Sprite* thumb = thumbFile ? Sprite::create(thumbFile) : nullptr;
    return createAutoreleased(new (std::nothrow) ControlPotentiometer(), [&](ControlPotentiometer* knob) {
        return knob->initWithTrackSprite_ProgressTimer_ThumbSprite(track, progress, thumb);
    });
}

ControlPotentiometer::~ControlPotentiometer() = default;

bool ControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* track, ProgressTimer* progress,
                                                                         Sprite* thumb) {
    // Every later value and touch reads these three; a knob without one is refused.
    if (!track || !progress || !thumb) {
        logWarning("ControlPotentiometer: the track, progress and thumb images are required");
        return false;
    }
    if (!Control::init()) return false;

    setProgressTimer(progress);
    setThumbSprite(thumb);
    // The thumb shares the progress timer's position, which is also the centre that touches are
    // measured from, so the picture and the swept angle turn about one point.
    thumb->setPosition(progress->getPosition());

    // The z-orders put the thumb above the progress and the progress above the track, whatever the
    // order of these calls.
    addChild(thumb, 2);
    addChild(progress, 1);
    addChild(track);

    setContentSize(track->getContentSize());

    // Both limits start at 0, so they are set before setValue; otherwise its division would be 0
    // by 0.
    minimumValue = 0.0f;
    maximumValue = 1.0f;
    setValue(minimumValue);
    return true;
}

// [SECTION] Parts

void ControlPotentiometer::setThumbSprite(Sprite* sprite) {
    // Only the held reference changes: the new sprite is not added as a child here, and it gets
    // its rotation at the next setValue.
    if (sprite != thumbSprite) thumbSprite = sprite;
}

void ControlPotentiometer::setProgressTimer(ProgressTimer* timer) {
    if (timer != progressTimer) progressTimer = timer;
}

void ControlPotentiometer::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    // A knob made with new has no thumb until init has run.
    if (thumbSprite) thumbSprite->setOpacity(enabled ? 255 : kPotentiometerDisabledThumbOpacity);
}

// [SECTION] Value and range

void ControlPotentiometer::setValue(float v) {
    v = std::max(v, minimumValue);
    v = std::min(v, maximumValue);
    value = v;
    // With a range of 0 to 10, a value of 2.5 gives 0.25: the progress shows 25 percent and the
    // thumb stands at 90 degrees.
    const float percent = (v - minimumValue) / (maximumValue - minimumValue);
    if (progressTimer) progressTimer->setPercentage(percent * 100.0f);
    if (thumbSprite) thumbSprite->setRotation(percent * 360.0f);
    sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

void ControlPotentiometer::setMinimumValue(float v) {
    minimumValue = v;
    // The limits are separated before setValue divides by their difference. With a maximum of 1, a
    // new minimum of 5 makes the maximum 6, and the value becomes 6.
    if (minimumValue >= maximumValue) maximumValue = minimumValue + 1.0f;
    setValue(maximumValue);
}

void ControlPotentiometer::setMaximumValue(float v) {
    maximumValue = v;
    // The mirror case: with a minimum of 0, a new maximum of -2 makes the minimum -3, and the
    // value becomes -3.
    if (maximumValue <= minimumValue) minimumValue = maximumValue - 1.0f;
    setValue(minimumValue);
}

// [SECTION] Geometry

float ControlPotentiometer::distanceBetweenPointAndPoint(const Vec2& point1, const Vec2& point2) const {
    const float dx = point1.x - point2.x;
    const float dy = point1.y - point2.y;
    return std::sqrt(dx * dx + dy * dy);
}

float ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
    const Vec2& beginLineA, const Vec2& endLineA, const Vec2& beginLineB, const Vec2& endLineB) const {
    const float a = endLineA.x - beginLineA.x;
    const float b = endLineA.y - beginLineA.y;
    const float c = endLineB.x - beginLineB.x;
    const float d = endLineB.y - beginLineB.y;
    // From the y axis: x first.
    const auto atanA = static_cast<float>(std::atan2(static_cast<double>(a), static_cast<double>(b)));
    const auto atanB = static_cast<float>(std::atan2(static_cast<double>(c), static_cast<double>(d)));
    // For A pointing right (1, 0) and B pointing up (0, 1) the angles are 90 and 0 degrees, so the
    // result is 90. Each angle lies within half a turn of zero, so the difference can reach a
    // whole turn either way; potentiometerMoved folds it back.
    return static_cast<float>(static_cast<double>((atanA - atanB) * 180.0f) / M_PI);
}

bool ControlPotentiometer::isTouchInside(Touch* touch) {
    if (!touch || !progressTimer) return false;
    const Vec2 location = getTouchLocation(touch);
    const float distance = distanceBetweenPointAndPoint(progressTimer->getPosition(), location);
    // Content of 100 by 80 gives a radius of 40; a touch exactly 40 away is refused.
    return distance < std::min(contentSize.width / 2, contentSize.height / 2);
}

// [SECTION] Touches

bool ControlPotentiometer::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    // The first move measures its sweep from here. Without this line it would start from the
    // previous drag's last location and the value would jump.
    previousLocation = getTouchLocation(touch);
    potentiometerBegan(previousLocation);
    return true;
}

void ControlPotentiometer::onTouchMoved(Touch* touch, Event*) { potentiometerMoved(getTouchLocation(touch)); }

void ControlPotentiometer::onTouchEnded(Touch* touch, Event*) { potentiometerEnded(getTouchLocation(touch)); }

void ControlPotentiometer::potentiometerBegan(const Vec2&) {
    setSelected(true);
    if (thumbSprite) thumbSprite->setColor(kPotentiometerHeldThumbGrey);
}

void ControlPotentiometer::potentiometerMoved(const Vec2& location) {
    if (!progressTimer) return;
    const Vec2 centre = progressTimer->getPosition();
    float angle = angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(centre, location, centre,
                                                                                      previousLocation);
    // Across six o'clock the two angles jump by a whole turn; the sweep is the short way.
    if (angle > 180.0f) angle -= 360.0f;
    // Dragging clockwise from 170 to -170 degrees gives -340, which becomes a sweep of 20.
    if (angle < -180.0f) angle += 360.0f;
    // On a range of 0 to 10 a sweep of 36 degrees adds 1. Clamping in setValue stops the knob at
    // either end instead of wrapping round to the other.
    setValue(value + angle / 360.0f * (maximumValue - minimumValue));
    // Stored even when the value was clamped, so turning back from an end takes effect at once.
    previousLocation = location;
}

void ControlPotentiometer::potentiometerEnded(const Vec2&) {
    // White removes the held grey; it also replaces a tint the thumb had before the touch.
    if (thumbSprite) thumbSprite->setColor(Color3B(255, 255, 255));
    setSelected(false);
}

} // namespace extension
} // namespace ge
