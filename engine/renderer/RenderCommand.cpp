// ge::RenderCommand: the command record's defaults. Main thread only.
#include "renderer/RenderCommand.h"

namespace ge {

RenderCommand::~RenderCommand() = default;

} // namespace ge
