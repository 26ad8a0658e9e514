// ge::ProtectedNode: a node with a second, private list of children (a widget's own parts)
// that share the life cycle, cascade and drawing of ordinary children. Main thread only.
#pragma once

#include <cstdint>

#include "2d/node/Node.h"
#include "base/Vector.h"

namespace ge {

class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    ~ProtectedNode() override;

    // A null child, one that already has a parent, or this node or an ancestor is refused
    // with a log line.
    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int32_t localZOrder);
    virtual void addProtectedChild(Node* child, int32_t localZOrder, int32_t tag);
    virtual Node* getProtectedChildByTag(int32_t tag);
    // Nothing when the child is not one of this node's protected children.
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int32_t tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int32_t localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return protectedChildren; }

    // Negative ordinary children, negative protected children, the node, the other protected
    // children, the other ordinary children. A camera that may not draw the node skips the
    // whole subtree.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    void cleanup() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;

    // Protected children always follow the displayed values, cascade or not.
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void disableCascadeOpacity() override;
    void disableCascadeColor() override;

protected:
    ProtectedNode() = default;

    Vector<Node*> protectedChildren;
    bool reorderProtectedChildDirty = false;

private:
    void detachProtectedChild(Node* child);
};

} // namespace ge
