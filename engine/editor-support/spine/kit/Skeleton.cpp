// The skeleton kit's live skeleton. Main thread only.
#include "spine/kit/Skeleton.h"

#include <cmath>

#include "spine/kit/SkeletonData.h"

// Builds a live skeleton as a parallel copy of the shared data's bone and slot lists, index for
// index, and then poses it. Posing has two stages: the setup functions write local values, colours
// and attachments, and spSkeleton_updateWorldTransform turns the local values into matrices, so it
// has to run after a change to a bone's pose. Attachments come from the chosen skin first and the
// default skin second. The skeleton only borrows the data and its attachments, so the data must
// outlive it.
spSkeleton* spSkeleton_create(const spSkeletonData* data) {
    if (!data) return nullptr;
    auto* self = new spSkeleton();
    self->data = data;
    for (const auto& boneData : data->bones) {
        auto bone = std::make_unique<spBone>();
        bone->data = boneData.get();
        bone->skeleton = self;
        if (boneData->parent) {
            // The data lists parents first, so the parent's bone exists already.
            const int parentIndex = spSkeletonData_findBoneIndex(data, boneData->parent->name);
            bone->parent = self->bones[static_cast<size_t>(parentIndex)].get();
        }
        self->bones.push_back(std::move(bone));
    }
    for (const auto& slotData : data->slots) {
        auto slot = std::make_unique<spSlot>();
        slot->data = slotData.get();
        slot->skeleton = self;
        const int boneIndex = spSkeletonData_findBoneIndex(data, slotData->boneData->name);
        slot->bone = self->bones[static_cast<size_t>(boneIndex)].get();
        self->drawOrder.push_back(slot.get());
        self->slots.push_back(std::move(slot));
    }
    // The setup pose must come first, because the world transforms are computed from the local
    // values it writes.
    spSkeleton_setToSetupPose(self);
    spSkeleton_updateWorldTransform(self);
    return self;
}

void spSkeleton_dispose(spSkeleton* self) { delete self; }

void spSkeleton_update(spSkeleton* self, float seconds) { self->time += seconds; }

void spSkeleton_setToSetupPose(spSkeleton* self) {
    spSkeleton_setBonesToSetupPose(self);
    spSkeleton_setSlotsToSetupPose(self);
}

void spSkeleton_setBonesToSetupPose(spSkeleton* self) {
    for (auto& bone : self->bones) {
        const spBoneData* data = bone->data;
        bone->x = data->x;
        bone->y = data->y;
        bone->rotation = data->rotation;
        bone->scaleX = data->scaleX;
        bone->scaleY = data->scaleY;
    }
}

void spSkeleton_setSlotsToSetupPose(spSkeleton* self) {
    // Emptied before the loop so that a repeated call doesn't list slots twice, and any reordering
    // made since is undone.
    self->drawOrder.clear();
    for (size_t i = 0; i < self->slots.size(); ++i) {
        spSlot* slot = self->slots[i].get();
        const spSlotData* data = slot->data;
        slot->r = data->r;
        slot->g = data->g;
        slot->b = data->b;
        slot->a = data->a;
        slot->attachment = data->attachmentName.empty()
                               ? nullptr
                               : spSkeleton_getAttachmentForSlotIndex(self, static_cast<int>(i), data->attachmentName);
        self->drawOrder.push_back(slot);
    }
}

// One forward pass is enough because parents stand before their children, so p already holds this
// pass's values. With a parent at (10, 0) turned by 90 degrees, its matrix is [0 -1; 1 0], and a
// child at local (5, 0) lands at (0 * 5 + 10, 1 * 5 + 0) = (10, 5).
void spSkeleton_updateWorldTransform(spSkeleton* self) {
    for (auto& bone : self->bones) {
        const float radians = bone->rotation * spDegreesToRadians;
        const float c = std::cos(radians), s = std::sin(radians);
        const float l00 = c * bone->scaleX, l01 = -s * bone->scaleY;
        const float l10 = s * bone->scaleX, l11 = c * bone->scaleY;
        if (const spBone* p = bone->parent) {
            bone->worldX = p->m00 * bone->x + p->m01 * bone->y + p->worldX;
            bone->worldY = p->m10 * bone->x + p->m11 * bone->y + p->worldY;
            bone->m00 = p->m00 * l00 + p->m01 * l10;
            bone->m01 = p->m00 * l01 + p->m01 * l11;
            bone->m10 = p->m10 * l00 + p->m11 * l10;
            bone->m11 = p->m10 * l01 + p->m11 * l11;
        } else {
            bone->worldX = bone->x;
            bone->worldY = bone->y;
            bone->m00 = l00;
            bone->m01 = l01;
            bone->m10 = l10;
            bone->m11 = l11;
        }
    }
}

// An unknown name returns 0 before anything is touched. A slot whose attachment has no namesake in
// the new skin keeps showing the one it has.
int spSkeleton_setSkinByName(spSkeleton* self, const std::string& skinName) {
    const spSkin* skin = spSkeletonData_findSkin(self->data, skinName);
    if (!skin) return 0;
    for (size_t i = 0; i < self->slots.size(); ++i) {
        spSlot* slot = self->slots[i].get();
        const int index = static_cast<int>(i);
        // The branch depends on the previous skin, which is why self->skin is assigned only after
        // the loop. Without a previous skin, the setup attachment replaces whatever the slot shows
        // at the moment.
        if (self->skin) {
            // Same-named attachments of the new skin take the old skin's place.
            if (slot->attachment) {
                if (spAttachment* replacement = spSkin_getAttachment(skin, index, slot->attachment->name))
                    slot->attachment = replacement;
            }
        } else if (!slot->data->attachmentName.empty()) {
            if (spAttachment* setup = spSkin_getAttachment(skin, index, slot->data->attachmentName))
                slot->attachment = setup;
        }
    }
    self->skin = skin;
    return 1;
}

// Setup attachment names are resolved here, so a skin that covers only some slots still shows the
// default skin's attachments elsewhere. With neither skin holding the name, the result is null.
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* self, int slotIndex, const std::string& name) {
    if (self->skin) {
        if (spAttachment* attachment = spSkin_getAttachment(self->skin, slotIndex, name)) return attachment;
    }
    return self->data->defaultSkin ? spSkin_getAttachment(self->data->defaultSkin, slotIndex, name) : nullptr;
}

spBone* spSkeleton_findBone(const spSkeleton* self, const std::string& name) {
    for (const auto& bone : self->bones) {
        if (bone->data->name == name) return bone.get();
    }
    return nullptr;
}

spSlot* spSkeleton_findSlot(const spSkeleton* self, const std::string& name) {
    for (const auto& slot : self->slots) {
        if (slot->data->name == name) return slot.get();
    }
    return nullptr;
}
