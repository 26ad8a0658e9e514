// The skeleton kit's live skeleton: bones with their local pose and world transform, slots with
// their colour and current attachment, the drawing order, a skin and a clock. Made from
// skeleton data in its setup pose with world transforms computed. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Rotations in the kit's data are in degrees.
constexpr float spDegreesToRadians = 3.14159265358979323846f / 180.0f;

struct spSkeleton;
struct spSkeletonData;
struct spBoneData;
struct spSlotData;
struct spSkin;
struct spAttachment;

struct spBone {
    const spBoneData* data = nullptr;
    spSkeleton* skeleton = nullptr;
    spBone* parent = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;  // local pose
    // World transform: position and the 2x2 matrix [m00 m01; m10 m11] (columns: the bone's x
    // and y axes in skeleton space).
    float worldX = 0, worldY = 0;
    float m00 = 1, m01 = 0, m10 = 0, m11 = 1;
};

struct spSlot {
    const spSlotData* data = nullptr;
    spSkeleton* skeleton = nullptr;
    spBone* bone = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    spAttachment* attachment = nullptr;  // owned by a skin of the data
};

struct spSkeleton {
    const spSkeletonData* data = nullptr;
    std::vector<std::unique_ptr<spBone>> bones;  // parent first, as in the data
    std::vector<std::unique_ptr<spSlot>> slots;  // setup order
    std::vector<spSlot*> drawOrder;
    const spSkin* skin = nullptr;
    float r = 1, g = 1, b = 1, a = 1;
    float time = 0;
};

spSkeleton* spSkeleton_create(const spSkeletonData* data);
void spSkeleton_dispose(spSkeleton* self);

// Advances the clock only.
void spSkeleton_update(spSkeleton* self, float seconds);
// The setup pose's local values; world transforms stay until spSkeleton_updateWorldTransform.
void spSkeleton_setToSetupPose(spSkeleton* self);
void spSkeleton_setBonesToSetupPose(spSkeleton* self);
// Colours, setup attachments (from the skin, else the default skin) and the setup drawing order.
void spSkeleton_setSlotsToSetupPose(spSkeleton* self);
// Parent first.
void spSkeleton_updateWorldTransform(spSkeleton* self);

// Non-zero when the data has a skin of that name (the empty name only when a skin is named "")
// and it is now the skeleton's. Slots keep attachments of the same name from the new skin;
// with no skin before, slots take their setup attachments from it.
int spSkeleton_setSkinByName(spSkeleton* self, const std::string& skinName);
// The named attachment for the slot in the skeleton's skin, else in the default skin.
spAttachment* spSkeleton_getAttachmentForSlotIndex(const spSkeleton* self, int slotIndex, const std::string& name);

spBone* spSkeleton_findBone(const spSkeleton* self, const std::string& name);
spSlot* spSkeleton_findSlot(const spSkeleton* self, const std::string& name);
