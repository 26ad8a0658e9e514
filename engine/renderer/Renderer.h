// ge::Renderer: collects the render commands a frame queues and draws them. The command kinds
// and their drawing come with the renderer's own subsystem; until then the queue is emptied
// undrawn. Owned by the director. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ge {

class RenderCommand;

class Renderer {
public:
    Renderer();
    ~Renderer();

    // Sets up the GL buffers for the view; nothing is drawn before this.
    void initGLView();
    bool isGLViewAssigned() const { return glViewAssigned; }

    // Queues the command; nothing is drawn at that moment.
    void addCommand(RenderCommand* command);
    // Draws what was queued since the last call, then empties the queue.
    void render();
    size_t getQueuedCommandCount() const { return queue.size(); }

    void clearDrawStats() {
        drawnBatches = 0;
        drawnVertices = 0;
    }
    void addDrawnBatches(uint64_t n) { drawnBatches += n; }
    void addDrawnVertices(uint64_t n) { drawnVertices += n; }
    uint64_t getDrawnBatches() const { return drawnBatches; }
    uint64_t getDrawnVertices() const { return drawnVertices; }

private:
    std::vector<RenderCommand*> queue;  // not owned
    bool glViewAssigned = false;
    uint64_t drawnBatches = 0;
    uint64_t drawnVertices = 0;
};

} // namespace ge
