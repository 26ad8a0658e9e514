// ge::AnimationCurve<N>: the keys of one animation channel (N = 3 for translation and scale,
// 4 for rotation quaternions) in two flat arrays, sampled at a time without allocating.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/Ref.h"

namespace ge {

// The sampling modes, shared by the curves of every width.
class AnimationCurveBase : public Ref {
public:
    enum class SampleMode : int32_t { LINEAR = 0, NEAREST = 1, QUAT_SLERP = 2, CUSTOM = 3 };

protected:
    AnimationCurveBase() = default;
};

template <int N>
class AnimationCurve : public AnimationCurveBase {
public:
    static_assert(N == 3 || N == 4, "curves carry vectors or quaternions");

    // Copies count key times (fractions of the animation, ascending) and count x N values;
    // null without keys.
    static AnimationCurve* create(const float* keyTimes, const float* values, int32_t count);

    // Writes N floats: the first value up to the first key, the last from the last key on, and
    // between keys the mode's mix of the two around the time. QUAT_SLERP is for N = 4 only;
    // CUSTOM calls the custom function when one is set; other modes write nothing.
    void sample(float time, float* dst, SampleMode mode) const;

    void setCustomFunction(std::function<void(float, float*)> function) { customFunction = std::move(function); }

private:
    AnimationCurve() = default;

    // The key k with key time[k] <= time <= key time[k + 1]; stays inside the arrays also for
    // keys out of order.
    int32_t findKeyIndex(float time) const;

    std::unique_ptr<float[]> values;
    std::unique_ptr<float[]> keyTimes;
    int32_t count = 0;
    int32_t componentSize = N * static_cast<int32_t>(sizeof(float));
    std::function<void(float, float*)> customFunction;
};

extern template class AnimationCurve<3>;
extern template class AnimationCurve<4>;

} // namespace ge
