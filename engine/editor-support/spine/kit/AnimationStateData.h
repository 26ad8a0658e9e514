// The skeleton kit's mix durations: how long one animation crossfades into another when it
// replaces it on a track, by pair, with a default for every other pair. Main thread only.
#pragma once

#include <map>
#include <string>
#include <utility>

struct spAnimation;
struct spSkeletonData;

struct spAnimationStateData {
    const spSkeletonData* skeletonData = nullptr;  // not owned
    float defaultMix = 0;                          // seconds
    std::map<std::pair<const spAnimation*, const spAnimation*>, float> mixes;
};

// No mixes set and a default of 0 (no crossfade).
spAnimationStateData* spAnimationStateData_create(const spSkeletonData* skeletonData);
void spAnimationStateData_dispose(spAnimationStateData* self);
// Sets the crossfade from one animation to another. A name the data lacks, or a duration that
// is negative or not a number, is ignored with a log line.
void spAnimationStateData_setMixByName(spAnimationStateData* self, const std::string& fromName,
                                       const std::string& toName, float duration);
void spAnimationStateData_setMix(spAnimationStateData* self, const spAnimation* from, const spAnimation* to,
                                 float duration);
// The pair's duration, else the default.
float spAnimationStateData_getMix(const spAnimationStateData* self, const spAnimation* from, const spAnimation* to);
