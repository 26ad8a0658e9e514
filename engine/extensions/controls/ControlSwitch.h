// ge::extension::ControlSwitch: an on/off switch whose track slides under a mask; a tap
// toggles it, a drag follows the finger and snaps to the nearer side on release, and every
// change sends VALUE_CHANGED. ControlSwitchSprite draws the sliding parts clipped by the mask
// and is tweened through "sliderXPosition". Main thread only.
#pragma once

#include <string>

#include "2d/actions/ActionTween.h"
#include "2d/sprites/Sprite.h"
#include "base/RefPtr.h"
#include "extensions/controls/Control.h"

namespace ge {

class Label;
class Texture2D;

namespace extension {

class ControlSwitchSprite : public Sprite, public ActionTweenDelegate {
public:
    static ControlSwitchSprite* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                       Label* onLabel, Label* offLabel);
    ~ControlSwitchSprite() override;

    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);
    // Places the sliding parts for the current slider position.
    void needsLayout();

    // Clamped to [offPosition, onPosition].
    void setSliderXPosition(float sliderXPosition);
    float getSliderXPosition() const { return sliderXPosition; }

    void updateTweenAction(float value, const std::string& key) override;
    virtual float getOnPosition() const { return onPosition; }
    virtual void setOnPosition(float position) { onPosition = position; }
    virtual float getOffPosition() const { return offPosition; }
    virtual void setOffPosition(float position) { offPosition = position; }
    virtual Sprite* getMaskSprite() const { return maskSprite; }
    virtual void setMaskSprite(Sprite* sprite);
    virtual Texture2D* getMaskTexture() const { return maskTexture; }
    virtual void setMaskTexture(Texture2D* texture);
    virtual int getTextureLocation() const { return textureLocation; }
    virtual void setTextureLocation(int location) { textureLocation = location; }
    virtual int getMaskLocation() const { return maskLocation; }
    virtual void setMaskLocation(int location) { maskLocation = location; }
    virtual Sprite* getOnSprite() const { return onSprite; }
    virtual void setOnSprite(Sprite* sprite);
    virtual Sprite* getOffSprite() const { return offSprite; }
    virtual void setOffSprite(Sprite* sprite);
    virtual Sprite* getThumbSprite() const { return thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Label* getOnSideLabel() const { return onLabel; }
    virtual void setOnSideLabel(Label* label);
    virtual Label* getOffSideLabel() const { return offLabel; }
    virtual void setOffSideLabel(Label* label);

    Sprite* getClipperStencil() const { return clipperStencil; }
    float getOnSideWidth() const;
    float getOffSideWidth() const;

protected:
    ControlSwitchSprite() = default;

    float sliderXPosition = 0.0f;
    float onPosition = 0.0f;
    float offPosition = 0.0f;
    RefPtr<Sprite> maskSprite;
    RefPtr<Texture2D> maskTexture;
    int textureLocation = 0;
    int maskLocation = 0;
    RefPtr<Sprite> onSprite;
    RefPtr<Sprite> offSprite;
    RefPtr<Sprite> thumbSprite;
    RefPtr<Label> onLabel;
    RefPtr<Label> offLabel;
    RefPtr<Sprite> clipperStencil;
};

class ControlSwitch : public Control {
public:
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    static ControlSwitch* create(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                                 Label* onLabel, Label* offLabel);
    // Public for scripts' new; create() is the usual way in.
    ControlSwitch() = default;
    ~ControlSwitch() override;

    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite);
    bool initWithMaskSprite(Sprite* maskSprite, Sprite* onSprite, Sprite* offSprite, Sprite* thumbSprite,
                            Label* onLabel, Label* offLabel);

    void setOn(bool isOn);
    // Sends VALUE_CHANGED also when the value stays; animated slides over 0.2 s.
    void setOn(bool isOn, bool animated);
    bool isOn() const { return on; }
    bool hasMoved() const { return moved; }
    // Keeps the control state; a disabled switch is drawn at half opacity.
    void setEnabled(bool enabled) override;
    Vec2 locationFromTouch(Touch* touch);

    ControlSwitchSprite* getSwitchSprite() const { return switchSprite; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    static constexpr float kSlideDuration = 0.2f;
    static constexpr uint8_t kDisabledOpacity = 128;

protected:
    void finishTouch(Touch* touch);

    RefPtr<ControlSwitchSprite> switchSprite;
    float initialTouchXPosition = 0.0f;
    bool moved = false;
    bool on = false;
};

} // namespace extension
} // namespace ge
