// ge::PhysicsDebugDraw: draws a world's shapes (red) and joints (blue lines, green anchors) in
// scene coordinates into a draw node that it adds to the world's scene and takes out again when
// it goes. Main thread only.
#pragma once

#include "base/RefPtr.h"

namespace ge {

class DrawNode;
class PhysicsJoint;
class PhysicsShape;
class PhysicsWorld;

class PhysicsDebugDraw {
public:
    // Null when the draw node cannot be made.
    static PhysicsDebugDraw* construct(PhysicsWorld& world);
    virtual ~PhysicsDebugDraw();
    PhysicsDebugDraw(const PhysicsDebugDraw&) = delete;
    PhysicsDebugDraw& operator=(const PhysicsDebugDraw&) = delete;

    // Clears the draw node for a new frame; a draw node the scene let go of (its children
    // removed) goes back into it.
    virtual bool begin();
    virtual void end() {}
    virtual void drawShape(PhysicsShape& shape);
    virtual void drawJoint(PhysicsJoint& joint);
    virtual void drawContact() {}

    DrawNode* getDrawNode() const { return drawNode; }

protected:
    PhysicsDebugDraw(PhysicsWorld& world, DrawNode* drawNode);

    PhysicsWorld& world;
    // Also a child of the scene, which may drop it (removeAllChildren) while the world draws on.
    RefPtr<DrawNode> drawNode;
};

} // namespace ge
