// ge::EventListener: base of the objects through which code receives events; carries the
// callback, the listener ID it is filed under and the flags the dispatcher reads. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Ref.h"

namespace ge {

class Event;
class Node;

class EventListener : public Ref {
public:
    enum class Type : int32_t {
        kUnknown = 0,
        kTouchOneByOne = 1,
        kTouchAllAtOnce = 2,
        kKeyboard = 3,
        kMouse = 4,
        kAcceleration = 5,
        kFocus = 6,
        kGameController = 7,
        kCustom = 8,
    };
    using ListenerID = std::string;

    ~EventListener() override = default;

    // Whether the listener may be registered; the base answers whether onEvent is set.
    virtual bool checkAvailable() = 0;
    // A new, unregistered listener with copies of the callbacks.
    virtual EventListener* clone() = 0;

    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    // Used by the dispatcher.
    const ListenerID& getListenerID() const { return listenerId; }
    Type getType() const { return type; }
    void setRegistered(bool on) { registered = on; }
    bool isRegistered() const { return registered; }
    void setFixedPriority(int32_t priority) { fixedPriority = priority; }
    int32_t getFixedPriority() const { return fixedPriority; }
    void setAssociatedNode(Node* n) { node = n; }
    Node* getAssociatedNode() const { return node; }
    void setPaused(bool on) { paused = on; }
    bool isPaused() const { return paused; }
    const std::function<void(Event*)>& getOnEvent() const { return onEvent; }

protected:
    EventListener() = default;
    bool init(Type listenerType, const ListenerID& id, const std::function<void(Event*)>& callback);

    std::function<void(Event*)> onEvent;
    Type type = Type::kUnknown;
    ListenerID listenerId;
    bool registered = false;
    int32_t fixedPriority = 0;  // 0: a scene-graph listener
    Node* node = nullptr;       // not held: the node removes its listeners before it dies
    bool paused = true;
    bool enabled = true;
};

} // namespace ge
