// ge::Rect: axis-aligned rectangle, origin at its smallest corner. Plain value; any thread.
#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

namespace ge {

class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() {}
    constexpr Rect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr Rect(const Vec2& pos, const Size& dimension) : origin(pos), size(dimension) {}

    // No checks: a negative width or height is stored as given.
    void setRect(float x, float y, float width, float height) {
        origin.set(x, y);
        size.setSize(width, height);
    }

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }

    // Fuzzy, like Vec2::equals and Size::equals.
    bool equals(const Rect& r) const;
    // Edges included.
    bool containsPoint(const Vec2& p) const;
    // Touching edges count as intersecting.
    bool intersectsRect(const Rect& r) const;

    static const Rect ZERO;
};

} // namespace ge
