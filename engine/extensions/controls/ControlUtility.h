// ge::extension::ControlUtility: helpers the extension controls share: a sprite placed from a
// sprite frame, RGB <-> HSV in doubles, and the union of two rectangles. Main thread only.
#pragma once

#include "math/Rect.h"
#include "math/Vec2.h"

namespace ge {

class Node;
class Sprite;

namespace extension {

// Components 0 to 1.
struct RgbaColor {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double a = 0.0;
};

// Hue in degrees [0, 360), -1 for black and not-a-number for a grey; saturation and value 0 to 1.
struct HsvColor {
    double h = 0.0;
    double s = 0.0;
    double v = 0.0;
};

class ControlUtility {
public:
    // A sprite of the named frame added to target at position with anchor; null (nothing added)
    // when no such frame is registered. The caller holds no reference of its own.
    static Sprite* addSpriteToTarget(const char* spriteFrameName, Node* target, const Vec2& position,
                                     const Vec2& anchor);
    static HsvColor hsvFromRgb(const RgbaColor& value);
    // Alpha is always 1.
    static RgbaColor rgbFromHsv(const HsvColor& value);
    static Rect rectUnion(const Rect& src1, const Rect& src2);
};

} // namespace extension
} // namespace ge
