// builder::GEBKeyframe: one keyframe of a builder timeline channel: a time, a value (or an
// object such as a sprite frame) and the easing of the segment that starts here. Data only;
// main thread.
#pragma once

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "base/Value.h"

namespace builder {

class GEBKeyframe : public ge::Ref {
public:
    // Easing types of the segment that starts at a keyframe.
    enum EasingType {
        kInstant = 0,  // jumps to the end value at the segment's start; also the unset type
        kLinear = 1,
        kEaseIn = 2,  // 2-4 take the easing parameter as rate
        kEaseOut = 3,
        kEaseInOut = 4,
        kElasticIn = 5,  // 5-7 take it as period
        kElasticOut = 6,
        kElasticInOut = 7,
        kBounceIn = 8,
        kBounceOut = 9,
        kBounceInOut = 10,
        kBackIn = 11,
        kBackOut = 12,
        kBackInOut = 13,
    };

    GEBKeyframe() = default;
    ~GEBKeyframe() override;

    const ge::Value& getValue() const { return value; }
    void setValue(const ge::Value& newValue) { value = newValue; }
    ge::Ref* getObject() const { return object; }
    // Retains the new object before releasing the old one; null clears it.
    void setObject(ge::Ref* newObject);
    float getTime() const { return time; }
    void setTime(float seconds) { time = seconds; }
    int getEasingType() const { return easingType; }
    void setEasingType(int type) { easingType = type; }
    float getEasingParameter() const { return easingParameter; }
    void setEasingParameter(float parameter) { easingParameter = parameter; }

private:
    ge::Value value;
    ge::RefPtr<ge::Ref> object;
    float time = 0.0f;
    int easingType = kInstant;
    float easingParameter = 0.0f;
};

} // namespace builder
