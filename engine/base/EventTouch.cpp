// ge::EventTouch. Main thread only.
#include "base/EventTouch.h"

namespace ge {

EventTouch::EventTouch() : Event(Type::kTouch) {
    touches.reserve(MAX_TOUCHES);
}

} // namespace ge
