// ge::AnimationCurve<N>: key search and the sampling modes.
#include "3d/AnimationCurve.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "math/Quaternion.h"

namespace ge {

// Stores the keys of one channel in two parallel arrays and computes the value at a given time
// from them. The caller's arrays are copied, so they may go away after create. Times outside the
// keys and curves with a single key are answered directly in sample, so findKeyIndex runs only
// with two keys or more; it finds the interval by binary search, and the mode decides how its two
// ends are combined.
template <int N>
AnimationCurve<N>* AnimationCurve<N>::create(const float* keyTimes, const float* values, int32_t count) {
    if (count < 1 || !keyTimes || !values) return nullptr;
    auto* curve = new (std::nothrow) AnimationCurve<N>();
    if (!curve) return nullptr;
    curve->count = count;
    curve->keyTimes.reset(new float[static_cast<size_t>(count)]);
    curve->values.reset(new float[static_cast<size_t>(count) * N]);
    std::copy(keyTimes, keyTimes + count, curve->keyTimes.get());
    std::copy(values, values + static_cast<size_t>(count) * N, curve->values.get());
    curve->autorelease();
    return curve;
}

template <int N>
int32_t AnimationCurve<N>::findKeyIndex(float time) const {
    // Searched over the intervals only, so key time[mid + 1] always exists.
    int32_t low = 0, high = count - 2;
    while (high >= low) {
        const int32_t mid = (low + high) / 2;
        // With keys at 0, 0.5 and 1, a time of 0.7 misses interval 0, moves low to 1 and returns
        // 1.
        if (keyTimes[mid] <= time && time <= keyTimes[mid + 1]) return mid;
        if (time < keyTimes[mid])
            high = mid - 1;
        else
            low = mid + 1;
    }
    // Keys out of order (or a time that compares with nothing) miss: the nearest interval.
    return std::clamp(low, 0, count - 2);
}

template <int N>
void AnimationCurve<N>::sample(float time, float* dst, SampleMode mode) const {
    if (count == 1 || time <= keyTimes[0]) {
        std::memcpy(dst, values.get(), static_cast<size_t>(componentSize));
        return;
    }
    if (time >= keyTimes[count - 1]) {
        std::memcpy(dst, values.get() + static_cast<size_t>(count - 1) * N, static_cast<size_t>(componentSize));
        return;
    }
    const int32_t k = findKeyIndex(time);
    // For keys at 0.5 and 1, a time of 0.7 gives t = 0.2 / 0.5 = 0.4.
    const float span = keyTimes[k + 1] - keyTimes[k];
    // Two keys at one time would divide by zero: the earlier key's value stands.
    const float t = span == 0.0f ? 0.0f : (time - keyTimes[k]) / span;
    const float* from = values.get() + static_cast<size_t>(k) * N;
    const float* to = from + N;
    switch (mode) {
    case SampleMode::LINEAR:
        for (int i = 0; i < N; ++i) dst[i] = from[i] + t * (to[i] - from[i]);
        break;
    case SampleMode::NEAREST:
        // Exactly halfway keeps the earlier key.
        std::memcpy(dst, t > 0.5f ? to : from, static_cast<size_t>(componentSize));
        break;
    case SampleMode::QUAT_SLERP:
        // The compile-time test keeps the three-float curve from touching a fourth component it
        // does not have.
        if constexpr (N == 4) {
            Quaternion::slerp(from[0], from[1], from[2], from[3], to[0], to[1], to[2], to[3], t, &dst[0], &dst[1],
                              &dst[2], &dst[3]);
        }
        break;
    case SampleMode::CUSTOM:
        if (customFunction) customFunction(time, dst);
        break;
    default: break;
    }
}

// The member definitions live in this file only, so each width used elsewhere needs its line here.
template class AnimationCurve<3>;
template class AnimationCurve<4>;

} // namespace ge
