// ge::ParallaxNode: moves each child by its own ratio of the node's absolute movement, so layers
// of a background scroll at different speeds; ge::PointObject is one child's ratio and offset.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "2d/node/Node.h"
#include "base/RefArray.h"
#include "math/Vec2.h"

namespace ge {

class PointObject : public Ref {
public:
    static PointObject* create(const Vec2& ratio, const Vec2& offset);

    const Vec2& getRatio() const { return ratio; }
    void setRatio(const Vec2& r) { ratio = r; }
    const Vec2& getOffset() const { return offset; }
    void setOffset(const Vec2& o) { offset = o; }
    Node* getChild() const { return child.get(); }
    void setChild(Node* c) { child = c; }

private:
    Vec2 ratio;
    Vec2 offset;
    WeakRef<Node> child;  // a child of the parallax node, which drops this record with it
};

class ParallaxNode : public Node {
public:
    static ParallaxNode* create();

    ~ParallaxNode() override;

    // The only way to add a child: it is placed at once for the node's absolute position.
    virtual void addChild(Node* child, int32_t z, const Vec2& ratio, const Vec2& offset);
    using Node::addChild;
    // The ordinary forms add nothing to a parallax node.
    void addChild(Node* child, int32_t z, int32_t tag) override;
    void addChild(Node* child, int32_t z, const std::string& name) override;

    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Re-places the children when the absolute position changed since the last visit.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    RefArray* getParallaxArray() { return parallaxArray; }
    const RefArray* getParallaxArray() const { return parallaxArray; }

protected:
    ParallaxNode();

    // Own stored position plus every ancestor's position; nothing else of theirs counts.
    Vec2 absolutePosition() const;

    RefArray* parallaxArray = nullptr;
    Vec2 lastPosition{-100.0f, -100.0f};
};

} // namespace ge
