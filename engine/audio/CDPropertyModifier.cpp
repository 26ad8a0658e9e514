// sound::CDFloatInterpolator, sound::CDPropertyModifier and the modifiers of sources and the
// engine.
#include "audio/CDPropertyModifier.h"

#include <cmath>

#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"

namespace sound {

// Turns a time fraction into a value between a start and an end, and writes it to one property of
// a sound object. The caller drives modify(), which asks the interpolator below 1 and uses the
// exact end value from 1 on; the property structs pass the value to the target's own setter. Start
// and end are held twice, in the modifier and in its interpolator.
float CDFloatInterpolator::interpolate(float t) const {
    if (t >= 1.0f || std::isnan(t)) return end_;
    switch (interpolationType_) {
    case kCDInterpolationLinear:
        return start_ + (end_ - start_) * t;
    case kCDInterpolationSmoothStep: {
        // t squared in single precision, the rest in double, rounded before the last step.
        const float squared = t * t;
        // 3t² - 2t³, flat at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.15625, t = 0.5 gives 0.5.
        const float shape = static_cast<float>(static_cast<double>(squared) * (3.0 - 2.0 * static_cast<double>(t)));
        return start_ + shape * (end_ - start_);
    }
    case kCDInterpolationExponential:
        if (end_ > start_) {
            // Without this the formula would begin just below the start, since 2^-10 - 0.001 is
            // about -0.00002.
            if (t == 0.0f) return start_;
            return start_ + (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f) * (end_ - start_);
        }
        // Falling values drop fast first: t = 0.5 has covered 0.96875 of the way, against 0.03025
        // when rising.
        return start_ + (1.0f - std::pow(2.0f, -10.0f * t)) * (end_ - start_);
    default:
        return 0.0f;
    }
}

CDPropertyModifier::CDPropertyModifier(int type, float startVal, float endVal)
    : interpolator_(type, startVal, endVal), startValue_(startVal), endValue_(endVal) {}

void CDPropertyModifier::modify(float t) {
    // Not a number fails this test too, so it counts as finished and may stop the target.
    if (t < 1.0f) {
        setTargetProperty(interpolator_.interpolate(t));
        return;
    }
    setTargetProperty(endValue_);
    if (stopTargetWhenComplete_) stopTarget();
}

// Both copies must change together, or startValue() and the interpolation would disagree.
void CDPropertyModifier::setStartValue(float value) {
    startValue_ = value;
    interpolator_.setStart(value);
}

void CDPropertyModifier::setEndValue(float value) {
    endValue_ = value;
    interpolator_.setEnd(value);
}

void CDSoundSourceGainProperty::set(CDSoundSource& source, float value) { source.setGain(value); }
float CDSoundSourceGainProperty::get(CDSoundSource& source) { return source.gain(); }
void CDSoundSourceGainProperty::stop(CDSoundSource& source) { source.stop(); }

void CDSoundSourcePanProperty::set(CDSoundSource& source, float value) { source.setPan(value); }
float CDSoundSourcePanProperty::get(CDSoundSource& source) { return source.pan(); }
void CDSoundSourcePanProperty::stop(CDSoundSource& source) { source.stop(); }

void CDSoundSourcePitchProperty::set(CDSoundSource& source, float value) { source.setPitch(value); }
float CDSoundSourcePitchProperty::get(CDSoundSource& source) { return source.pitch(); }
void CDSoundSourcePitchProperty::stop(CDSoundSource& source) { source.stop(); }

void CDSoundEngineGainProperty::set(CDSoundEngine& engine, float value) { engine.setMasterGain(value); }
float CDSoundEngineGainProperty::get(CDSoundEngine& engine) { return engine.masterGain(); }
void CDSoundEngineGainProperty::stop(CDSoundEngine& engine) { engine.stopAllSounds(); }

void CDLongAudioSourceVolumeProperty::set(CDLongAudioSource& source, float value) { source.setVolume(value); }
float CDLongAudioSourceVolumeProperty::get(CDLongAudioSource& source) { return source.volume(); }
void CDLongAudioSourceVolumeProperty::stop(CDLongAudioSource& source) { source.pause(); }

} // namespace sound
