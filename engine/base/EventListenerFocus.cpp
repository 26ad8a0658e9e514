// ge::EventListenerFocus: the focus listener's making and clone. Main thread only.
#include "base/EventListenerFocus.h"

#include <new>

#include "base/Create.h"
#include "base/EventFocus.h"

namespace ge {

const std::string EventListenerFocus::LISTENER_ID = "__ge_focus_event";

EventListenerFocus* EventListenerFocus::create() {
    return createAutoreleased(new (std::nothrow) EventListenerFocus(),
                              [](EventListenerFocus* listener) { return listener->init(); });
}

bool EventListenerFocus::init() {
    auto wrapper = [this](Event* event) {
        // A custom event named like this ID reaches the wrapper too; only focus events count.
        if (event->getType() != Event::Type::kFocus) return;
        auto* focus = static_cast<EventFocus*>(event);
        // Callers must keep the callback set; an empty one is skipped rather than thrown over.
        if (onFocusChanged) onFocusChanged(focus->getWidgetLoseFocus(), focus->getWidgetGetFocus());
    };
    return EventListener::init(Type::kFocus, LISTENER_ID, wrapper);
}

EventListenerFocus* EventListenerFocus::clone() {
    EventListenerFocus* copy = create();
    if (!copy) return nullptr;
    copy->onFocusChanged = onFocusChanged;
    return copy;
}

} // namespace ge
