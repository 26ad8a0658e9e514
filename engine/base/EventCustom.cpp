// ge::EventCustom: a named event made with its listener ID. Main thread only.
#include "base/EventCustom.h"

namespace ge {

EventCustom::EventCustom(const std::string& name) : Event(Type::kCustom), eventName(name) {}

} // namespace ge
