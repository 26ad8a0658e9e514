// ge::ProtectedNode: the protected child list, its life cycle, cascade and interleaved visit.
// Main thread.
#include "2d/node/ProtectedNode.h"

#include <algorithm>
#include <new>

#include "2d/node/Scene.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/ScriptSupport.h"
#include "renderer/Renderer.h"

namespace ge {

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
    for (Node* child : protectedChildren) child->linkToListingParent(nullptr);
    protectedChildren.clear();
}

// [SECTION] Protected children

void ProtectedNode::addProtectedChild(Node* child) {
    if (!child) {
        logWarning("ProtectedNode::addProtectedChild: child must not be null");
        return;
    }
    addProtectedChild(child, child->getLocalZOrder(), child->getTag());
}

void ProtectedNode::addProtectedChild(Node* child, int32_t z) {
    if (!child) {
        logWarning("ProtectedNode::addProtectedChild: child must not be null");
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
    child->linkToListingParent(this);
    raiseHeightBounds(child);
    child->setOrderOfArrival(s_globalOrderOfArrival++);

    // A scene without a world does not end the climb, which is only made while some scene has one.
    for (Node* node = Scene::getPhysicsSceneCount() > 0 ? this : nullptr; node; node = node->getParent()) {
        auto* scene = dynamic_cast<Scene*>(node);
        if (scene && scene->getPhysicsWorld()) {
            scene->addChildToPhysicsWorld(child);
            break;
        }
    }

    // The enter handlers may remove the child again, or free this node.
    const RefPtr<Node> keep = running ? holdWhileCalling(this) : RefPtr<Node>();
    if (running) {
        const RefPtr<Node> keepChild(child);
        child->onEnter();
        if (isTransitionFinished && child->getParent() == this) child->onEnterTransitionDidFinish();
    }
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
    if (running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Only the child's own body: its descendants' bodies stay in the world.
    child->removeOwnPhysicsBodyFromWorld();
}

void ProtectedNode::removeProtectedChild(Node* child, bool doCleanup) {
    if (!child || protectedChildren.empty()) return;
    if (protectedChildren.getIndex(child) < 0) return;
    const RefPtr<Node> keep = holdWhileCalling(this);
    RefPtr<Node> hold(child);  // the callbacks may drop the last other reference
    detachProtectedChild(child);
    if (doCleanup) child->cleanup();
    // The callbacks may have rearranged the list, or moved the child under another node (whose
    // link it keeps): look the child up again.
    const ssize_t index = protectedChildren.getIndex(child);
    if (index < 0) return;
    if (child->getParent() == this) child->linkToListingParent(nullptr);
    if (Renderer* drawing = Renderer::drawingNow()) drawing->keepUntilDrawn(child);
    protectedChildren.erase(static_cast<size_t>(index));
}

void ProtectedNode::removeProtectedChildByTag(int32_t childTag, bool doCleanup) {
    if (Node* child = getProtectedChildByTag(childTag)) removeProtectedChild(child, doCleanup);
}

void ProtectedNode::removeAllProtectedChildren() {
    removeAllProtectedChildrenWithCleanup(true);
}

void ProtectedNode::removeAllProtectedChildrenWithCleanup(bool doCleanup) {
    // A snapshot keeps every child alive while the callbacks run, and the node itself stays.
    const RefPtr<Node> keep = holdWhileCalling(this);
    Vector<Node*> snapshot(protectedChildren);
    for (Node* child : snapshot) {
        if (child->getParent() != this) continue;
        detachProtectedChild(child);
        if (doCleanup) child->cleanup();
        // The exit handlers may have moved the child under another node: that link stays.
        if (child->getParent() == this) child->linkToListingParent(nullptr);
    }
    // Their commands may still be queued when a draw callback removes them.
    if (Renderer* drawing = Renderer::drawingNow()) {
        for (Node* child : snapshot) drawing->keepUntilDrawn(child);
    }
    protectedChildren.clear();
}

void ProtectedNode::reorderProtectedChild(Node* child, int32_t z) {
    if (!child) return;
    reorderProtectedChildDirty = true;
    child->setOrderOfArrival(s_globalOrderOfArrival++);
    child->setLocalZOrder(z);
}

void ProtectedNode::sortAllProtectedChildren() {
    if (!reorderProtectedChildDirty) return;
    std::stable_sort(protectedChildren.begin(), protectedChildren.end(), &Node::drawnBefore);
    reorderProtectedChildDirty = false;
}

// [SECTION] Visit

void ProtectedNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible || !isVisitableByVisitingCamera()) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW, modelViewTransform);

    sortAllChildren();
    sortAllProtectedChildren();

    walkInDrawingOrder(
        children, protectedChildren, [&](Node* child, size_t) { child->visit(renderer, modelViewTransform, flags); },
        [&] { draw(renderer, modelViewTransform, flags); });

    director->popMatrix(Director::MatrixStackType::MATRIX_STACK_MODELVIEW);
}

// [SECTION] Life cycle

void ProtectedNode::onEnter() {
    // Handlers may free the node and its protected children; both stay for the walk.
    const RefPtr<Node> keep = holdWhileCalling(this);
    if (scriptKind == kScriptKindObjectTracking && ScriptEngineManager::sendNodeEventToScriptFromOverride(this, kNodeOnEnter)) return;
    Node::onEnter();
    forEachInOrder(protectedChildren, [](Node* child) { child->onEnter(); });
}

void ProtectedNode::onEnterTransitionDidFinish() {
    // Handlers may free the node and its protected children; both stay for the walk.
    const RefPtr<Node> keep = holdWhileCalling(this);
    Node::onEnterTransitionDidFinish();
    forEachInOrder(protectedChildren, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void ProtectedNode::onExitTransitionDidStart() {
    // Handlers may free the node and its protected children; both stay for the walk.
    const RefPtr<Node> keep = holdWhileCalling(this);
    Node::onExitTransitionDidStart();
    forEachStillUnder(this, protectedChildren, [](Node* child) { child->onExitTransitionDidStart(); });
}

void ProtectedNode::onExit() {
    // Handlers may free the node and its protected children; both stay for the walk.
    const RefPtr<Node> keep = holdWhileCalling(this);
    Node::onExit();
    forEachStillUnder(this, protectedChildren, [](Node* child) { child->onExit(); });
}

void ProtectedNode::cleanup() {
    // Handlers may free the node and its protected children; both stay for the walk.
    const RefPtr<Node> keep = holdWhileCalling(this);
    Node::cleanup();
    forEachStillUnder(this, protectedChildren, [](Node* child) { child->cleanup(); });
}

// [SECTION] Colour and opacity

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
    Node::updateDisplayedOpacity(parentOpacity);
    for (Node* child : protectedChildren) child->updateDisplayedOpacity(displayedOpacity);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
    Node::updateDisplayedColor(parentColor);
    for (Node* child : protectedChildren) child->updateDisplayedColor(displayedColor);
}

void ProtectedNode::disableCascadeOpacity() {
    Node::disableCascadeOpacity();
    for (Node* child : protectedChildren) child->updateDisplayedOpacity(255);
}

void ProtectedNode::disableCascadeColor() {
    Node::disableCascadeColor();
    for (Node* child : protectedChildren) child->updateDisplayedColor(Color3B::WHITE);
}

} // namespace ge
