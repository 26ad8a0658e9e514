// ge::RenderCommand. Main thread only.
#include "renderer/RenderCommand.h"

namespace ge {

RenderCommand::~RenderCommand() = default;

} // namespace ge
