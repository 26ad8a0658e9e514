// ge::extension::ControlStepper: a minus and a plus part that step a value by taps and, while
// held, by auto-repeat on the node's scheduler; clamps or wraps at the ends and greys the label
// of a part that cannot step further. Main thread only.
#pragma once

#include "base/RefPtr.h"
#include "extensions/controls/Control.h"

namespace ge {

class Label;
class Sprite;

namespace extension {

class ControlStepper : public Control {
public:
    enum class Part : int { MINUS = 0, PLUS = 1, NONE = 2 };

    // Null when a sprite is missing or the base fails.
    static ControlStepper* create(Sprite* minusSprite, Sprite* plusSprite);
    // Public for scripts' new; create() is the usual way in.
    ControlStepper() = default;
    ~ControlStepper() override;

    virtual bool initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite);

    // Also recolours both labels enabled when turned on, then re-sends the value.
    virtual void setWraps(bool wraps);
    // No check against the other end: stored as given.
    virtual void setMinimumValue(double minimum);
    virtual void setMaximumValue(double maximum);
    virtual void setValue(double value);
    virtual double getValue() const { return value; }
    // No check of the sign.
    virtual void setStepValue(double stepValue);
    virtual void setValueWithSendingEvent(double value, bool send);
    virtual bool isContinuous() const { return continuous; }
    virtual Sprite* getMinusSprite() const { return minusSprite; }
    virtual void setMinusSprite(Sprite* sprite);
    virtual Sprite* getPlusSprite() const { return plusSprite; }
    virtual void setPlusSprite(Sprite* sprite);
    virtual Label* getMinusLabel() const { return minusLabel; }
    virtual void setMinusLabel(Label* label);
    virtual Label* getPlusLabel() const { return plusLabel; }
    virtual void setPlusLabel(Label* label);

    bool getWraps() const { return wraps; }
    double getMinimumValue() const { return minimumValue; }
    double getMaximumValue() const { return maximumValue; }
    double getStepValue() const { return stepValue; }
    Part getTouchedPart() const { return touchedPart; }

    void startAutorepeat();
    void stopAutorepeat();
    // Picks the part under a location in the stepper's space and tints the sprites.
    void updateLayoutUsingTouchLocation(const Vec2& location);

    // The auto-repeat tick.
    void update(float dt) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;

protected:
    double value = 0.0;
    bool continuous = false;
    bool autorepeat = false;
    bool wraps = false;
    double minimumValue = 0.0;
    double maximumValue = 0.0;
    double stepValue = 0.0;
    bool touchInsideFlag = false;
    Part touchedPart = Part::NONE;
    int autorepeatCount = 0;
    RefPtr<Sprite> minusSprite;
    RefPtr<Sprite> plusSprite;
    RefPtr<Label> minusLabel;
    RefPtr<Label> plusLabel;
};

} // namespace extension
} // namespace ge
