// ge::Action: base of everything a node's action manager runs. The action family extends it;
// the base runs once and is done at its first step. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

namespace ge {

class Node;

class Action : public Ref {
public:
    static constexpr int32_t INVALID_TAG = -1;

    ~Action() override = default;

    virtual std::string description() const;
    virtual bool isDone() const { return true; }
    // Called by the action manager when the action is added for a target.
    virtual void startWithTarget(Node* target);
    // Called when the action is done or removed; the target is forgotten.
    virtual void stop();
    // One frame, dt in seconds.
    virtual void step(float dt);
    // Progress from 0 to 1.
    virtual void update(float time);

    Node* getTarget() const { return target; }
    void setTarget(Node* node) { target = node; }
    Node* getOriginalTarget() const { return originalTarget; }
    void setOriginalTarget(Node* node) { originalTarget = node; }
    int32_t getTag() const { return tag; }
    void setTag(int32_t value) { tag = value; }

protected:
    Action() = default;

    Node* originalTarget = nullptr;  // not retained
    Node* target = nullptr;          // not retained
    int32_t tag = INVALID_TAG;
};

} // namespace ge
