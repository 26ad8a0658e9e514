// ge::Touch position updates.
#include "base/Touch.h"

#include "base/Director.h"

namespace ge {

// Keeps a touch's start, previous and current points in view coordinates and converts them through
// the director on request. Each update moves the current point into the previous one.
void Touch::setTouchInfo(int32_t touchId, float x, float y) {
    id = touchId;
    prevPoint = point;
    point = Vec2(x, y);
    if (!startPointCaptured) {
        startPoint = point;
        startPointCaptured = true;
        // Replaces the default point copied above, which would give the first update a false
        // movement.
        prevPoint = point;
    }
}

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(point);
}

Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(prevPoint);
}

Vec2 Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(startPoint);
}

Vec2 Touch::getDelta() const {
    return getLocation() - getPreviousLocation();
}

} // namespace ge
