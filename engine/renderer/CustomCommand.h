// ge::CustomCommand: a callback the renderer runs in the command's place, after flushing its
// batches (draw nodes, layer colours, labels and the like). Main thread only.
#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

namespace ge {

class FrameRecord;

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    void init(float globalOrder);
    // Runs the callback; nothing without one.
    void execute();

    std::function<void()> func;
    // Tells the frame's record what func's drawing depends on, so that an unchanged frame can
    // be left undrawn; without it the frame counts as changed.
    std::function<void(FrameRecord&)> describe;
};

} // namespace ge
