// ge::LuaArmatureWrapper: the object a script's armature handler is registered under (handler
// type 35): one per installed movement or frame callback and one per asynchronous load. Its
// registry entries go with it, so no later object at its address receives them. Main thread only.
#pragma once

#include "base/Ref.h"

namespace ge {

class LuaArmatureWrapper : public Ref {
public:
    static LuaArmatureWrapper* create();

    LuaArmatureWrapper() = default;
    ~LuaArmatureWrapper() override;

    // The progress of the asynchronous armature load (0 to 1) to the handler, when one is
    // registered.
    virtual void asyncLoadProgress(float percent);
};

} // namespace ge
