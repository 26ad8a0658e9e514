// studio::ProcessBase: play state and the frame clock. Main thread only.
#include "studio/armature/ProcessBase.h"

#include <cmath>

namespace studio {

void ProcessBase::play(int durationTo, int, int, int easing) {
    completed = false;
    paused = false;
    playing = true;
    currentFrame = 0.0f;
    phaseFrames = durationTo;
    tweenEasing = easing;
}

void ProcessBase::pause() {
    paused = true;
    playing = false;
}

void ProcessBase::resume() {
    paused = false;
    playing = true;
}

void ProcessBase::stop() {
    completed = true;
    playing = false;
}

void ProcessBase::update(float dt) {
    if (completed || paused) return;
    if (durationFrames <= 0 || dt > 1.0f) return;
    if (phaseFrames <= 0) {
        currentPercent = 1.0f;
        currentFrame = 0.0f;
    } else {
        float advance = timeScale * (dt / frameInterval);
        // A speed that is not a number or infinite would leave the clock so for good.
        if (!std::isfinite(advance)) return;
        // More than a whole phase is the same place modulo the phase; kept past one phase so that
        // a movement played once still ends, and small enough for a frame index.
        const float phase = static_cast<float>(phaseFrames);
        if (std::fabs(advance) > phase) advance = std::fmod(advance, phase) + std::copysign(phase, advance);
        currentFrame += advance;
        currentPercent = currentFrame / static_cast<float>(phaseFrames);
        currentFrame = std::fmod(currentFrame, static_cast<float>(phaseFrames));
    }
    onProgress();
}

void ProcessBase::gotoFrame(int frameIndex) {
    if (loopType == LoopType::OnceBlendIn) {
        loopType = LoopType::Once;
    } else if (loopType == LoopType::LoopBlendIn) {
        loopType = LoopType::Loop;
    }
    currentFrameIndex = frameIndex;
    phaseFrames = durationTween;
}

int ProcessBase::getCurrentFrameIndex() {
    currentFrameIndex = static_cast<int>(currentPercent * static_cast<float>(durationFrames - 1));
    return currentFrameIndex;
}

} // namespace studio
