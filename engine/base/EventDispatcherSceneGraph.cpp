// ge::EventDispatcher's members that walk the node tree: the scene-graph priority order of the
// running scene, the registration of listeners (a node-bound one starts as its node runs) and
// the changes made for a target node and its subtree, all through the node tree's NodeTreeWalk.
// Main thread only.
#include "base/EventDispatcher.h"

#include <algorithm>

#include "base/NodeTreeWalk.h"

namespace ge {

RefPtr<Ref> EventDispatcher::holdNode(Node* node) {
    const NodeTreeWalk* walk = NodeTreeWalk::get();
    return walk && node ? walk->hold(node) : RefPtr<Ref>();
}

void EventDispatcher::forceAddEventListener(RefPtr<EventListener> held) {
    EventListener* listener = held;  // the record holds it from here on
    const std::string& id = listener->getListenerID();
    std::unique_ptr<EventListenerVector>& record = listenersById[id];
    if (!record) record.reset(new EventListenerVector());
    record->push_back(std::move(held));

    if (listener->getFixedPriority() == 0) {
        setDirty(id, kDirtySceneGraphPriority);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        const NodeTreeWalk* walk = NodeTreeWalk::get();
        if (walk && walk->isRunning(node)) resumeEventListenersForTarget(node);
    } else {
        setDirty(id, kDirtyFixedPriority);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    nodePriorities.erase(target);
    dirtyNodes.erase(target);
    auto found = listenersByNode.find(target);
    if (found != listenersByNode.end()) {
        const std::vector<EventListener*> copy = found->second;
        for (EventListener* l : copy) removeEventListener(l);
    }
    for (auto it = pendingListeners.begin(); it != pendingListeners.end();) {
        EventListener* l = *it;
        if (l->getAssociatedNode() == target) {
            l->setAssociatedNode(nullptr);
            l->setRegistered(false);
            takeOutListener(pendingListeners, it);
        } else {
            ++it;
        }
    }
    if (recursive) forEachChildOf(target, [this](Node* child) { removeEventListenersForTarget(child, true); });
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    auto found = listenersByNode.find(target);
    if (found != listenersByNode.end()) {
        for (EventListener* l : found->second) l->setPaused(true);
    }
    for (EventListener* l : pendingListeners) {
        if (l->getAssociatedNode() == target) l->setPaused(true);
    }
    if (recursive) forEachChildOf(target, [this](Node* child) { pauseEventListenersForTarget(child, true); });
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    auto found = listenersByNode.find(target);
    if (found != listenersByNode.end()) {
        for (EventListener* l : found->second) l->setPaused(false);
    }
    for (EventListener* l : pendingListeners) {
        if (l->getAssociatedNode() == target) l->setPaused(false);
    }
    // The target's own listeners changed: an enter walk resumes each node in turn, and marking
    // each one's subtree would make it quadratic.
    if (found != listenersByNode.end()) dirtyNodes.insert(target);
    if (recursive) forEachChildOf(target, [this](Node* child) { resumeEventListenersForTarget(child, true); });
}

void EventDispatcher::setDirtyForNode(Node* node) {
    // Nothing to re-sort while no listener belongs to a node: no walk at all.
    if (!node || listenersByNode.empty()) return;
    const NodeTreeWalk* walk = NodeTreeWalk::get();
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* n = pending.back();
        pending.pop_back();
        if (listenersByNode.count(n)) dirtyNodes.insert(n);
        if (walk) walk->forEachChild(n, [&pending](Node* child) { pending.push_back(child); });
    }
}

void EventDispatcher::sortEventListeners(const std::string& listenerId) {
    if (dirtyFlagsById.empty()) return;
    auto found = dirtyFlagsById.find(listenerId);
    if (found == dirtyFlagsById.end() || found->second == kDirtyNone) return;
    const uint32_t flags = found->second;
    found->second = kDirtyNone;
    if (flags & kDirtyFixedPriority) sortEventListenersOfFixedPriority(listenerId);
    if (flags & kDirtySceneGraphPriority) {
        const NodeTreeWalk* walk = NodeTreeWalk::get();
        Node* root = walk ? walk->runningScene() : nullptr;
        if (root) {
            sortEventListenersOfSceneGraphPriority(listenerId, root);
        } else {
            dirtyFlagsById[listenerId] = kDirtySceneGraphPriority;
        }
    }
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const std::string& listenerId, Node* rootNode) {
    EventListenerVector* record = getListeners(listenerId);
    if (!record) return;
    ListenerList* sceneGraph = record->getSceneGraphPriorityListeners();
    if (!sceneGraph) return;
    nodePriorityCounter = 0;
    // Zeroed rather than emptied: a node the numbering does not reach counts 0 either way, and
    // the entries of the nodes it does reach are reused instead of made again on every sort.
    for (auto& entry : nodePriorities) entry.second = 0;
    numberNodesInDrawingOrder(rootNode);
    // Front-most first; a node outside the running scene counts 0. Each listener's number is
    // looked up once, and its place in the list breaks ties, which keeps the order a stable sort
    // would give without the sort's buffer.
    sceneGraphSortKeys.clear();
    sceneGraphSortKeys.reserve(sceneGraph->size());
    for (size_t i = 0; i < sceneGraph->size(); ++i) {
        sceneGraphSortKeys.push_back({nodePriorities[(*sceneGraph)[i]->getAssociatedNode()], i});
    }
    std::sort(sceneGraphSortKeys.begin(), sceneGraphSortKeys.end(), [](const SortKey& a, const SortKey& b) {
        return a.priority != b.priority ? a.priority > b.priority : a.place < b.place;
    });
    // Moved into the new order, so no count changes on the way.
    sceneGraphSorted.reserve(sceneGraph->size());
    for (const SortKey& key : sceneGraphSortKeys) sceneGraphSorted.push_back(std::move((*sceneGraph)[key.place]));
    sceneGraph->swap(sceneGraphSorted);
    sceneGraphSorted.clear();  // only emptied handles are left in it
}

void EventDispatcher::forEachChildOf(Node* node, const std::function<void(Node*)>& visit) {
    if (const NodeTreeWalk* walk = NodeTreeWalk::get()) walk->forEachChild(node, visit);
}

void EventDispatcher::numberNodesInDrawingOrder(Node* root) {
    NodeTreeWalk::get()->visitInDrawingOrder(root, [this](Node* visited, float globalZ) {
        if (listenersByNode.count(visited)) nodesByGlobalZ[globalZ].push_back(visited);
    });
    globalZsSeen.clear();
    for (auto& entry : nodesByGlobalZ) {
        if (!entry.second.empty()) globalZsSeen.push_back(entry.first);
    }
    std::sort(globalZsSeen.begin(), globalZsSeen.end());
    for (float z : globalZsSeen) {
        for (Node* n : nodesByGlobalZ[z]) nodePriorities[n] = ++nodePriorityCounter;
    }
    // The lists keep their room for the next numbering; only a scene that has used many
    // distinct global z-orders gives the table back.
    if (nodesByGlobalZ.size() > kKeptGlobalZLists) {
        nodesByGlobalZ.clear();
    } else {
        for (auto& entry : nodesByGlobalZ) entry.second.clear();
    }
}

} // namespace ge
