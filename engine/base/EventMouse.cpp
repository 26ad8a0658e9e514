// ge::EventMouse: a mouse event's positions in view and GL coordinates. Main thread only.
#include "base/EventMouse.h"

#include "base/Director.h"

namespace ge {

// Keeps the current, previous and first cursor points in view coordinates and converts them
// through the director on each read, storing no converted value.
EventMouse::EventMouse(MouseEventType type) : Event(Type::kMouse), mouseEventType(type) {}

void EventMouse::setCursorPosition(float cx, float cy) {
    x = cx;
    y = cy;
    // Must precede the overwrite of point: (10, 20) then (15, 18) leaves prevPoint and startPoint
    // at (10, 20).
    prevPoint = point;
    point = Vec2(cx, cy);
    if (!startPointCaptured) {
        startPoint = point;
        startPointCaptured = true;
    }
}

Vec2 EventMouse::getLocation() const {
    return Director::getInstance()->convertToGL(point);
}

Vec2 EventMouse::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(prevPoint);
}

Vec2 EventMouse::getStartLocation() const {
    return Director::getInstance()->convertToGL(startPoint);
}

Vec2 EventMouse::getDelta() const {
    return getLocation() - getPreviousLocation();
}

} // namespace ge
