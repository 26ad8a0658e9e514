// ge::EventTouch: a touch batch made empty, filled by its raiser. Main thread only.
#include "base/EventTouch.h"

namespace ge {

EventTouch::EventTouch() : Event(Type::kTouch) {
    touches.reserve(MAX_TOUCHES);
}

} // namespace ge
