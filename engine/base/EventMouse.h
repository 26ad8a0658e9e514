// ge::EventMouse: one mouse button, move or scroll event, made by scripts. Positions are view
// coordinates like a touch's. Main thread only.
#pragma once

#include <cstdint>

#include "base/Event.h"
#include "math/Vec2.h"

namespace ge {

class EventMouse : public Event {
public:
    enum class MouseEventType : int32_t {
        kNone = 0,
        kDown = 1,
        kUp = 2,
        kMove = 3,
        kScroll = 4,
    };
    static const int32_t BUTTON_UNSET = -1;

    explicit EventMouse(MouseEventType mouseEventType);
    ~EventMouse() override = default;

    MouseEventType getMouseEventType() const { return mouseEventType; }

    // Unlike a touch, the first call keeps prevPoint at (0, 0).
    void setCursorPosition(float x, float y);
    float getCursorX() const { return x; }
    float getCursorY() const { return y; }
    void setScrollData(float scrollX, float scrollY) {
        this->scrollX = scrollX;
        this->scrollY = scrollY;
    }
    float getScrollX() const { return scrollX; }
    float getScrollY() const { return scrollY; }
    void setMouseButton(int32_t button) { mouseButton = button; }
    int32_t getMouseButton() const { return mouseButton; }

    Vec2 getLocationInView() const { return point; }
    Vec2 getPreviousLocationInView() const { return prevPoint; }
    Vec2 getStartLocationInView() const { return startPoint; }
    // The same points in scene coordinates, through the director.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const;

private:
    MouseEventType mouseEventType;
    int32_t mouseButton = BUTTON_UNSET;
    float x = 0;
    float y = 0;
    float scrollX = 0;
    float scrollY = 0;
    bool startPointCaptured = false;
    Vec2 startPoint;
    Vec2 point;
    Vec2 prevPoint;
};

} // namespace ge
