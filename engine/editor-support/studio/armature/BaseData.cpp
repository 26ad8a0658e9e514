// studio::BaseData: copies, differences and colour of a transform record.
#include "studio/armature/BaseData.h"

#include <cmath>

#include "studio/armature/DataCreate.h"

namespace studio {

namespace {

// Range step of a skew difference: pi is compared in double, the single-precision 2*pi is what
// stored tweens have always been built with.
float limitSkewDifference(float skew) {
    constexpr float kTwoPiFloat = 6.2831855f;
    if (static_cast<double>(skew) > M_PI) skew -= kTwoPiFloat;
    if (static_cast<double>(skew) < -M_PI) skew += kTwoPiFloat;
    return skew;
}

} // namespace

BaseData* BaseData::create() { return createData<BaseData>(); }

void BaseData::copy(const BaseData* source) {
    if (!source) return;
    x = source->x;
    y = source->y;
    zOrder = source->zOrder;
    skewX = source->skewX;
    skewY = source->skewY;
    scaleX = source->scaleX;
    scaleY = source->scaleY;
    tweenRotate = source->tweenRotate;
    hasColor = source->hasColor;
    a = source->a;
    r = source->r;
    g = source->g;
    b = source->b;
}

void BaseData::subtract(BaseData* from, BaseData* to, bool limit) {
    if (!from || !to) return;
    x = to->x - from->x;
    y = to->y - from->y;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;

    // Tested before it is overwritten: a difference reused for another pair keeps colour on.
    if (hasColor || from->hasColor || to->hasColor) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        hasColor = true;
    } else {
        a = r = g = b = 0;
        hasColor = false;
    }

    if (limit) {
        skewX = limitSkewDifference(skewX);
        skewY = limitSkewDifference(skewY);
    }

    if (to->tweenRotate != 0.0f) {
        const double turns = 2.0 * M_PI * static_cast<double>(to->tweenRotate);
        skewX = static_cast<float>(static_cast<double>(skewX) + turns);
        skewY = static_cast<float>(static_cast<double>(skewY) - turns);
    }
}

void BaseData::setColor(const ge::Color4B& color) {
    r = color.r;
    g = color.g;
    b = color.b;
    a = color.a;
}

ge::Color4B BaseData::getColor() {
    return ge::Color4B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                       static_cast<uint8_t>(a));
}

} // namespace studio
