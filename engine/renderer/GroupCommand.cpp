// ge::GroupCommand and ge::GroupCommandManager. Main thread only.
#include "renderer/GroupCommand.h"

#include "base/Director.h"
#include "renderer/Renderer.h"

namespace ge {

// Lends render queue ids to group commands, which take one when built, swap it in init and return
// it when destroyed. A released id stays in the map marked as free, so a later request finds it
// there before the renderer is asked to add another queue.
GroupCommandManager::GroupCommandManager(Renderer* owner) : renderer(owner) {
    inUse.max_load_factor(1.0f);
}

GroupCommandManager::~GroupCommandManager() = default;

int GroupCommandManager::acquireQueueId() {
    for (auto& entry : inUse) {
        if (!entry.second) {
            entry.second = true;
            return entry.first;
        }
    }
    if (!renderer) return 0;
    const int id = renderer->addRenderQueue();
    inUse[id] = true;
    return id;
}

void GroupCommandManager::releaseQueueId(int queueId) {
    // Queue 0 is the renderer's own and is never handed out.
    if (queueId == 0) return;
    inUse[queueId] = false;
}

GroupCommand::GroupCommand() {
    type = Type::GROUP_COMMAND;
    Renderer* renderer = Director::getInstance()->getRenderer();
    manager = renderer ? renderer->getGroupCommandManager() : nullptr;
    if (manager) queueId = manager->acquireQueueId();
}

GroupCommand::~GroupCommand() {
    if (manager) manager->releaseQueueId(queueId);
}

void GroupCommand::init(float order) {
    globalOrder = order;
    if (!manager) return;
    // Released first, so that with no other id free the command gets its own back and no queue is
    // added.
    manager->releaseQueueId(queueId);
    queueId = manager->acquireQueueId();
}

} // namespace ge
