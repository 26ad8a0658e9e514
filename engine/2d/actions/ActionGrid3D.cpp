// The effects on a continuous grid. Main thread only. All arithmetic is single precision, as
// the effects have always been computed.
// Sections: Waves3D; FlipX3D and FlipY3D; Lens3D; Ripple3D; Shaky3D; Liquid; Waves; Twirl.
#include "2d/actions/ActionGrid3D.h"
#include "base/Create.h"
#include "math/MathBase.h"

#include <cmath>
#include <cstdlib>
#include <new>

namespace ge {

namespace {

// Every vertex (i, j) of the grid, columns outside, both ends included.
template <class Fn>
void forEachVertex(const Size& gridSize, Fn fn) {
    // A grid has one more vertex than cells in each direction: 15 x 10 cells make 16 x 11 = 176
    // calls. Fractions of a size are cut off.
    for (int i = 0; i < static_cast<int>(gridSize.width) + 1; ++i) {
        for (int j = 0; j < static_cast<int>(gridSize.height) + 1; ++j) fn(Vec2(static_cast<float>(i), static_cast<float>(j)));
    }
}
} // namespace

// [SECTION] Waves3D

Waves3D* Waves3D::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    return createAutoreleased(new (std::nothrow) Waves3D(), [&](Waves3D* e) {
        if (!e->initWithDuration(duration, gridSize)) return false;
        e->waves = waves;
        e->amplitude = amplitude;
        return true;
    });
}

Waves3D* Waves3D::clone() const {
    return create(duration, gridSize, waves, amplitude);
}

void Waves3D::update(float time) {
    if (!hasOwnGrid()) return;
    forEachVertex(gridSize, [&](const Vec2& at) {
        Vec3 v = getOriginalVertex(at);
        // Over a run from 0 to 1 the sine makes as many full turns as there are waves, and x + y
        // shifts the phase so that the crests lie diagonally. With waves 2, amplitude 40 and rate
        // 1, at time 0.125 the phase is pi / 2, so a vertex at x + y = 0 rises by 40.
        v.z += std::sin(kPi * time * static_cast<float>(waves) * 2 + (v.x + v.y) * 0.01f) * amplitude * amplitudeRate;
        setVertex(at, v);
    });
}

// [SECTION] FlipX3D and FlipY3D

FlipX3D* FlipX3D::create(float duration) {
    return createAutoreleased(new (std::nothrow) FlipX3D(), [&](FlipX3D* e) { return e->initWithSize(Size(1, 1), duration); });
}

bool FlipX3D::initWithSize(const Size& size, float d) {
    // fold addresses the corners 0 and 1 directly, which are the whole mesh only on a 1 x 1 grid.
    if (size.width != 1 || size.height != 1) return false;
    return GridAction::initWithDuration(d, size);
}

FlipX3D* FlipX3D::clone() const {
    return create(duration);
}

void FlipX3D::update(float time) {
    // Needs no hasOwnGrid check, as no size is walked: without a continuous grid the four corners
    // read as zero and the writes are dropped.
    fold(time, 0);
}

void FlipX3D::fold(float time, int axis) {
    // Two curves drive the fold: mz, the sine of the full angle, swells and falls back for the
    // depth, while my, the cosine of half the angle, drops from 1 to 0 and carries the sides
    // across.
    float angle = kPi * time;
    const float mz = std::sin(angle);
    angle = angle / 2.0f;
    const float my = std::cos(angle);

    const auto along = [axis](const Vec3& v) { return axis == 0 ? v.x : v.y; };
    // Opposite corners of the unmoved mesh; comparing them along the axis tells whether the grid
    // is mirrored, and the larger coordinate is taken as the extent.
    const Vec3 e = getOriginalVertex(Vec2(1, 1));
    const Vec3 f = getOriginalVertex(Vec2(0, 0));
    // On a mirrored grid the fold turns the other way.
    const bool normal = along(e) > along(f);
    const float extent = normal ? along(e) : along(f);
    // With an extent of 480 at time 0.5, my is about 0.707, so delta is about 140.6 and dz is 120.
    // The rising side then stands at 140.6 and the other at 339.4. At time 1 delta reaches the
    // full extent and the sides have changed places.
    const float delta = extent - extent * my;
    const float dz = std::fabs(std::floor(extent * mz / 4.0f));

    // The side at 0 on the axis (at 1 when mirrored) swings over and rises; the other sinks.
    for (bool rising : {true, false}) {
        // Picks the grid column (or row) to move: on a normal grid index 0 rises and 1 sinks, on a
        // mirrored one index 1 rises and 0 sinks.
        const float at = rising == normal ? 0.0f : 1.0f;
        for (float across : {0.0f, 1.0f}) {
            const Vec2 corner = axis == 0 ? Vec2(at, across) : Vec2(across, at);
            Vec3 v = getOriginalVertex(corner);
            // A reference into v, so the same code moves x for FlipX3D and y for FlipY3D; the
            // other coordinate keeps its original value.
            float& moved = axis == 0 ? v.x : v.y;
            if (rising) {
                // Set rather than added, which takes this side to start at 0 on the axis; the
                // sinking side is moved back from where it was.
                moved = delta;
                v.z += dz;
            } else {
                moved -= delta;
                v.z -= dz;
            }
            setVertex(corner, v);
        }
    }
}

FlipY3D* FlipY3D::create(float duration) {
    // The inherited initWithSize applies the same 1 x 1 rule; FlipY3D differs from its base just
    // in the axis it passes to fold.
    return createAutoreleased(new (std::nothrow) FlipY3D(), [&](FlipY3D* e) { return e->initWithSize(Size(1, 1), duration); });
}

FlipY3D* FlipY3D::clone() const {
    return create(duration);
}

void FlipY3D::update(float time) {
    fold(time, 1);
}

// [SECTION] Lens3D

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius) {
    return createAutoreleased(new (std::nothrow) Lens3D(), [&](Lens3D* e) {
        if (!e->initWithDuration(duration, gridSize)) return false;
        e->position = position;
        e->radius = radius;
        e->dirty = true;
        return true;
    });
}

void Lens3D::setPosition(const Vec2& value) {
    if (value.equals(position)) return;
    position = value;
    dirty = true;
}

Lens3D* Lens3D::clone() const {
    return create(duration, gridSize, position, radius);
}

void Lens3D::update(float) {
    if (!hasOwnGrid()) return;
    // The vertices written last time are still in the grid, so a lens that has not moved costs
    // nothing per frame.
    if (!dirty) return;
    forEachVertex(gridSize, [&](const Vec2& at) {
        Vec3 v = getOriginalVertex(at);
        const float r = position.distance(Vec2(v.x, v.y));
        // As r is never negative, passing this test also means radius is above 0, so the division
        // below cannot be by zero.
        if (r < radius) {
            float pre = (radius - r) / radius;
            // Keeps the logarithm away from 0, where it would be minus infinity.
            if (pre == 0.0f) pre = 0.001f;
            // Together with the next line this raises pre to the power lensEffect and scales it by
            // radius. For radius 100, r 50 and effect 0.7, pre is 0.5, newR about 61.6, and the
            // vertex moves about 43.1 in depth.
            const float l = std::log(pre) * lensEffect;
            const float newR = std::exp(l) * radius;
            if (r > 0) v.z += (concave ? -1.0f : 1.0f) * newR * lensEffect;
        }
        // Written for vertices outside the lens too, which puts back those that an earlier
        // position had raised.
        setVertex(at, v);
    });
    dirty = false;
}

// [SECTION] Ripple3D

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius,
                           unsigned int waves, float amplitude) {
    return createAutoreleased(new (std::nothrow) Ripple3D(), [&](Ripple3D* e) {
        if (!e->initWithDuration(duration, gridSize)) return false;
        e->position = position;
        e->radius = radius;
        e->waves = waves;
        e->amplitude = amplitude;
        return true;
    });
}

Ripple3D* Ripple3D::clone() const {
    return create(duration, gridSize, position, radius, waves, amplitude);
}

void Ripple3D::update(float time) {
    if (!hasOwnGrid()) return;
    forEachVertex(gridSize, [&](const Vec2& at) {
        Vec3 v = getOriginalVertex(at);
        const float r = position.distance(Vec2(v.x, v.y));
        if (r < radius) {
            // Measured inwards from the rim, so the phase falls as r grows and the crests travel
            // outwards with time. The squared rate fades them: 1 at the centre, 0.25 halfway out,
            // near 0 at the rim.
            const float d = radius - r;
            const float rate = std::pow(d / radius, 2.0f);
            v.z += std::sin(kPi * time * static_cast<float>(waves) * 2 + d * 0.1f) * amplitude * amplitudeRate * rate;
        }
        // Vertices outside the radius are written back unmoved, which clears what a ripple at an
        // earlier position left there.
        setVertex(at, v);
    });
}

// [SECTION] Shaky3D

Shaky3D* Shaky3D::create(float duration, const Size& gridSize, int range, bool shakeZ) {
    return createAutoreleased(new (std::nothrow) Shaky3D(), [&](Shaky3D* e) {
        if (!e->initWithDuration(duration, gridSize)) return false;
        e->range = range;
        e->shakeZ = shakeZ;
        return true;
    });
}

Shaky3D* Shaky3D::clone() const {
    return create(duration, gridSize, range, shakeZ);
}

void Shaky3D::update(float) {
    if (!hasOwnGrid()) return;
    // No range, no shaking: the draws would take a remainder by zero.
    const long long span = 2LL * range;
    const auto offset = [&] {
        // A range of 5 gives a span of 10: the remainder 0 to 9 less 5 is -5 to 4. The span is
        // held in long long because doubling a large int range could overflow.
        return span > 0 ? static_cast<float>(static_cast<long long>(std::rand()) % span - range) : 0.0f;
    };
    forEachVertex(gridSize, [&](const Vec2& at) {
        Vec3 v = getOriginalVertex(at);
        // Separate statements fix the order of the draws, so a given seed yields the same shake.
        // Offsets are added to the original vertex and so do not build up from frame to frame.
        v.x += offset();
        v.y += offset();
        if (shakeZ) v.z += offset();
        setVertex(at, v);
    });
}

// [SECTION] Liquid

Liquid* Liquid::create(float duration, const Size& gridSize, unsigned int waves, float amplitude) {
    return createAutoreleased(new (std::nothrow) Liquid(), [&](Liquid* e) {
        if (!e->initWithDuration(duration, gridSize)) return false;
        e->waves = waves;
        e->amplitude = amplitude;
        return true;
    });
}

Liquid* Liquid::clone() const {
    return create(duration, gridSize, waves, amplitude);
}

void Liquid::update(float time) {
    if (!hasOwnGrid()) return;
    const float phase = kPi * time * static_cast<float>(waves) * 2;
    // Starting at 1 and stopping short of the size leaves out the border: a 4 x 3 grid moves 3 x 2
    // = 6 vertices, and a grid one cell wide or high moves none.
    for (int i = 1; i < static_cast<int>(gridSize.width); ++i) {
        for (int j = 1; j < static_cast<int>(gridSize.height); ++j) {
            const Vec2 at(static_cast<float>(i), static_cast<float>(j));
            Vec3 v = getOriginalVertex(at);
            // Each coordinate is shifted by a sine of itself, so the mesh is stretched and
            // squeezed along both axes, and the order of these two lines does not matter.
            v.x = v.x + std::sin(phase + v.x * 0.01f) * amplitude * amplitudeRate;
            v.y = v.y + std::sin(phase + v.y * 0.01f) * amplitude * amplitudeRate;
            setVertex(at, v);
        }
    }
}

// [SECTION] Waves

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                     bool vertical) {
    return createAutoreleased(new (std::nothrow) Waves(), [&](Waves* e) {
        if (!e->initWithDuration(duration, gridSize)) return false;
        e->waves = waves;
        e->amplitude = amplitude;
        e->horizontal = horizontal;
        e->vertical = vertical;
        return true;
    });
}

Waves* Waves::clone() const {
    return create(duration, gridSize, waves, amplitude, horizontal, vertical);
}

void Waves::update(float time) {
    if (!hasOwnGrid()) return;
    const float phase = kPi * time * static_cast<float>(waves) * 2;
    forEachVertex(gridSize, [&](const Vec2& at) {
        Vec3 v = getOriginalVertex(at);
        // Here each coordinate is shifted by a sine of the other. With both flags set the second
        // line reads the x already moved by the first, so swapping them would change the shape.
        if (vertical) v.x = v.x + std::sin(phase + v.y * 0.01f) * amplitude * amplitudeRate;
        if (horizontal) v.y = v.y + std::sin(phase + v.x * 0.01f) * amplitude * amplitudeRate;
        setVertex(at, v);
    });
}

// [SECTION] Twirl

Twirl* Twirl::create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                     float amplitude) {
    return createAutoreleased(new (std::nothrow) Twirl(), [&](Twirl* e) {
        if (!e->initWithDuration(duration, gridSize)) return false;
        e->position = position;
        e->twirls = twirls;
        e->amplitude = amplitude;
        return true;
    });
}

Twirl* Twirl::clone() const {
    return create(duration, gridSize, position, twirls, amplitude);
}

void Twirl::update(float time) {
    if (!hasOwnGrid()) return;
    const Vec2 c = position;
    forEachVertex(gridSize, [&](const Vec2& at) {
        Vec3 v = getOriginalVertex(at);
        // The twist grows with the distance from the grid's middle, counted in cells.
        const Vec2 cell(at.x - gridSize.width / 2.0f, at.y - gridSize.height / 2.0f);
        // Zero at the middle of the grid, so a vertex there gets no twist. On a 12 x 8 grid the
        // corner (0, 0) is at cell (-6, -4), with r about 7.2.
        const float r = cell.length();
        // The added quarter turn makes the cosine a negated sine, so the mesh starts untwisted and
        // is back there at time 1. With r 5, amplitude 1, rate 1 and one twirl, the angle at time
        // 0.25 is -0.5 radians.
        const float a =
            r * std::cos(kPi / 2.0f + kPi * time * static_cast<float>(twirls) * 2.0f) * 0.1f * amplitude * amplitudeRate;
        // Turns the vertex about position, which need not be the grid's middle, and keeps its
        // distance from it. Both offsets are worked out before v is changed, since dy needs the
        // old x.
        const float dx = std::sin(a) * (v.y - c.y) + std::cos(a) * (v.x - c.x);
        const float dy = std::cos(a) * (v.y - c.y) - std::sin(a) * (v.x - c.x);
        v.x = c.x + dx;
        v.y = c.y + dy;
        setVertex(at, v);
    });
}

} // namespace ge
