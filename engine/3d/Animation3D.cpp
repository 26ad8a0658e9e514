// ge::Animation3D and ge::Animation3DRegistry: loading through the model file reader, curve
// building and the cache.
#include "3d/Animation3D.h"

#include <new>
#include <vector>

#include "3d/Bundle3D.h"
#include "3d/ModelDataRecords.h"
#include "base/FileUtils.h"

namespace ge {

// Turns the animation data of a model file into curves per bone and hands out one shared object
// per file and name. A request goes to the registry first; on a miss Bundle3D loads the file,
// buildCurves converts the keys, and only then is the result registered, so a failed load can be
// tried again. The registry keeps a reference to each animation it stores and drops none.
Animation3D::Animation3D() { boneCurves.max_load_factor(1.0f); }

Animation3D::~Animation3D() = default;

Animation3D* Animation3D::create(const std::string& fileName, const std::string& animationName) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(fileName);
    // The name goes into the key as given. An empty name makes the key end in "#", so a file's
    // first animation becomes two objects when it is asked for once without a name and once by
    // name.
    const std::string key = fullPath + "#" + animationName;
    Animation3DRegistry* registry = Animation3DRegistry::getInstance();
    // The cache's reference keeps a cached animation alive.
    if (Animation3D* cached = registry->find(key)) return cached;

    auto* animation = new (std::nothrow) Animation3D();
    if (!animation) return nullptr;
    Bundle3D* bundle = Bundle3D::getInstance();
    Animation3DSourceData data;
    if (!bundle->loadFile(fullPath) || !bundle->readAnimation(animationName, &data)) {
        delete animation;
        return nullptr;
    }
    animation->buildCurves(data);
    registry->add(key, animation);
    // Gives up the creation reference later; the registry took its own in add, so the object
    // outlives the pool.
    animation->autorelease();
    return animation;
}

namespace {

// One curve from a bone's keys; null for no keys.
template <int N, typename Key, typename Flatten>
RefPtr<AnimationCurve<N>> curveOf(const std::vector<Key>& keys, Flatten flatten) {
    if (keys.empty()) return nullptr;
    std::vector<float> times, values;
    times.reserve(keys.size());
    values.reserve(keys.size() * N);
    for (const Key& key : keys) {
        times.push_back(key.time);
        flatten(key.value, &values);
    }
    // The curve copies both lists, which end with this call.
    return AnimationCurve<N>::create(times.data(), values.data(), static_cast<int32_t>(keys.size()));
}

} // namespace

bool Animation3D::buildCurves(const Animation3DSourceData& data) {
    duration = data.totalTime;
    auto curvesOf = [this](const std::string& bone) -> BoneCurves& {
        // Each bone's curves sit in their own allocation, so pointers from getBoneCurves stay
        // valid when the map grows or a later build replaces the curves inside.
        std::unique_ptr<BoneCurves>& entry = boneCurves[bone];
        if (!entry) entry = std::make_unique<BoneCurves>();
        return *entry;
    };
    auto vector3 = [](const Vec3& v, std::vector<float>* out) { out->insert(out->end(), {v.x, v.y, v.z}); };
    auto quaternion = [](const Quaternion& q, std::vector<float>* out) { out->insert(out->end(), {q.x, q.y, q.z, q.w}); };
    // A second build replaces the curves it has keys for.
    for (const auto& [bone, keys] : data.translationKeys) {
        BoneCurves& curves = curvesOf(bone);
        if (!keys.empty()) curves.translationCurve = curveOf<3>(keys, vector3);
    }
    for (const auto& [bone, keys] : data.rotationKeys) {
        BoneCurves& curves = curvesOf(bone);
        if (!keys.empty()) curves.rotationCurve = curveOf<4>(keys, quaternion);
    }
    for (const auto& [bone, keys] : data.scaleKeys) {
        BoneCurves& curves = curvesOf(bone);
        if (!keys.empty()) curves.scaleCurve = curveOf<3>(keys, vector3);
    }
    return true;
}

Animation3D::BoneCurves* Animation3D::getBoneCurves(const std::string& boneName) const {
    const auto it = boneCurves.find(boneName);
    return it == boneCurves.end() ? nullptr : it->second.get();
}

Animation3DRegistry* Animation3DRegistry::getInstance() {
    static Animation3DRegistry* instance = new Animation3DRegistry();
    return instance;
}

Animation3DRegistry::Animation3DRegistry() { animations.max_load_factor(1.0f); }

Animation3D* Animation3DRegistry::find(const std::string& key) const {
    const auto it = animations.find(key);
    return it == animations.end() ? nullptr : it->second.get();
}

void Animation3DRegistry::add(const std::string& key, Animation3D* animation) {
    // A null animation or a taken key changes nothing, so the first animation stored under a key
    // stays.
    if (!animation || animations.count(key)) return;
    animations.emplace(key, animation);
}

} // namespace ge
