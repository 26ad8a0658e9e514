// Ease actions: wrap one interval action and hand it an eased progress each frame (the curves of
// 2d/actions/Easing.h). ge::ActionEase is the base; the concrete classes apply one curve each. Main thread.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "base/RefPtr.h"

namespace ge {

// Declares the wrappers that give an interval action eased progress. The base holds the inner
// action and forwards start, stop and update to it, while the subclasses override update to bend
// the time first. Intermediate bases add the one parameter a family shares, a rate or a period,
// and macros declare the concrete classes, whose bodies are generated by matching macros in the
// .cpp. Objects are made through the static create functions, which set the inner action that
// every other step depends on.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;

    // Takes the inner action's current duration; false (with a log line) for a null action.
    bool initWithAction(ActionInterval* action);

    // The base is never used by itself: both are null.
    ActionEase* clone() const override { return nullptr; }
    ActionEase* reverse() const override { return nullptr; }
    // Starts the ease first and then the inner action on the same target.
    void startWithTarget(Node* target) override;
    // Stops the inner action before the ease itself.
    void stop() override;
    // Passes the time through unchanged; concrete classes override this with their curve.
    void update(float time) override;
    // The ease keeps its reference, so a caller that wants the action to outlive the ease must
    // retain it.
    virtual ActionInterval* getInnerAction() { return innerAction; }

protected:
    // Protected, so that outside code cannot make an ease that has no inner action.
    ActionEase() = default;

    // Set by initWithAction and used without a null check by start, stop, update, clone and
    // reverse.
    RefPtr<ActionInterval> innerAction;
};

// Base of the eases whose curve takes a rate. It only stores the value; the subclasses read it in
// update, clone and reverse.
class EaseRateAction : public ActionEase {
public:
    float getRate() const { return rate; }
    // Takes effect at the next update, even while the ease is running. Clones and reversed eases
    // made earlier keep their own rate.
    void setRate(float value) { rate = value; }

protected:
    EaseRateAction() = default;

    // Stays 0 only until create stores the caller's rate.
    float rate = 0.0f;
};

// Base of the elastic eases. Their reverse returns this type because the in and out forms turn
// into each other, so the result is not always of the class it was called on.
class EaseElastic : public ActionEase {
public:
    float getPeriod() const { return period; }
    // Read afresh in each update, so a change during a run bends the rest of that run.
    void setPeriod(float value) { period = value; }

protected:
    EaseElastic() = default;

    // The same value as the default argument of the create functions, so leaving the period out
    // changes nothing.
    float period = 0.3f;
};

// Adds no state or behaviour. It gives the three bounce eases a common type.
class EaseBounce : public ActionEase {
protected:
    EaseBounce() = default;
};

// reverse can return the class itself here, since this family changes only the rate and never the
// class.
#define GE_EASE_RATE_CLASS(Name)                                   \
    class Name : public EaseRateAction {                           \
    public:                                                        \
        static Name* create(ActionInterval* action, float rate);   \
        Name* clone() const override;                              \
        Name* reverse() const override;                            \
        void update(float time) override;                          \
                                                                   \
    protected:                                                     \
        Name() = default;                                          \
    };

// Each use declares a complete class, so its name and the set of overrides must match a
// GE_EASE_RATE_IMPL line in the .cpp.
GE_EASE_RATE_CLASS(EaseIn)
GE_EASE_RATE_CLASS(EaseOut)
GE_EASE_RATE_CLASS(EaseInOut)

#define GE_EASE_ELASTIC_CLASS(Name)                                          \
    class Name : public EaseElastic {                                        \
    public:                                                                  \
        static Name* create(ActionInterval* action, float period = 0.3f);    \
        Name* clone() const override;                                        \
        EaseElastic* reverse() const override;                               \
        void update(float time) override;                                    \
                                                                             \
    protected:                                                               \
        Name() = default;                                                    \
    };

GE_EASE_ELASTIC_CLASS(EaseElasticIn)
GE_EASE_ELASTIC_CLASS(EaseElasticOut)
GE_EASE_ELASTIC_CLASS(EaseElasticInOut)

#define GE_EASE_CURVE_CLASS(Name, Base)                  \
    class Name : public Base {                           \
    public:                                              \
        static Name* create(ActionInterval* action);     \
        Name* clone() const override;                    \
        ActionEase* reverse() const override;            \
        void update(float time) override;                \
                                                         \
    protected:                                           \
        Name() = default;                                \
    };

GE_EASE_CURVE_CLASS(EaseExponentialIn, ActionEase)
GE_EASE_CURVE_CLASS(EaseExponentialOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseExponentialInOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseSineIn, ActionEase)
GE_EASE_CURVE_CLASS(EaseSineOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseSineInOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseBounceIn, EaseBounce)
GE_EASE_CURVE_CLASS(EaseBounceOut, EaseBounce)
GE_EASE_CURVE_CLASS(EaseBounceInOut, EaseBounce)
GE_EASE_CURVE_CLASS(EaseBackIn, ActionEase)
GE_EASE_CURVE_CLASS(EaseBackOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseBackInOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseQuadraticActionIn, ActionEase)
GE_EASE_CURVE_CLASS(EaseQuadraticActionOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseQuadraticActionInOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseQuarticActionIn, ActionEase)
GE_EASE_CURVE_CLASS(EaseQuarticActionOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseQuarticActionInOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseQuinticActionIn, ActionEase)
GE_EASE_CURVE_CLASS(EaseQuinticActionOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseQuinticActionInOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseCircleActionIn, ActionEase)
GE_EASE_CURVE_CLASS(EaseCircleActionOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseCircleActionInOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseCubicActionIn, ActionEase)
GE_EASE_CURVE_CLASS(EaseCubicActionOut, ActionEase)
GE_EASE_CURVE_CLASS(EaseCubicActionInOut, ActionEase)

#undef GE_EASE_RATE_CLASS
#undef GE_EASE_ELASTIC_CLASS
#undef GE_EASE_CURVE_CLASS

// Control values start at 0; set them with setBezierParamer before running.
class EaseBezierAction : public ActionEase {
public:
    // Returns null for a null action, so check the result before setting the control values on it.
    static EaseBezierAction* create(ActionInterval* action);
    // Copies the control values along with a clone of the inner action.
    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;
    void update(float time) override;
    // The four values are passed to the curve in this order. Virtual, so a subclass can react to a
    // change; clone and reverse go through it too.
    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

    float getP0() const { return p0; }
    float getP1() const { return p1; }
    float getP2() const { return p2; }
    float getP3() const { return p3; }

protected:
    EaseBezierAction() = default;

    // With all four at 0 the curve has no shape yet, which is why they must be set before the run.
    float p0 = 0.0f;
    float p1 = 0.0f;
    float p2 = 0.0f;
    float p3 = 0.0f;
};

} // namespace ge
