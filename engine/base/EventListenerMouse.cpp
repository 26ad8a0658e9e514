// ge::EventListenerMouse: the mouse listener's making and clone. Main thread only.
#include "base/EventListenerMouse.h"

#include <new>

#include "base/Create.h"
#include "base/EventMouse.h"

namespace ge {

// Routes a mouse event to one of four public callbacks, picked by the event's mouse type. create()
// runs init(), which installs the routing wrapper and the shared ID; the callbacks are assigned
// later and read at each event, so replacing one takes effect at once.
const std::string EventListenerMouse::LISTENER_ID = "__ge_mouse";

EventListenerMouse* EventListenerMouse::create() {
    return createAutoreleased(new (std::nothrow) EventListenerMouse(),
                              [](EventListenerMouse* listener) { return listener->init(); });
}

bool EventListenerMouse::init() {
    auto wrapper = [this](Event* event) {
        // A custom event named like this ID reaches the wrapper too; only mouse events count.
        if (event->getType() != Event::Type::kMouse) return;
        auto* mouse = static_cast<EventMouse*>(event);
        // Stays null for kNone or an unlisted value, so nothing is called; pointing at the member
        // avoids copying a std::function per event.
        const MouseCallback* callback = nullptr;
        switch (mouse->getMouseEventType()) {
        case EventMouse::MouseEventType::kDown: callback = &onMouseDown; break;
        case EventMouse::MouseEventType::kUp: callback = &onMouseUp; break;
        case EventMouse::MouseEventType::kMove: callback = &onMouseMove; break;
        case EventMouse::MouseEventType::kScroll: callback = &onMouseScroll; break;
        default: break;
        }
        if (callback && *callback) (*callback)(mouse);
    };
    return EventListener::init(Type::kMouse, LISTENER_ID, wrapper);
}

EventListenerMouse* EventListenerMouse::clone() {
    // create() gives the copy a wrapper bound to itself; a copied onEvent would still call this
    // listener's callbacks.
    EventListenerMouse* copy = create();
    if (!copy) return nullptr;
    copy->onMouseDown = onMouseDown;
    copy->onMouseUp = onMouseUp;
    copy->onMouseMove = onMouseMove;
    copy->onMouseScroll = onMouseScroll;
    return copy;
}

} // namespace ge
