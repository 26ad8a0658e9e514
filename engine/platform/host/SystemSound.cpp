// host::SystemSound: the system sounds asked for, counted (the host plays none). Main thread.
#include "platform/host/SystemSound.h"

namespace host {

namespace {

std::map<unsigned, int>& systemSoundPlays() {
    static std::map<unsigned, int> plays;
    return plays;
}

} // namespace

void SystemSound::play(unsigned soundId) { ++systemSoundPlays()[soundId]; }

int SystemSound::playCount(unsigned soundId) {
    auto found = systemSoundPlays().find(soundId);
    return found == systemSoundPlays().end() ? 0 : found->second;
}

void SystemSound::reset() { systemSoundPlays().clear(); }

} // namespace host
