// Instant actions: done at their first step. Here CallFuncN, which calls a function with the
// action's target. Main thread only.
#pragma once

#include <functional>

#include "2d/Action.h"

namespace ge {

class CallFuncN : public Action {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    ~CallFuncN() override = default;

    // Calls the function (when set) with the target.
    virtual void execute();
    // A new autoreleased action with the same function.
    virtual CallFuncN* clone() const;

    void step(float dt) override;
    void update(float time) override;

protected:
    CallFuncN() = default;
    bool initWithFunction(const std::function<void(Node*)>& func);

    std::function<void(Node*)> functionN;
};

} // namespace ge
