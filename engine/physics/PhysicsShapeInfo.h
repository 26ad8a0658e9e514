// ge::PhysicsShapeInfo: the library shapes of one engine shape, the process-wide map from a
// library shape back to its record, and the shared static library body that free shapes hang
// on. Main thread only; the map and the shared body are unguarded.
#pragma once

#include <chipmunk/chipmunk.h>

#include <vector>

namespace ge {

class PhysicsShape;

class PhysicsShapeInfo {
public:
    explicit PhysicsShapeInfo(PhysicsShape* shape);
    ~PhysicsShapeInfo();
    PhysicsShapeInfo(const PhysicsShapeInfo&) = delete;
    PhysicsShapeInfo& operator=(const PhysicsShapeInfo&) = delete;

    // Takes ownership of a library shape (nothing for null): its body is woken, it gets the
    // record's group and joins the shape map.
    void add(cpShape* shape);
    // Moves every library shape to the body, or to the shared static body for null.
    void setBody(cpBody* body);
    // Writes the group into every library shape (0 means none), waking their bodies.
    void setGroup(cpGroup group);

    const std::vector<cpShape*>& getShapes() const { return shapes; }
    PhysicsShape* getShape() const { return shape; }
    cpBody* getBody() const { return body; }
    cpGroup getGroup() const { return group; }

    // The record a library shape is registered with, or null.
    static PhysicsShapeInfo* find(const cpShape* shape);
    // The one static library body of the process, made on first use and never freed.
    static cpBody* getSharedBody();

private:
    std::vector<cpShape*> shapes;
    PhysicsShape* shape;  // not held: the shape that owns this record
    cpBody* body;
    cpGroup group = CP_NO_GROUP;
};

} // namespace ge
