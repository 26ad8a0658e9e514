// studio::BoneData and studio::ArmatureData: an armature is a set of bones by name, each bone
// its rest transform, its parent's name and the displays it can show. Plain data, written by
// one thread, then read on the main thread.
#pragma once

#include <string>

#include "base/Map.h"
#include "base/Vector.h"
#include "studio/armature/BaseData.h"
#include "studio/armature/DisplayData.h"

namespace studio {

// From this data version on, key frames and skins are stored relative to the bone's rest pose.
constexpr float kVersionCombined = 0.3f;

class BoneData : public BaseData {
public:
    static BoneData* create();

    BoneData() = default;
    ~BoneData() override = default;

    virtual bool init() { return true; }
    void addDisplayData(DisplayData* displayData);
    // Null for an index outside the list (scripts reach it).
    DisplayData* getDisplayData(int index) const;

    std::string name;
    std::string parentName;  // empty for a bone at the root
    ge::Vector<DisplayData*> displayDataList;  // a key frame's displayIndex indexes it
};

class ArmatureData : public ge::Ref {
public:
    static ArmatureData* create();

    ArmatureData() = default;
    ~ArmatureData() override = default;

    bool init() { return true; }
    // Replaces (and releases) a bone of the same name.
    void addBoneData(BoneData* boneData);
    BoneData* getBoneData(const std::string& boneName) const;

    std::string name;
    ge::Map<std::string, BoneData*> boneDataMap;
    float dataVersion = 0.1f;  // the data version the file declared for this armature
};

} // namespace studio
