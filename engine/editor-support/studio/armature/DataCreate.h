// What the armature data classes share: their static create (a new object with its defaults,
// its init run where the class has one, autoreleased; main thread only, for the autorelease
// pool; the loaders make their objects with new instead, on whichever thread decodes), and
// their index getters, which scripts reach with any index.
#pragma once

#include <new>
#include <type_traits>

#include "base/Create.h"
#include "base/Vector.h"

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

// The entry at index, or null outside the list.
template <class T>
T entryOrNull(const ge::Vector<T>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list.at(static_cast<size_t>(index));
}

} // namespace studio
