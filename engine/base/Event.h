// ge::Event: base of the short-lived records the event dispatcher hands to listeners.
// Main thread only.
#pragma once

#include <cstdint>

#include "base/Ref.h"

namespace ge {

class Node;

class Event : public Ref {
public:
    enum class Type : int32_t {
        kTouch = 0,
        kKeyboard = 1,
        kAcceleration = 2,
        kMouse = 3,
        kFocus = 4,
        kGameController = 5,
        kCustom = 6,
    };

    explicit Event(Type type) : type(type) {}
    ~Event() override = default;

    Type getType() const { return type; }
    void stopPropagation() { stopped = true; }
    bool isStopped() const { return stopped; }
    // The node of the listener being called; null for fixed-priority listeners.
    Node* getCurrentTarget() const { return currentTarget; }
    void setCurrentTarget(Node* target) { currentTarget = target; }

protected:
    Type type;
    bool stopped = false;
    Node* currentTarget = nullptr;  // not held: set while the dispatcher calls that node's listener
};

} // namespace ge
