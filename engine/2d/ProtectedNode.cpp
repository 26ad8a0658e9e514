// ge::ProtectedNode: the protected child list, its life cycle, cascade and interleaved visit.
// Main thread.
#include "2d/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/ScriptSupport.h"

namespace ge {

// Gives a node a second child list, kept apart from the ordinary children but drawn, entered,
// exited and tinted with them. Adding a child links it to this node and brings it up to the node's
// current running state, colour and opacity; removing it runs the exit steps before the link is
// cut. Changes of order only set a dirty flag, and the next visit sorts the list before drawing.
// The life-cycle and cascade overrides run Node's version first and then pass the event or the
// resulting value on to the protected children.
ProtectedNode* ProtectedNode::create() {
    ProtectedNode* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

ProtectedNode::~ProtectedNode() {
    // A child that is also held elsewhere outlives this node, and would otherwise keep a dangling
    // parent pointer.
    for (Node* child : protectedChildren) child->setParent(nullptr);
    protectedChildren.clear();
}

// --- Protected children -------------------------------------------------------------------

void ProtectedNode::addProtectedChild(Node* child) {
    if (!child) {
        log("ProtectedNode::addProtectedChild: child must not be null");
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int32_t z) {
    if (!child) {
        log("ProtectedNode::addProtectedChild: child must not be null");
        return;
    }
    addProtectedChild(child, z, child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int32_t z, int32_t childTag) {
    if (!canAdoptChild(child)) return;
    if (protectedChildren.empty()) protectedChildren.reserve(4);
    reorderProtectedChildDirty = true;
    protectedChildren.pushBack(child);
    child->setLocalZOrder(z);
    child->setTag(childTag);
    child->setParent(this);
    // The rising number settles the order among children of equal z: the latest arrival is drawn
    // last, on top.
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // A scene without a world does not end the climb.
    for (Node* node = this; node; node = node->getParent()) {
        auto* scene = dynamic_cast<Scene*>(node);
        if (scene && scene->getPhysicsWorld()) {
            scene->addChildToPhysicsWorld(child);
            break;
        }
    }

    // A child added to a running node has missed the node's own onEnter pass, so it is entered
    // here. While a transition is still going on, the second callback is left to
    // onEnterTransitionDidFinish.
    if (running) {
        child->onEnter();
        if (isTransitionFinished) child->onEnterTransitionDidFinish();
    }
    // The newcomer takes on the node's displayed colour and opacity now instead of at the next
    // change.
    if (cascadeColorEnabled) updateCascadeColor();
    if (cascadeOpacityEnabled) updateCascadeOpacity();
}

Node* ProtectedNode::getProtectedChildByTag(int32_t childTag) {
    for (Node* child : protectedChildren) {
        if (child && child->getTag() == childTag) return child;
    }
    return nullptr;
}

void ProtectedNode::detachProtectedChild(Node* child) {
    // These callbacks mirror the ones given on adding: a node that is not running never entered
    // its children, so there is nothing to exit.
    if (running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Only the child's own body: its descendants' bodies stay in the world.
    child->removeOwnPhysicsBodyFromWorld();
}

void ProtectedNode::removeProtectedChild(Node* child, bool doCleanup) {
    if (!child || protectedChildren.empty()) return;
    // Ordinary children and children of other nodes are not in this list and are left alone.
    if (protectedChildren.getIndex(child) < 0) return;
    RefPtr<Node> hold(child);  // the callbacks may drop the last other reference
    detachProtectedChild(child);
    if (doCleanup) child->cleanup();
    child->setParent(nullptr);
    // The callbacks may have rearranged the list: look the child up again.
    const ssize_t index = protectedChildren.getIndex(child);
    // If the child sat at index 2 and a callback removed the one at index 0, it is now at 1. A
    // negative index means a callback already took it out.
    if (index >= 0) protectedChildren.erase(static_cast<size_t>(index));
}

void ProtectedNode::removeProtectedChildByTag(int32_t childTag, bool doCleanup) {
    if (Node* child = getProtectedChildByTag(childTag)) removeProtectedChild(child, doCleanup);
}

void ProtectedNode::removeAllProtectedChildren() {
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool doCleanup) {
    // A snapshot keeps every child alive while the callbacks run.
    Vector<Node*> snapshot(protectedChildren);
    for (Node* child : snapshot) {
        // An earlier child's callback may have removed or moved this one, which then must not be
        // exited a second time.
        if (child->getParent() != this) continue;
        detachProtectedChild(child);
        if (doCleanup) child->cleanup();
        child->setParent(nullptr);
    }
    protectedChildren.clear();
}

void ProtectedNode::reorderProtectedChild(Node* child, int32_t z) {
    if (!child) return;
    reorderProtectedChildDirty = true;
    // A fresh number moves the child behind its equals: with A at 5 and B at 6, both at z 1,
    // reordering A to z 1 gives it 7, so B is drawn first and A on top of it.
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->setLocalZOrder(z);
}

void ProtectedNode::sortAllProtectedChildren() {
    if (!reorderProtectedChildDirty) return;
    // Sorts by z, then by arrival. The visit relies on this, because its loops stop at the first
    // child whose z is not negative.
    std::stable_sort(protectedChildren.begin(), protectedChildren.end(), [](Node* a, Node* b) {
        const int32_t za = a->getLocalZOrder();
        const int32_t zb = b->getLocalZOrder();
        return za < zb || (za == zb && a->getOrderOfArrival() < b->getOrderOfArrival());
    });
    reorderProtectedChildDirty = false;
}

// --- Visit --------------------------------------------------------------------------------

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Leaving here skips both child lists too, and comes before the push, so the matrix stack
    // stays balanced.
    if (!visible || !isVisitableByVisitingCamera()) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();

    // Both indices outlive their first loops so that the later loops resume where these stopped.
    // With ordinary and protected children at z -1 and 0, the order is ordinary -1, protected -1,
    // the node itself, protected 0, ordinary 0. Protected children thus lie closest to the node's
    // own drawing on either side.
    size_t i = 0;
    for (; i < children.size(); ++i) {
        Node* child = children.at(i);
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, modelViewTransform, flags);
    }
    size_t j = 0;
    for (; j < protectedChildren.size(); ++j) {
        Node* child = protectedChildren.at(j);
        if (child->getLocalZOrder() >= 0) break;
        child->visit(renderer, modelViewTransform, flags);
    }
    draw(renderer, modelViewTransform, flags);
    for (; j < protectedChildren.size(); ++j) protectedChildren.at(j)->visit(renderer, modelViewTransform, flags);
    for (; i < children.size(); ++i) children.at(i)->visit(renderer, modelViewTransform, flags);

    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

// --- Life cycle ---------------------------------------------------------------------------

void ProtectedNode::onEnter() {
    // When the script call returns true, neither Node::onEnter nor the protected children's
    // onEnter runs from here.
    if (scriptKind == kScriptKindObjectTracking && ScriptEngineManager::sendNodeEventToScriptFromOverride(this, kNodeOnEnter)) return;
    Node::onEnter();
    // Uses an index and reads the size again each round, since a callback may change the list and
    // invalidate an iterator.
    for (size_t i = 0; i < protectedChildren.size(); ++i) protectedChildren.at(i)->onEnter();
}

void ProtectedNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    for (size_t i = 0; i < protectedChildren.size(); ++i) protectedChildren.at(i)->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart() {
    Node::onExitTransitionDidStart();
    for (size_t i = 0; i < protectedChildren.size(); ++i) protectedChildren.at(i)->onExitTransitionDidStart();
}

void ProtectedNode::onExit() {
    Node::onExit();
    for (size_t i = 0; i < protectedChildren.size(); ++i) protectedChildren.at(i)->onExit();
}

void ProtectedNode::cleanup() {
    Node::cleanup();
    for (size_t i = 0; i < protectedChildren.size(); ++i) protectedChildren.at(i)->cleanup();
}

// --- Colour and opacity -------------------------------------------------------------------

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    // Passes on the displayed opacity that Node has just updated, not the parent's value, so the
    // base call has to come first.
    for (Node* child : protectedChildren) child->updateDisplayedOpacity(displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (Node* child : protectedChildren) child->updateDisplayedColor(displayedColor);
}

void ProtectedNode::disableCascadeOpacity() {
    Node::disableCascadeOpacity();
    // 255 is the neutral parent opacity: each child goes back to showing its own.
    for (Node* child : protectedChildren) child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor() {
    Node::disableCascadeColor();
    // White is the neutral parent colour, as 255 is for opacity.
    for (Node* child : protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
}

} // namespace ge
