// The skeleton kit's setup data and skins. Main thread only.
#include "spine/kit/SkeletonData.h"

#include <algorithm>

// Named, so that these helpers meet no others in a unity file.
namespace spine_skeleton_data {
namespace {

template <class Item>
int indexByName(const std::vector<std::unique_ptr<Item>>& items, const std::string& name) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->name == name) return static_cast<int>(i);
    }
    return -1;
}

// The index of the name through the map, brought up to date with the items first: items are
// only ever appended, so the map takes the new ones (a repeated name keeps its first index).
template <class Item>
int indexThroughMap(const std::vector<std::unique_ptr<Item>>& items, std::unordered_map<std::string, int>& indexes,
                    size_t& indexed, const std::string& name) {
    if (indexed > items.size()) {
        indexes.clear();
        indexed = 0;
    }
    for (; indexed < items.size(); ++indexed) indexes.emplace(items[indexed]->name, static_cast<int>(indexed));
    const auto found = indexes.find(name);
    return found == indexes.end() ? -1 : found->second;
}

template <class Item>
Item* findByName(const std::vector<std::unique_ptr<Item>>& items, const std::string& name) {
    const int index = indexByName(items, name);
    return index < 0 ? nullptr : items[static_cast<size_t>(index)].get();
}

} // namespace
} // namespace spine_skeleton_data

using namespace spine_skeleton_data;

void spSkeletonData_dispose(spSkeletonData* self) { delete self; }

int spSkeletonData_findBoneIndex(const spSkeletonData* self, const std::string& name) {
    return indexThroughMap(self->bones, self->boneIndexes, self->indexedBones, name);
}

int spSkeletonData_findSlotIndex(const spSkeletonData* self, const std::string& name) {
    return indexThroughMap(self->slots, self->slotIndexes, self->indexedSlots, name);
}

spSkin* spSkeletonData_findSkin(const spSkeletonData* self, const std::string& name) {
    return findByName(self->skins, name);
}

spEventData* spSkeletonData_findEvent(const spSkeletonData* self, const std::string& name) {
    return findByName(self->events, name);
}

spAnimation* spSkeletonData_findAnimation(const spSkeletonData* self, const std::string& name) {
    return findByName(self->animations, name);
}

int spSkeletonData_maxWorldVertexCount(const spSkeletonData* self) {
    int most = 0;
    for (const auto& skin : self->skins) {
        for (const auto& entry : skin->attachments) most = std::max(most, spAttachment_worldVertexCount(entry.second.get()));
    }
    return most;
}

spAttachment* spSkin_getAttachment(const spSkin* self, int slotIndex, const std::string& name) {
    const auto found = self->attachments.find(std::make_pair(slotIndex, name));
    return found == self->attachments.end() ? nullptr : found->second.get();
}
