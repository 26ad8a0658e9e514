// ge::extension::ControlColourPicker: the hue ring and the saturation/brightness disc on a panel,
// all drawn from one sprite sheet. The HSV colour is the single source: setColor moves both
// pickers to it, and a drag on either changes it, the node colour and sends VALUE_CHANGED.
// Main thread only.
#pragma once

#include "base/RefPtr.h"
#include "extensions/controls/Control.h"
#include "extensions/controls/ControlUtility.h"

namespace ge {

class Sprite;

namespace extension {

class ControlHuePicker;
class ControlSaturationBrightnessPicker;

class ControlColourPicker : public Control {
public:
    // Null when the sprite sheet or one of its frames is missing.
    static ControlColourPicker* create();

    // Public for scripts' new; create() is the usual way in.
    ControlColourPicker() = default;
    ~ControlColourPicker() override;

    virtual ControlSaturationBrightnessPicker* getcolourPicker() const { return colourPicker; }
    virtual void setcolourPicker(ControlSaturationBrightnessPicker* picker);
    virtual ControlHuePicker* getHuePicker() const { return huePicker; }
    virtual void setHuePicker(ControlHuePicker* picker);
    virtual Sprite* getBackground() const { return background; }
    virtual void setBackground(Sprite* sprite);

    // Moves both pickers; sends no event.
    void setColor(const Color3B& colorValue) override;
    void setEnabled(bool enabled) override;
    bool init() override;
    // The two pickers take the touches.
    bool onTouchBegan(Touch* touch, Event* event) override;

    void hueSliderValueChanged(Ref* sender, Control::EventType controlEvent);
    void colourSliderValueChanged(Ref* sender, Control::EventType controlEvent);

protected:
    void updateControlPicker();
    void updateHueAndControlPicker();
    // The node colour straight from the HSV colour, without moving the pickers.
    void showHsv();

    HsvColor hsv;
    RefPtr<ControlSaturationBrightnessPicker> colourPicker;
    RefPtr<ControlHuePicker> huePicker;
    RefPtr<Sprite> background;
};

} // namespace extension
} // namespace ge
