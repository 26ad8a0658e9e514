// ge::ActionTween: animates a named float property of a target that implements
// ge::ActionTweenDelegate. Main thread only.
#pragma once

#include <string>

#include "2d/actions/ActionInterval.h"

namespace ge {

class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float duration, const std::string& key, float from, float to);
    bool initWithDuration(float duration, const std::string& key, float from, float to);

    const std::string& getKey() const { return key; }

    void startWithTarget(Node* target) override;
    // A target without the delegate side receives nothing.
    void update(float time) override;
    ActionTween* reverse() const override;
    ActionTween* clone() const override;

protected:
    ActionTween() = default;

    std::string key;
    float from = 0.0f;
    float to = 0.0f;
    float delta = 0.0f;
};

} // namespace ge
