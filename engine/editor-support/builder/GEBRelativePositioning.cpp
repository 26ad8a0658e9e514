// The builder's position, size and scale types.
#include "builder/GEBRelativePositioning.h"

#include <cmath>

#include "2d/node/Node.h"
#include "base/Log.h"
#include "builder/GEBReader.h"

namespace builder {

namespace {

// A per cent of a side, truncated towards zero to a whole number of points.
float percentOf(float side, float percent) {
    // Truncation drops the fraction on either side of zero: 33 per cent of 320 is 105.6 and gives
    // 105, and -33 per cent gives -105.
    return std::trunc(side * percent / 100.0f);
}

} // namespace

// In a 480 by 320 container the stored (10, 20) becomes (10, 300) for type 1, (470, 300) for type
// 2 and (470, 20) for type 3. Types 0 and 5 ignore the container.
ge::Vec2 computeAbsolutePosition(const ge::Vec2& position, int positionType, const ge::Size& containerSize,
                                 const char* /*propertyName*/) {
    const float w = containerSize.width;
    const float h = containerSize.height;
    switch (positionType) {
    case 0: return position;
    case 1: return ge::Vec2(position.x, h - position.y);
    case 2: return ge::Vec2(w - position.x, h - position.y);
    case 3: return ge::Vec2(w - position.x, position.y);
    case 4: return ge::Vec2(percentOf(w, position.x), percentOf(h, position.y));
    case 5: {
        const float s = GEBReader::getResolutionScale();
        return ge::Vec2(position.x * s, position.y * s);
    }
    default: return ge::Vec2(0.0f, 0.0f);
    }
}

ge::Size computeAbsoluteSize(const ge::Size& size, int sizeType, const ge::Size& containerSize) {
    const float w = containerSize.width;
    const float h = containerSize.height;
    switch (sizeType) {
    case 0: return size;
    case 1: return ge::Size(percentOf(w, size.width), percentOf(h, size.height));
    // With a 480 by 320 container a stored (20, 40) gives 460 by 280, so the numbers act as
    // margins taken off the container's sides.
    case 2: return ge::Size(w - size.width, h - size.height);
    case 3: return ge::Size(percentOf(w, size.width), size.height);
    case 4: return ge::Size(size.width, percentOf(h, size.height));
    case 5: {
        const float s = GEBReader::getResolutionScale();
        return ge::Size(size.width * s, size.height * s);
    }
    default:
        ge::logWarning("Unknown GEB type.");
        return size;
    }
}

// The factors are taken by value, so the caller's own x and y stay unscaled; NodeLoader::readScale
// counts on that when it records the base value afterwards.
void applyScale(ge::Node* node, float x, float y, int scaleType, const char* /*propertyName*/) {
    if (scaleType == 1) {
        const float s = GEBReader::getResolutionScale();
        x *= s;
        y *= s;
    }
    node->setScaleX(x);
    node->setScaleY(y);
}

} // namespace builder
