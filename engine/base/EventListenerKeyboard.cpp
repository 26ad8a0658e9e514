// ge::EventListenerKeyboard: the key listener's making, clone and check. Main thread only.
#include "base/EventListenerKeyboard.h"

#include <new>

#include "base/Create.h"
#include "base/EventKeyboard.h"

namespace ge {

const std::string EventListenerKeyboard::LISTENER_ID = "__ge_keyboard";

EventListenerKeyboard* EventListenerKeyboard::create() {
    return createAutoreleased(new (std::nothrow) EventListenerKeyboard(),
                              [](EventListenerKeyboard* listener) { return listener->init(); });
}

bool EventListenerKeyboard::init() {
    auto wrapper = [this](Event* event) {
        // A custom event named like this ID reaches the wrapper too; only key events count.
        if (event->getType() != Event::Type::kKeyboard) return;
        auto* key = static_cast<EventKeyboard*>(event);
        if (key->getIsPressed()) {
            if (onKeyPressed) onKeyPressed(key->getKeyCode(), event);
        } else if (onKeyReleased) {
            onKeyReleased(key->getKeyCode(), event);
        }
    };
    return EventListener::init(Type::kKeyboard, LISTENER_ID, wrapper);
}

bool EventListenerKeyboard::checkAvailable() {
    return onKeyPressed || onKeyReleased;
}

EventListenerKeyboard* EventListenerKeyboard::clone() {
    EventListenerKeyboard* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

} // namespace ge
