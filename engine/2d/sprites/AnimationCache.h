// ge::AnimationCache: the process-wide table of named frame animations, filled in code or from
// animation property lists (formats 1 and 2). Main thread only.
#pragma once

#include <string>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/Value.h"

namespace ge {

class Animation;

class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    AnimationCache() = default;
    ~AnimationCache() override;
    bool init() { return true; }

    // Replaces (and releases) an animation already under the name.
    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    // No reference is added.
    Animation* getAnimation(const std::string& name);
    // The file name, as given, locates the sprite sheets the file names.
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);
    void addAnimationsWithFile(const std::string& plist);
    void addAnimations(const std::string& plist) { addAnimationsWithFile(plist); }

private:
    void parseVersion1(const ValueMap& animations);
    void parseVersion2(const ValueMap& animations);

    Map<std::string, Animation*> animations;
};

} // namespace ge
