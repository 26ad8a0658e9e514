// ge::cityHash64: the 64-bit CityHash of a byte string, version 1.1 of the algorithm, pinned:
// its values are stored (user-defaults keys of the package updater), so it must never change.
// Pure function; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ge {

uint64_t cityHash64(const char* bytes, size_t length);

} // namespace ge
