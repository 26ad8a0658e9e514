// The skeleton kit's setup data, shared by every skeleton made from it: bones parent first,
// slots in setup drawing order, skins, event definitions and animations. Made by the JSON
// reader (spine/kit/SkeletonJson.h). Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "spine/kit/Animation.h"
#include "spine/kit/Attachment.h"

struct spBoneData {
    std::string name;
    spBoneData* parent = nullptr;  // comes earlier in the data's bones
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct spSlotData {
    std::string name;
    spBoneData* boneData = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    std::string attachmentName;  // the setup attachment; empty for none
    bool additiveBlending = false;
};

struct spEventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

// A keyed event as an animation fires it: its definition and its values.
struct spEvent {
    const spEventData* data = nullptr;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

struct spSkin {
    std::string name;
    // (slot index, attachment name) -> attachment
    std::map<std::pair<int, std::string>, std::unique_ptr<spAttachment>> attachments;
};

struct spSkeletonData {
    std::vector<std::unique_ptr<spBoneData>> bones;
    std::vector<std::unique_ptr<spSlotData>> slots;
    std::vector<std::unique_ptr<spSkin>> skins;
    spSkin* defaultSkin = nullptr;  // the skin named "default", when there is one
    std::vector<std::unique_ptr<spEventData>> events;
    std::vector<std::unique_ptr<spAnimation>> animations;
    // Name to first index of bones and slots, made again whenever a list grew: every parent and
    // slot bone is looked up by name, so a linear search made large skeletons quadratic.
    mutable std::unordered_map<std::string, int> boneIndexes;
    mutable std::unordered_map<std::string, int> slotIndexes;
    mutable size_t indexedBones = 0;
    mutable size_t indexedSlots = 0;
};

void spSkeletonData_dispose(spSkeletonData* self);
// Index in the data's bones or slots, -1 when none has the name.
int spSkeletonData_findBoneIndex(const spSkeletonData* self, const std::string& name);
int spSkeletonData_findSlotIndex(const spSkeletonData* self, const std::string& name);
spSkin* spSkeletonData_findSkin(const spSkeletonData* self, const std::string& name);
spEventData* spSkeletonData_findEvent(const spSkeletonData* self, const std::string& name);
spAnimation* spSkeletonData_findAnimation(const spSkeletonData* self, const std::string& name);
// Floats the largest drawable attachment of any skin needs for its world vertices.
int spSkeletonData_maxWorldVertexCount(const spSkeletonData* self);

spAttachment* spSkin_getAttachment(const spSkin* self, int slotIndex, const std::string& name);
