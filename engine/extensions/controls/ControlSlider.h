// ge::extension::ControlSlider: a horizontal slider control: background, a progress sprite cut
// at the thumb, the thumb and a second thumb shown while held. Touches give values inside the
// allowed range; every setValue sends VALUE_CHANGED. Main thread only.
#pragma once

#include <string>

#include "base/RefPtr.h"
#include "extensions/controls/Control.h"

namespace ge {

class Sprite;

namespace extension {

class ControlSlider : public Control {
public:
    // Null (with a log line) when an image is missing or a sprite is null.
    static ControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    static ControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile,
                                 const char* selectedThumbSpriteFile);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);

    // Public for scripts' new; create() is the usual way in.
    ControlSlider() = default;
    ~ControlSlider() override;

    // The selected thumb is the thumb's image, greyed.
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    // False when the base fails or a sprite is missing.
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);

    // Also sets the allowed maximum; a maximum at or below the minimum pulls the minimum to max - 1.
    virtual void setMaximumValue(float value);
    // Clamped to [minimum, maximum]; always sends VALUE_CHANGED.
    virtual void setValue(float value);
    // Also sets the allowed minimum; a minimum at or above the maximum pushes the maximum to min + 1.
    virtual void setMinimumValue(float value);
    virtual float getValue() const { return value; }
    virtual float getMinimumValue() const { return minimumValue; }
    virtual float getMaximumValue() const { return maximumValue; }
    virtual float getMinimumAllowedValue() const { return minimumAllowedValue; }
    virtual void setMinimumAllowedValue(float value) { minimumAllowedValue = value; }
    virtual float getMaximumAllowedValue() const { return maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float value) { maximumAllowedValue = value; }
    virtual Sprite* getThumbSprite() const { return thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Sprite* getSelectedThumbSprite() const { return selectedThumbSprite; }
    virtual void setSelectedThumbSprite(Sprite* sprite);
    virtual Sprite* getProgressSprite() const { return progressSprite; }
    virtual void setProgressSprite(Sprite* sprite);
    virtual Sprite* getBackgroundSprite() const { return backgroundSprite; }
    virtual void setBackgroundSprite(Sprite* sprite);

    // The touch in the slider's space, x clamped to the background's width.
    Vec2 locationFromTouch(Touch* touch);

    void setEnabled(bool enabled) override;
    void needsLayout() override;
    // The bounding box widened by half a thumb on each side.
    bool isTouchInside(Touch* touch) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;

protected:
    void sliderBegan(const Vec2& location);
    void sliderMoved(const Vec2& location);
    void sliderEnded(const Vec2& location);
    float valueForLocation(const Vec2& location) const;

    float value = 0.0f;
    float minimumValue = 0.0f;
    float maximumValue = 0.0f;
    float minimumAllowedValue = 0.0f;
    float maximumAllowedValue = 0.0f;
    RefPtr<Sprite> thumbSprite;
    RefPtr<Sprite> selectedThumbSprite;
    RefPtr<Sprite> progressSprite;
    RefPtr<Sprite> backgroundSprite;
};

} // namespace extension
} // namespace ge
