// ge::createAutoreleased: the create pattern of counted objects in one place. A class's static
// create passes a freshly made object (new (std::nothrow), so a failed allocation is null) and
// its init; the object is autoreleased and returned when init succeeds, deleted otherwise.
// Main thread only, like the autorelease pool.
#pragma once

#include <utility>

namespace ge {

// init is called as init(object) and answers whether the object may be used; a lambda written
// inside the class's own create may reach its protected init.
template <class T, class Init>
T* createAutoreleased(T* object, Init&& init) {
    if (object && std::forward<Init>(init)(object)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// The plain case: the object's own init().
template <class T>
T* createAutoreleased(T* object) {
    return createAutoreleased(object, [](T* o) { return o->init(); });
}

} // namespace ge
