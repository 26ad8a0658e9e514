// ge::CustomCommand: the command's callback run in its place. Main thread only.
#include "renderer/CustomCommand.h"

namespace ge {

CustomCommand::CustomCommand() { type = Type::CUSTOM_COMMAND; }

CustomCommand::~CustomCommand() = default;

void CustomCommand::init(float order) { globalOrder = order; }

void CustomCommand::execute() {
    if (func) func();
}

} // namespace ge
