// ge::EventDispatcher. Main thread only.
// Listeners removed during a dispatch stay in the list, unregistered, until the outermost
// dispatch ends, so no walk sees its list change; listeners added meanwhile wait as pending.
#include "base/EventDispatcher.h"

#include <algorithm>

#include "2d/Node.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"

namespace ge {

namespace {

std::string dispatcherListenerIdFor(Event* event) {
    switch (event->getType()) {
    case Event::Type::kKeyboard: return "__ge_keyboard";
    case Event::Type::kAcceleration: return "__ge_acceleration";
    case Event::Type::kMouse: return "__ge_mouse";
    case Event::Type::kFocus: return "__ge_focus_event";
    case Event::Type::kGameController: return "__ge_controller";
    case Event::Type::kCustom: return static_cast<EventCustom*>(event)->getEventName();
    default: return std::string();
    }
}

} // namespace

EventDispatcher::EventDispatcher() {
    pendingListeners.reserve(50);
}

EventDispatcher::~EventDispatcher() {
    for (EventListener* l : listeners) {
        l->setRegistered(false);
        l->release();
    }
    for (EventListener* l : pendingListeners) {
        l->setRegistered(false);
        l->release();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node || listener->isRegistered() || !listener->checkAvailable()) return;
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority) {
    // Priority 0 marks node-bound listeners, so it is refused here.
    if (!listener || fixedPriority == 0 || listener->isRegistered() || !listener->checkAvailable()) return;
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener) addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener) {
    listener->retain();
    if (dispatchDepth > 0) {
        pendingListeners.push_back(listener);
    } else {
        forceAddEventListener(listener);
    }
}

void EventDispatcher::forceAddEventListener(EventListener* listener) {
    listeners.push_back(listener);
    Node* node = listener->getAssociatedNode();
    if (listener->getFixedPriority() == 0 && node && node->isRunning()) {
        resumeEventListenersForTarget(node);
    }
}

void EventDispatcher::removeListenersWhere(const std::function<bool(EventListener*)>& match) {
    for (auto it = listeners.begin(); it != listeners.end();) {
        EventListener* l = *it;
        if (!l->isRegistered() || !match(l)) {
            ++it;
            continue;
        }
        l->setRegistered(false);
        l->setAssociatedNode(nullptr);
        if (dispatchDepth == 0) {
            it = listeners.erase(it);
            l->release();
        } else {
            ++it;
        }
    }
    for (auto it = pendingListeners.begin(); it != pendingListeners.end();) {
        EventListener* l = *it;
        if (match(l)) {
            l->setRegistered(false);
            l->setAssociatedNode(nullptr);
            it = pendingListeners.erase(it);
            l->release();
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener) return;
    removeListenersWhere([listener](EventListener* l) { return l == listener; });
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    removeListenersWhere([&eventName](EventListener* l) { return l->getListenerID() == eventName; });
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    removeListenersWhere([target](EventListener* l) { return l->getAssociatedNode() == target; });
    if (recursive) {
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    for (EventListener* l : listeners) {
        if (l->getAssociatedNode() == target) l->setPaused(true);
    }
    for (EventListener* l : pendingListeners) {
        if (l->getAssociatedNode() == target) l->setPaused(true);
    }
    if (recursive) {
        for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    for (EventListener* l : listeners) {
        if (l->getAssociatedNode() == target) l->setPaused(false);
    }
    for (EventListener* l : pendingListeners) {
        if (l->getAssociatedNode() == target) l->setPaused(false);
    }
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeAllEventListeners() {
    removeListenersWhere([](EventListener*) { return true; });
}

void EventDispatcher::setDirtyForNode(Node* /*node*/) {}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!enabled || !event) return;
    ++dispatchDepth;
    if (event->getType() != Event::Type::kTouch) {
        const std::string id = dispatcherListenerIdFor(event);
        std::vector<EventListener*> order;
        for (EventListener* l : listeners) {
            if (l->getListenerID() == id) order.push_back(l);
        }
        // Negative fixed priorities, then node-bound (0), then positive; stable within a rank.
        std::stable_sort(order.begin(), order.end(), [](EventListener* a, EventListener* b) {
            return a->getFixedPriority() < b->getFixedPriority();
        });
        for (EventListener* l : order) {
            if (!l->isEnabled() || l->isPaused() || !l->isRegistered()) continue;
            event->setCurrentTarget(l->getAssociatedNode());
            if (l->getOnEvent()) l->getOnEvent()(event);
            if (event->isStopped()) break;
        }
    }
    if (dispatchDepth == 1) updateListeners();
    --dispatchDepth;
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::updateListeners() {
    for (auto it = listeners.begin(); it != listeners.end();) {
        if ((*it)->isRegistered()) {
            ++it;
        } else {
            EventListener* l = *it;
            it = listeners.erase(it);
            l->release();
        }
    }
    if (!pendingListeners.empty()) {
        std::vector<EventListener*> pending;
        pending.swap(pendingListeners);
        // Their references pass from the pending list to the registry.
        for (EventListener* l : pending) forceAddEventListener(l);
    }
}

} // namespace ge
