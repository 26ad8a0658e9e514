// studio::BoneData and studio::ArmatureData: bones by name and their displays by index.
#include "studio/armature/BoneData.h"

#include "studio/armature/DataCreate.h"

namespace studio {

// Keeps bone records under their own names and display records in the order they were added. Null
// arguments are dropped, so neither container gains a null entry here.
BoneData* BoneData::create() { return createData<BoneData>(); }
ArmatureData* ArmatureData::create() { return createData<ArmatureData>(); }

void BoneData::addDisplayData(DisplayData* displayData) {
    if (displayData) displayDataList.pushBack(displayData);
}

DisplayData* BoneData::getDisplayData(int index) const {
    return entryOrNull(displayDataList, index);
}

void ArmatureData::addBoneData(BoneData* boneData) {
    // The key is the name held now; renaming the bone later leaves the old key.
    if (boneData) boneDataMap.insert(boneData->name, boneData);
}

BoneData* ArmatureData::getBoneData(const std::string& boneName) const { return boneDataMap.at(boneName); }

} // namespace studio
