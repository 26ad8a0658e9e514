// Fuzz target: the skeleton kit's files. Text starting with "{" is skeleton JSON: whatever the
// reader accepts becomes a skeleton whose every attachment of every skin gets its world vertices
// computed into a buffer of the size the data asks for, and whose every animation plays on an
// animation state (looping and not, crossfading into the next) through a few updates, and is
// posed at times that are no number or out of range. Any other
// text is an atlas, its page images looked for in a folder that does not exist.
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "spine/spine-ge.h"

namespace {

volatile float sink;

void poseEveryAttachment(const spSkeletonData* data) {
    spSkeleton* skeleton = spSkeleton_create(data);
    std::vector<float> out(static_cast<size_t>(spSkeletonData_maxWorldVertexCount(data)) + 8);
    for (const auto& skin : data->skins) {
        for (const auto& entry : skin->attachments) {
            const spSlot* slot = skeleton->slots[static_cast<size_t>(entry.first.first)].get();
            const spAttachment* attachment = entry.second.get();
            if (attachment->type == SP_ATTACHMENT_REGION)
                spRegionAttachment_computeWorldVertices(static_cast<const spRegionAttachment*>(attachment), slot->bone,
                                                        out.data());
            else if (attachment->type == SP_ATTACHMENT_MESH)
                spMeshAttachment_computeWorldVertices(static_cast<const spMeshAttachment*>(attachment), slot, out.data());
            else if (attachment->type == SP_ATTACHMENT_SKINNED_MESH)
                spSkinnedMeshAttachment_computeWorldVertices(static_cast<const spSkinnedMeshAttachment*>(attachment),
                                                             slot, out.data());
            sink = out[0];
        }
    }
    spSkeleton_dispose(skeleton);
}

void playEveryAnimation(const spSkeletonData* data) {
    spSkeleton* skeleton = spSkeleton_create(data);
    spAnimationStateData* mixes = spAnimationStateData_create(data);
    spAnimationState* state = spAnimationState_create(mixes);
    const spAnimation* before = nullptr;
    int track = 0;
    for (const auto& animation : data->animations) {
        if (before) spAnimationStateData_setMix(mixes, before, animation.get(), 0.1f);
        spAnimationState_setAnimation(state, 0, animation.get(), track % 2);
        spAnimationState_addAnimation(state, 1 + track % 3, animation.get(), 0, 0);
        for (float seconds : {0.0f, 0.05f, 0.3f, 1.7f, NAN, INFINITY}) {
            spAnimationState_update(state, seconds);
            spAnimationState_apply(state, skeleton);
            spSkeleton_updateWorldTransform(skeleton);
        }
        // Any time at all, as a script's time scale could make it.
        std::vector<spEvent> events;
        for (float time : {NAN, INFINITY, -INFINITY, 1e30f, -1.0f})
            spAnimation_apply(animation.get(), skeleton, 0, time, track % 2, &events, 1);
        before = animation.get();
        ++track;
    }
    sink = skeleton->bones.empty() ? 0 : skeleton->bones[0]->worldX;
    spAnimationState_dispose(state);
    spAnimationStateData_dispose(mixes);
    spSkeleton_dispose(skeleton);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int length = static_cast<int>(text.size());
    if (!text.empty() && text[0] == '{') {
        spSkeletonJson* json = spSkeletonJson_create(nullptr);
        if (spSkeletonData* skeletonData = spSkeletonJson_readSkeletonData(json, text.data(), length)) {
            poseEveryAttachment(skeletonData);
            playEveryAnimation(skeletonData);
            spSkeletonData_dispose(skeletonData);
        }
        spSkeletonJson_dispose(json);
    } else {
        std::string error;
        spAtlas_dispose(spAtlas_create(text.data(), length, "/nonexistent-fuzz-folder/", nullptr, &error));
    }
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
