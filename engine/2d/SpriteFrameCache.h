// ge::SpriteFrameCache: the sprite frames by name and the sheets loaded, which come with the
// sprites subsystem; here the singleton and its purges. Main thread only.
#pragma once

#include "base/Ref.h"

namespace ge {

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Removes every frame nobody else holds.
    void removeUnusedSpriteFrames();

protected:
    SpriteFrameCache() = default;
};

} // namespace ge
