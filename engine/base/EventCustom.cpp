// ge::EventCustom. Main thread only.
#include "base/EventCustom.h"

namespace ge {

EventCustom::EventCustom(const std::string& name) : Event(Type::kCustom), eventName(name) {}

} // namespace ge
