// Axis-aligned and oriented boxes and rays: emptiness, containment, fitting, intersection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "3d/AABB.h"
#include "3d/OBB.h"
#include "3d/Ray.h"
#include "math/Mat4.h"

namespace {

using ge::AABB;
using ge::Mat4;
using ge::OBB;
using ge::Ray;
using ge::Vec3;

// The tolerance bounds each component by itself, not the distance between the points. The checks
// are EXPECT, so one wrong vector reports every component that is off, with `what` naming the
// vector in each message.
void expectVecNear(const Vec3& a, const Vec3& b, const char* what, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST(AABB, startsEmptyAndTransformingTheEmptyBoxTurnsItInsideOut) {
    AABB box;
    EXPECT_TRUE(box.isEmpty());
    // The centre of an empty box is the origin, so a centre of zero does not tell an empty box
    // from a real one placed there; isEmpty() does.
    EXPECT_EQ(box.getCenter(), Vec3(0, 0, 0));
    // Even a default matrix has this effect: the box comes back with its two extremes exchanged
    // and covers nearly everything. Code that wants emptiness kept has to ask isEmpty() before it
    // transforms.
    box.transform(Mat4());
    EXPECT_EQ(box._min, Vec3(-99999, -99999, -99999));
    EXPECT_EQ(box._max, Vec3(99999, 99999, 99999));
    EXPECT_FALSE(box.isEmpty());
}

TEST(AABB, cornersGrowthAndTransform) {
    AABB box(Vec3(-1, -2, -3), Vec3(1, 2, 3));
    Vec3 corners[8];
    box.getCorners(corners);
    // The order is part of the contract: the four corners at the largest z come first,
    // counterclockwise seen from +z and starting at the smallest x and largest y, then the four at
    // the smallest z, counterclockwise seen from behind.
    const Vec3 expected[8] = {{-1, 2, 3}, {-1, -2, 3}, {1, -2, 3}, {1, 2, 3},
                              {1, 2, -3}, {1, -2, -3}, {-1, -2, -3}, {-1, 2, -3}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]) << "corner " << i;

    const Vec3 points[2] = {{5, 0, 0}, {0, -7, 0}};
    box.updateMinMax(points, 0);
    EXPECT_EQ(box._max, Vec3(1, 2, 3)) << "a count of 0 does nothing";
    // Points are merged into the box it already has. The first raises the largest x from 1 to 5,
    // the second lowers the smallest y from -2 to -7, and the other sides stay.
    box.updateMinMax(points, 2);
    EXPECT_EQ(box._min, Vec3(-1, -7, -3));
    EXPECT_EQ(box._max, Vec3(5, 2, 3));

    AABB other(Vec3(-10, 0, 0), Vec3(0, 0, 10));
    // The result is the union, taken per component: the smallest x is min(-1, -10) = -10, while
    // the smallest y stays -7 because the other box starts at 0.
    box.enclose(other);
    EXPECT_EQ(box._min, Vec3(-10, -7, -3));
    EXPECT_EQ(box._max, Vec3(5, 2, 10));

    // A quarter turn about z swaps the x and y extents; a translation moves the box.
    AABB turned(Vec3(-1, -2, -3), Vec3(1, 2, 3));
    Mat4 m;
    Mat4::createTranslation(10, 0, 0, &m);
    // The rotation is applied to points before the translation already in m. Corner (1, 2, 3)
    // turns to (-2, 1, 3) and then moves to (8, 1, 3). With the order reversed the offset would be
    // turned too, and the box would end up around y = 10.
    m.rotateZ(1.5707964f);
    turned.transform(m);
    expectVecNear(turned._min, Vec3(8, -1, -3), "turned min");
    expectVecNear(turned._max, Vec3(12, 1, 3), "turned max");
}

TEST(BoundingBoxes, containPointsOnTheirFaces) {
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    OBB obb(box);
    const struct {
        Vec3 p;
        bool inside;
    } cases[] = {{{1, 0, 0}, true}, {{0, -1, 1}, true}, {{1, 1, 1}, true}, {{0, 0, 0}, true},
                 {{1.0001f, 0, 0}, false}, {{0, 0, -1.0001f}, false}};
    // Both box types get the same points, so their boundary rules cannot drift apart: a face, edge
    // or corner counts as inside, and 0.0001 beyond a face is already outside.
    for (const auto& c : cases) {
        EXPECT_EQ(box.containPoint(c.p), c.inside) << "AABB " << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(obb.containPoint(c.p), c.inside) << "OBB " << c.p.x << "," << c.p.y << "," << c.p.z;
    }
    // Turned a quarter about z around the centre (4, 0, 0): the long x side now runs along y.
    OBB turned;
    // The arguments are the centre, the three axes and the half sizes along those axes. (4, 2, 0)
    // is 2 along the box's x axis, exactly its half size, so it is inside; (6, 0, 0) is 2 along
    // its y axis, where only 1 is allowed. Half sizes applied to world axes would swap these
    // answers.
    turned.set(Vec3(4, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, 0, 1), Vec3(2, 1, 1));
    EXPECT_TRUE(turned.containPoint(Vec3(4, 2, 0)));
    EXPECT_TRUE(turned.containPoint(Vec3(5, 0, 0)));
    EXPECT_FALSE(turned.containPoint(Vec3(6, 0, 0)));
}

TEST(OBB, boxesTouchingOnAFaceIntersectAndApartByOneStepDoNot) {
    const OBB a(AABB(Vec3(0, 0, 0), Vec3(1, 1, 1)));
    OBB b(AABB(Vec3(1, 0, 0), Vec3(2, 1, 1)));
    EXPECT_TRUE(a.intersects(b));
    EXPECT_TRUE(b.intersects(a));
    // 2^-20 apart, a step that the corner arithmetic keeps exactly.
    b.set(Vec3(1.5f + 0x1p-20f, 0.5f, 0.5f), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(0.5f, 0.5f, 0.5f));
    // b now begins at x = 1 + 2^-20, so a tolerance inside intersects() would show up here as a
    // false hit. Both call directions are checked because the two boxes play different parts in
    // the call.
    EXPECT_FALSE(a.intersects(b));
    EXPECT_FALSE(b.intersects(a));

    // A box turned 45 degrees about z whose corner pokes into the other box, and one whose
    // corner stops short: only the edge cross-product or face axes can tell these apart.
    OBB diamond;
    const float h = std::sqrt(0.5f);
    // With half sizes of 1 along both diagonals, the leftmost corner lies sqrt(2), about 1.414,
    // left of the centre: at x = 0.886 and y = 0.5, inside a.
    diamond.set(Vec3(2.3f, 0.5f, 0.5f), Vec3(h, h, 0), Vec3(-h, h, 0), Vec3(0, 0, 1), Vec3(1, 1, 0.5f));
    EXPECT_TRUE(a.intersects(diamond)) << "corner at x = 2.3 - sqrt(2) < 1";
    // The corner now stops at x = 1.01. Only the centre is written, without set(), so intersects()
    // must work from the current members and not from corners remembered earlier.
    diamond._center.x = 1.0f + std::sqrt(2.0f) + 0.01f;
    EXPECT_FALSE(a.intersects(diamond));
}

TEST(OBB, fittedToACubesCornersHasCoordinateAxesAndHalfSizes) {
    Vec3 corners[8];
    AABB(Vec3(1, 2, 3), Vec3(3, 6, 11)).getCorners(corners);
    const OBB box(corners, 8);
    expectVecNear(box._center, Vec3(2, 4, 7), "centre");
    // The fit promises neither the order nor the sign of its axes, so each axis is kept paired
    // with its own extent and matched to a coordinate axis below.
    const Vec3* axes[3] = {&box._xAxis, &box._yAxis, &box._zAxis};
    const float* extents[3] = {&box._extents.x, &box._extents.y, &box._extents.z};
    const float halfSizes[3] = {1, 2, 4};
    for (int k = 0; k < 3; ++k) {
        const Vec3& axis = *axes[k];
        EXPECT_NEAR(axis.length(), 1.0f, 1e-5f) << "axis " << k;
        // Each axis lies along one coordinate axis; its extent is that axis's half size.
        const float components[3] = {std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)};
        // Finds the coordinate axis this box axis lies along, by its largest absolute component.
        // That index then selects the expected half size, for example 4 for z, from (11 - 3) / 2.
        int along = 0;
        for (int c = 1; c < 3; ++c)
            if (components[c] > components[along]) along = c;
        EXPECT_NEAR(components[along], 1.0f, 1e-5f) << "axis " << k;
        EXPECT_NEAR(*extents[k], halfSizes[along], 1e-4f) << "axis " << k;
    }
    // A cloud stretched along the diagonal of the xy plane gets an axis along that diagonal.
    const Vec3 line[4] = {{0, 0, 0}, {1, 1, 0.1f}, {2, 2, 0}, {3, 3, 0.1f}};
    const OBB along(line, 4);
    const float h = std::sqrt(0.5f);
    const Vec3* fitted[3] = {&along._xAxis, &along._yAxis, &along._zAxis};
    bool found = false;
    // The inner fabs accepts an axis pointing either way along the diagonal. The 1e-3 margin is
    // needed because the uneven z values tilt the fitted axis slightly out of the xy plane.
    for (const Vec3* axis : fitted)
        if (std::fabs(std::fabs(axis->dot(Vec3(h, h, 0))) - 1.0f) < 1e-3f) found = true;
    EXPECT_TRUE(found);
    expectVecNear(along._center, Vec3(1.5f, 1.5f, 0.05f), "line centre", 1e-2f);
}

TEST(OBB, noPointsGiveTheZeroBox) {
    const Vec3 points[1] = {{5, 5, 5}};
    const struct {
        const Vec3* points;
        int count;
    } cases[] = {{nullptr, 3}, {points, 0}, {points, -2}};
    // A null pointer wins over a positive count, and a zero or negative count wins over a valid
    // pointer.
    for (const auto& c : cases) {
        const OBB box(c.points, c.count);
        // The axes are zero as well, so the result has no orientation: it is not a unit box of
        // size zero.
        for (const Vec3* v : {&box._center, &box._xAxis, &box._yAxis, &box._zAxis, &box._extents})
            EXPECT_EQ(*v, Vec3(0, 0, 0)) << "count " << c.count;
    }
}

TEST(OBB, transformMovesTurnsAndScales) {
    OBB box(AABB(Vec3(-1, -1, -1), Vec3(1, 1, 1)));
    Mat4 m;
    Mat4::createTranslation(0, 5, 0, &m);
    m.rotateZ(1.5707964f);
    // The scale acts first, then the turn, then the move. It therefore stretches the box along its
    // own axes and ends up in the extents, while the axes keep unit length.
    m.scale(Vec3(2, 3, 4));
    box.transform(m);
    expectVecNear(box._center, Vec3(0, 5, 0), "centre");
    expectVecNear(box._xAxis, Vec3(0, 1, 0), "x axis");
    expectVecNear(box._yAxis, Vec3(-1, 0, 0), "y axis");
    expectVecNear(box._extents, Vec3(2, 3, 4), "extents");
    // The x half size of 2 now runs along world y, reaching 5 + 2 = 7, and the y half size of 3
    // runs along world x, reaching -3. The probes sit 0.1 to either side of those limits.
    EXPECT_TRUE(box.containPoint(Vec3(0, 6.9f, 0)));
    EXPECT_TRUE(box.containPoint(Vec3(-2.9f, 5, 0)));
    EXPECT_FALSE(box.containPoint(Vec3(-3.1f, 5, 0)));
}

TEST(OBB, faceAndEdgeDirectionsOfARightHandedBox) {
    const OBB box(AABB(Vec3(-1, -2, -3), Vec3(1, 2, 3)));
    // Face directions do not follow the axis order: 0 is +z, 1 is +x and 2 is -y. Edge directions
    // do, and for both an index outside 0 to 2 gives the zero vector.
    expectVecNear(box.faceDirection(0), Vec3(0, 0, 1), "face 0");
    expectVecNear(box.faceDirection(1), Vec3(1, 0, 0), "face 1");
    expectVecNear(box.faceDirection(2), Vec3(0, -1, 0), "face 2");
    EXPECT_EQ(box.faceDirection(3), Vec3(0, 0, 0));
    expectVecNear(box.edgeDirection(0), Vec3(1, 0, 0), "edge 0");
    expectVecNear(box.edgeDirection(1), Vec3(0, 1, 0), "edge 1");
    expectVecNear(box.edgeDirection(2), Vec3(0, 0, 1), "edge 2");
    EXPECT_EQ(box.edgeDirection(-1), Vec3(0, 0, 0));
}

TEST(Ray, hitsOnlyThroughAnEntryFace) {
    const AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    // A ray starting inside reports no hit, so a caller who wants that case must also ask
    // containPoint(). A ray running within a face's plane misses too, although points of that face
    // are contained. The slanted ray reaches y = -1 after 4 steps, at x = z = 0.4, and enters
    // there; its direction is not of unit length.
    const struct {
        const char* name;
        Vec3 origin, direction;
        bool hits;
    } cases[] = {
        {"from the front", {0, 0, -5}, {0, 0, 1}, true},
        {"from inside", {0, 0, 0}, {0, 0, 1}, false},
        {"on the top face plane", {-5, 1, 0}, {1, 0, 0}, false},
        {"pointing away", {0, 0, -5}, {0, 0, -1}, false},
        {"from the right, backwards along x", {5, 0.5f, 0.5f}, {-1, 0, 0}, true},
        {"from below", {0.2f, -3, 0.2f}, {0, 1, 0}, true},
        {"slanted, entering the y face", {0, -5, 0}, {0.1f, 1, 0.1f}, true},
        {"passing beside", {3, 0, -5}, {0, 0, 1}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Ray(c.origin, c.direction).intersects(box), c.hits) << c.name;
}

TEST(Ray, againstATurnedBox) {
    OBB box;
    const float h = std::sqrt(0.5f);
    box.set(Vec3(10, 0, 0), Vec3(h, h, 0), Vec3(-h, h, 0), Vec3(0, 0, 1), Vec3(1, 1, 1));
    // The corner of the turned box reaches y = sqrt(2) at x = 10: a ray at y = 1.3 along x
    // hits it; the same ray against the unturned box's extent (1) would miss.
    EXPECT_TRUE(Ray(Vec3(0, 1.3f, 0), Vec3(1, 0, 0)).intersects(box));
    // 1.5 lies just above the corner at about 1.414, so together with the ray at 1.3 it brackets
    // the true outline.
    EXPECT_FALSE(Ray(Vec3(0, 1.5f, 0), Vec3(1, 0, 0)).intersects(box));
    EXPECT_FALSE(Ray(Vec3(10, 0, 0), Vec3(1, 0, 0)).intersects(box)) << "from the centre";
}

TEST(Ray, transformKeepsAUnitDirectionAndMovesTheOrigin) {
    Ray ray(Vec3(1, 1, 1), Vec3(0, 0, 2));
    EXPECT_EQ(ray._direction, Vec3(0, 0, 2)) << "stored unnormalised";
    Mat4 scale;
    Mat4::createScale(Vec3(3, 4, 5), &scale);
    // The scale turns the direction into (0, 0, 10), which is then normalised to (0, 0, 1). Only
    // transform() does this; the constructor keeps the length it is given.
    ray.transform(scale);
    expectVecNear(ray._origin, Vec3(3, 4, 5), "origin");
    expectVecNear(ray._direction, Vec3(0, 0, 1), "direction");
    EXPECT_EQ(Ray()._direction, Vec3(0, 0, 1));
}

} // namespace
