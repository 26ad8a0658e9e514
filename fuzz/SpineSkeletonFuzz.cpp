// Fuzz target: the skeleton kit's files. Text starting with "{" is skeleton JSON: whatever the
// reader accepts becomes a skeleton whose every attachment of every skin gets its world vertices
// computed into a buffer of the size the data asks for, and whose every animation plays on an
// animation state (looping and not, crossfading into the next) through a few updates, and is
// posed at times that are no number or out of range. The same text, as a file, then becomes a
// skeleton node over a small atlas of one page on a headless GL context: every animation set on
// a track and queued on another, the node updated and drawn with its debug outlines. Any other
// text is an atlas, its page images looked for in a folder that does not exist.
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "PrivateFolder.h"
#include "base/AutoreleasePool.h"
#include "spine/SkeletonAnimation.h"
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

// An atlas of one page (the shared 21 x 11 tileset, beside it) whose regions carry the names the seeds give
// their attachments.
const std::string& atlasFile() {
    static const std::string path = [] {
        std::string text = "\ntiles.png\nsize: 21,11\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n";
        for (const char* name : {"r", "m", "k", "a", "b"})
            text += std::string(name) + "\n  rotate: false\n  xy: 1, 1\n  size: 4, 4\n  orig: 4, 4\n"
                                         "  offset: 0, 0\n  index: -1\n";
        const std::string made = fuzzgl::context().folder + "fixed.atlas";
        FILE* file = std::fopen(made.c_str(), "wb");
        if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size()) abort();
        std::fclose(file);
        return made;
    }();
    return path;
}

void drawNode(const uint8_t* data, size_t size) {
    const std::string file = fuzzing::writePrivateFile("skeleton.json", data, size);
    ge::AutoreleasePool pool("skeleton");
    spine::SkeletonAnimation* node = spine::SkeletonAnimation::createWithFile(file, atlasFile());
    if (!node || !node->getSkeleton()) return;
    node->setDebugSlotsEnabled(size % 2 == 0);
    node->setDebugBonesEnabled(size % 3 == 0);
    fuzzgl::drawFrame(node, ge::Node::kFlagTransformDirty);
    int track = 0;
    for (const auto& animation : node->getSkeleton()->data->animations) {
        node->setAnimation(track % 2, animation->name, track % 3 == 0);
        node->addAnimation(1 + track % 2, animation->name, false, 0.1f);
        for (float delta : {0.0f, 0.05f, 0.5f, 3.0f}) {
            node->update(delta);
            fuzzgl::drawFrame(node, 0);
        }
        ++track;
    }
    node->clearTracks();
    node->update(0.1f);
    fuzzgl::drawFrame(node, 0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzgl::context();
    atlasFile();
    return 0;
}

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
        drawNode(data, size);
    } else {
        std::string error;
        spAtlas_dispose(spAtlas_create(text.data(), length, "/nonexistent-fuzz-folder/", nullptr, &error));
    }
    fuzzgl::endInput();
    return 0;
}
