// ge::Renderer. Main thread only.
#include "renderer/Renderer.h"

namespace ge {

Renderer::Renderer() {
    queue.reserve(64);
}

Renderer::~Renderer() = default;

void Renderer::initGLView() {
    glViewAssigned = true;
}

void Renderer::addCommand(RenderCommand* command) {
    if (command) queue.push_back(command);
}

void Renderer::render() {
    queue.clear();
}

} // namespace ge
