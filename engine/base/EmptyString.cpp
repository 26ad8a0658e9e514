// The shared empty string.
#include "base/EmptyString.h"

namespace ge {

const std::string emptyString;

} // namespace ge
