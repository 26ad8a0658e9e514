// studio::RefOwner: a counted object that one armature object holds outright (an armature's
// animation, a bone's tween, display manager and pose records). The owner's reference goes with
// the owner; another holder that retained the object (an animation's active tweens) keeps it.
#pragma once

#include <memory>

#include "base/Ref.h"

namespace studio {

struct ReleaseRef {
    void operator()(ge::Ref* ref) const {
        if (ref) ref->release();
    }
};

template <class T>
using RefOwner = std::unique_ptr<T, ReleaseRef>;

} // namespace studio
