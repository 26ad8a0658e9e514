// The page turn on a grid node: its depth-tested grid, the page flat at the start, the bend
// against the formula in double precision (whose apex waits until the quarter), and a last
// frame of finite vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "2d/actions/ActionPageTurn3D.h"
#include "engine/2d/effects/GridTestSupport.h"

using gridtest::GridTest;

namespace {

class PageTurn3DTest : public GridTest {
protected:
    ge::Grid3D* startOn(ge::PageTurn3D* action) {
        ge::NodeGrid* node = ge::NodeGrid::create();
        action->startWithTarget(node);
        return dynamic_cast<ge::Grid3D*>(node->getGrid());
    }
    // The bent vertex as the cone gives it, in doubles.
    static ge::Vec3 bent(const ge::Vec3& p, double time) {
        const double tt = std::fmax(0.0, time - 0.25);
        const double ay = -100 - 500 * tt * tt;
        const double theta = M_PI / 2 - std::sqrt(time) * M_PI / 2;
        const double R = std::sqrt(p.x * p.x + (p.y - ay) * (p.y - ay));
        const double r = R * std::sin(theta);
        const double beta = std::asin(p.x / R) / std::sin(theta);
        const double lift = r * (1 - std::cos(beta));
        const double x = beta <= M_PI ? r * std::sin(beta) : 0.0;
        const double z = std::fmax(0.5, std::cos(theta) * lift / 7);
        return ge::Vec3(x, (R + ay) - std::sin(theta) * lift, z);
    }
};

TEST_F(PageTurn3DTest, bendsThePageAroundTheSlidingCone) {
    ge::PageTurn3D* action = ge::PageTurn3D::create(1, ge::Size(4, 4));
    ASSERT_NE(action, nullptr);
    ge::Grid3D* grid = startOn(action);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->getNeedDepthTestForBlit());

    for (float time : {0.0f, 0.1f, 0.25f, 0.6f, 0.95f}) {
        SCOPED_TRACE(std::to_string(time));
        action->update(time);
        for (int i = 0; i <= 4; ++i) {
            for (int j = 0; j <= 4; ++j) {
                const ge::Vec3 o = grid->getOriginalVertex(ge::Vec2(i, j));
                const ge::Vec3 v = grid->getVertex(ge::Vec2(i, j));
                const ge::Vec3 want = bent(o, time);
                EXPECT_NEAR(v.x, want.x, 1e-3) << i << "," << j;
                EXPECT_NEAR(v.y, want.y, 1e-3) << i << "," << j;
                EXPECT_NEAR(v.z, want.z, 1e-3) << i << "," << j;
                if (time == 0.0f) {
                    // Flat: every vertex (all lie above y = -100) keeps x and y, at z 0.5.
                    EXPECT_NEAR(v.x, o.x, 1e-4);
                    EXPECT_NEAR(v.y, o.y, 1e-4);
                    EXPECT_EQ(v.z, 0.5f);
                }
            }
        }
    }
}

TEST_F(PageTurn3DTest, theLastFrameHasFiniteVertices) {
    ge::PageTurn3D* action = ge::PageTurn3D::create(1, ge::Size(4, 4));
    ge::Grid3D* grid = startOn(action);
    ASSERT_NE(grid, nullptr);
    action->update(1.0f);
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            const ge::Vec3 v = grid->getVertex(ge::Vec2(i, j));
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i << "," << j;
        }
    }
}

TEST_F(PageTurn3DTest, aCloneTurnsTheSameAndAHugeGridIsNoLoop) {
    ge::PageTurn3D* action = ge::PageTurn3D::create(3, ge::Size(5, 2));
    ge::PageTurn3D* copy = action->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDuration(), 3.0f);
    EXPECT_EQ(copy->getGridSize(), ge::Size(5, 2));
    EXPECT_NE(action->reverse(), nullptr);

    // No grid can be made for this size: the action leaves the node alone.
    ge::PageTurn3D* huge = ge::PageTurn3D::create(1, ge::Size(100000, 100000));
    ASSERT_NE(huge, nullptr);
    ge::NodeGrid* node = ge::NodeGrid::create();
    huge->startWithTarget(node);
    huge->update(0.5f);
    EXPECT_EQ(node->getGrid(), nullptr);
}

} // namespace
