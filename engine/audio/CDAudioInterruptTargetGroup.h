// sound::CDAudioInterruptTargetGroup: passes mute and enable switches on to many sound objects
// at once (the sound engine, sound sources, long audio sources, the audio manager, other
// groups: anything with setMute and setEnabled). One thread, the caller's.
#pragma once

#include <functional>
#include <type_traits>
#include <vector>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace sound {

class CDAudioInterruptTargetGroup {
public:
    CDAudioInterruptTargetGroup() { children_.reserve(32); }
    CDAudioInterruptTargetGroup(const CDAudioInterruptTargetGroup&) = delete;
    CDAudioInterruptTargetGroup& operator=(const CDAudioInterruptTargetGroup&) = delete;

    // Gives the target the group's mute and enabled values, then keeps it (a counted target is
    // retained; any other must outlive its membership).
    template <class Target>
    void addAudioInterruptTarget(Target* target) {
        if (!target) return;
        target->setMute(mute_);
        target->setEnabled(enabled_);
        Child child;
        child.object = target;
        child.setMute = [target](bool mute) { target->setMute(mute); };
        child.setEnabled = [target](bool enabled) { target->setEnabled(enabled); };
        if constexpr (std::is_base_of<ge::Ref, Target>::value) child.held = target;
        children_.push_back(std::move(child));
    }
    // Takes out that very object (its first membership).
    void removeAudioInterruptTarget(const void* target);

    bool mute() const { return mute_; }
    // A change reaches every target, in the order they were added.
    void setMute(bool mute);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    size_t targetCount() const { return children_.size(); }

private:
    struct Child {
        const void* object = nullptr;
        std::function<void(bool)> setMute;
        std::function<void(bool)> setEnabled;
        ge::RefPtr<ge::Ref> held;  // a counted target; others are not held
    };
    void tellAll(std::function<void(bool)> Child::*setter, bool value);

    std::vector<Child> children_;
    bool mute_ = false;
    bool enabled_ = true;
};

} // namespace sound
