// ge::PhysicsDebugDraw: draws a world's shapes (red) and joints (blue lines, green anchors) in
// scene coordinates into a draw node that it adds to the world's scene and takes out again when
// it goes. Main thread only.
#pragma once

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

    // Clears the draw node for a new frame.
    virtual bool begin();
    virtual void end() {}
    virtual void drawShape(PhysicsShape& shape);
    virtual void drawJoint(PhysicsJoint& joint);
    virtual void drawContact() {}

    DrawNode* getDrawNode() const { return drawNode; }

protected:
    PhysicsDebugDraw(PhysicsWorld& world, DrawNode* drawNode) : world(world), drawNode(drawNode) {}

    PhysicsWorld& world;
    DrawNode* drawNode;  // a child of the scene, kept alive by it
};

} // namespace ge
