// ge::extension::ControlPotentiometer: a rotary knob: a track, a progress timer showing the
// value and a thumb turning with it. Dragging around the centre turns the value by the swept
// angle, one full turn covering the range; every setValue sends VALUE_CHANGED. Main thread only.
#pragma once

#include "base/RefPtr.h"
#include "extensions/controls/Control.h"
#include "math/Vec2.h"

namespace ge {

class ProgressTimer;
class Sprite;

namespace extension {

class ControlPotentiometer : public Control {
public:
    // Null (with a log line) when an image is missing.
    static ControlPotentiometer* create(const char* backgroundFile, const char* progressFile, const char* thumbFile);

    // Public for scripts' new; create() is the usual way in.
    ControlPotentiometer() = default;
    ~ControlPotentiometer() override;

    // False when the base fails or a part is missing. Range 0 to 1, value 0.
    virtual bool initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite, ProgressTimer* progressTimer,
                                                               Sprite* thumbSprite);

    // Clamped to the range; always sends VALUE_CHANGED.
    virtual void setValue(float value);
    virtual float getValue() const { return value; }
    // A minimum at or above the maximum pushes the maximum to minimum + 1; the value jumps to
    // the maximum.
    virtual void setMinimumValue(float minimumValue);
    virtual float getMinimumValue() const { return minimumValue; }
    // A maximum at or below the minimum pulls the minimum to maximum - 1; the value jumps to
    // the minimum.
    virtual void setMaximumValue(float maximumValue);
    virtual float getMaximumValue() const { return maximumValue; }

    virtual Sprite* getThumbSprite() const { return thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual ProgressTimer* getProgressTimer() const { return progressTimer; }
    virtual void setProgressTimer(ProgressTimer* timer);
    virtual const Vec2& getPreviousLocation() const { return previousLocation; }
    virtual void setPreviousLocation(const Vec2& location) { previousLocation = location; }

    void setEnabled(bool enabled) override;
    // Strictly inside the circle of half the smaller side around the progress timer.
    bool isTouchInside(Touch* touch) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;

    float distanceBetweenPointAndPoint(const Vec2& point1, const Vec2& point2) const;
    // Degrees from line B to line A, each measured from the y axis; positive when A lies
    // clockwise of B (y up).
    float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(const Vec2& beginLineA,
                                                                             const Vec2& endLineA,
                                                                             const Vec2& beginLineB,
                                                                             const Vec2& endLineB) const;

    void potentiometerBegan(const Vec2& location);
    void potentiometerMoved(const Vec2& location);
    void potentiometerEnded(const Vec2& location);

protected:
    float value = 0.0f;
    float minimumValue = 0.0f;
    float maximumValue = 0.0f;
    RefPtr<Sprite> thumbSprite;
    RefPtr<ProgressTimer> progressTimer;
    Vec2 previousLocation;                   // the last touch, in the knob's space
};

} // namespace extension
} // namespace ge
