// ge::PhysicsDebugDraw: the shapes and joints drawn into the world's draw node. Main thread only.
#include "physics/PhysicsDebugDraw.h"

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <new>
#include <vector>

#include "2d/effects/DrawNode.h"
#include "2d/node/Scene.h"
#include "physics/PhysicsConvert.h"
#include "physics/PhysicsJoint.h"
#include "physics/PhysicsJointInfo.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsShapeInfo.h"
#include "physics/PhysicsWorld.h"

namespace ge {

namespace {
// Turns the library shapes and constraints behind the engine's shapes and joints into polygons,
// segments and dots on a single draw node. construct needs a world with a scene and hangs the node
// there; begin puts a detached node back and wipes it, so it must run before the drawShape and
// drawJoint calls of a frame or the old figures pile up. Polygon vertices, segment ends and joint
// anchors are kept in body coordinates and go through debugDrawToWorld. The library objects are
// only read.
const Color4F kDebugDrawFillColor(1.0f, 0.0f, 0.0f, 0.3f);
const Color4F kDebugDrawOutlineColor(1.0f, 0.0f, 0.0f, 1.0f);
const Color4F kDebugDrawLineColor(0.0f, 0.0f, 1.0f, 1.0f);
const Color4F kDebugDrawDotColor(0.0f, 1.0f, 0.0f, 1.0f);
constexpr float kDebugDrawLineRadius = 1.0f;
constexpr float kDebugDrawDotRadius = 2.0f;
constexpr int kDebugDrawCircleSides = 12;

// Applies the body's current position and rotation: for a body at (100, 50) turned a quarter
// counter-clockwise, local (10, 0) becomes (100, 60).
Vec2 debugDrawToWorld(cpBody* body, cpVect local) {
    return physicsToVec2(cpBodyLocalToWorld(body, local));
}
} // namespace

PhysicsDebugDraw* PhysicsDebugDraw::construct(PhysicsWorld& world) {
    Scene* scene = world.getScene();
    DrawNode* node = scene ? DrawNode::create() : nullptr;
    // A world without a scene ends here too, before anything has been allocated or added.
    if (!node) return nullptr;
    auto* draw = new (std::nothrow) PhysicsDebugDraw(world, node);
    // The node joins the scene only once its owner exists, so a failed allocation leaves no stray
    // node behind.
    if (draw) scene->addChild(node);
    return draw;
}

PhysicsDebugDraw::PhysicsDebugDraw(PhysicsWorld& w, DrawNode* node) : world(w), drawNode(node) {}

PhysicsDebugDraw::~PhysicsDebugDraw() {
    // The scene may have dropped the node already, and then there is no parent to leave. The
    // RefPtr member gives up its own reference after this.
    if (drawNode->getParent()) drawNode->removeFromParent();
}

bool PhysicsDebugDraw::begin() {
    Scene* scene = world.getScene();
    if (!drawNode->getParent() && scene) scene->addChild(drawNode);
    drawNode->clear();
    return true;
}

void PhysicsDebugDraw::drawShape(PhysicsShape& shape) {
    const PhysicsShape::Type type = shape.getType();
    // One engine shape can stand for several library shapes, so each is drawn as a separate
    // figure.
    for (cpShape* libraryShape : shape.getShapeInfo()->getShapes()) {
        cpBody* body = cpShapeGetBody(libraryShape);
        if (type == PhysicsShape::Type::CIRCLE) {
            // The offset is not turned with the body: the outline shows where the library
            // body is plus the offset as given.
            const Vec2 centre = physicsToVec2(cpvadd(cpBodyGetPosition(body), cpCircleShapeGetOffset(libraryShape)));
            const float radius = static_cast<float>(cpCircleShapeGetRadius(libraryShape));
            Vec2 vertices[kDebugDrawCircleSides];
            for (int i = 0; i < kDebugDrawCircleSides; ++i) {
                // Steps of 30 degrees: i = 3 gives a quarter turn, a vertex straight above the
                // centre. The last vertex is not a repeat of the first.
                const float angle = static_cast<float>(i) * 2.0f * static_cast<float>(M_PI) / kDebugDrawCircleSides;
                vertices[i] = centre + Vec2(radius * std::cos(angle), radius * std::sin(angle));
            }
            drawNode->drawPolygon(vertices, kDebugDrawCircleSides, kDebugDrawFillColor, 1.0f, kDebugDrawOutlineColor);
        } else if (type == PhysicsShape::Type::BOX || type == PhysicsShape::Type::POLYGON) {
            const int count = cpPolyShapeGetCount(libraryShape);
            std::vector<Vec2> vertices(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) vertices[i] = debugDrawToWorld(body, cpPolyShapeGetVert(libraryShape, i));
            drawNode->drawPolygon(vertices.data(), count, kDebugDrawFillColor, 1.0f, kDebugDrawOutlineColor);
        } else {
            // This branch takes whatever is not a circle, box or polygon. A new type built from
            // other library shapes needs a branch of its own, because the segment getters stop the
            // process on a shape of another class.
            const float radius = static_cast<float>(cpSegmentShapeGetRadius(libraryShape));
            // A segment of zero radius would have no width to see, so it is drawn with radius 1; a
            // radius of 3 is drawn as 3.
            drawNode->drawSegment(debugDrawToWorld(body, cpSegmentShapeGetA(libraryShape)),
                                  debugDrawToWorld(body, cpSegmentShapeGetB(libraryShape)), radius == 0.0f ? 1.0f : radius,
                                  kDebugDrawOutlineColor);
        }
    }
}

void PhysicsDebugDraw::drawJoint(PhysicsJoint& joint) {
    for (cpConstraint* constraint : joint.getJointInfo()->getConstraints()) {
        cpBody* a = cpConstraintGetBodyA(constraint);
        cpBody* b = cpConstraintGetBodyB(constraint);
        auto line = [this](const Vec2& from, const Vec2& to) {
            drawNode->drawSegment(from, to, kDebugDrawLineRadius, kDebugDrawLineColor);
            drawNode->drawDot(from, kDebugDrawDotRadius, kDebugDrawDotColor);
            drawNode->drawDot(to, kDebugDrawDotRadius, kDebugDrawDotColor);
        };
        // The choice goes by the library constraint and not by the engine's joint kind. A fixed
        // joint, made of a pivot and a gear, therefore shows only the pivot's dots.
        if (cpConstraintIsPinJoint(constraint)) {
            line(debugDrawToWorld(a, cpPinJointGetAnchorA(constraint)), debugDrawToWorld(b, cpPinJointGetAnchorB(constraint)));
        } else if (cpConstraintIsSlideJoint(constraint)) {
            line(debugDrawToWorld(a, cpSlideJointGetAnchorA(constraint)), debugDrawToWorld(b, cpSlideJointGetAnchorB(constraint)));
        } else if (cpConstraintIsDampedSpring(constraint)) {
            line(debugDrawToWorld(a, cpDampedSpringGetAnchorA(constraint)), debugDrawToWorld(b, cpDampedSpringGetAnchorB(constraint)));
        } else if (cpConstraintIsPivotJoint(constraint)) {
            // Both anchors are drawn although they coincide while the joint holds: two separate
            // dots mean that the bodies have been pulled apart.
            drawNode->drawDot(debugDrawToWorld(a, cpPivotJointGetAnchorA(constraint)), kDebugDrawDotRadius, kDebugDrawDotColor);
            drawNode->drawDot(debugDrawToWorld(b, cpPivotJointGetAnchorB(constraint)), kDebugDrawDotRadius, kDebugDrawDotColor);
        } else if (cpConstraintIsGrooveJoint(constraint)) {
            // Both groove ends belong to body a and the sliding anchor to body b, so a dot away
            // from the line shows a joint under strain.
            drawNode->drawSegment(debugDrawToWorld(a, cpGrooveJointGetGrooveA(constraint)),
                                  debugDrawToWorld(a, cpGrooveJointGetGrooveB(constraint)), kDebugDrawLineRadius, kDebugDrawLineColor);
            drawNode->drawDot(debugDrawToWorld(b, cpGrooveJointGetAnchorB(constraint)), kDebugDrawDotRadius, kDebugDrawDotColor);
        }
        // Gears, motors, rotary springs, rotary limits and ratchets have nothing to show.
    }
}

} // namespace ge
