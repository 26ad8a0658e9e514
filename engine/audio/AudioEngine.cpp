// ge::experimental::AudioEngine: stop-everything hook. Main thread only.
#include "audio/AudioEngine.h"

#include <utility>

namespace ge {
namespace experimental {

namespace {
std::function<void()>& audioEngineStopAllListener() {
    static std::function<void()> listener;
    return listener;
}
} // namespace

void AudioEngine::stopAll() {
    if (audioEngineStopAllListener()) audioEngineStopAllListener()();
}

void AudioEngine::setStopAllListener(std::function<void()> listener) {
    audioEngineStopAllListener() = std::move(listener);
}

} // namespace experimental
} // namespace ge
