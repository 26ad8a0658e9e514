// ge::LuaSkeletonAnimation: the Spine skeleton node scripts create; it lets go of the Lua
// handlers registered under it when it dies. dispatchSpineEvent hands one of a node's track
// events to a Lua handler as a table. Main thread only.
#pragma once

#include "spine/SkeletonAnimation.h"

struct spEvent;

namespace ge {

class LuaSkeletonAnimation : public spine::SkeletonAnimation {
public:
    // Autoreleased; null when the files do not load (the node would have no skeleton).
    static LuaSkeletonAnimation* createWithFile(const char* skeletonPath, const char* atlasPath, float scale = 1);
    using SkeletonAnimation::SkeletonAnimation;
    ~LuaSkeletonAnimation() override;
};

// Calls the handler with {type, trackIndex, animation, loopCount[, eventData]} for event types
// 0 start, 1 end, 2 complete, 3 event; the animation is the name of what the track plays now,
// "" for an empty track. Nothing happens (0) for a null node, handler 0 or no script engine;
// otherwise the handler's result.
int dispatchSpineEvent(spine::SkeletonAnimation* node, int handler, int eventType, int trackIndex, int loopCount,
                       spEvent* event);

} // namespace ge
