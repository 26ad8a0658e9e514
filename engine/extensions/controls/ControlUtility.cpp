// ge::extension::ControlUtility: colour conversions, rectangle union and sprite placement.
// Main thread only.
#include "extensions/controls/ControlUtility.h"

#include <algorithm>
#include <cmath>

#include "2d/node/Node.h"
#include "2d/sprites/Sprite.h"

namespace ge {
namespace extension {

Sprite* ControlUtility::addSpriteToTarget(const char* spriteFrameName, Node* target, const Vec2& position,
                                          const Vec2& anchor) {
    if (!spriteFrameName || !target) return nullptr;
    Sprite* sprite = Sprite::createWithSpriteFrameName(spriteFrameName);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    sprite->setAnchorPoint(anchor);
    target->addChild(sprite);
    return sprite;
}

HsvColor ControlUtility::hsvFromRgb(const RgbaColor& value) {
    HsvColor out;
    const double max = std::max({value.r, value.g, value.b});
    const double min = std::min({value.r, value.g, value.b});
    const double delta = max - min;
    if (max <= 0.0) {
        out.h = -1.0;
        out.s = 0.0;
        out.v = max;
        return out;
    }
    out.v = max;
    out.s = delta / max;
    // A grey (delta 0) gives 0/0: its hue is not a number, which callers test for.
    if (value.r >= max) {
        out.h = (value.g - value.b) / delta;
    } else if (value.g >= max) {
        out.h = 2.0 + (value.b - value.r) / delta;
    } else {
        out.h = 4.0 + (value.r - value.g) / delta;
    }
    out.h *= 60.0;
    if (out.h < 0.0) out.h += 360.0;
    return out;
}

RgbaColor ControlUtility::rgbFromHsv(const HsvColor& value) {
    RgbaColor out;
    out.a = 1.0;
    // Without saturation every hue is the same grey; black here would lose the colour.
    if (value.s <= 0.0) {
        out.r = out.g = out.b = value.v;
        return out;
    }
    double h = value.h < 360.0 ? value.h / 60.0 : 0.0;
    if (std::isnan(h)) h = 0.0;
    const double whole = std::trunc(h);
    const double f = h - whole;
    const double p = value.v * (1.0 - value.s);
    const double q = value.v * (1.0 - value.s * f);
    const double t = value.v * (1.0 - value.s * (1.0 - f));
    // Compared as doubles: a hue far out of range must not overflow an int conversion.
    if (whole == 0.0) {
        out.r = value.v, out.g = t, out.b = p;
    } else if (whole == 1.0) {
        out.r = q, out.g = value.v, out.b = p;
    } else if (whole == 2.0) {
        out.r = p, out.g = value.v, out.b = t;
    } else if (whole == 3.0) {
        out.r = p, out.g = q, out.b = value.v;
    } else if (whole == 4.0) {
        out.r = t, out.g = p, out.b = value.v;
    } else {
        out.r = value.v, out.g = p, out.b = q;
    }
    return out;
}

Rect ControlUtility::rectUnion(const Rect& src1, const Rect& src2) {
    const float x1 = std::min(src1.getMinX(), src2.getMinX());
    const float y1 = std::min(src1.getMinY(), src2.getMinY());
    const float x2 = std::max(src1.getMaxX(), src2.getMaxX());
    const float y2 = std::max(src1.getMaxY(), src2.getMaxY());
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

} // namespace extension
} // namespace ge
