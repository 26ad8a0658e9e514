// ge::extension::ControlHuePicker: a ring around which a small slider picks the hue. Its
// sprites live in the target node it is given (the colour picker's sprite batch); touches on
// the ring set the hue and send VALUE_CHANGED. Main thread only.
#pragma once

#include "base/RefPtr.h"
#include "extensions/controls/Control.h"
#include "math/Vec2.h"

namespace ge {

class Sprite;

namespace extension {

class ControlHuePicker : public Control {
public:
    // Null when the ring or slider frame is not registered.
    static ControlHuePicker* create(Node* target, const Vec2& pos);

    // Public for scripts' new; create() is the usual way in.
    ControlHuePicker() = default;
    ~ControlHuePicker() override;

    // pos is the ring's lower-left corner in the target's space.
    virtual bool initWithTargetAndPos(Node* target, const Vec2& pos);
    virtual float getHue() const { return hue; }
    // Degrees; moves the slider.
    virtual void setHue(float hueValue);
    virtual float getHuePercentage() const { return huePercentage; }
    // 0 to 1, hue 0 at the left of the ring growing anticlockwise; not a number counts as 0.
    virtual void setHuePercentage(float percentage);
    virtual Sprite* getBackground() const { return background; }
    virtual void setBackground(Sprite* sprite);
    virtual Sprite* getSlider() const { return slider; }
    virtual void setSlider(Sprite* sprite);
    virtual const Vec2& getStartPos() const { return startPos; }

    void setEnabled(bool enabled) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;

protected:
    void updateSliderPosition(const Vec2& location);
    bool checkSliderPosition(const Vec2& location);
    // Of the ring's bounding box, in the target's space.
    Vec2 ringCentre() const;

    float hue = 0.0f;
    float huePercentage = 0.0f;
    RefPtr<Sprite> background;
    RefPtr<Sprite> slider;
    Vec2 startPos;
};

} // namespace extension
} // namespace ge
