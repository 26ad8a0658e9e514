// ge::Animation3D: one skeletal animation of a model file, its key curves per bone and its
// length; ge::Animation3DRegistry: the process-wide cache that hands out one object per file
// and animation name. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "3d/AnimationCurve.h"
#include "base/Ref.h"
#include "base/RefPtr.h"

namespace ge {

struct Animation3DSourceData;

class Animation3D : public Ref {
public:
    // The curves of one bone; null for a channel without keys.
    struct BoneCurves {
        RefPtr<AnimationCurve<3>> translationCurve;
        RefPtr<AnimationCurve<4>> rotationCurve;
        RefPtr<AnimationCurve<3>> scaleCurve;

        BoneCurves() = default;
        BoneCurves(const BoneCurves&) = delete;
        BoneCurves& operator=(const BoneCurves&) = delete;
    };

    // The cached animation of the file and name (empty: the file's first), loaded on first
    // request; null when the file cannot be read or lacks the animation, and nothing is cached.
    static Animation3D* create(const std::string& fileName, const std::string& animationName = "");

    // Key times and values are taken as they come, neither sorted nor scaled; true.
    bool buildCurves(const Animation3DSourceData& data);
    BoneCurves* getBoneCurves(const std::string& boneName) const;
    float getDuration() const { return duration; }

protected:
    Animation3D();
    ~Animation3D() override;

    std::unordered_map<std::string, std::unique_ptr<BoneCurves>> boneCurves;
    float duration = 0.0f;
};

class Animation3DRegistry {
public:
    // Made on first use and never destroyed.
    static Animation3DRegistry* getInstance();

    // The key is the file's full path, "#" and the animation name.
    Animation3D* find(const std::string& key) const;
    // Retains the animation unless the key is already taken.
    void add(const std::string& key, Animation3D* animation);

private:
    Animation3DRegistry();

    std::unordered_map<std::string, RefPtr<Animation3D>> animations;  // never removed
};

} // namespace ge
