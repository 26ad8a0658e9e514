// The create functions the boxes share: a box the caller made (its constructor is protected)
// run through one of its inits, then autoreleased; null when either fails. Main thread only.
#pragma once

#include <new>

namespace ge {
namespace ui {

template <class Box, class... Args>
Box* createInitializedBox(Box* box, bool (Box::*initialize)(Args...), Args... args) {
    if (!box) return nullptr;
    if (!(box->*initialize)(args...)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

} // namespace ui
} // namespace ge
