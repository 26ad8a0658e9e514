// sound::CDFloatInterpolator and sound::CDPropertyModifier with its family: a value between a
// start and an end for a time fraction from 0 to 1 (linear, smooth step or exponential), and
// modifiers that write it to one property of a sound object (gain, pan, pitch, master gain,
// music volume) as their caller advances the fraction, stopping the object at the end on request.
// One thread, the caller's.
#pragma once

#include <type_traits>

#include "base/Ref.h"
#include "base/RefPtr.h"

namespace sound {

class CDLongAudioSource;
class CDSoundEngine;
class CDSoundSource;

enum : int { kCDInterpolationLinear = 0, kCDInterpolationSmoothStep = 1, kCDInterpolationExponential = 2 };

class CDFloatInterpolator {
public:
    CDFloatInterpolator(int type, float startVal, float endVal)
        : start_(startVal), end_(endVal), interpolationType_(type) {}

    // The end for t of 1 or more (or not a number); 0 for a type outside the three.
    float interpolate(float t) const;

    float start() const { return start_; }
    void setStart(float start) { start_ = start; }
    float end() const { return end_; }
    void setEnd(float end) { end_ = end; }
    int interpolationType() const { return interpolationType_; }
    void setInterpolationType(int type) { interpolationType_ = type; }

private:
    float start_;
    float end_;
    int interpolationType_;
};

class CDPropertyModifier {
public:
    CDPropertyModifier(int type, float startVal, float endVal);
    virtual ~CDPropertyModifier() = default;
    CDPropertyModifier(const CDPropertyModifier&) = delete;
    CDPropertyModifier& operator=(const CDPropertyModifier&) = delete;

    // Below 1 the interpolated value goes to the target; at 1 or more the end value, and then
    // the target is stopped when stopTargetWhenComplete is set. The caller drives t.
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float value);
    float endValue() const { return endValue_; }
    void setEndValue(float value);
    int interpolationType() const { return interpolator_.interpolationType(); }
    void setInterpolationType(int type) { interpolator_.setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool stop) { stopTargetWhenComplete_ = stop; }

protected:
    // What each modifier does to its target; nothing, and 0, here.
    virtual void setTargetProperty(float) {}
    virtual float getTargetProperty() const { return 0.0f; }
    virtual void stopTarget() {}

private:
    CDFloatInterpolator interpolator_;
    float startValue_;
    float endValue_;
    bool stopTargetWhenComplete_ = false;
};

// A modifier of one target through Property (static set, get and stop on the target); a
// counted target is retained while held.
template <class Target, class Property>
class CDTargetPropertyModifier : public CDPropertyModifier {
public:
    CDTargetPropertyModifier(Target* target, int type, float startVal, float endVal)
        : CDPropertyModifier(type, startVal, endVal), target_(target) {}

    Target* target() const { return target_; }
    void setTarget(Target* target) { target_ = target; }

protected:
    void setTargetProperty(float value) override {
        if (target_) Property::set(*target_, value);
    }
    float getTargetProperty() const override { return target_ ? Property::get(*target_) : 0.0f; }
    void stopTarget() override {
        if (target_) Property::stop(*target_);
    }

private:
    std::conditional_t<std::is_base_of<ge::Ref, Target>::value, ge::RefPtr<Target>, Target*> target_ = nullptr;
};

// The property each modifier of the family works on, and how it stops its target.
struct CDSoundSourceGainProperty {  // stopping stops the source
    static void set(CDSoundSource& source, float value);
    static float get(CDSoundSource& source);
    static void stop(CDSoundSource& source);
};
struct CDSoundSourcePanProperty {  // -1 left, +1 right
    static void set(CDSoundSource& source, float value);
    static float get(CDSoundSource& source);
    static void stop(CDSoundSource& source);
};
struct CDSoundSourcePitchProperty {
    static void set(CDSoundSource& source, float value);
    static float get(CDSoundSource& source);
    static void stop(CDSoundSource& source);
};
struct CDSoundEngineGainProperty {  // the master gain; stopping stops every sound
    static void set(CDSoundEngine& engine, float value);
    static float get(CDSoundEngine& engine);
    static void stop(CDSoundEngine& engine);
};

struct CDLongAudioSourceVolumeProperty {  // stopping pauses the long audio source
    static void set(CDLongAudioSource& source, float value);
    static float get(CDLongAudioSource& source);
    static void stop(CDLongAudioSource& source);
};

using CDSoundSourceFader = CDTargetPropertyModifier<CDSoundSource, CDSoundSourceGainProperty>;
using CDSoundSourcePanner = CDTargetPropertyModifier<CDSoundSource, CDSoundSourcePanProperty>;
using CDSoundSourcePitchBender = CDTargetPropertyModifier<CDSoundSource, CDSoundSourcePitchProperty>;
// The engine is not owned: it must outlive the fader.
using CDSoundEngineFader = CDTargetPropertyModifier<CDSoundEngine, CDSoundEngineGainProperty>;
// The long audio source is not owned either.
using CDLongAudioSourceFader = CDTargetPropertyModifier<CDLongAudioSource, CDLongAudioSourceVolumeProperty>;

} // namespace sound
