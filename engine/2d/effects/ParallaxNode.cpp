// ge::ParallaxNode and ge::PointObject. Main thread only.
#include "2d/effects/ParallaxNode.h"

#include <new>

namespace ge {

namespace {

// Places children at offset + p * ratio - p, where p is the node's absolute position; taking p
// away cancels the shift a child inherits from its parents. With offset 10, ratio 0.5 and p 100
// the child sits at -40, which is 60 in absolute terms: the offset plus half the movement. Each
// child's ratio and offset live in a record in parallaxArray, so adding and removing must keep the
// records and the node's child list in step.
Vec2 parallaxPlace(const PointObject* point, const Vec2& p) {
    return Vec2(point->getOffset().x + p.x * point->getRatio().x - p.x,
                point->getOffset().y + p.y * point->getRatio().y - p.y);
}

} // namespace

PointObject* PointObject::create(const Vec2& ratio, const Vec2& offset) {
    auto* point = new (std::nothrow) PointObject();
    if (!point) return nullptr;
    point->ratio = ratio;
    point->offset = offset;
    point->autorelease();
    return point;
}

ParallaxNode* ParallaxNode::create() {
    auto* node = new (std::nothrow) ParallaxNode();
    if (!node) return nullptr;
    if (!node->parallaxArray) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

ParallaxNode::ParallaxNode() : parallaxArray(refArrayNew(5)) {}

ParallaxNode::~ParallaxNode() {
    if (parallaxArray) refArrayFree(parallaxArray);
}

Vec2 ParallaxNode::absolutePosition() const {
    Vec2 p = position;
    for (const Node* n = getParent(); n; n = n->getParent()) p = p + n->getPosition();
    return p;
}

void ParallaxNode::addChild(Node* child, int32_t z, const Vec2& ratio, const Vec2& offset) {
    // A refused child (one with a parent, this node or an ancestor) gets no record either.
    if (!canAdoptChild(child)) return;
    PointObject* point = PointObject::create(ratio, offset);
    if (!point) return;
    point->setChild(child);
    refArrayAppendObjectWithResize(parallaxArray, point);

    // Placed before it is attached, so the child already has its parallax position when it joins
    // the node.
    child->setPosition(parallaxPlace(point, absolutePosition()));
    Node::addChild(child, z, child->getName());
}

void ParallaxNode::addChild(Node*, int32_t, int32_t) {}

void ParallaxNode::addChild(Node*, int32_t, const std::string&) {}

void ParallaxNode::removeChild(Node* child, bool cleanup) {
    for (ssize_t i = 0; i < parallaxArray->count; ++i) {
        auto* point = static_cast<PointObject*>(parallaxArray->items[i]);
        if (point->getChild() == child) {
            // The record goes first, since Node::removeChild may release the child that the
            // comparison needs.
            refArrayRemoveObjectAtIndex(parallaxArray, i, true);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

void ParallaxNode::removeAllChildrenWithCleanup(bool cleanup) {
    refArrayRemoveAllObjects(parallaxArray);
    Node::removeAllChildrenWithCleanup(cleanup);
}

void ParallaxNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    const Vec2 p = absolutePosition();
    // Children are re-placed only after a movement, so a changed ratio or offset in a record shows
    // at the next one.
    if (!p.equals(lastPosition)) {
        for (ssize_t i = 0; i < parallaxArray->count; ++i) {
            auto* point = static_cast<PointObject*>(parallaxArray->items[i]);
            Node* child = point->getChild();
            // The weak reference may have gone null, or the child may now belong to another
            // parent; neither is moved.
            if (!child || child->getParent() != this) continue;
            const Vec2 place = parallaxPlace(point, p);
            child->setPosition(place.x, place.y);
        }
        lastPosition = p;
    }
    Node::visit(renderer, parentTransform, parentFlags);
}

} // namespace ge
