// sound::CDAudioInterruptTargetGroup: membership and the switches.
#include "audio/CDAudioInterruptTargetGroup.h"

namespace sound {

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(const void* target) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->object != target) continue;
        // Released once off the list, so a target that goes finds the group whole.
        ge::RefPtr<ge::Ref> held = std::move(it->held);
        children_.erase(it);
        return;
    }
}

void CDAudioInterruptTargetGroup::setMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    tellAll(&Child::setMute, mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    tellAll(&Child::setEnabled, enabled);
}

void CDAudioInterruptTargetGroup::tellAll(std::function<void(bool)> Child::*setter, bool value) {
    // By index: a target may leave the group while it is told.
    for (size_t i = 0; i < children_.size(); ++i) {
        const std::function<void(bool)> tell = children_[i].*setter;
        tell(value);
    }
}

} // namespace sound
