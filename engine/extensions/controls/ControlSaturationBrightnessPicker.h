// ge::extension::ControlSaturationBrightnessPicker: a disc, tinted with the current hue, whose
// slider picks saturation (left to right falling) and brightness (bottom to top rising) inside a
// square value box. Its sprites live in the target node it is given; touches on the disc move
// the slider and send VALUE_CHANGED. Main thread only.
#pragma once

#include "extensions/controls/Control.h"
#include "extensions/controls/ControlUtility.h"
#include "base/RefPtr.h"
#include "math/Vec2.h"

namespace ge {

class Sprite;

namespace extension {

class ControlSaturationBrightnessPicker : public Control {
public:
    // Null when one of its sprite frames is not registered.
    static ControlSaturationBrightnessPicker* create(Node* target, const Vec2& pos);

    // Public for scripts' new; create() is the usual way in.
    ControlSaturationBrightnessPicker() = default;
    ~ControlSaturationBrightnessPicker() override;

    virtual float getSaturation() const { return saturation; }
    virtual float getBrightness() const { return brightness; }
    virtual Sprite* getBackground() const { return background; }
    virtual Sprite* getOverlay() const { return overlay; }
    virtual Sprite* getShadow() const { return shadow; }
    virtual Sprite* getSlider() const { return slider; }
    virtual const Vec2& getStartPos() const { return startPos; }

    // pos is the disc's lower-left corner in the target's space.
    virtual bool initWithTargetAndPos(Node* target, const Vec2& pos);
    // The disc takes the colour's hue at full saturation and value.
    virtual void tintWithHsv(const HsvColor& hsv);
    // The slider to the colour's saturation and value; sends nothing.
    virtual void moveSliderToHsv(const HsvColor& hsv);

    void setEnabled(bool enabled) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;

protected:
    // The slider goes to the location (onto the rim when outside the disc); the values come
    // from the location clamped into the value box.
    void updateSliderPosition(Vec2 location);
    bool checkSliderPosition(const Vec2& location);
    // Of the disc's bounding box, in the target's space.
    Vec2 discCentre() const;
    float discRadius() const;

    float saturation = 0.0f;
    float brightness = 0.0f;
    // Children of the target, held: the target may drop its children while this picker lives.
    RefPtr<Sprite> background;
    RefPtr<Sprite> overlay;
    RefPtr<Sprite> shadow;
    RefPtr<Sprite> slider;
    Vec2 startPos;
    int boxPos = 35;  // inset of the value box from the start, points
    int boxSize = 0;  // side of the value box, half the disc's width
};

} // namespace extension
} // namespace ge
