// ge::GroupCommand: stands for a nested render queue that the renderer draws in the command's
// place; ge::GroupCommandManager hands out the queue ids and reuses freed ones. Main thread only.
#pragma once

#include <unordered_map>

#include "base/Ref.h"
#include "base/RefPtr.h"
#include "renderer/RenderCommand.h"

namespace ge {

class Renderer;

class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override;

    // A free id, or a new render queue's id when none is free; 0 once the renderer is gone.
    int acquireQueueId();
    void releaseQueueId(int queueId);
    // The renderer is being destroyed: later requests get no queue.
    void detachRenderer() { renderer = nullptr; }

private:
    Renderer* renderer;                   // owner, not retained
    std::unordered_map<int, bool> inUse;  // queue id -> in use
};

class GroupCommand : public RenderCommand {
public:
    // Takes a queue id from the director's renderer.
    GroupCommand();
    ~GroupCommand() override;
    GroupCommand(const GroupCommand&) = delete;
    GroupCommand& operator=(const GroupCommand&) = delete;

    // Gives the id back and takes one again (possibly the same).
    void init(float globalOrder);
    int getQueueId() const { return queueId; }

private:
    RefPtr<GroupCommandManager> manager;  // held, so a command may outlive the renderer
    int queueId = 0;
};

} // namespace ge
