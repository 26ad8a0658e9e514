// Physics shapes on the rigid-body library: geometry and its order, area, mass and moment,
// scaling at the body's update, the collision filter, bad input, and the glue records that
// own the library shapes.
#include <gtest/gtest.h>

#include <chipmunk/chipmunk.h>

#include <cmath>
#include <vector>

#include "engine/base/DirectorTestSupport.h"
#include "physics/PhysicsBody.h"
#include "physics/PhysicsBodyInfo.h"
#include "physics/PhysicsShape.h"
#include "physics/PhysicsShapeInfo.h"

using namespace getest;

namespace {

// Builds shapes through their factories and compares two views of each: the engine object's
// getters and the library shape held by its glue record. Expected numbers come from plain geometry
// or from the library's own moment functions, so most cases can be followed on paper. Changes are
// then made through the engine object and followed to where they must arrive: vertices after
// applyPendingScale(), the library's filter, the body's mass, or the map of records. Objects
// belong to the autorelease pool, so a test that empties the pool has to retain what it still
// needs.
constexpr float kPi = 3.14159265358979f;

class PhysicsShapeTest : public DirectorTestBase {};

// getPoints() writes through a bare pointer, so the vector must already have getPointsCount()
// elements when it is handed over.
std::vector<ge::Vec2> pointsOf(const ge::PhysicsShapePolygon* shape) {
    std::vector<ge::Vec2> out(static_cast<size_t>(shape->getPointsCount()));
    shape->getPoints(out.data());
    return out;
}

// at() throws for an index the record does not hold, so a shape with too few library parts fails
// its test instead of reading past the vector. Edge chains and edge polygons hold one part for
// each segment.
cpShape* libraryShape(const ge::PhysicsShape* shape, size_t index = 0) {
    return shape->getShapeInfo()->getShapes().at(index);
}

void expectPoints(const std::vector<ge::Vec2>& actual, const std::vector<ge::Vec2>& expected) {
    // The sizes must agree before the loop indexes both vectors. A fatal assertion in a helper
    // leaves only the helper, so the calling test still runs on after it.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << "point " << i;
    }
}

TEST_F(PhysicsShapeTest, circleTakesAreaMassAndTheLibraryMomentFromItsDensity) {
    const ge::Vec2 offset(3, 4);
    auto* solid = ge::PhysicsShapeCircle::create(10, ge::PhysicsMaterial(1, 0.2f, 0.7f), offset);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->getType(), ge::PhysicsShape::Type::CIRCLE);
    EXPECT_NEAR(solid->getArea(), 100 * kPi, 1e-3f);
    EXPECT_NEAR(solid->getMass(), 100 * kPi, 1e-3f);
    // The library's moment for a disc is m * (r * r / 2 + d * d). Here d * d = 9 + 16 = 25, so it
    // is 314.16 * (50 + 25), about 23562. Single precision at that size is why the tolerance is as
    // wide as 0.1.
    EXPECT_NEAR(solid->getMoment(), cpMomentForCircle(100 * kPi, 0, 10, cpv(3, 4)), 1e-1);
    EXPECT_EQ(solid->getOffset(), offset);
    EXPECT_FLOAT_EQ(cpShapeGetElasticity(libraryShape(solid)), 0.2f);
    EXPECT_FLOAT_EQ(cpShapeGetFriction(libraryShape(solid)), 0.7f);

    // Without a material argument the mass and the moment are 0 although the radius is not, so a
    // shape weighs something only when it is given a density.
    auto* light = ge::PhysicsShapeCircle::create(10);
    EXPECT_EQ(light->getMass(), 0.0f);
    EXPECT_EQ(light->getMoment(), 0.0f);
    EXPECT_FLOAT_EQ(light->getRestitution(), 0.5f);
    // The infinite mass has to come back as exactly PHYSICS_INFINITY, because the engine's results
    // are compared with that constant by equality.
    EXPECT_EQ(ge::PhysicsShapeCircle::calculateMoment(ge::PHYSICS_INFINITY, 10), ge::PHYSICS_INFINITY);
}

TEST_F(PhysicsShapeTest, boxKeepsItsVertexOrderAndReportsItsSize) {
    auto* box = ge::PhysicsShapeBox::create(ge::Size(20, 10), ge::PhysicsMaterial(1, 0, 0), ge::Vec2(3, 4));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), ge::PhysicsShape::Type::BOX);
    // Half the size is (10, 5), so around (3, 4) x runs from -7 to 13 and y from -1 to 9. The
    // order starts at the lower left and goes up first, which is clockwise with y pointing up.
    expectPoints(pointsOf(box), {{-7, -1}, {-7, 9}, {13, 9}, {13, -1}});
    EXPECT_EQ(box->getSize(), ge::Size(20, 10));
    EXPECT_NEAR(box->getArea(), 200, 1e-3f);
    // About its own centre the box has 200 * (400 + 100) / 12, about 8333. The offset is 5 long,
    // so the parallel axis adds 200 * 25 = 5000.
    EXPECT_NEAR(box->getMoment(), cpMomentForBox(200, 20, 10) + 200 * 25, 1e-1);
    EXPECT_EQ(box->getOffset(), ge::Vec2(3, 4));
    EXPECT_TRUE(box->containsPoint(ge::Vec2(12, 8)));
    EXPECT_FALSE(box->containsPoint(ge::Vec2(-8, 0)));
}

TEST_F(PhysicsShapeTest, edgeBoxIsImmovableWithoutArea) {
    auto* edge = ge::PhysicsShapeEdgeBox::create(ge::Size(100, 50), ge::PHYSICSSHAPE_MATERIAL_DEFAULT, 1, ge::Vec2(10, 0));
    ASSERT_NE(edge, nullptr);
    ASSERT_EQ(edge->getPointsCount(), 4);
    std::vector<ge::Vec2> corners(4);
    edge->getPoints(corners.data());
    // The corners are (10, 0) plus or minus (50, 25). They run anticlockwise from the lower left,
    // unlike those of the filled box.
    expectPoints(corners, {{-40, -25}, {60, -25}, {60, 25}, {-40, 25}});
    EXPECT_EQ(edge->getMass(), ge::PHYSICS_INFINITY);
    EXPECT_EQ(edge->getMoment(), ge::PHYSICS_INFINITY);
    EXPECT_EQ(edge->getArea(), 0.0f);
    EXPECT_EQ(edge->getOffset(), ge::Vec2(10, 0));
    // A body of infinite mass becomes a static library body instead of stopping the process.
    ge::PhysicsBody* body = ge::PhysicsBody::createEdgeBox(ge::Size(100, 50));
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isDynamic());
    EXPECT_EQ(body->getMass(), ge::PHYSICS_INFINITY);
    EXPECT_EQ(cpBodyGetType(body->getBodyInfo()->getBody()), CP_BODY_TYPE_STATIC);
}

TEST_F(PhysicsShapeTest, edgeChainsAndPolygonsCountSegmentsAndPoints) {
    const ge::Vec2 points[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    auto* chain = ge::PhysicsShapeEdgeChain::create(points, 4);
    auto* polygon = ge::PhysicsShapeEdgePolygon::create(points, 4);
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(polygon, nullptr);
    // Four points give an open chain three segments. The polygon gets a fourth that leads from (0,
    // 10) back to (0, 0), which is the part with index 3 read below.
    EXPECT_EQ(chain->getShapeInfo()->getShapes().size(), 3u);
    EXPECT_EQ(polygon->getShapeInfo()->getShapes().size(), 4u);
    std::vector<ge::Vec2> out(4);
    ASSERT_EQ(chain->getPointsCount(), 4);
    chain->getPoints(out.data());
    expectPoints(out, {points, points + 4});
    ASSERT_EQ(polygon->getPointsCount(), 4);
    polygon->getPoints(out.data());
    expectPoints(out, {points, points + 4});
    EXPECT_EQ(cpSegmentShapeGetB(libraryShape(polygon, 3)).y, 0.0);  // closed back to the first
    EXPECT_EQ(polygon->getCenter(), ge::Vec2(5, 5));

    auto* segment = ge::PhysicsShapeEdgeSegment::create(ge::Vec2(0, 0), ge::Vec2(10, 4));
    EXPECT_EQ(segment->getCenter(), ge::Vec2(5, 2));
    // Points on one line have no centroid of area; their mean stands in.
    const ge::Vec2 line[3] = {{0, 0}, {4, 0}, {8, 0}};
    auto* straight = ge::PhysicsShapeEdgeChain::create(line, 3);
    EXPECT_EQ(straight->getCenter(), ge::Vec2(4, 0));
}

TEST_F(PhysicsShapeTest, tooFewPointsMakeTheFactoriesReturnNull) {
    // Two points are one short of a filled polygon but enough for an edge chain, so the same array
    // serves both the refusals and the chain that succeeds.
    const ge::Vec2 points[2] = {{0, 0}, {10, 0}};
    EXPECT_EQ(ge::PhysicsShapePolygon::create(points, 2), nullptr);
    EXPECT_EQ(ge::PhysicsShapePolygon::create(nullptr, 4), nullptr);
    EXPECT_EQ(ge::PhysicsShapeEdgeChain::create(points, 1), nullptr);
    EXPECT_EQ(ge::PhysicsShapeEdgePolygon::create(points, 1), nullptr);
    EXPECT_EQ(ge::PhysicsBody::createPolygon(points, 2), nullptr);
    EXPECT_EQ(ge::PhysicsBody::createEdgeChain(points, 0), nullptr);
    EXPECT_NE(ge::PhysicsShapeEdgeChain::create(points, 2), nullptr);
    // The library turns a wrongly wound polygon into its hull; the engine keeps the given order.
    const ge::Vec2 anticlockwise[3] = {{0, 0}, {10, 0}, {0, 10}};
    auto* triangle = ge::PhysicsShapePolygon::create(anticlockwise, 3, ge::PhysicsMaterial(1, 0, 0));
    ASSERT_NE(triangle, nullptr);
    expectPoints(pointsOf(triangle), {anticlockwise, anticlockwise + 3});
    // Half of 10 * 10. The area is positive although the points wind the other way from the box's.
    EXPECT_NEAR(triangle->getArea(), 50, 1e-4f);
    // The valid indices are 0 to 2, and the first one past them answers with the zero vector.
    EXPECT_EQ(triangle->getPoint(3), ge::Vec2::ZERO);
}

TEST_F(PhysicsShapeTest, scaleReachesTheGeometryAtTheNextUpdate) {
    const ge::Vec2 square[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    auto* polygon = ge::PhysicsShapePolygon::create(square, 4);
    // The setter only notes the request. The vertices are read once before applyPendingScale() to
    // show them untouched, and once after it.
    polygon->setScaleX(-1);
    expectPoints(pointsOf(polygon), {square, square + 4});
    polygon->applyPendingScale();
    // Mirrored, and reversed so that the order stays clockwise.
    expectPoints(pointsOf(polygon), {{-10, 0}, {-10, 10}, {0, 10}, {0, 0}});
    EXPECT_TRUE(polygon->containsPoint(ge::Vec2(-5, 5)));
    EXPECT_FALSE(polygon->containsPoint(ge::Vec2(5, 5)));

    auto* circle = ge::PhysicsShapeCircle::create(5, ge::PHYSICSSHAPE_MATERIAL_DEFAULT, ge::Vec2(1, 1));
    // A circle has a single radius and cannot become an ellipse: the pair (2, 3) acts as 2
    // throughout, giving radius 5 * 2 = 10 and offset (2, 2).
    circle->setScaleXY(2, 3);
    circle->applyPendingScale();
    EXPECT_EQ(circle->getRadius(), 10.0f);
    EXPECT_EQ(circle->getOffset(), ge::Vec2(2, 2));

    // A request equal to the applied scale is ignored, even while another one waits.
    auto* box = ge::PhysicsShapeBox::create(ge::Size(20, 10));
    // The applied scale is still 1 at this point, so the request for 1 that follows changes
    // nothing and the waiting 2 is what gets applied: 20 x 10 becomes 40 x 20.
    box->setScale(2);
    box->setScale(1);
    box->applyPendingScale();
    EXPECT_EQ(box->getSize(), ge::Size(40, 20));
    // Through 0 and back: the geometry is not lost.
    box->setScale(0);
    box->applyPendingScale();
    box->setScale(1);
    box->applyPendingScale();
    EXPECT_EQ(box->getSize(), ge::Size(20, 10));

    auto* edge = ge::PhysicsShapeEdgeSegment::create(ge::Vec2(1, 1), ge::Vec2(3, 2));
    edge->setScaleXY(2, -1);
    edge->applyPendingScale();
    EXPECT_EQ(edge->getPointA(), ge::Vec2(2, -1));
    EXPECT_EQ(edge->getPointB(), ge::Vec2(6, -2));
}

TEST_F(PhysicsShapeTest, filterDefaultsAndGroupsReachTheLibraryOnlyWhenNegative) {
    auto* shape = ge::PhysicsShapeCircle::create(1);
    EXPECT_EQ(shape->getCategoryBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(shape->getCollisionBitmask(), 0xFFFFFFFFu);
    EXPECT_EQ(shape->getContactTestBitmask(), 0u);
    EXPECT_EQ(shape->getGroup(), 0);
    // The library keeps the group as an unsigned integer of pointer width. Going through intptr_t
    // brings back the sign before the value is narrowed to int.
    auto libraryGroup = [&] { return static_cast<int>(static_cast<intptr_t>(cpShapeGetFilter(libraryShape(shape)).group)); };
    EXPECT_EQ(libraryGroup(), 0);
    // The library never collides two shapes of the same non-zero group. The later 5 is therefore
    // kept by the engine alone, and the library stays at the last negative value, -1.
    shape->setGroup(-1);
    shape->setGroup(5);
    EXPECT_EQ(shape->getGroup(), 5);
    EXPECT_EQ(libraryGroup(), -1);
}

TEST_F(PhysicsShapeTest, recenteringMovesTheCentroidToTheOriginThenToTheCenter) {
    struct Case {
        ge::Vec2 center;
        std::vector<ge::Vec2> expected;
    };
    // The square's centroid is (5, 5). Its first corner goes from (0, 0) to (-5, -5), and with the
    // centre (1, 1) on to (-4, -4).
    const Case cases[] = {
        {ge::Vec2::ZERO, {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}},
        {ge::Vec2(1, 1), {{-4, -4}, {-4, 6}, {6, 6}, {6, -4}}},
    };
    for (const Case& c : cases) {
        // The points are rewritten in place, so each case needs a fresh square.
        std::vector<ge::Vec2> square = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
        ge::PhysicsShape::recenterPoints(square.data(), 4, c.center);
        expectPoints(square, c.expected);
    }
}

TEST_F(PhysicsShapeTest, densityOnAnAttachedShapeMovesTheBodysMass) {
    ge::PhysicsBody* body = ge::PhysicsBody::create();
    auto* box = ge::PhysicsShapeBox::create(ge::Size(10, 5), ge::PhysicsMaterial(1, 0, 0));
    body->addShape(box);
    ASSERT_NEAR(body->getMass(), 50, 1e-4f);
    // The area of 50 at density 2 gives 100. The body must follow in both places, its own mass and
    // the library body's. The negative density further down is ignored and 2 stays.
    box->setDensity(2);
    EXPECT_NEAR(box->getMass(), 100, 1e-4f);
    EXPECT_NEAR(body->getMass(), 100, 1e-4f);
    EXPECT_NEAR(cpBodyGetMass(body->getBodyInfo()->getBody()), 100, 1e-4);
    box->setDensity(-1);
    EXPECT_EQ(box->getDensity(), 2.0f);
}

TEST_F(PhysicsShapeTest, shapeRecordsFollowTheirBodyAndLeaveTheMapWithTheShape) {
    auto* shape = ge::PhysicsShapeBox::create(ge::Size(4, 4));
    cpShape* library = libraryShape(shape);
    EXPECT_EQ(ge::PhysicsShapeInfo::find(library), shape->getShapeInfo());
    EXPECT_EQ(cpShapeGetBody(library), ge::PhysicsShapeInfo::getSharedBody());

    ge::PhysicsBody* first = ge::PhysicsBody::create();
    ge::PhysicsBody* second = ge::PhysicsBody::create();
    // clearPool() below would otherwise take the bodies along with the pool's references.
    first->retain();
    second->retain();
    first->addShape(shape);
    EXPECT_EQ(cpShapeGetBody(library), first->getBodyInfo()->getBody());
    clearPool();  // the first body alone holds the shape now
    second->addShape(shape);  // taken from the first body, which held its only reference
    EXPECT_TRUE(first->getShapes().empty());
    EXPECT_EQ(shape->getBody(), second);
    EXPECT_EQ(cpShapeGetBody(library), second->getBodyInfo()->getBody());

    // Removing the shape drops the body's reference, so the test needs one of its own to look at
    // the shape afterwards. Releasing it is what ends the shape and takes its record out of the
    // map.
    shape->retain();
    second->removeShape(shape);
    EXPECT_EQ(shape->getBody(), nullptr);
    EXPECT_EQ(cpShapeGetBody(library), ge::PhysicsShapeInfo::getSharedBody());
    shape->release();
    EXPECT_EQ(ge::PhysicsShapeInfo::find(library), nullptr);
    first->release();
    second->release();
}

} // namespace
