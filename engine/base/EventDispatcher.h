// ge::EventDispatcher: registry of event listeners and router of events to them. This is the
// part the director and the node tree rely on: custom events by name, fixed-priority and
// node-bound listeners, the enable switch, pause/resume/removal by node. Ordering by the scene
// graph (setDirtyForNode and the numbering) and touch dispatch are not built yet: node-bound
// listeners are called in order of registration. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace ge {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    // The listener is ignored when checkAvailable answers false.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int32_t fixedPriority);
    // Registers with fixed priority 1 when available; answers the listener in every case.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    void removeAllEventListeners();

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    // Calls, for the event's listener ID: negative fixed priorities, node-bound listeners,
    // positive fixed priorities. Nothing while disabled.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Marks a node whose drawing order changed; the scene-graph ordering is not built yet.
    void setDirtyForNode(Node* node);

private:
    void addEventListener(EventListener* listener);
    void forceAddEventListener(EventListener* listener);
    void removeListenersWhere(const std::function<bool(EventListener*)>& match);
    void updateListeners();

    std::vector<EventListener*> listeners;         // each retained, in order of registration
    std::vector<EventListener*> pendingListeners;  // added during a dispatch; each retained
    int32_t dispatchDepth = 0;
    bool enabled = false;
};

} // namespace ge
