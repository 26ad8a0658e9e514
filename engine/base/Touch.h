// ge::Touch: one finger from its began to its ended or cancelled event; positions in view
// coordinates (design units). Owned by the GL view. Main thread only.
#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "math/Vec2.h"

namespace ge {

class Touch : public Ref {
public:
    Touch() = default;
    ~Touch() override = default;

    // The first update also sets the start and previous points, so it has no movement.
    void setTouchInfo(int32_t touchId, float x, float y);
    int32_t getId() const { return id; }
    // The positions in GL coordinates, through the director.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    // Each point converted first, then subtracted.
    Vec2 getDelta() const;
    Vec2 getLocationInView() const { return point; }
    Vec2 getPreviousLocationInView() const { return prevPoint; }
    Vec2 getStartLocationInView() const { return startPoint; }

private:
    int32_t id = 0;
    bool startPointCaptured = false;
    Vec2 startPoint;
    Vec2 point;
    Vec2 prevPoint;
};

} // namespace ge
