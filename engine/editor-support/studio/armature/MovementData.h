// The animation side of an armature: studio::AnimationData (all movements of one armature, by
// name), studio::MovementData (one movement, a track per bone) and studio::MovementBoneData
// (one bone's track, its key frames in time order). Plain data, written by one thread, then
// read on the main thread.
#pragma once

#include <string>
#include <vector>

#include "base/Map.h"
#include "base/Vector.h"
#include "studio/armature/FrameData.h"

namespace studio {

class MovementBoneData : public ge::Ref {
public:
    static MovementBoneData* create();

    MovementBoneData() = default;
    ~MovementBoneData() override = default;

    virtual bool init() { return true; }
    void addFrameData(FrameData* frameData);
    // Null for an index outside the list (scripts reach it).
    FrameData* getFrameData(int index) const;

    float delay = 0.0f;     // start offset of the track
    float scale = 1.0f;     // speed factor of the track
    float duration = 0.0f;  // frames: the sum of its frames' durations as the loaders build it
    std::string name;       // the bone's name
    ge::Vector<FrameData*> frameList;  // ordered by frameIndex
};

class MovementData : public ge::Ref {
public:
    static MovementData* create();

    MovementData() = default;
    ~MovementData() override = default;

    // Replaces (and releases) a track of the same bone name.
    void addMovementBoneData(MovementBoneData* movementBoneData);
    MovementBoneData* getMovementBoneData(const std::string& boneName) const;

    std::string name;
    int duration = 0;       // frames
    float scale = 1.0f;     // playback speed factor
    int durationTo = 0;     // frames over which the armature blends into this movement
    int durationTween = 0;  // frames one pass lasts when played
    bool loop = true;
    int tweenEasing = 0;
    ge::Map<std::string, MovementBoneData*> movementBoneDataMap;
};

class AnimationData : public ge::Ref {
public:
    static AnimationData* create();

    AnimationData() = default;
    ~AnimationData() override = default;

    // Replaces a movement of the same name; the name is listed again all the same.
    void addMovement(MovementData* movementData);
    MovementData* getMovement(const std::string& movementName) const;
    ssize_t getMovementCount() const { return static_cast<ssize_t>(movementDataMap.size()); }

    std::string name;  // the armature's name
    ge::Map<std::string, MovementData*> movementDataMap;
    std::vector<std::string> movementNames;  // every name added, in order of arrival
};

} // namespace studio
