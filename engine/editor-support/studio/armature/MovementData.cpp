// studio::AnimationData, studio::MovementData and studio::MovementBoneData: movements, tracks
// and frames by name and by index.
#include "studio/armature/MovementData.h"

#include "studio/armature/DataCreate.h"

namespace studio {

// Holds animation data as a tree: movements by name, in each movement one track per bone name, and
// in each track a list of frames. The maps take their key from the object's name at the moment it
// is added, so the name must be set before that.
MovementBoneData* MovementBoneData::create() { return createData<MovementBoneData>(); }
MovementData* MovementData::create() { return createData<MovementData>(); }
AnimationData* AnimationData::create() { return createData<AnimationData>(); }

void MovementBoneData::addFrameData(FrameData* frameData) {
    // Appends without sorting, so callers have to add frames in frameIndex order.
    if (frameData) frameList.pushBack(frameData);
}

FrameData* MovementBoneData::getFrameData(int index) const {
    return entryOrNull(frameList, index);
}

void MovementData::addMovementBoneData(MovementBoneData* movementBoneData) {
    if (movementBoneData) movementBoneDataMap.insert(movementBoneData->name, movementBoneData);
}

MovementBoneData* MovementData::getMovementBoneData(const std::string& boneName) const {
    return movementBoneDataMap.at(boneName);
}

void AnimationData::addMovement(MovementData* movementData) {
    if (!movementData) return;
    movementDataMap.insert(movementData->name, movementData);
    // Adding "walk" twice leaves one movement in the map, so getMovementCount gives 1, but two
    // names here.
    movementNames.push_back(movementData->name);
}

MovementData* AnimationData::getMovement(const std::string& movementName) const {
    return movementDataMap.at(movementName);
}

} // namespace studio
