// Ease actions. Main thread only.
#include "2d/actions/ActionEase.h"

#include <new>

#include "2d/actions/Easing.h"
#include "base/Log.h"

namespace ge {

namespace {
// Wraps an interval action so that it runs along a curve: the ease receives linear progress, bends
// it with a function from Easing.h and passes the result to the inner action's update. Creation
// goes through one helper that returns null when memory runs out or the inner action is refused,
// and otherwise an autoreleased ease. Start and stop are forwarded to the inner action, so both
// share one target and one lifetime on it. The macros generate create, clone, reverse and update
// for each family. The families differ in what reverse yields: an adjusted rate, the opposite
// class or the same class.
template <class T>
T* easeMake(T* ease, ActionInterval* action) {
    if (!ease) return nullptr;
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}
} // namespace

// [SECTION] ActionEase

ActionEase::~ActionEase() = default;

// Null is refused before anything is stored. An ease that came out of create therefore has an
// inner action, which is why the other methods use it without a check.
bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        logWarning("ActionEase: refused a null inner action");
        return false;
    }
    // The duration is read once, here. Changing the inner action's length afterwards does not
    // change how long the ease runs.
    initWithDuration(action->getDuration());
    // The RefPtr keeps the inner action alive as long as the ease holds it, so the caller need not
    // keep its own reference.
    innerAction = action;
    return true;
}

void ActionEase::startWithTarget(Node* node) {
    ActionInterval::startWithTarget(node);
    // The base call comes first because it sets the target that is passed on here.
    innerAction->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action stops before the ease does, the opposite of the order in startWithTarget,
    // so it can finish its work on the node while the ease is still attached.
    innerAction->stop();
    ActionInterval::stop();
}

// The base applies no curve. Each concrete class overrides this and bends the time before passing
// it on.
void ActionEase::update(float time) { innerAction->update(time); }

// [SECTION] Rate family

#define GE_EASE_RATE_IMPL(Name, curve, reverseRate)                                     \
    Name* Name::create(ActionInterval* action, float r) {                               \
        Name* ease = easeMake(new (std::nothrow) Name(), action);                       \
        if (ease) ease->rate = r;                                                       \
        return ease;                                                                    \
    }                                                                                   \
    Name* Name::clone() const { return Name::create(innerAction->clone(), rate); }      \
    Name* Name::reverse() const {                                                       \
        ActionInterval* back = innerAction->reverse();                                  \
        return back ? Name::create(back, reverseRate) : nullptr;                        \
    }                                                                                   \
    void Name::update(float time) { innerAction->update(easing::curve(time, rate)); }

// For EaseIn and EaseOut, reverse keeps the class and inverts the rate: an ease of rate 2 becomes
// one of rate 0.5 around the reversed inner action. EaseInOut keeps its rate unchanged. The rate
// is stored only after easeMake has succeeded, and a null from the inner action's reverse gives
// null here too.
GE_EASE_RATE_IMPL(EaseIn, rateIn, 1.0f / rate)
GE_EASE_RATE_IMPL(EaseOut, rateOut, 1.0f / rate)
GE_EASE_RATE_IMPL(EaseInOut, rateInOut, rate)

// [SECTION] Elastic family

#define GE_EASE_ELASTIC_IMPL(Name, curve, Reverse)                                        \
    Name* Name::create(ActionInterval* action, float p) {                                 \
        Name* ease = easeMake(new (std::nothrow) Name(), action);                       \
        if (ease) ease->period = p;                                                       \
        return ease;                                                                      \
    }                                                                                     \
    Name* Name::clone() const { return Name::create(innerAction->clone(), period); }      \
    EaseElastic* Name::reverse() const {                                                  \
        ActionInterval* back = innerAction->reverse();                                    \
        return back ? Reverse::create(back, period) : nullptr;                            \
    }                                                                                     \
    void Name::update(float time) { innerAction->update(easing::curve(time, period)); }

GE_EASE_ELASTIC_IMPL(EaseElasticIn, elasticIn, EaseElasticOut)
GE_EASE_ELASTIC_IMPL(EaseElasticOut, elasticOut, EaseElasticIn)
GE_EASE_ELASTIC_IMPL(EaseElasticInOut, elasticInOut, EaseElasticInOut)

// [SECTION] One-curve classes

#define GE_EASE_CURVE_IMPL(Name, curve, Reverse)                                  \
    Name* Name::create(ActionInterval* action) {                                  \
        return easeMake(new (std::nothrow) Name(), action);                       \
    }                                                                             \
    Name* Name::clone() const { return Name::create(innerAction->clone()); }      \
    ActionEase* Name::reverse() const {                                           \
        ActionInterval* back = innerAction->reverse();                            \
        return back ? Reverse::create(back) : nullptr;                            \
    }                                                                             \
    void Name::update(float time) { innerAction->update(easing::curve(time)); }

GE_EASE_CURVE_IMPL(EaseExponentialIn, expoIn, EaseExponentialOut)
GE_EASE_CURVE_IMPL(EaseExponentialOut, expoOut, EaseExponentialIn)
GE_EASE_CURVE_IMPL(EaseExponentialInOut, expoInOut, EaseExponentialInOut)
GE_EASE_CURVE_IMPL(EaseSineIn, sineIn, EaseSineOut)
GE_EASE_CURVE_IMPL(EaseSineOut, sineOut, EaseSineIn)
GE_EASE_CURVE_IMPL(EaseSineInOut, sineInOut, EaseSineInOut)
GE_EASE_CURVE_IMPL(EaseBounceIn, bounceIn, EaseBounceOut)
GE_EASE_CURVE_IMPL(EaseBounceOut, bounceOut, EaseBounceIn)
GE_EASE_CURVE_IMPL(EaseBounceInOut, bounceInOut, EaseBounceInOut)
GE_EASE_CURVE_IMPL(EaseBackIn, backIn, EaseBackOut)
GE_EASE_CURVE_IMPL(EaseBackOut, backOut, EaseBackIn)
GE_EASE_CURVE_IMPL(EaseBackInOut, backInOut, EaseBackInOut)
// These families keep their class on reverse.
GE_EASE_CURVE_IMPL(EaseQuadraticActionIn, quadIn, EaseQuadraticActionIn)
GE_EASE_CURVE_IMPL(EaseQuadraticActionOut, quadOut, EaseQuadraticActionOut)
GE_EASE_CURVE_IMPL(EaseQuadraticActionInOut, quadInOut, EaseQuadraticActionInOut)
GE_EASE_CURVE_IMPL(EaseQuarticActionIn, quartIn, EaseQuarticActionIn)
GE_EASE_CURVE_IMPL(EaseQuarticActionOut, quartOut, EaseQuarticActionOut)
GE_EASE_CURVE_IMPL(EaseQuarticActionInOut, quartInOut, EaseQuarticActionInOut)
GE_EASE_CURVE_IMPL(EaseQuinticActionIn, quintIn, EaseQuinticActionIn)
GE_EASE_CURVE_IMPL(EaseQuinticActionOut, quintOut, EaseQuinticActionOut)
GE_EASE_CURVE_IMPL(EaseQuinticActionInOut, quintInOut, EaseQuinticActionInOut)
GE_EASE_CURVE_IMPL(EaseCircleActionIn, circIn, EaseCircleActionIn)
GE_EASE_CURVE_IMPL(EaseCircleActionOut, circOut, EaseCircleActionOut)
GE_EASE_CURVE_IMPL(EaseCircleActionInOut, circInOut, EaseCircleActionInOut)
GE_EASE_CURVE_IMPL(EaseCubicActionIn, cubicIn, EaseCubicActionIn)
GE_EASE_CURVE_IMPL(EaseCubicActionOut, cubicOut, EaseCubicActionOut)
GE_EASE_CURVE_IMPL(EaseCubicActionInOut, cubicInOut, EaseCubicActionInOut)

#undef GE_EASE_RATE_IMPL
#undef GE_EASE_ELASTIC_IMPL
#undef GE_EASE_CURVE_IMPL

// [SECTION] Bezier

EaseBezierAction* EaseBezierAction::create(ActionInterval* action) {
    // Only the inner action is set up here. The four control values stay at 0 until
    // setBezierParamer is called.
    return easeMake(new (std::nothrow) EaseBezierAction(), action);
}

EaseBezierAction* EaseBezierAction::clone() const {
    // The inner action is cloned as well, so the copy can run on another node without sharing
    // progress with this ease.
    EaseBezierAction* copy = EaseBezierAction::create(innerAction->clone());
    // create knows nothing of the control values, so they have to be carried over separately.
    if (copy) copy->setBezierParamer(p0, p1, p2, p3);
    return copy;
}

EaseBezierAction* EaseBezierAction::reverse() const {
    ActionInterval* back = innerAction->reverse();
    // An inner action that cannot be reversed gives a null result, without the warning that a null
    // passed to create would log.
    EaseBezierAction* copy = back ? EaseBezierAction::create(back) : nullptr;
    if (copy) copy->setBezierParamer(p3, p2, p1, p0);
    return copy;
}

void EaseBezierAction::update(float time) {
    // The curve's value is passed on unclamped, so control values outside 0 to 1 can push the
    // inner action past its start or end.
    innerAction->update(easing::bezier(p0, p1, p2, p3, time));
}

// Replaces all four values together. Nothing is applied to the node here; a running ease picks the
// new curve up in its next update.
void EaseBezierAction::setBezierParamer(float a, float b, float c, float d) {
    p0 = a;
    p1 = b;
    p2 = c;
    p3 = d;
}

} // namespace ge
