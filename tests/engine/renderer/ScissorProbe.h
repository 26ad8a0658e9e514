// The scissor state in force, and a node that notes the scissor state its drawing runs under
// and clears to red (which the scissor box bounds), for the clipping tests on a real context.
#pragma once

#include <GLES2/gl2.h>

#include <array>
#include <vector>

#include "2d/node/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"

namespace gltest {

struct ScissorSeen {
    bool enabled = false;
    std::array<GLint, 4> box{};
    bool operator==(const ScissorSeen& o) const { return enabled == o.enabled && box == o.box; }
};

inline ScissorSeen currentScissor() {
    ScissorSeen s;
    s.enabled = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, s.box.data());
    return s;
}

class ScissorProbeNode : public ge::Node {
public:
    static ScissorProbeNode* create() {
        auto* node = new ScissorProbeNode();
        node->init();
        node->autorelease();
        return node;
    }
    void draw(ge::Renderer* renderer, const ge::Mat4&, uint32_t) override {
        command.init(globalZOrder);
        command.func = [this] {
            seen.push_back(currentScissor());
            glClearColor(1, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        };
        renderer->addCommand(&command);
    }
    ge::CustomCommand command;
    std::vector<ScissorSeen> seen;
};

} // namespace gltest
