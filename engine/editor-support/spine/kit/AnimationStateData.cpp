// The skeleton kit's mix durations. Main thread only.
#include "spine/kit/AnimationStateData.h"

#include <cmath>

#include "base/Log.h"
#include "spine/kit/SkeletonData.h"

// Keeps a crossfade length for each ordered pair of animations in a map keyed by their addresses.
// Setting by name looks both names up in the skeleton data and then goes through the setter by
// pointer, so both routes meet the same duration check. Reading falls back to the state data's
// default when the pair has no entry.
spAnimationStateData* spAnimationStateData_create(const spSkeletonData* skeletonData) {
    auto* self = new spAnimationStateData();
    self->skeletonData = skeletonData;
    return self;
}

void spAnimationStateData_dispose(spAnimationStateData* self) { delete self; }

void spAnimationStateData_setMixByName(spAnimationStateData* self, const std::string& fromName,
                                       const std::string& toName, float duration) {
    const spAnimation* from = spSkeletonData_findAnimation(self->skeletonData, fromName);
    const spAnimation* to = spSkeletonData_findAnimation(self->skeletonData, toName);
    if (!from || !to) {
        ge::logWarning("Spine: mix ignored, animation not found: %s", (from ? toName : fromName).c_str());
        return;
    }
    spAnimationStateData_setMix(self, from, to, duration);
}

void spAnimationStateData_setMix(spAnimationStateData* self, const spAnimation* from, const spAnimation* to,
                                 float duration) {
    // Written as a negated comparison so that NaN, which fails every comparison, is refused too;
    // infinity is left to isfinite.
    if (!(duration >= 0) || !std::isfinite(duration)) {
        ge::logWarning("Spine: mix ignored, bad duration %g", static_cast<double>(duration));
        return;
    }
    self->mixes[std::make_pair(from, to)] = duration;
}

float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from, const spAnimation* to) {
    // The pair is ordered: a mix set from walk to run says nothing about run to walk.
    const auto found = self->mixes.find(std::make_pair(from, to));
    return found == self->mixes.end() ? self->defaultMix : found->second;
}
