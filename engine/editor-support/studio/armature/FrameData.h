// studio::FrameData: one key frame of one bone in one movement, its transform relative to the
// bone's rest transform. Plain data, written by one thread, then read on the main thread.
#pragma once

#include <memory>
#include <string>

#include "math/BlendFunc.h"
#include "studio/armature/BaseData.h"

namespace studio {

class FrameData : public BaseData {
public:
    static FrameData* create();

    FrameData() = default;
    ~FrameData() override = default;

    // The transform and colour, and the timing, display, easing and blend of a frame source;
    // frameIndex and the names stay this frame's own.
    void copy(const BaseData* source) override;

    int frameIndex = 0;  // where the frame starts within its movement
    int duration = 1;    // frames
    int tweenEasing = 0;
    int easingParamCount = 0;
    std::unique_ptr<float[]> easingParams;  // easingParamCount values, none when the count is 0
    bool tweenFrame = true;  // false holds this frame's values until the next
    int displayIndex = 0;
    ge::BlendFunc blendFunc{1u, 0x303u};  // GL_ONE, GL_ONE_MINUS_SRC_ALPHA
    std::string eventName;
    std::string movementName;  // what a nested armature shown by the bone plays from here
    std::string soundName;
    std::string soundEffectName;
};

} // namespace studio
