// The static create of the armature data classes: a new object with its defaults, its init run
// where the class has one, autoreleased. Main thread only (the autorelease pool); the loaders
// make their objects with new instead, on whichever thread decodes.
#pragma once

#include <new>
#include <type_traits>

#include "base/Create.h"

namespace studio {

namespace detail {
template <class T, class = void>
struct HasInit : std::false_type {};
template <class T>
struct HasInit<T, std::void_t<decltype(std::declval<T&>().init())>> : std::true_type {};
} // namespace detail

template <class T>
T* createData() {
    return ge::createAutoreleased(new (std::nothrow) T(), [](T* object) {
        if constexpr (detail::HasInit<T>::value) {
            return object->init();
        } else {
            (void)object;
            return true;
        }
    });
}

} // namespace studio
