// What the armature fuzz targets share: every object a decoder stored in the armature data
// manager walked whole, an armature built from each armature it holds, played, stepped and
// drawn on the headless GL context, then the store emptied for the next input.
#pragma once

#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "studio/armature/Armature.h"
#include "studio/armature/ArmatureAnimation.h"
#include "studio/armature/ArmatureDataManager.h"
#include "studio/armature/BoneData.h"
#include "studio/armature/MovementData.h"
#include "studio/armature/TextureData.h"

namespace armature_fuzz {

// Keeps the reads from being optimised away.
inline volatile float sink;

inline float walkBone(const studio::BoneData* bone) {
    float sum = bone->x + bone->skewY + static_cast<float>(bone->parentName.size() + bone->a);
    for (studio::DisplayData* display : bone->displayDataList)
        sum += static_cast<float>(display->displayType + display->displayName.size());
    return sum;
}

inline float walkFrames(const studio::MovementBoneData* track) {
    float sum = track->duration + track->delay;
    for (studio::FrameData* frame : track->frameList) {
        // Each term on its own: a file's frame numbers may sum past the int range.
        sum += static_cast<float>(frame->frameIndex) + static_cast<float>(frame->duration) +
               static_cast<float>(frame->r) + frame->skewX;
        for (int i = 0; i < frame->easingParamCount; ++i) sum += frame->easingParams[i];
    }
    return sum;
}

// The whole path: data to a drawn armature. Limits far below the shipped ones keep each input
// fast; their refusals are the same.
inline void buildArmatures() {
    static const bool limited = [] {
        studio::Armature::setMaxBones(2000);
        studio::Armature::setMaxNesting(4);
        return true;
    }();
    (void)limited;
    fuzzgl::context();
    std::vector<std::string> names;
    for (const auto& armature : studio::ArmatureDataManager::getInstance()->getArmatureDatas())
        names.push_back(armature.first);
    for (const std::string& name : names) {
        studio::Armature* armature = studio::Armature::create(name);
        if (!armature) continue;
        armature->getAnimation()->playWithIndex(0);
        for (int frame = 0; frame < 3; ++frame) armature->update(1.0f / 30);
        fuzzgl::drawFrame(armature, ge::Node::kFlagTransformDirty);
    }
    fuzzgl::endInput();
}

inline void walkStoreAndEmpty() {
    studio::ArmatureDataManager* manager = studio::ArmatureDataManager::getInstance();
    float sum = 0.0f;
    for (const auto& armature : manager->getArmatureDatas())
        for (const auto& bone : armature.second->boneDataMap) sum += walkBone(bone.second);
    for (const auto& animation : manager->getAnimationDatas())
        for (const auto& movement : animation.second->movementDataMap)
            for (const auto& track : movement.second->movementBoneDataMap) sum += walkFrames(track.second);
    for (const auto& texture : manager->getTextureDatas()) {
        sum += texture.second->pivotX + texture.second->pivotY;
        for (studio::ContourData* contour : texture.second->contourDataList)
            for (const ge::Vec2& vertex : contour->vertexList) sum += vertex.x + vertex.y;
    }
    sink = sum;
    buildArmatures();
    studio::ArmatureDataManager::destroyInstance();
}

} // namespace armature_fuzz
