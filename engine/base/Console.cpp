// ge::Console. Main thread only.
#include "base/Console.h"

namespace ge {

Console::Console() = default;

Console::~Console() = default;

} // namespace ge
