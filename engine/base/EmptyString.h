// ge::emptyString: the shared empty string that functions answering a string by reference
// return when they have nothing. Read-only; any thread.
#pragma once

#include <string>

namespace ge {

extern const std::string emptyString;

} // namespace ge
