// host::SystemSound: the system sounds a program asks the device to play (the vibration is
// sound 4095); the host only counts them. Main thread.
#pragma once

#include <map>

namespace host {

class SystemSound {
public:
    static constexpr unsigned kVibrate = 4095;

    static void play(unsigned soundId);
    // How often the sound was played since the last reset.
    static int playCount(unsigned soundId);
    static void reset();
};

} // namespace host
