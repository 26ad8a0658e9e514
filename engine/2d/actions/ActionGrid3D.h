// The effects on a continuous grid (ge::Grid3DAction): waves in depth (Waves3D) or in the
// plane (Waves, Liquid), a ripple around a point (Ripple3D), a lens bulge (Lens3D), a twirl
// (Twirl), random shaking (Shaky3D) and the half-turn flips about the vertical (FlipX3D) and
// horizontal (FlipY3D) axis. Each update starts again from the unmoved mesh. Main thread only.
#pragma once

#include <cstdint>

#include "2d/actions/ActionGrid.h"
#include "math/Vec2.h"

namespace ge {

class Waves3D : public Grid3DAction {
public:
    static Waves3D* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const { return amplitudeRate; }
    void setAmplitudeRate(float value) { amplitudeRate = value; }

    Waves3D* clone() const override;
    void update(float time) override;

protected:
    Waves3D() = default;

    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

class FlipX3D : public Grid3DAction {
public:
    // Always on a 1 x 1 grid.
    static FlipX3D* create(float duration);

    // False for any grid size other than 1 x 1.
    virtual bool initWithSize(const Size& gridSize, float duration);

    FlipX3D* clone() const override;
    void update(float time) override;

protected:
    FlipX3D() = default;

    // Folds the 1 x 1 grid about the vertical (axis 0) or horizontal (axis 1) middle line.
    void fold(float time, int axis);
};

class FlipY3D : public FlipX3D {
public:
    static FlipY3D* create(float duration);

    FlipY3D* clone() const override;
    void update(float time) override;

protected:
    FlipY3D() = default;
};

class Lens3D : public Grid3DAction {
public:
    static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);

    float getLensEffect() const { return lensEffect; }
    // Takes effect with the next position change.
    void setLensEffect(float value) { lensEffect = value; }
    // Takes effect with the next position change.
    void setConcave(bool value) { concave = value; }
    const Vec2& getPosition() const { return position; }
    // A new position (by the fuzzy comparison) makes the next update compute the lens again.
    void setPosition(const Vec2& position);

    Lens3D* clone() const override;
    // Computes the lens only after a position change (and once after creation).
    void update(float time) override;

protected:
    Lens3D() = default;

    Vec2 position;
    float radius = 0.0f;
    float lensEffect = 0.7f;
    bool concave = false;
    bool dirty = true;
};

class Ripple3D : public Grid3DAction {
public:
    static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                            unsigned int waves, float amplitude);

    const Vec2& getPosition() const { return position; }
    void setPosition(const Vec2& value) { position = value; }
    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const { return amplitudeRate; }
    void setAmplitudeRate(float value) { amplitudeRate = value; }

    Ripple3D* clone() const override;
    void update(float time) override;

protected:
    Ripple3D() = default;

    Vec2 position;
    float radius = 0.0f;
    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

class Shaky3D : public Grid3DAction {
public:
    // A range of 0 or less shakes nothing.
    static Shaky3D* create(float duration, const Size& gridSize, int range, bool shakeZ);

    Shaky3D* clone() const override;
    // Integer offsets from -range to range - 1 from the process's rand, x then y then z.
    void update(float time) override;

protected:
    Shaky3D() = default;

    int range = 0;
    bool shakeZ = false;
};

class Liquid : public Grid3DAction {
public:
    static Liquid* create(float duration, const Size& gridSize, unsigned int waves, float amplitude);

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const { return amplitudeRate; }
    void setAmplitudeRate(float value) { amplitudeRate = value; }

    Liquid* clone() const override;
    // Moves the inner vertices only: the border stays in place.
    void update(float time) override;

protected:
    Liquid() = default;

    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

class Waves : public Grid3DAction {
public:
    static Waves* create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                         bool vertical);

    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const { return amplitudeRate; }
    void setAmplitudeRate(float value) { amplitudeRate = value; }

    Waves* clone() const override;
    void update(float time) override;

protected:
    Waves() = default;

    unsigned int waves = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
    bool vertical = false;
    bool horizontal = false;
};

class Twirl : public Grid3DAction {
public:
    static Twirl* create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                         float amplitude);

    const Vec2& getPosition() const { return position; }
    void setPosition(const Vec2& value) { position = value; }
    float getAmplitude() const { return amplitude; }
    void setAmplitude(float value) { amplitude = value; }
    float getAmplitudeRate() const { return amplitudeRate; }
    void setAmplitudeRate(float value) { amplitudeRate = value; }

    Twirl* clone() const override;
    void update(float time) override;

protected:
    Twirl() = default;

    Vec2 position;
    unsigned int twirls = 0;
    float amplitude = 0.0f;
    float amplitudeRate = 1.0f;
};

} // namespace ge
