// ge::experimental::AudioEngine: the newer audio engine the game scripts may use. So far only
// the stop-everything call the lobby makes when a game scene ends. Main thread only.
#pragma once

#include <functional>

namespace ge {
namespace experimental {

class AudioEngine {
public:
    // Stops every sound of this engine; a listener set with setStopAllListener hears of it.
    static void stopAll();
    // For the sound issue's device backend and for tests; an empty function removes it.
    static void setStopAllListener(std::function<void()> listener);
};

} // namespace experimental
} // namespace ge
