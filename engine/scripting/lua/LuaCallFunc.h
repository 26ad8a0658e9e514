// ge::LuaCallFunc: the call-func action whose callback is a Lua handler (type 2 in the handler
// registry). Main thread only.
#pragma once

#include <functional>

#include "2d/actions/ActionInstant.h"

namespace ge {

class LuaCallFunc : public CallFuncN {
public:
    using ScriptCallback = std::function<void(void* action, Node* target)>;

    // The script callback is set by the binding that makes the action.
    static LuaCallFunc* create(const ScriptCallback& callback);
    ~LuaCallFunc() override = default;

    // The script callback with (this action, its target); the base behaviour without one.
    void execute() override;
    // Null when the action has no type-2 handler; otherwise a clone whose type-2 handler is a
    // duplicate of this one's.
    LuaCallFunc* clone() const override;

protected:
    LuaCallFunc() = default;
    bool initWithScriptCallback(const ScriptCallback& callback);

    ScriptCallback scriptCallback;
};

} // namespace ge
