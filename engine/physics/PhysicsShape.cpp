// ge::PhysicsShape and its kinds. Main thread only.
// Sections: PhysicsShape; PhysicsShapeCircle; PhysicsShapePolygon; PhysicsShapeBox;
// PhysicsShapeEdge; PhysicsShapeEdgeSegment; PhysicsShapeEdgePolygon; PhysicsShapeEdgeBox;
// PhysicsShapeEdgeChain.
#include "physics/PhysicsShape.h"

#include <chipmunk/chipmunk.h>
#include <chipmunk/chipmunk_unsafe.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "base/Create.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsConvert.h"
#include "physics/PhysicsShapeInfo.h"
#include "physics/PhysicsValueCheck.h"

namespace ge {

namespace {
// Converts points to the library's vectors, adding the offset to each. The clamp makes a negative
// count an empty list; without it the cast to size_t would ask for a huge one.
std::vector<cpVect> toCpList(const Vec2* points, int count, const Vec2& offset = Vec2::ZERO) {
    std::vector<cpVect> out(static_cast<size_t>(std::max(count, 0)));
    for (size_t i = 0; i < out.size(); ++i) out[i] = physicsToCp(points[i] + offset);
    return out;
}
} // namespace

// [SECTION] PhysicsShape

PhysicsShape::~PhysicsShape() {
    // When init could not allocate info the pointer is null, and deleting null does nothing.
    delete info;
}

// Each kind's init runs this first, since adding library shapes and writing the material both go
// through info. False means the allocation failed and the kind must stop there.
bool PhysicsShape::init(Type t) {
    info = new (std::nothrow) PhysicsShapeInfo(this);
    if (!info) return false;
    type = t;
    return true;
}

// The order matters: the mass comes from the area, and calculateDefaultMoment reads the mass. The
// kind must have its geometry in place before the call, because the area is measured from it. An
// area of 100 with density 0.5 gives a mass of 50.
void PhysicsShape::setUpSolid(const PhysicsMaterial& m) {
    area = calculateArea();
    // Infinite density is handled apart because an area of 0 times infinity would be NaN.
    mass = std::isinf(m.density) ? PHYSICS_INFINITY : area * m.density;
    moment = calculateDefaultMoment();
    setMaterial(m);
}

// Edges get infinite mass and moment whatever the density. The segments must already be in info,
// because setMaterial writes restitution and friction into the shapes it finds there.
void PhysicsShape::setUpEdge(const PhysicsMaterial& m) {
    mass = PHYSICS_INFINITY;
    moment = PHYSICS_INFINITY;
    setMaterial(m);
}

// Moves the shape to another body, or to none for null. Setting the body it already has changes
// nothing.
void PhysicsShape::setBody(PhysicsBody* b) {
    if (b && b == body) return;
    if (body) {
        PhysicsBody* previous = body;
        // The field is cleared before removeShape, so if that call comes back into setBody it
        // finds no body and does not start a second removal.
        body = nullptr;
        previous->removeShape(this);
    }
    // The library shapes follow the new body's library body, or get null when the shape is left
    // without one.
    info->setBody(b ? b->getBodyInfo()->getBody() : nullptr);
    body = b;
}

// Ignores a negative value. An attached body is corrected by the difference: going from 3 to 5
// adds -3, then 5. The field must hold the old mass until both calls are made.
void PhysicsShape::setMass(float value) {
    if (value < 0.0f) return;
    if (body) {
        body->addMass(-mass);
        body->addMass(value);
    }
    mass = value;
}

// Works as setMass does: the old moment is taken from the body before the new one is added, and
// the field changes last.
void PhysicsShape::setMoment(float value) {
    if (value < 0.0f) return;
    if (body) {
        body->addMoment(-moment);
        body->addMoment(value);
    }
    moment = value;
}

// The whole material is checked before any part is applied, so a rejected one leaves the old
// density, restitution and friction in place.
void PhysicsShape::setMaterial(const PhysicsMaterial& m) {
    if (!PhysicsValueCheck::material("PhysicsShape::setMaterial", m)) return;
    setDensity(m.density);
    setRestitution(m.restitution);
    setFriction(m.friction);
}

// An infinite density makes the mass infinite whatever the area. A finite one changes the mass
// only when the area is positive; otherwise just the material's value is stored and the mass
// stays.
void PhysicsShape::setDensity(float density) {
    if (density < 0.0f) return;
    material.density = density;
    if (std::isinf(density))
        setMass(PHYSICS_INFINITY);
    else if (area > 0.0f)
        setMass(density * area);
}

// The value is kept in the material and copied into each library shape that info holds now. A kind
// must therefore add its shapes before it applies its material.
void PhysicsShape::setRestitution(float restitution) {
    if (!PhysicsValueCheck::nonNegative("PhysicsShape::setRestitution", "restitution", restitution)) return;
    material.restitution = restitution;
    for (cpShape* s : info->getShapes()) cpShapeSetElasticity(s, restitution);
}

void PhysicsShape::setFriction(float friction) {
    if (!PhysicsValueCheck::nonNegative("PhysicsShape::setFriction", "friction", friction)) return;
    material.friction = friction;
    for (cpShape* s : info->getShapes()) cpShapeSetFriction(s, friction);
}

void PhysicsShape::setGroup(int value) {
    group = value;
    if (value < 0) info->setGroup(static_cast<cpGroup>(static_cast<intptr_t>(value)));
}

// Takes a point in world coordinates and asks each library shape in turn; one hit is enough.
bool PhysicsShape::containsPoint(const Vec2& point) const {
    for (cpShape* s : info->getShapes()) {
        // The query works on the shape's cached world geometry, so the cache is refreshed from the
        // body's present position first.
        cpShapeCacheBB(s);
        // The library returns a signed distance, negative inside, so a point exactly on the
        // outline counts as contained.
        if (cpShapePointQuery(s, physicsToCp(point), nullptr) <= 0.0) return true;
    }
    return false;
}

// Only records the new factor. The geometry keeps its old scale until applyPendingScale runs.
void PhysicsShape::setScaleX(float x) {
    if (x == scaleX) return;
    newScaleX = x;
    scaleDirty = true;
}

void PhysicsShape::setScaleY(float y) {
    if (y == scaleY) return;
    newScaleY = y;
    scaleDirty = true;
}

void PhysicsShape::setScale(float s) {
    setScaleX(s);
    setScaleY(s);
}

void PhysicsShape::setScaleXY(float x, float y) {
    setScaleX(x);
    setScaleY(y);
}

// The kinds rebuild their geometry from the unscaled one first, so a scale through 0 is not
// lost and repeated scaling does not drift.
void PhysicsShape::applyPendingScale() {
    // The kinds call this last, after rebuilding from newScaleX and newScaleY, because it clears
    // the flag that tells them there is work to do.
    scaleX = newScaleX;
    scaleY = newScaleY;
    scaleDirty = false;
}

// Shifts the points in place so that their centroid lands on center. The square (0,0), (0,2),
// (2,2), (2,0) has centroid (1,1); with center (5,0) its first point becomes (4,-1).
void PhysicsShape::recenterPoints(Vec2* points, int count, const Vec2& center) {
    if (!points || count <= 0) return;
    const Vec2 centroid = getPolyonCenter(points, count);
    for (int i = 0; i < count; ++i) points[i] = points[i] - centroid;
    if (center != Vec2::ZERO)
        for (int i = 0; i < count; ++i) points[i] = points[i] + center;
}

Vec2 PhysicsShape::getPolyonCenter(const Vec2* points, int count) {
    if (!points || count <= 0) return Vec2::ZERO;
    const std::vector<cpVect> verts = toCpList(points, count);
    // The library's centroid divides by a sum that is 0 when the area is 0, so that case must not
    // reach it.
    if (count >= 3 && cpAreaForPoly(count, verts.data(), 0.0) != 0.0)
        return physicsToVec2(cpCentroidForPoly(count, verts.data()));
    // Points on one line have no centroid of area: take their mean.
    Vec2 sum;
    // For (0,0), (1,0), (5,0) the mean is (2,0).
    for (int i = 0; i < count; ++i) sum = sum + points[i];
    return sum * (1.0f / static_cast<float>(count));
}

// [SECTION] PhysicsShapeCircle

PhysicsShapeCircle* PhysicsShapeCircle::create(float radius, const PhysicsMaterial& m, const Vec2& offset) {
    constexpr const char* call = "PhysicsShapeCircle::create";
    // Bad values are turned away before anything is allocated.
    if (!PhysicsValueCheck::finite(call, "radius", radius) || !PhysicsValueCheck::finite(call, "offset", offset) ||
        !PhysicsValueCheck::material(call, m))
        return nullptr;
    return createAutoreleased(new (std::nothrow) PhysicsShapeCircle(),
                              [&](PhysicsShapeCircle* s) { return s->init(radius, m, offset); });
}

bool PhysicsShapeCircle::init(float radius, const PhysicsMaterial& m, const Vec2& offset) {
    if (!PhysicsShape::init(Type::CIRCLE)) return false;
    // A library shape is made on a body, and none is known yet, so the shared one stands in until
    // setBody passes on the real one.
    cpShape* s = cpCircleShapeNew(PhysicsShapeInfo::getSharedBody(), radius, physicsToCp(offset));
    if (!s) return false;
    // Must come before setUpSolid, which reads the radius and offset back from this library shape.
    info->add(s);
    // The unscaled radius and offset are kept because each later scale is worked out from them.
    baseRadius = radius;
    baseOffset = offset;
    setUpSolid(m);
    return true;
}

float PhysicsShapeCircle::calculateArea(float radius) {
    // An inner radius of 0 makes the ring formula cover the full disc.
    return static_cast<float>(cpAreaForCircle(0.0, radius));
}

// The moment is taken about the body's origin, so the offset adds to it: mass 2, radius 3 and
// offset (4,0) give 2 * (9 / 2 + 16) = 41.
float PhysicsShapeCircle::calculateMoment(float mass, float radius, const Vec2& offset) {
    if (std::isinf(mass)) return PHYSICS_INFINITY;
    return static_cast<float>(cpMomentForCircle(mass, 0.0, radius, physicsToCp(offset)));
}

float PhysicsShapeCircle::getRadius() const {
    // Read from the library shape, so it includes the scale already applied but not one still
    // pending.
    return static_cast<float>(cpCircleShapeGetRadius(info->getShapes().front()));
}

Vec2 PhysicsShapeCircle::getOffset() {
    return physicsToVec2(cpCircleShapeGetOffset(info->getShapes().front()));
}

float PhysicsShapeCircle::calculateArea() {
    return calculateArea(getRadius());
}

float PhysicsShapeCircle::calculateDefaultMoment() {
    return calculateMoment(mass, getRadius(), getOffset());
}

// A circle stays round, so one factor serves both axes and the other setters all end here. After
// setScaleX and then setScaleY, the last value wins for both.
void PhysicsShapeCircle::setScale(float s) {
    if (s == scaleX) return;
    newScaleX = newScaleY = s;
    scaleDirty = true;
}

// The y factor is ignored.
void PhysicsShapeCircle::setScaleXY(float x, float) {
    setScale(x);
}

void PhysicsShapeCircle::setScaleX(float x) {
    setScale(x);
}

void PhysicsShapeCircle::setScaleY(float y) {
    setScale(y);
}

void PhysicsShapeCircle::applyPendingScale() {
    if (!scaleDirty) return;
    // A radius cannot be negative, so the sign is dropped, for the offset too: at scale -2 a
    // radius of 10 becomes 20 and an offset of (3,0) becomes (6,0), not mirrored.
    const float f = std::fabs(newScaleX);
    cpShape* s = info->getShapes().front();
    cpCircleShapeSetOffset(s, physicsToCp(baseOffset * f));
    cpCircleShapeSetRadius(s, baseRadius * f);
    PhysicsShape::applyPendingScale();
}

// [SECTION] PhysicsShapePolygon

PhysicsShapePolygon* PhysicsShapePolygon::create(const Vec2* points, int count, const PhysicsMaterial& m,
                                                 const Vec2& offset) {
    constexpr const char* call = "PhysicsShapePolygon::create";
    if (!PhysicsValueCheck::finite(call, "point", points, count) || !PhysicsValueCheck::finite(call, "offset", offset) ||
        !PhysicsValueCheck::material(call, m))
        return nullptr;
    return createAutoreleased(new (std::nothrow) PhysicsShapePolygon(), [&](PhysicsShapePolygon* s) {
        return s->initPolygon(Type::POLYGON, points, count, m, offset);
    });
}

bool PhysicsShapePolygon::initPolygon(Type t, const Vec2* pts, int count, const PhysicsMaterial& m,
                                      const Vec2& offset) {
    // Checked before the base init, so the loop below can rely on a real list of at least three
    // points.
    if (!pts || count < 3) return false;
    if (!PhysicsShape::init(t)) return false;
    // The offset becomes part of the base points, so scaling moves it along with the outline.
    for (int i = 0; i < count; ++i) basePoints.push_back(pts[i] + offset);
    points = basePoints;
    const std::vector<cpVect> verts = toCpList(points.data(), count);
    // The library builds a convex hull from these vertices, while points keeps the caller's list
    // in the caller's order.
    cpShape* s = cpPolyShapeNew(PhysicsShapeInfo::getSharedBody(), count, verts.data(), cpTransformIdentity, 0.0);
    if (!s) return false;
    info->add(s);
    setUpSolid(m);
    return true;
}

float PhysicsShapePolygon::calculateArea(const Vec2* pts, int count) {
    if (!pts || count < 3) return 0.0f;
    const std::vector<cpVect> verts = toCpList(pts, count);
    // The library's sign follows the winding; an area has none.
    return static_cast<float>(std::fabs(cpAreaForPoly(count, verts.data(), 0.0)));
}

// Infinite mass is answered first, before the points are looked at. Otherwise fewer than three
// points, or null, give 0.
float PhysicsShapePolygon::calculateMoment(float m, const Vec2* pts, int count, const Vec2& offset) {
    if (std::isinf(m)) return PHYSICS_INFINITY;
    if (!pts || count < 3) return 0.0f;
    const std::vector<cpVect> verts = toCpList(pts, count);
    return static_cast<float>(cpMomentForPoly(m, count, verts.data(), physicsToCp(offset), 0.0));
}

float PhysicsShapePolygon::calculateArea() {
    return calculateArea(points.data(), getPointsCount());
}

float PhysicsShapePolygon::calculateDefaultMoment() {
    // No offset is passed because the points already contain it; adding it again would count it
    // twice.
    return calculateMoment(mass, points.data(), getPointsCount());
}

// An index out of range gives the zero vector, which cannot be told from a real point at the
// origin.
Vec2 PhysicsShapePolygon::getPoint(int index) const {
    if (index < 0 || index >= getPointsCount()) return Vec2::ZERO;
    return points[static_cast<size_t>(index)];
}

// The caller's array must have room for getPointsCount() points.
void PhysicsShapePolygon::getPoints(Vec2* out) const {
    if (out) std::copy(points.begin(), points.end(), out);
}

Vec2 PhysicsShapePolygon::getCenter() {
    return getPolyonCenter(points.data(), getPointsCount());
}

void PhysicsShapePolygon::applyPendingScale() {
    if (!scaleDirty) return;
    points = basePoints;
    for (Vec2& p : points) p = Vec2(p.x * newScaleX, p.y * newScaleY);
    // A mirror turns the winding; reversing keeps the order clockwise.
    if (newScaleX * newScaleY < 0.0f) std::reverse(points.begin(), points.end());
    // The list is converted after the possible reversal, so the library gets the same order that
    // points keeps.
    std::vector<cpVect> verts = toCpList(points.data(), getPointsCount());
    cpPolyShapeSetVerts(info->getShapes().front(), getPointsCount(), verts.data(), cpTransformIdentity);
    PhysicsShape::applyPendingScale();
}

// [SECTION] PhysicsShapeBox

PhysicsShapeBox* PhysicsShapeBox::create(const Size& size, const PhysicsMaterial& m, const Vec2& offset) {
    constexpr const char* call = "PhysicsShapeBox::create";
    if (!PhysicsValueCheck::finite(call, "size", Vec2(size.width, size.height)) ||
        !PhysicsValueCheck::finite(call, "offset", offset) || !PhysicsValueCheck::material(call, m))
        return nullptr;
    const float w = size.width / 2.0f;
    const float h = size.height / 2.0f;
    // Clockwise from the lower left corner with y up. getSize relies on this order: points 0 and 1
    // span the height, points 1 and 2 the width.
    const Vec2 corners[4] = {Vec2(-w, -h), Vec2(-w, h), Vec2(w, h), Vec2(w, -h)};
    return createAutoreleased(new (std::nothrow) PhysicsShapeBox(), [&](PhysicsShapeBox* s) {
        return s->initPolygon(Type::BOX, corners, 4, m, offset);
    });
}

Size PhysicsShapeBox::getSize() const {
    // Measured on the scaled points, and still right after a mirror because the list is then
    // reversed. A 4 by 2 box scaled by (-3, 1) ends as (-6,-1), (-6,1), (6,1), (6,-1), which gives
    // 12 by 2.
    return Size(points[1].distance(points[2]), points[0].distance(points[1]));
}

// [SECTION] PhysicsShapeEdge

bool PhysicsShapeEdge::initEdge(Type t, const std::vector<Vec2>& ends, float border, const PhysicsMaterial& m) {
    // The ends come in pairs: segment i runs from ends[2i] to ends[2i + 1]. A point shared by two
    // neighbouring segments is therefore listed twice, and the border is the radius of each
    // segment.
    if (!PhysicsShape::init(t)) return false;
    baseEnds = ends;
    for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        cpShape* s = cpSegmentShapeNew(PhysicsShapeInfo::getSharedBody(), physicsToCp(ends[i]), physicsToCp(ends[i + 1]), border);
        if (!s) return false;
        info->add(s);
    }
    setUpEdge(m);
    return true;
}

// Gives one point per segment, in body coordinates and with the applied scale. The end of the last
// segment is not included; open chains add it through getLastEnd.
std::vector<Vec2> PhysicsShapeEdge::getStartPoints() const {
    std::vector<Vec2> out;
    for (cpShape* s : info->getShapes()) out.push_back(physicsToVec2(cpSegmentShapeGetA(s)));
    return out;
}

Vec2 PhysicsShapeEdge::getLastEnd() const {
    // Needs at least one segment, since back() on an empty list is undefined.
    return physicsToVec2(cpSegmentShapeGetB(info->getShapes().back()));
}

void PhysicsShapeEdge::applyPendingScale() {
    if (!scaleDirty) return;
    const std::vector<cpShape*>& shapes = info->getShapes();
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Relies on info keeping the segments in the order initEdge added them: segment 1 takes
        // baseEnds[2] and baseEnds[3].
        const Vec2& a = baseEnds[2 * i];
        const Vec2& b = baseEnds[2 * i + 1];
        // Only the endpoints are scaled; the border keeps its thickness.
        cpSegmentShapeSetEndpoints(shapes[i], cpv(a.x * newScaleX, a.y * newScaleY),
                                   cpv(b.x * newScaleX, b.y * newScaleY));
    }
    PhysicsShape::applyPendingScale();
}

// [SECTION] PhysicsShapeEdgeSegment

PhysicsShapeEdgeSegment* PhysicsShapeEdgeSegment::create(const Vec2& a, const Vec2& b, const PhysicsMaterial& m,
                                                         float border) {
    constexpr const char* call = "PhysicsShapeEdgeSegment::create";
    if (!PhysicsValueCheck::finite(call, "point A", a) || !PhysicsValueCheck::finite(call, "point B", b) ||
        !PhysicsValueCheck::finite(call, "border", border) || !PhysicsValueCheck::material(call, m))
        return nullptr;
    return createAutoreleased(new (std::nothrow) PhysicsShapeEdgeSegment(), [&](PhysicsShapeEdgeSegment* s) {
        return s->initEdge(Type::EDGESEGMENT, {a, b}, border, m);
    });
}

Vec2 PhysicsShapeEdgeSegment::getPointA() const {
    cpShape* s = info->getShapes().front();
    // The library stores the endpoint in body coordinates; this turns it into world coordinates
    // through the body the shape is on now.
    return physicsToVec2(cpBodyLocalToWorld(cpShapeGetBody(s), cpSegmentShapeGetA(s)));
}

Vec2 PhysicsShapeEdgeSegment::getPointB() const {
    cpShape* s = info->getShapes().front();
    return physicsToVec2(cpBodyLocalToWorld(cpShapeGetBody(s), cpSegmentShapeGetB(s)));
}

Vec2 PhysicsShapeEdgeSegment::getCenter() {
    // Unlike getPointA and getPointB, the result is in body coordinates.
    return (getStartPoints().front() + getLastEnd()) * 0.5f;
}

// [SECTION] PhysicsShapeEdgePolygon

PhysicsShapeEdgePolygon* PhysicsShapeEdgePolygon::create(const Vec2* points, int count, const PhysicsMaterial& m,
                                                         float border) {
    constexpr const char* call = "PhysicsShapeEdgePolygon::create";
    if (!PhysicsValueCheck::finite(call, "point", points, count) || !PhysicsValueCheck::finite(call, "border", border) ||
        !PhysicsValueCheck::material(call, m))
        return nullptr;
    return createAutoreleased(new (std::nothrow) PhysicsShapeEdgePolygon(), [&](PhysicsShapeEdgePolygon* s) {
        return s->initClosed(Type::EDGEPOLYGON, points, count, m, border);
    });
}

bool PhysicsShapeEdgePolygon::initClosed(Type t, const Vec2* pts, int count, const PhysicsMaterial& m,
                                         float border) {
    if (!pts || count < 2) return false;
    std::vector<Vec2> ends;
    for (int i = 0; i < count; ++i) {
        ends.push_back(pts[i]);
        // The remainder closes the outline: three points give the segments 0-1, 1-2 and 2-0. Two
        // points give 0-1 and 1-0, two segments on the same line.
        ends.push_back(pts[(i + 1) % count]);
    }
    return initEdge(t, ends, border, m);
}

// The caller's array must have room for getPointsCount() points.
void PhysicsShapeEdgePolygon::getPoints(Vec2* out) const {
    if (!out) return;
    const std::vector<Vec2> starts = getStartPoints();
    std::copy(starts.begin(), starts.end(), out);
}

int PhysicsShapeEdgePolygon::getPointsCount() const {
    // In a closed outline each point starts exactly one segment, so the two counts are equal.
    return static_cast<int>(info->getShapes().size());
}

Vec2 PhysicsShapeEdgePolygon::getCenter() {
    const std::vector<Vec2> starts = getStartPoints();
    return getPolyonCenter(starts.data(), static_cast<int>(starts.size()));
}

// [SECTION] PhysicsShapeEdgeBox

PhysicsShapeEdgeBox* PhysicsShapeEdgeBox::create(const Size& size, const PhysicsMaterial& m, float border,
                                                 const Vec2& offset) {
    constexpr const char* call = "PhysicsShapeEdgeBox::create";
    if (!PhysicsValueCheck::finite(call, "size", Vec2(size.width, size.height)) ||
        !PhysicsValueCheck::finite(call, "offset", offset) || !PhysicsValueCheck::finite(call, "border", border) ||
        !PhysicsValueCheck::material(call, m))
        return nullptr;
    const float w = size.width / 2.0f;
    const float h = size.height / 2.0f;
    // The offset is already in the corners, so it scales with them. They run counter-clockwise
    // from the lower left, unlike those of the solid box.
    const Vec2 corners[4] = {Vec2(offset.x - w, offset.y - h), Vec2(offset.x + w, offset.y - h),
                             Vec2(offset.x + w, offset.y + h), Vec2(offset.x - w, offset.y + h)};
    return createAutoreleased(new (std::nothrow) PhysicsShapeEdgeBox(), [&](PhysicsShapeEdgeBox* s) {
        return s->initClosed(Type::EDGEBOX, corners, 4, m, border);
    });
}

// [SECTION] PhysicsShapeEdgeChain

PhysicsShapeEdgeChain* PhysicsShapeEdgeChain::create(const Vec2* points, int count, const PhysicsMaterial& m,
                                                     float border) {
    // Two points are the least that make a segment, so a chain that initializes has one and
    // getLastEnd can be used.
    if (!points || count < 2) return nullptr;
    constexpr const char* call = "PhysicsShapeEdgeChain::create";
    if (!PhysicsValueCheck::finite(call, "point", points, count) || !PhysicsValueCheck::finite(call, "border", border) ||
        !PhysicsValueCheck::material(call, m))
        return nullptr;
    std::vector<Vec2> ends;
    // Stops one short because the chain stays open: four points give three segments.
    for (int i = 0; i + 1 < count; ++i) {
        ends.push_back(points[i]);
        ends.push_back(points[i + 1]);
    }
    return createAutoreleased(new (std::nothrow) PhysicsShapeEdgeChain(), [&](PhysicsShapeEdgeChain* s) {
        return s->initEdge(Type::EDGECHAIN, ends, border, m);
    });
}

// The starts leave out the chain's final point, so it is added here. The caller's array needs room
// for getPointsCount() points, one more than there are segments.
void PhysicsShapeEdgeChain::getPoints(Vec2* out) const {
    if (!out) return;
    std::vector<Vec2> pts = getStartPoints();
    pts.push_back(getLastEnd());
    std::copy(pts.begin(), pts.end(), out);
}

int PhysicsShapeEdgeChain::getPointsCount() const {
    return static_cast<int>(info->getShapes().size()) + 1;
}

// With three or more points not on one line, this is the centroid of the area obtained by joining
// the last point to the first, not the middle of the path.
Vec2 PhysicsShapeEdgeChain::getCenter() {
    std::vector<Vec2> pts = getStartPoints();
    pts.push_back(getLastEnd());
    return getPolyonCenter(pts.data(), static_cast<int>(pts.size()));
}

} // namespace ge
