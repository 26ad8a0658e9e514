// ge::AnimationCache: the named frame animations, which come with the sprites subsystem; here its destruction.
// Main thread only.
#pragma once

namespace ge {

class AnimationCache {
public:
    static void destroyInstance();
};

} // namespace ge
