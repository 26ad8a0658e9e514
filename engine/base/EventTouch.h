// ge::EventTouch: one batch of touches in one phase, raised by the GL view. The touches are not
// retained; the raiser appends them before dispatching. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Event.h"

namespace ge {

class Touch;

class EventTouch : public Event {
public:
    // The most touches the GL view keeps alive at once.
    static const int MAX_TOUCHES = 15;

    enum class EventCode : int32_t {
        kBegan = 0,
        kMoved = 1,
        kEnded = 2,
        kCancelled = 3,
    };

    EventTouch();
    ~EventTouch() override = default;

    EventCode getEventCode() const { return eventCode; }
    void setEventCode(EventCode code) { eventCode = code; }
    const std::vector<Touch*>& getTouches() const { return touches; }
    // The raiser's access to the list.
    std::vector<Touch*>& touchList() { return touches; }
    void setTouches(const std::vector<Touch*>& list) { touches = list; }

private:
    EventCode eventCode = EventCode::kBegan;
    std::vector<Touch*> touches;
};

} // namespace ge
