// ge::Touch position updates.
#include "base/Touch.h"

namespace ge {

void Touch::setTouchInfo(int32_t touchId, float x, float y) {
    id = touchId;
    prevPoint = point;
    point = Vec2(x, y);
    if (!startPointCaptured) {
        startPoint = point;
        startPointCaptured = true;
        prevPoint = point;
    }
}

} // namespace ge
