// ge::extension::ControlStepper: value stepping with clamp or wrap, the part picked by touch,
// label greying and the auto-repeat timer. Main thread only.
#include "extensions/controls/ControlStepper.h"

#include <new>

#include "2d/labels/Label.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "extensions/controls/ControlUtility.h"

namespace ge {
namespace extension {

namespace {
// Steps a number up or down from taps and from a held touch, and keeps it in range by clamping or
// by jumping to the opposite end. A touch picks the part under it and starts the repeat timer;
// timer ticks step by the picked part, while the release steps by where the finger lifts. Both
// paths end in setValueWithSendingEvent, which bounds the value, recolours the labels and tells
// listeners. The range and wrap setters pass the current value through it again, so it fits the
// new rules.
const Color3B kStepperLabelEnabled{55, 55, 55};
const Color3B kStepperLabelDisabled{147, 147, 147};
const Color3B kStepperPartTouched{166, 166, 166};
const char* const kStepperLabelFont = "CourierNewPSMT";
constexpr float kStepperLabelFontSize = 40.0f;
constexpr float kStepperAutorepeatInterval = 0.15f;
// Three intervals, as floats add them up.
constexpr float kStepperAutorepeatDelay = kStepperAutorepeatInterval * 3;
// Below this count only every third tick steps.
constexpr int kStepperAutorepeatIncreaseCount = 12;

// The label becomes a child of the part, so its centre position is in the part's own space.
// Returns null when no label could be made; the code that recolours labels checks for that.
Label* makeStepperLabel(const char* text, Sprite* part, const Color3B& color) {
    Label* label = Label::createWithSystemFont(text, kStepperLabelFont, kStepperLabelFontSize, Size::ZERO,
                                               TextHAlignment::LEFT, TextVAlignment::TOP);
    if (!label) return nullptr;
    label->setColor(color);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size& size = part->getContentSize();
    label->setPosition(Vec2(size.width / 2, size.height / 2));
    part->addChild(label);
    return label;
}
} // namespace

ControlStepper* ControlStepper::create(Sprite* minus, Sprite* plus) {
    auto* stepper = new (std::nothrow) ControlStepper();
    if (!stepper) return nullptr;
    if (!stepper->initWithMinusSpriteAndPlusSprite(minus, plus)) {
        delete stepper;
        return nullptr;
    }
    stepper->autorelease();
    return stepper;
}

ControlStepper::~ControlStepper() {
    // Drops a repeat that is still scheduled when the stepper goes away in the middle of a hold.
    unscheduleAll();
}

bool ControlStepper::initWithMinusSpriteAndPlusSprite(Sprite* minus, Sprite* plus) {
    if (!minus || !plus) {
        logWarning("ControlStepper: the minus and plus sprites are required");
        return false;
    }
    if (!Control::init()) return false;

    // Written straight to the fields: going through the range and value setters would send
    // VALUE_CHANGED during set-up.
    autorepeat = true;
    continuous = true;
    minimumValue = 0.0;
    maximumValue = 100.0;
    value = 0.0;
    stepValue = 1.0;
    wraps = false;
    ignoreAnchorPointForPosition(false);

    setMinusSprite(minus);
    const Size minusSize = minus->getContentSize();
    minus->setPosition(Vec2(minusSize.width / 2, minusSize.height / 2));
    addChild(minus);
    // The value starts at the minimum, so minus starts greyed.
    setMinusLabel(makeStepperLabel("-", minus, kStepperLabelDisabled));

    setPlusSprite(plus);
    const Size plusSize = plus->getContentSize();
    // Plus starts where minus ends. With widths 40 and 60 its centre is at x = 40 + 30 = 70.
    plus->setPosition(Vec2(minusSize.width + plusSize.width / 2, minusSize.height / 2));
    addChild(plus);
    setPlusLabel(makeStepperLabel("+", plus, kStepperLabelEnabled));

    // Both positions must be set by now, as the boxes are measured where the sprites stand.
    const Rect maxRect = ControlUtility::rectUnion(minus->getBoundingBox(), plus->getBoundingBox());
    setContentSize(Size(minusSize.width + plusSize.width, maxRect.size.height));
    return true;
}

// [SECTION] Parts

void ControlStepper::setMinusSprite(Sprite* sprite) {
    // Only the reference changes here; adding the sprite as a child is a separate step, as in
    // init.
    if (sprite != minusSprite) minusSprite = sprite;
}

void ControlStepper::setPlusSprite(Sprite* sprite) {
    if (sprite != plusSprite) plusSprite = sprite;
}

void ControlStepper::setMinusLabel(Label* label) {
    if (label != minusLabel) minusLabel = label;
}

void ControlStepper::setPlusLabel(Label* label) {
    if (label != plusLabel) plusLabel = label;
}

// [SECTION] Value

void ControlStepper::setWraps(bool w) {
    wraps = w;
    if (wraps) {
        if (minusLabel) minusLabel->setColor(kStepperLabelEnabled);
        if (plusLabel) plusLabel->setColor(kStepperLabelEnabled);
    }
    // With wrapping turned off, this pass greys the label again if the value sits at an end.
    setValue(value);
}

void ControlStepper::setMinimumValue(double minimum) {
    minimumValue = minimum;
    // Moves a value that fell below the new limit. Raising the minimum to 10 with the value at 0
    // gives 10 when clamping, or the maximum when wrapping.
    setValue(value);
}

void ControlStepper::setMaximumValue(double maximum) {
    maximumValue = maximum;
    setValue(value);
}

void ControlStepper::setValue(double v) { setValueWithSendingEvent(v, true); }

void ControlStepper::setStepValue(double step) { stepValue = step; }

// The sender runs last, so listeners read the stored, bounded value. The event goes out even if
// the value did not change.
void ControlStepper::setValueWithSendingEvent(double v, bool send) {
    if (v < minimumValue) {
        // Wrapping lands exactly on the other end and drops the excess: in 0 to 100, 99 + 5
        // becomes 0, not 3 or 4.
        v = wraps ? maximumValue : minimumValue;
    } else if (v > maximumValue) {
        v = wraps ? minimumValue : maximumValue;
    }
    value = v;
    // While wrapping, neither end stops the stepping, so the labels keep the enabled colour from
    // setWraps.
    if (!wraps) {
        if (minusLabel) minusLabel->setColor(value == minimumValue ? kStepperLabelDisabled : kStepperLabelEnabled);
        if (plusLabel) plusLabel->setColor(value == maximumValue ? kStepperLabelDisabled : kStepperLabelEnabled);
    }
    if (send) sendActionsForControlEvents(EventType::VALUE_CHANGED);
}

// [SECTION] Auto-repeat

void ControlStepper::startAutorepeat() {
    // Starts at -1 so that the first tick counts as 0 and steps at once.
    autorepeatCount = -1;
    schedule(GE_SCHEDULE_SELECTOR(ControlStepper::update), kStepperAutorepeatInterval, kRepeatForever,
             kStepperAutorepeatDelay);
}

void ControlStepper::stopAutorepeat() { unschedule(GE_SCHEDULE_SELECTOR(ControlStepper::update)); }

void ControlStepper::update(float) {
    autorepeatCount += 1;
    // Ticks 0, 3, 6 and 9 step, then each tick from 12 on, so a long hold speeds up from one step
    // per 0.45 s to one per 0.15 s.
    if (autorepeatCount < kStepperAutorepeatIncreaseCount && autorepeatCount % 3 != 0) return;
    if (touchedPart == Part::MINUS) {
        // With continuous off the repeat changes the value silently; a release inside the stepper
        // then reports it through setValue.
        setValueWithSendingEvent(value - stepValue, continuous);
    } else if (touchedPart == Part::PLUS) {
        setValueWithSendingEvent(value + stepValue, continuous);
    }
}

// [SECTION] Touches

void ControlStepper::updateLayoutUsingTouchLocation(const Vec2& location) {
    const float minusWidth = minusSprite ? minusSprite->getContentSize().width : 0.0f;
    // The border between the parts is the right edge of minus. A part whose end is already reached
    // is not picked, so the timer finds NONE and does nothing.
    if (location.x < minusWidth && value > minimumValue) {
        touchedPart = Part::MINUS;
        if (minusSprite) minusSprite->setColor(kStepperPartTouched);
        if (plusSprite) plusSprite->setColor(Color3B::WHITE);
    } else if (location.x >= minusWidth && value < maximumValue) {
        touchedPart = Part::PLUS;
        if (minusSprite) minusSprite->setColor(Color3B::WHITE);
        if (plusSprite) plusSprite->setColor(kStepperPartTouched);
    } else {
        touchedPart = Part::NONE;
        if (minusSprite) minusSprite->setColor(Color3B::WHITE);
        if (plusSprite) plusSprite->setColor(Color3B::WHITE);
    }
}

bool ControlStepper::onTouchBegan(Touch* touch, Event*) {
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    touchInsideFlag = true;
    if (autorepeat) startAutorepeat();
    return true;
}

void ControlStepper::onTouchMoved(Touch* touch, Event*) {
    if (isTouchInside(touch)) {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        // Only coming back in restarts the timer, with the full delay and a fresh count;
        // restarting on each move would keep putting off the next step.
        if (!touchInsideFlag) {
            touchInsideFlag = true;
            if (autorepeat) startAutorepeat();
        }
    } else {
        touchInsideFlag = false;
        touchedPart = Part::NONE;
        if (minusSprite) minusSprite->setColor(Color3B::WHITE);
        if (plusSprite) plusSprite->setColor(Color3B::WHITE);
        if (autorepeat) stopAutorepeat();
    }
}

void ControlStepper::onTouchEnded(Touch* touch, Event*) {
    if (minusSprite) minusSprite->setColor(Color3B::WHITE);
    if (plusSprite) plusSprite->setColor(Color3B::WHITE);
    if (autorepeat) stopAutorepeat();
    if (isTouchInside(touch)) {
        const Vec2 location = getTouchLocation(touch);
        const float minusWidth = minusSprite ? minusSprite->getContentSize().width : 0.0f;
        // Decided by the release point, not touchedPart, and always with an event. This step comes
        // on top of those the timer made.
        setValue(location.x < minusWidth ? value - stepValue : value + stepValue);
    }
}

} // namespace extension
} // namespace ge
