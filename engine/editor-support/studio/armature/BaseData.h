// studio::BaseData: the transform and colour of a bone at rest, of a key frame, or of a sprite
// inside its bone. Plain data, written by one thread and then read on the main thread.
#pragma once

#include "base/Ref.h"
#include "math/Color.h"

namespace studio {

class BaseData : public ge::Ref {
public:
    static BaseData* create();

    BaseData() = default;
    ~BaseData() override = default;

    // Every field below, from source.
    virtual void copy(const BaseData* source);
    // This object becomes the change from `from` to `to`; limit brings the skews into [-pi, pi]
    // before the extra turns of to's tweenRotate are added.
    virtual void subtract(BaseData* from, BaseData* to, bool limit);
    // Sets the four channels; hasColor is left as it is.
    virtual void setColor(const ge::Color4B& color);
    // Each channel narrowed to its low byte.
    virtual ge::Color4B getColor();

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f;  // radians
    float skewY = 0.0f;  // radians
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tweenRotate = 0.0f;  // whole extra turns a tween towards this value adds
    bool hasColor = false;     // whether a, r, g, b mean anything
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

} // namespace studio
