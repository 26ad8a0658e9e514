// ge::CustomCommand: a callback the renderer runs in the command's place, after flushing its
// batches (draw nodes, layer colours, labels and the like). Main thread only.
#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

namespace ge {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    void init(float globalOrder);
    // Runs the callback; nothing without one.
    void execute();

    std::function<void()> func;
};

} // namespace ge
