// The process's resident memory as the kernel counts it: every page the engine's objects, their
// pictures, the drivers and the scripts' heap have touched, whoever allocated them. Read in a
// few microseconds (the allocator's own statistics walk every free block: tens of milliseconds
// on a fragmented heap). Any thread.
#pragma once

#include <cstddef>

namespace ge {

// 0 when the count cannot be read.
size_t residentBytes();

} // namespace ge
