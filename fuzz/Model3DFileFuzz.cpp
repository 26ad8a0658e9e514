// Fuzz target: 3D model files as games download them. The first byte picks the file's ending
// (.c3b, .c3t or .obj); the rest is the file, and for .obj the bytes after its first NUL are the
// material library "m.mtl" beside it. Whatever the readers accept goes through what a 3D sprite
// does with it short of GL: part boxes, a skeleton posed from its records, every animation's
// curves sampled inside and outside their keys, and the animation action played on the bones.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "3d/Animate3D.h"
#include "3d/Animation3D.h"
#include "3d/Bundle3D.h"
#include "3d/ModelDataRecords.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/AutoreleasePool.h"

namespace {

volatile float sink;

// The folder the inputs are written to, made once. One path per ending keeps the animation cache
// (keyed by path and name, never emptied) from growing with the inputs; what it hands back for a
// path read before may be stale, which is all right here.
const std::string& folder() {
    static const std::string path = [] {
        char pattern[] = "/tmp/model3d-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) std::abort();
        return std::string(made) + "/";
    }();
    return path;
}

bool writeFile(const std::string& path, const uint8_t* bytes, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// A sprite built from node records alone: without vertex data it makes no mesh and needs no GL,
// but it gets the skeleton, the plain child nodes and the attach nodes a model's nodes ask for.
class RecordSprite : public ge::Sprite3D {
public:
    static RecordSprite* build(const ge::NodeDataSet& nodes, const ge::MaterialDataList& materials) {
        auto* sprite = new RecordSprite();
        sprite->init();
        sprite->buildSkeletonAndNodes(nodes, materials);
        sprite->autorelease();
        return sprite;
    }
};

// An animation built straight from read keys, outside the cache.
class LooseAnimation : public ge::Animation3D {
public:
    static LooseAnimation* build(const ge::Animation3DSourceData& data) {
        auto* animation = new LooseAnimation();
        animation->buildCurves(data);
        animation->autorelease();
        return animation;
    }
};

template <int N>
void sampleCurve(const ge::AnimationCurve<N>* curve) {
    if (!curve) return;
    using Mode = ge::AnimationCurveBase::SampleMode;
    const float times[] = {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float time : times) {
        for (Mode mode : {Mode::LINEAR, Mode::NEAREST, Mode::QUAT_SLERP, Mode::CUSTOM}) {
            float out[4] = {};
            curve->sample(time, out, mode);
            sink = out[0] + out[N - 1];
        }
    }
}

void sampleBones(const ge::Animation3D* animation, const ge::Animation3DSourceData& data) {
    auto sampleBone = [animation](const std::string& bone) {
        if (const ge::Animation3D::BoneCurves* curves = animation->getBoneCurves(bone)) {
            sampleCurve(curves->translationCurve.get());
            sampleCurve(curves->rotationCurve.get());
            sampleCurve(curves->scaleCurve.get());
        }
    };
    for (const auto& entry : data.translationKeys) sampleBone(entry.first);
    for (const auto& entry : data.rotationKeys) sampleBone(entry.first);
    for (const auto& entry : data.scaleKeys) sampleBone(entry.first);
}

// Two actions on the sprite: the whole animation, then a reversed slice cross-fading with it.
void playOn(RecordSprite* sprite, ge::Animation3D* animation) {
    ge::Animate3D* whole = ge::Animate3D::create(animation);
    ge::Animate3D* slice = ge::Animate3D::create(animation, 0.25f, 0.5f);
    if (!whole || !slice) return;
    slice->setSpeed(-1.5f);
    whole->startWithTarget(sprite);
    whole->step(0);
    whole->step(0.04f);
    slice->startWithTarget(sprite);
    for (float dt : {0.0f, 0.05f, 0.08f, 1.0f}) {
        whole->step(dt);
        slice->step(dt);
        if (ge::Skeleton3D* skeleton = sprite->getSkeleton()) skeleton->updateBoneMatrix();
    }
    whole->stop();
    slice->stop();
}

void useAnimation(const ge::Animation3DSourceData& data, RecordSprite* sprite) {
    LooseAnimation* animation = LooseAnimation::build(data);
    sampleBones(animation, data);
    playOn(sprite, animation);
}

void useRecords(ge::MeshSourceDataList& meshes, const ge::NodeDataSet& nodes) {
    for (const auto& mesh : meshes.meshes) {
        if (!mesh) continue;
        for (const auto& indices : mesh->partIndices) {
            ge::AABB box;
            if (ge::Bundle3D::computePartBox(*mesh, indices, &box)) sink = box._min.x;
        }
    }
    ge::Skeleton3D* skeleton = ge::Skeleton3D::create(nodes.skeleton);
    skeleton->updateBoneMatrix();
    for (size_t i = 0; i < skeleton->getBoneCount(); ++i)
        sink = skeleton->getBoneByIndex(static_cast<unsigned int>(i))->getWorldMatrix().m[12];
}

void readBundle(const std::string& path) {
    ge::Bundle3D* bundle = ge::Bundle3D::getInstance();
    if (!bundle->loadFile(path)) return;
    ge::MeshSourceDataList meshes;
    ge::MaterialDataList materials;
    ge::NodeDataSet nodes;
    ge::SkinSourceData skin;
    bundle->readMeshes(&meshes);
    bundle->readMaterials(&materials);
    bundle->readNodes(&nodes);
    bundle->readSkin("", &skin);
    useRecords(meshes, nodes);
    RecordSprite* sprite = RecordSprite::build(nodes, materials);
    for (const char* name : {"", "walk"}) {
        ge::Animation3DSourceData animation;
        if (bundle->readAnimation(name, &animation)) useAnimation(animation, sprite);
        // Through the cache as a game asks for it; a path met before may answer from the cache.
        if (ge::Animation3D* cached = ge::Animation3D::create(path, name)) sink = cached->getDuration();
    }
}

void convertObj(const std::string& path) {
    ge::MeshSourceDataList meshes;
    ge::MaterialDataList materials;
    ge::NodeDataSet nodes;
    if (ge::Bundle3D::convertObjFile(&meshes, &materials, &nodes, path)) useRecords(meshes, nodes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const endings[] = {".c3b", ".c3t", ".obj"};
    const int choice = data[0] % 3;
    const std::string path = folder() + "model" + endings[choice];
    const uint8_t* body = data + 1;
    size_t bodySize = size - 1;
    if (choice == 2) {
        // The material library follows the first NUL, if any; without one it is empty.
        size_t cut = 0;
        while (cut < bodySize && body[cut] != 0) ++cut;
        const size_t rest = cut < bodySize ? bodySize - cut - 1 : 0;
        if (!writeFile(folder() + "m.mtl", body + bodySize - rest, rest)) std::abort();
        bodySize = cut;
    }
    if (!writeFile(path, body, bodySize)) std::abort();
    // Forget the last file read: loading the path already loaded would not read it again.
    ge::Bundle3D::getInstance()->loadFile("");
    if (choice == 2)
        convertObj(path);
    else
        readBundle(path);
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
