// studio::FrameData: the deep copy of a key frame.
#include "studio/armature/FrameData.h"

#include <algorithm>

#include "studio/armature/DataCreate.h"

namespace studio {

// Makes key frames and copies them deeply: copy takes the base part from any BaseData, then the
// frame part only when the source is itself a key frame.
FrameData* FrameData::create() { return createData<FrameData>(); }

void FrameData::copy(const BaseData* source) {
    BaseData::copy(source);
    const auto* frame = dynamic_cast<const FrameData*>(source);
    // Without the self test, the reset of easingParams below would drop the values before they
    // could be copied.
    if (!frame || frame == this) return;
    duration = frame->duration;
    displayIndex = frame->displayIndex;
    tweenEasing = frame->tweenEasing;
    easingParamCount = frame->easingParamCount;
    easingParams.reset();
    if (easingParamCount > 0 && frame->easingParams) {
        easingParams.reset(new float[static_cast<size_t>(easingParamCount)]);
        std::copy(frame->easingParams.get(), frame->easingParams.get() + easingParamCount, easingParams.get());
    }
    blendFunc = frame->blendFunc;
    tweenFrame = frame->tweenFrame;
}

} // namespace studio
