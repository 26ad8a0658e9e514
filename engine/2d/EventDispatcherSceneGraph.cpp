// ge::EventDispatcher's members that walk the node tree: the scene-graph priority order of the
// running scene, the registration of listeners (a node-bound one starts as its node runs) and
// the changes made for a target node and its subtree. Declared in
// base/EventDispatcher.h with Node only forward-declared. Main thread only.
#include "base/EventDispatcher.h"

#include <algorithm>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/Director.h"

namespace ge {

// Registers listeners, removes, pauses or resumes them for a node or its subtree, and orders
// node-bound ones by drawing order. Registration files a listener under its ID and marks that ID
// dirty; sortEventListeners later rebuilds only the orders whose flags are set. For the
// scene-graph order visitTarget walks the running scene, gathers nodes with listeners in
// nodesByGlobalZ and numbers them into nodePriorities, which the sort reads. A fixed priority of 0
// means the listener is bound to a node, and that node must not be null here.
void EventDispatcher::forceAddEventListener(EventListener* listener) {
    const std::string& id = listener->getListenerID();
    std::unique_ptr<EventListenerVector>& record = listenersById[id];
    if (!record) record.reset(new EventListenerVector());
    record->push_back(listener);

    if (listener->getFixedPriority() == 0) {
        setDirty(id, kDirtySceneGraphPriority);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // Done after the association, because resuming looks the node's listeners up by node.
        if (node->isRunning()) resumeEventListenersForTarget(node);
    } else {
        setDirty(id, kDirtyFixedPriority);
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    // Both containers are keyed by the bare node pointer, so the entries go even if the node has
    // no listeners.
    nodePriorities.erase(target);
    dirtyNodes.erase(target);
    auto found = listenersByNode.find(target);
    if (found != listenersByNode.end()) {
        // The loop walks a copy, since removeEventListener can change the node's own list while it
        // runs.
        const std::vector<EventListener*> copy = found->second;
        for (EventListener* l : copy) removeEventListener(l);
    }
    for (auto it = pendingListeners.begin(); it != pendingListeners.end();) {
        EventListener* l = *it;
        if (l->getAssociatedNode() == target) {
            // A listener still waiting to be added is detached here directly. The release comes
            // last because it may destroy the listener.
            l->setAssociatedNode(nullptr);
            l->setRegistered(false);
            it = pendingListeners.erase(it);
            l->release();
        } else {
            ++it;
        }
    }
    if (recursive) {
        for (Node* child : target->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    auto found = listenersByNode.find(target);
    if (found != listenersByNode.end()) {
        for (EventListener* l : found->second) l->setPaused(true);
    }
    // Waiting listeners are searched separately, so one that is not yet filed under its node does
    // not miss the pause.
    for (EventListener* l : pendingListeners) {
        if (l->getAssociatedNode() == target) l->setPaused(true);
    }
    if (recursive) {
        for (Node* child : target->getChildren()) pauseEventListenersForTarget(child, true);
    }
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
    // This marks the whole subtree, even when recursive is false and only the target's own
    // listeners were resumed.
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::setDirtyForNode(Node* node) {
    if (!node) return;
    // Only nodes with listeners are marked, but the walk goes on below the others, whose children
    // may have some.
    if (listenersByNode.count(node)) dirtyNodes.insert(node);
    for (Node* child : node->getChildren()) setDirtyForNode(child);
}

void EventDispatcher::sortEventListeners(const std::string& listenerId) {
    if (dirtyFlagsById.empty()) return;
    auto found = dirtyFlagsById.find(listenerId);
    if (found == dirtyFlagsById.end() || found->second == kDirtyNone) return;
    const uint32_t flags = found->second;
    found->second = kDirtyNone;
    if (flags & kDirtyFixedPriority) sortEventListenersOfFixedPriority(listenerId);
    if (flags & kDirtySceneGraphPriority) {
        Scene* root = Director::getInstance()->getRunningScene();
        if (root) {
            sortEventListenersOfSceneGraphPriority(listenerId, root);
        } else {
            // Without a running scene there is no tree to number, so the flag cleared above is set
            // again and a later call retries.
            dirtyFlagsById[listenerId] = kDirtySceneGraphPriority;
        }
    }
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const std::string& listenerId, Node* rootNode) {
    EventListenerVector* record = getListeners(listenerId);
    if (!record) return;
    std::vector<EventListener*>* sceneGraph = record->getSceneGraphPriorityListeners();
    if (!sceneGraph) return;
    // Numbering restarts on each sort and the first node gets 1, which leaves 0 free for nodes the
    // walk does not reach.
    nodePriorityCounter = 0;
    nodePriorities.clear();
    visitTarget(rootNode, true);
    // Front-most first; a node outside the running scene counts 0.
    std::stable_sort(sceneGraph->begin(), sceneGraph->end(), [this](EventListener* a, EventListener* b) {
        // Listeners of the same node compare equal and keep their relative order, as the sort is
        // stable.
        return nodePriorities[a->getAssociatedNode()] > nodePriorities[b->getAssociatedNode()];
    });
}

// Visits children with a negative local z, then the node itself, then the remaining children.
// Recursive calls only gather nodes; the root call assigns the numbers once the whole tree has
// been walked.
void EventDispatcher::visitTarget(Node* node, bool isRootNode) {
    // Number in drawing order: the children are drawn sorted.
    node->sortAllChildren();
    const Vector<Node*>& children = node->getChildren();
    const size_t count = children.size();
    const bool hasListeners = listenersByNode.count(node) != 0;
    if (count > 0) {
        size_t i = 0;
        for (; i < count; ++i) {
            Node* child = children.at(i);
            // Stopping at the first child that is not negative relies on the sort above. A null
            // child also ends this loop, and the second loop skips it.
            if (!child || child->getLocalZOrder() >= 0) break;
            visitTarget(child, false);
        }
        if (hasListeners) nodesByGlobalZ[node->getGlobalZOrder()].push_back(node);
        for (; i < count; ++i) {
            if (Node* child = children.at(i)) visitTarget(child, false);
        }
    } else if (hasListeners) {
        nodesByGlobalZ[node->getGlobalZOrder()].push_back(node);
    }

    if (isRootNode) {
        std::vector<float> zs;
        zs.reserve(nodesByGlobalZ.size());
        for (auto& entry : nodesByGlobalZ) zs.push_back(entry.first);
        std::sort(zs.begin(), zs.end());
        // Global z outranks tree order. If A, B and C are visited in that order with global z 0, 1
        // and 0, they get A 1, C 2 and B 3, so B's listeners come first.
        for (float z : zs) {
            for (Node* n : nodesByGlobalZ[z]) nodePriorities[n] = ++nodePriorityCounter;
        }
        // Emptied so that the next walk does not number these nodes again.
        nodesByGlobalZ.clear();
    }
}

} // namespace ge
