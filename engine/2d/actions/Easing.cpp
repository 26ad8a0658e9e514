// Easing curve formulas, in float arithmetic except where a curve is defined in double.
#include "2d/actions/Easing.h"

#include <cmath>

namespace ge {
namespace easing {

namespace {
// Maps linear progress to eased progress with stateless formulas. byType switches on a number and
// hands t to one of the curves, passing the period from its parameter array to the elastic ones
// and the whole array to custom. Many of the in-out curves double t, run one formula while the
// result is below 1, and shift it for a second formula covering the rest. The bounce curves share
// one base function and the elastic curves one angle helper. Nothing clamps t, so callers keep it
// within 0 to 1.
constexpr float kEasePi = 3.1415927f;
constexpr float kEaseHalfPi = 1.5707964f;
constexpr float kEaseDefaultPeriod = 0.3f;

// 2π/P evaluated as ((x·π)·2)/P.
float easeElasticAngle(float x, float period) { return ((x * kEasePi) * 2.0f) / period; }

// Four parabolas of equal steepness, each shifted so that neighbours meet at 1, the moment of
// impact. For t = 0.5 the second applies: u is about -0.045, giving 0.0156 + 0.75 = 0.7656.
float easeBounceBase(float t) {
    if (static_cast<double>(t) < 1.0 / 2.75) return 7.5625f * t * t;
    if (static_cast<double>(t) < 2.0 / 2.75) {
        float u = t - 0.54545456f;
        return 7.5625f * u * u + 0.75f;
    }
    if (static_cast<double>(t) < 2.5 / 2.75) {
        float u = t - 0.8181818f;
        return 7.5625f * u * u + 0.9375f;
    }
    float u = t - 0.95454544f;
    return 7.5625f * u * u + 0.984375f;
}
} // namespace

float byType(float t, int type, const float* params) {
    // Element 0 is read for every type once an array is given, so even a type that ignores it
    // needs at least one float there.
    const float period = params ? params[0] : kEaseDefaultPeriod;
    switch (type) {
    // Passes a null array on as it is; custom then returns t unchanged.
    case -1: return custom(t, params);
    case 0: return t;
    case 1: return sineIn(t);
    case 2: return sineOut(t);
    case 3: return sineInOut(t);
    case 4: return quadIn(t);
    case 5: return quadOut(t);
    case 6: return quadInOut(t);
    case 7: return cubicIn(t);
    case 8: return cubicOut(t);
    case 9: return cubicInOut(t);
    case 10: return quartIn(t);
    case 11: return quartOut(t);
    case 12: return quartInOut(t);
    case 13: return quintIn(t);
    case 14: return quintOut(t);
    case 15: return quintInOut(t);
    case 16: return expoIn(t);
    case 17: return expoOut(t);
    case 18: return expoInOut(t);
    case 19: return circIn(t);
    case 20: return circOut(t);
    case 21: return circInOut(t);
    case 22: return elasticIn(t, period);
    case 23: return elasticOut(t, period);
    case 24: return elasticInOut(t, period);
    case 25: return backIn(t);
    case 26: return backOut(t);
    case 27: return backInOut(t);
    case 28: return bounceIn(t);
    case 29: return bounceOut(t);
    case 30: return bounceInOut(t);
    default: return sineInOut(t);
    }
}

// A cubic Bezier over the y values at odd indexes, with t used directly as the curve parameter. It
// starts at p[1] and ends at p[7]; y values 0, 0, 1, 1 give 0.5 at t = 0.5.
float custom(float t, const float* p) {
    if (!p) return t;
    const float s = 1.0f - t;
    return p[1] * s * s * s + 3.0f * p[3] * t * s * s + 3.0f * p[5] * t * t * s + p[7] * t * t * t;
}

float sineIn(float t) { return 1.0f - std::cos(t * kEaseHalfPi); }
float sineOut(float t) { return std::sin(t * kEaseHalfPi); }
float sineInOut(float t) { return -0.5f * (std::cos(kEasePi * t) - 1.0f); }

float quadIn(float t) { return t * t; }
float quadOut(float t) { return -t * (t - 2.0f); }
float quadInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u;
    u -= 1.0f;
    // The second half mirrors the first: t = 0.75 makes u 0.5 and the result 0.875, where t = 0.25
    // gives 0.125.
    return -0.5f * (u * (u - 2.0f) - 1.0f);
}

float cubicIn(float t) { return t * t * t; }
float cubicOut(float t) {
    float u = t - 1.0f;
    return u * u * u + 1.0f;
}
float cubicInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * u;
    u -= 2.0f;
    return 0.5f * (u * u * u + 2.0f);
}

float quartIn(float t) { return t * t * t * t; }
float quartOut(float t) {
    float u = t - 1.0f;
    // An even power loses the sign of u, so the term is negated here, unlike in the cubic and
    // quintic versions.
    return -(u * u * u * u - 1.0f);
}
float quartInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * u * u;
    u -= 2.0f;
    return -0.5f * (u * u * u * u - 2.0f);
}

float quintIn(float t) { return t * t * t * t * t; }
float quintOut(float t) {
    float u = t - 1.0f;
    return u * u * u * u * u + 1.0f;
}
float quintInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * u * u * u * u * u;
    u -= 2.0f;
    return 0.5f * (u * u * u * u * u + 2.0f);
}

float expoIn(float t) { return t == 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f)) - 0.001f; }
// The formula alone would end at 1 - 2^-10, about 0.999, so the end is returned exactly.
float expoOut(float t) { return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t); }
float expoInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * std::exp2(10.0f * (u - 1.0f));
    return 0.5f * (2.0f - std::exp2(-10.0f * (u - 1.0f)));
}

// A t above 1 would take the root of a negative number and give NaN.
float circIn(float t) {
    return static_cast<float>(-(std::sqrt(1.0 - static_cast<double>(t * t)) - 1.0));
}
float circOut(float t) {
    float u = t - 1.0f;
    return std::sqrt(1.0f - u * u);
}
float circInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return static_cast<float>(-0.5 * (std::sqrt(1.0 - static_cast<double>(u * u)) - 1.0));
    u -= 2.0f;
    return static_cast<float>(0.5 * (std::sqrt(1.0 - static_cast<double>(u * u)) + 1.0));
}

// A period of 0 or below would divide by zero: it falls back to the default.
float elasticIn(float t, float period) {
    if (t == 0.0f || t == 1.0f) return t;
    // Negating the comparison also sends a NaN period to the default.
    if (!(period > 0.0f)) period = kEaseDefaultPeriod;
    const float s = period / 4.0f;
    const float u = t - 1.0f;
    return -std::exp2(10.0f * u) * std::sin(easeElasticAngle(u - s, period));
}
float elasticOut(float t, float period) {
    if (t == 0.0f || t == 1.0f) return t;
    if (!(period > 0.0f)) period = kEaseDefaultPeriod;
    // The quarter-period shift makes the sine -1 at t = 0, so the curve leaves from 0.
    const float s = period / 4.0f;
    return std::exp2(-10.0f * t) * std::sin(easeElasticAngle(t - s, period)) + 1.0f;
}
float elasticInOut(float t, float period) {
    if (t == 0.0f || t == 1.0f) return t;
    if (period == 0.0f) period = kEaseDefaultPeriod * 1.5f;
    const float s = period / 4.0f;
    // u runs from -1 to 1, and both branches give 0.5 where they meet at u = 0.
    const float u = t * 2.0f - 1.0f;
    if (u < 0.0f) return -0.5f * std::exp2(10.0f * u) * std::sin(easeElasticAngle(u - s, period));
    return std::exp2(-10.0f * u) * std::sin(easeElasticAngle(u - s, period)) * 0.5f + 1.0f;
}

// Dips below 0 before rising: t = 0.5 gives about -0.088. The two constants differ by 1, so t = 1
// gives 1.
float backIn(float t) { return t * t * (2.70158f * t - 1.70158f); }
float backOut(float t) {
    float u = t - 1.0f;
    return u * u * (2.70158f * u + 1.70158f) + 1.0f;
}
float backInOut(float t) {
    float u = t * 2.0f;
    if (u < 1.0f) return u * u * (3.5949094f * u - 2.5949094f) * 0.5f;
    u -= 2.0f;
    return u * u * (3.5949094f * u + 2.5949094f) * 0.5f + 1.0f;
}

float bounceOut(float t) { return easeBounceBase(t); }
// Plays bounceOut backwards and upside down, so the small bounces come first.
float bounceIn(float t) { return 1.0f - easeBounceBase(1.0f - t); }
float bounceInOut(float t) {
    if (t < 0.5f) return (1.0f - easeBounceBase(1.0f - t * 2.0f)) * 0.5f;
    return easeBounceBase(t * 2.0f - 1.0f) * 0.5f + 0.5f;
}

float rateIn(float t, float rate) { return std::pow(t, rate); }
// The inverse of rateIn for the same rate, which must not be 0.
float rateOut(float t, float rate) { return std::pow(t, 1.0f / rate); }
float rateInOut(float t, float rate) {
    float u = t * 2.0f;
    if (u < 1.0f) return 0.5f * std::pow(u, rate);
    return 1.0f - 0.5f * std::pow(2.0f - u, rate);
}

float bezier(float a, float b, float c, float d, float t) {
    const float s = 1.0f - t;
    return s * s * s * a + 3.0f * t * s * s * b + 3.0f * t * t * s * c + t * t * t * d;
}

} // namespace easing
} // namespace ge
