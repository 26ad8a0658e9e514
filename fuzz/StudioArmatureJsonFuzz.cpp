// Fuzz target: armature JSON files, decoded as a synchronous load (sprite sheets off, so no GL
// is needed). Whatever the decoder stores is walked whole, then the store is emptied.
#include <cstddef>
#include <cstdint>
#include <string>

#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/DataReaderHelper.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace {

// Keeps the reads from being optimised away.
volatile float sink;

// Folds a few fields of the bone and of each display into one number. Neither the bone nor its
// display pointers are tested for null, so whatever the decoder stores must be non-null.
float walkBone(const studio::BoneData* bone) {
    float sum = bone->x + bone->skewY + static_cast<float>(bone->parentName.size());
    for (studio::DisplayData* display : bone->displayDataList)
        sum += static_cast<float>(display->displayType + display->displayName.size());
    return sum;
}

float walkFrames(const studio::MovementBoneData* track) {
    float sum = track->duration + track->delay;
    for (studio::FrameData* frame : track->frameList) {
        sum += static_cast<float>(frame->frameIndex + frame->duration + frame->r) + frame->skewX;
        // easingParamCount is the sole bound on easingParams, so the decoder must keep the two in
        // step; a count of 0 reads nothing.
        for (int i = 0; i < frame->easingParamCount; ++i) sum += frame->easingParams[i];
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built from pointer and length, so zero bytes inside the input stay in the text.
    const std::string content(reinterpret_cast<const char*>(data), size);
    studio::DataReaderHelper::DecodeContext context;
    context.fileName = "fuzz/armature.json";
    context.basePath = "fuzz/";
    studio::DataReaderHelper::getInstance()->addDataFromJsonCache(content, &context);

    studio::ArmatureDataManager* manager = studio::ArmatureDataManager::getInstance();
    float sum = 0.0f;
    for (const auto& armature : manager->getArmatureDatas())
        for (const auto& bone : armature.second->boneDataMap) sum += walkBone(bone.second);
    // Three levels deep: animation, then its movements, then one track per bone, each handed to
    // walkFrames.
    for (const auto& animation : manager->getAnimationDatas())
        for (const auto& movement : animation.second->movementDataMap)
            for (const auto& track : movement.second->movementBoneDataMap) sum += walkFrames(track.second);
    for (const auto& texture : manager->getTextureDatas())
        for (studio::ContourData* contour : texture.second->contourDataList)
            for (const ge::Vec2& vertex : contour->vertexList) sum += vertex.x + vertex.y;
    // A single volatile store is enough, since sum depends on all the reads above.
    sink = sum;
    // Must come after the loops, which still read the stored data through manager; it also keeps
    // one input's armatures from reaching the next run.
    studio::ArmatureDataManager::destroyInstance();
    return 0;
}
