// ge::PhysicsShapeInfo: the library shapes, their map back and the shared body. Main thread only.
#include "physics/PhysicsShapeInfo.h"

#include <unordered_map>

namespace ge {

namespace {
// Built on the first call, so it does not depend on the order in which source files initialize
// their statics.
std::unordered_map<const cpShape*, PhysicsShapeInfo*>& shapeMap() {
    static std::unordered_map<const cpShape*, PhysicsShapeInfo*> map = [] {
        std::unordered_map<const cpShape*, PhysicsShapeInfo*> m;
        m.max_load_factor(1.0f);
        return m;
    }();
    return map;
}

void wake(cpShape* shape) {
    if (cpBody* body = cpShapeGetBody(shape)) cpBodyActivate(body);
}
} // namespace

cpBody* PhysicsShapeInfo::getSharedBody() {
    static cpBody* shared = cpBodyNewStatic();
    return shared;
}

PhysicsShapeInfo* PhysicsShapeInfo::find(const cpShape* shape) {
    auto it = shapeMap().find(shape);
    return it == shapeMap().end() ? nullptr : it->second;
}

PhysicsShapeInfo::PhysicsShapeInfo(PhysicsShape* owner) : shape(owner), body(getSharedBody()) {}

PhysicsShapeInfo::~PhysicsShapeInfo() {
    // The library shapes must already be out of their space, because freeing one does not remove
    // it. Each map entry goes first, so find() never returns a dead record.
    for (cpShape* s : shapes) {
        shapeMap().erase(s);
        cpShapeFree(s);
    }
}

void PhysicsShapeInfo::add(cpShape* s) {
    if (!s) return;
    wake(s);
    // Reading the filter back and replacing only the group keeps its categories and mask.
    cpShapeFilter filter = cpShapeGetFilter(s);
    filter.group = group;
    cpShapeSetFilter(s, filter);
    shapes.push_back(s);
    shapeMap()[s] = this;
}

void PhysicsShapeInfo::setBody(cpBody* b) {
    cpBody* target = b ? b : getSharedBody();
    // The library refuses to change the body of a shape that is in a space, so remove the shapes
    // first; an unchanged target returns before that matters.
    if (target == body) return;
    body = target;
    for (cpShape* s : shapes) cpShapeSetBody(s, target);
}

void PhysicsShapeInfo::setGroup(cpGroup g) {
    // Stored as well, so add() gives it to later shapes.
    group = g;
    for (cpShape* s : shapes) {
        wake(s);
        cpShapeFilter filter = cpShapeGetFilter(s);
        filter.group = g;
        cpShapeSetFilter(s, filter);
    }
}

} // namespace ge
