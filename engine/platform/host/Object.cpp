// Run-time class queries.
#include "platform/host/Object.h"

#include "platform/host/ClassRegistry.h"

namespace host {

bool Object::respondsTo(const std::string& selector) const {
    return ClassRegistry::respondsTo(className(), selector);
}

} // namespace host
