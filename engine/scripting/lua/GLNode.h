// GLNode: a node whose drawing is a Lua function registered on it (handler type 20 in the
// script host's handler table, not in the node). Each visit queues the node's custom command;
// when the renderer runs it, the handler is called with the node's model-view matrix and the
// draw flags. Main thread only, with the GL context current while the handler runs.
#pragma once

#include <cstdint>

#include "2d/node/Node.h"
#include "renderer/CustomCommand.h"

class GLNode : public ge::Node {
public:
    GLNode() = default;
    ~GLNode() override = default;

    void draw(ge::Renderer* renderer, const ge::Mat4& transform, uint32_t flags) override;
    // The command's callback: calls the draw handler when the node has one.
    void onDraw(const ge::Mat4& transform, uint32_t flags);

private:
    ge::CustomCommand customCommand;
};
