// studio::ActionFrame and its kinds: the interval action of each key frame and its easing.
#include "studio/ActionFrame.h"

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionFade.h"
#include "2d/actions/ActionTransform.h"
#include "base/Log.h"

namespace studio {

// Fallback for a frame kind that does not override this form: it warns and yields null, so a
// caller has to be ready for a null action.
ge::ActionInterval* ActionFrame::getAction(float) {
    ge::logWarning("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

// The source is ignored here, and the virtual call lands in the kind's own one-argument override.
// A kind whose action depends on where it starts has to override this form too, as the rotation
// frame does.
ge::ActionInterval* ActionFrame::getAction(float duration, ActionFrame*) { return getAction(duration); }

// Replaces the whole list. Only easing type -1 reads it; the other types pass nothing but the
// action to their easing.
void ActionFrame::setEasingParameter(const std::vector<float>& parameters) { easingParameters = parameters; }

// Each kind passes its freshly created action straight in, so the null check keeps a failed
// creation from reaching an easing factory.
ge::ActionInterval* ActionFrame::wrapWithEasing(ge::ActionInterval* action) {
    if (!action) return nullptr;
    switch (easingType) {
    case -1: {
        ge::EaseBezierAction* bezier = ge::EaseBezierAction::create(action);
        // A curve given with fewer than four parameters takes 0 for the missing ones.
        float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Both bounds matter: parameters past the fourth are ignored, and a short list is not read
        // past its end. With {0.2, 0.8} the curve gets 0.2, 0.8, 0, 0.
        for (size_t i = 0; i < 4 && i < easingParameters.size(); ++i) p[i] = easingParameters[i];
        if (bezier) bezier->setBezierParamer(p[0], p[1], p[2], p[3]);
        return bezier;
    }
    case 1: return ge::EaseSineIn::create(action);
    case 2: return ge::EaseSineOut::create(action);
    case 3: return ge::EaseSineInOut::create(action);
    case 4: return ge::EaseQuadraticActionIn::create(action);
    case 5: return ge::EaseQuadraticActionOut::create(action);
    case 6: return ge::EaseQuadraticActionInOut::create(action);
    case 7: return ge::EaseCubicActionIn::create(action);
    case 8: return ge::EaseCubicActionOut::create(action);
    case 9: return ge::EaseCubicActionInOut::create(action);
    case 10: return ge::EaseQuarticActionIn::create(action);
    // The editor's files were made with 11 easing like 5; kept so they play as designed.
    case 11: return ge::EaseQuadraticActionOut::create(action);
    case 12: return ge::EaseQuarticActionInOut::create(action);
    case 13: return ge::EaseQuinticActionIn::create(action);
    case 14: return ge::EaseQuinticActionOut::create(action);
    case 15: return ge::EaseQuinticActionInOut::create(action);
    case 16: return ge::EaseExponentialIn::create(action);
    case 17: return ge::EaseExponentialOut::create(action);
    case 18: return ge::EaseExponentialInOut::create(action);
    case 19: return ge::EaseCircleActionIn::create(action);
    case 20: return ge::EaseCircleActionOut::create(action);
    case 21: return ge::EaseCircleActionInOut::create(action);
    case 22: return ge::EaseElasticIn::create(action);
    case 23: return ge::EaseElasticOut::create(action);
    case 24: return ge::EaseElasticInOut::create(action);
    case 25: return ge::EaseBackIn::create(action);
    case 26: return ge::EaseBackOut::create(action);
    case 27: return ge::EaseBackInOut::create(action);
    case 28: return ge::EaseBounceIn::create(action);
    case 29: return ge::EaseBounceOut::create(action);
    case 30: return ge::EaseBounceInOut::create(action);
    // Type 0, the default of a new frame, and any number without a case play the action with no
    // easing around it.
    default: return action;
    }
}

ge::ActionInterval* ActionMoveFrame::getAction(float duration) {
    return wrapWithEasing(ge::MoveTo::create(duration, position));
}

ge::ActionInterval* ActionScaleFrame::getAction(float duration) {
    return wrapWithEasing(ge::ScaleTo::create(duration, scaleX, scaleY));
}

ge::ActionInterval* ActionRotationFrame::getAction(float duration) {
    return wrapWithEasing(ge::RotateTo::create(duration, rotation));
}

ge::ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* source) {
    // The cast gives null both for a null source and for a frame of another kind, so either one
    // falls back to turning to the absolute angle.
    auto* from = dynamic_cast<ActionRotationFrame*>(source);
    if (!from) return getAction(duration);
    // With a source at 30 and this frame at 90 the turn is by 60, so a target standing at 40 ends
    // at 100, not 90.
    return wrapWithEasing(ge::RotateBy::create(duration, rotation - from->rotation));
}

ge::ActionInterval* ActionTintFrame::getAction(float duration) {
    return wrapWithEasing(ge::TintTo::create(duration, color.r, color.g, color.b));
}

ge::ActionInterval* ActionFadeFrame::getAction(float duration) {
    // Going through int drops any fraction first; the narrowing to a byte then wraps modulo 256,
    // so 255 stays 255 but 256 becomes 0.
    return wrapWithEasing(ge::FadeTo::create(duration, static_cast<uint8_t>(static_cast<int>(opacity))));
}

} // namespace studio
