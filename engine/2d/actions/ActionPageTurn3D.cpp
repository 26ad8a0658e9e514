// ge::PageTurn3D: the page-turn grid's vertices for each step of time. Main thread only.
#include "2d/actions/ActionPageTurn3D.h"
#include "base/Create.h"

#include <cmath>
#include <new>

#include "2d/effects/Grid.h"

namespace ge {

namespace {

constexpr float kHalfPi = 1.5707964f;
// The cone's opening at the very end is 0; its sine is kept off zero so that the last frame
// folds the page flat instead of turning every vertex into not-a-number.
constexpr float kMinSinTheta = 1.1920929e-7f;

} // namespace

PageTurn3D* PageTurn3D::create(float duration, const Size& gridSize) {
    return createAutoreleased(new (std::nothrow) PageTurn3D(),
                              [&](PageTurn3D* a) { return a->initWithDuration(duration, gridSize); });
}

PageTurn3D* PageTurn3D::clone() const { return create(duration, gridSize); }

GridBase* PageTurn3D::getGrid() {
    Grid3D* grid = Grid3D::create(gridSize);
    if (grid) grid->setNeedDepthTestForBlit(true);
    return grid;
}

void PageTurn3D::update(float time) {
    if (!hasOwnGrid()) return;
    // Only the action's own grid: a size no grid could be made for loops over nothing.
    Grid3D* grid = grid3D();
    if (!grid || !grid->getGridSize().equals(gridSize)) return;
    const float tt = std::fmax(0.0f, time - 0.25f);
    const float deltaAy = tt * tt * -500.0f;
    const float ay = deltaAy + -100.0f;
    const float deltaTheta = std::sqrt(time);
    const float theta = kHalfPi - deltaTheta * kHalfPi;
    const float sinTheta = std::fmax(std::sin(theta), kMinSinTheta);
    const float cosTheta = std::cos(theta);

    for (int i = 0; i <= gridSize.width; ++i) {
        for (int j = 0; j <= gridSize.height; ++j) {
            const Vec2 at(i, j);
            Vec3 p = getOriginalVertex(at);
            const float R = std::sqrt(p.x * p.x + (p.y - ay) * (p.y - ay));
            const float r = R * sinTheta;
            const float alpha = std::asin(p.x / R);
            const float beta = alpha / sinTheta;
            const float cosBeta = std::cos(beta);
            // Past the half turn of the cone a point collapses onto x = 0.
            p.x = static_cast<double>(beta) <= M_PI ? r * std::sin(beta) : 0.0f;
            p.y = (R + ay) - (r * (1 - cosBeta) * sinTheta);
            p.z = (r * (1 - cosBeta) * cosTheta) / 7;
            if (p.z < 0.5f) p.z = 0.5f;
            setVertex(at, p);
        }
    }
}

} // namespace ge
