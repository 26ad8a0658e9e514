// Ease actions: the eased progress handed to the inner action, clone and reverse classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionTransform.h"
#include "2d/actions/Easing.h"
#include "2d/node/Node.h"
#include "engine/2d/actions/ActionTestSupport.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

using Log = std::vector<std::string>;

// Records the progress its update receives.
class ProgressAction : public ge::ActionInterval {
public:
    // The vector is borrowed, not owned, so it has to outlive the action and its copies. The
    // action itself goes to the autorelease pool, and a caller that needs it longer must retain
    // it.
    static ProgressAction* create(float d, std::vector<float>* seen, const char* name = "p") {
        auto* a = new ProgressAction();
        a->initWithDuration(d);
        a->seen = seen;
        a->name = name;
        a->autorelease();
        return a;
    }
    // The copy writes into the same vector as the original, so progress from both ends up in one
    // list.
    ProgressAction* clone() const override { return create(duration, seen, name.c_str()); }
    // The added apostrophe marks a reversed action, so a test can tell from the name "p'" that the
    // inner action was reversed too.
    ProgressAction* reverse() const override { return create(duration, seen, (name + "'").c_str()); }
    void update(float t) override { seen->push_back(t); }
    std::vector<float>* seen = nullptr;
    std::string name;
};

// Adds only a way to create it and overrides nothing, so tests reach the behaviour of ActionEase
// itself.
class BareEase : public ge::ActionEase {
public:
    static BareEase* create(ge::ActionInterval* a) {
        auto* e = new BareEase();
        e->initWithAction(a);
        e->autorelease();
        return e;
    }
};

class ActionEaseTest : public DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        node = ge::Node::create();
    }
    // Starts the action on the fixture's node and steps it until it is done, or until the step
    // limit ends a run that would not finish. It does not call stop().
    void run(ge::ActionInterval* a, float dt, int steps) {
        a->startWithTarget(node);
        for (int i = 0; i < steps && !a->isDone(); ++i) a->step(dt);
    }
    ge::Node* node = nullptr;
    std::vector<float> seen;
};

TEST_F(ActionEaseTest, exponentialInHandsThePointNineNineNineOnTheLastFrame) {
    auto* ease = ge::EaseExponentialIn::create(ProgressAction::create(2.0f, &seen));
    EXPECT_EQ(ease->getDuration(), 2.0f);
    // The first step counts as time 0 whatever its length. The next four steps of 0.5 then cover
    // the 2 seconds, so five values arrive and the limit of 10 is not reached.
    run(ease, 0.5f, 10);
    EXPECT_TRUE(ease->isDone());
    ASSERT_EQ(seen.size(), 5u);  // first tick 0, then 0.25 .. 1
    EXPECT_EQ(seen.front(), 0.0f);
    // The ease is done, but the inner action's last progress remains 0.001 short of 1.
    EXPECT_FLOAT_EQ(seen.back(), 0.999f);
    // Index 2 is the third tick, at 1 of 2 seconds, so its plain progress is 0.5.
    EXPECT_FLOAT_EQ(seen[2], ge::easing::expoIn(0.5f));
}

TEST_F(ActionEaseTest, curvesAreHandedToTheInnerAction) {
    // The create functions return different types, so each is wrapped in a lambda without
    // captures, which converts to the one function pointer type used here.
    struct Row {
        const char* name;
        ge::ActionInterval* (*make)(ge::ActionInterval*);
        float (*curve)(float);
    };
    const Row rows[] = {
        {"sineIn", [](ge::ActionInterval* a) -> ge::ActionInterval* { return ge::EaseSineIn::create(a); }, ge::easing::sineIn},
        {"bounceOut", [](ge::ActionInterval* a) -> ge::ActionInterval* { return ge::EaseBounceOut::create(a); }, ge::easing::bounceOut},
        {"backIn", [](ge::ActionInterval* a) -> ge::ActionInterval* { return ge::EaseBackIn::create(a); }, ge::easing::backIn},
        {"quartInOut", [](ge::ActionInterval* a) -> ge::ActionInterval* { return ge::EaseQuarticActionInOut::create(a); }, ge::easing::quartInOut},
        {"circOut", [](ge::ActionInterval* a) -> ge::ActionInterval* { return ge::EaseCircleActionOut::create(a); }, ge::easing::circOut},
        {"cubicIn", [](ge::ActionInterval* a) -> ge::ActionInterval* { return ge::EaseCubicActionIn::create(a); }, ge::easing::cubicIn},
    };
    for (const auto& row : rows) {
        // The rows share one vector, so it has to be emptied for the size check to count only this
        // row's update.
        seen.clear();
        ge::ActionInterval* ease = row.make(ProgressAction::create(1.0f, &seen));
        ease->startWithTarget(node);
        ease->update(0.3f);
        ASSERT_EQ(seen.size(), 1u) << row.name;
        // An exact comparison is right here, because the curve's result should be passed on
        // without further arithmetic.
        EXPECT_EQ(seen[0], row.curve(0.3f)) << row.name;
    }
    seen.clear();
    auto* rate = ge::EaseIn::create(ProgressAction::create(1.0f, &seen), 2.0f);
    // A rate of 2 squares the progress, so 0.5 becomes 0.25. No start is needed in this part, as
    // ProgressAction never looks at its target.
    rate->update(0.5f);
    auto* elastic = ge::EaseElasticIn::create(ProgressAction::create(1.0f, &seen));
    EXPECT_EQ(elastic->getPeriod(), 0.3f);
    elastic->update(0.5f);
    // The period is read at each update, so the same ease gives a different value for the same
    // progress after this call.
    elastic->setPeriod(0.6f);
    elastic->update(0.5f);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen[0], 0.25f);
    EXPECT_EQ(seen[1], ge::easing::elasticIn(0.5f, 0.3f));
    EXPECT_EQ(seen[2], ge::easing::elasticIn(0.5f, 0.6f));
}

TEST_F(ActionEaseTest, reverseKeepsOrSwapsTheClassAndRate) {
    auto* in = ge::EaseIn::create(ProgressAction::create(1.0f, &seen), 2.0f);
    ge::EaseIn* inBack = in->reverse();
    // Reversing keeps the class and inverts the rate, 2 to 1 / 2 and, for EaseOut, 4 to 1 / 4.
    // EaseInOut keeps its rate of 2.
    EXPECT_FLOAT_EQ(inBack->getRate(), 0.5f);
    EXPECT_EQ(static_cast<ProgressAction*>(inBack->getInnerAction())->name, "p'");
    EXPECT_FLOAT_EQ(ge::EaseOut::create(ProgressAction::create(1.0f, &seen), 4.0f)->reverse()->getRate(), 0.25f);
    EXPECT_FLOAT_EQ(ge::EaseInOut::create(ProgressAction::create(1.0f, &seen), 2.0f)->reverse()->getRate(), 2.0f);

    auto* inner = ProgressAction::create(1.0f, &seen);
    // typeid of the dereferenced pointer gives the class of the object, not the declared return
    // type. The quadratic and cubic eases stay in their class, sine, exponential, bounce and
    // elastic swap In and Out, and an InOut ease maps to itself.
    EXPECT_EQ(typeid(*ge::EaseQuadraticActionIn::create(inner)->reverse()), typeid(ge::EaseQuadraticActionIn));
    EXPECT_EQ(typeid(*ge::EaseCubicActionOut::create(inner)->reverse()), typeid(ge::EaseCubicActionOut));
    EXPECT_EQ(typeid(*ge::EaseSineIn::create(inner)->reverse()), typeid(ge::EaseSineOut));
    EXPECT_EQ(typeid(*ge::EaseExponentialOut::create(inner)->reverse()), typeid(ge::EaseExponentialIn));
    EXPECT_EQ(typeid(*ge::EaseBounceIn::create(inner)->reverse()), typeid(ge::EaseBounceOut));
    EXPECT_EQ(typeid(*ge::EaseBackInOut::create(inner)->reverse()), typeid(ge::EaseBackInOut));
    ge::EaseElastic* elasticBack = ge::EaseElasticIn::create(inner, 0.7f)->reverse();
    EXPECT_EQ(typeid(*elasticBack), typeid(ge::EaseElasticOut));
    EXPECT_EQ(elasticBack->getPeriod(), 0.7f);

    auto* clone = ge::EaseIn::create(inner, 3.0f)->clone();
    EXPECT_EQ(clone->getRate(), 3.0f);
    // The inner action is cloned along with the ease, so the two eases do not drive the same inner
    // object.
    EXPECT_NE(clone->getInnerAction(), inner);
}

TEST_F(ActionEaseTest, bezierCloneKeepsAndReverseFlipsTheControlValues) {
    auto* ease = ge::EaseBezierAction::create(ProgressAction::create(1.0f, &seen));
    ease->setBezierParamer(0.1f, 0.2f, 0.3f, 0.4f);
    ge::EaseBezierAction* copy = ease->clone();
    EXPECT_EQ(copy->getP0(), 0.1f);
    EXPECT_EQ(copy->getP1(), 0.2f);
    EXPECT_EQ(copy->getP2(), 0.3f);
    EXPECT_EQ(copy->getP3(), 0.4f);
    ge::EaseBezierAction* back = ease->reverse();
    // The four values come back in the opposite order, so the first control value of the reverse
    // is the last one of the original.
    EXPECT_EQ(back->getP0(), 0.4f);
    EXPECT_EQ(back->getP1(), 0.3f);
    EXPECT_EQ(back->getP2(), 0.2f);
    EXPECT_EQ(back->getP3(), 0.1f);
    ease->update(1.0f);
    ASSERT_EQ(seen.size(), 1u);
    // A Bezier curve ends on its last control value, so at full progress the inner action receives
    // 0.4 and not 1.
    EXPECT_FLOAT_EQ(seen[0], 0.4f);
}

TEST_F(ActionEaseTest, plainEaseHasNoCloneOrReverseAndPassesTimeThrough) {
    auto* ease = BareEase::create(ProgressAction::create(1.0f, &seen));
    // The base class offers no copy or reverse of its own, so a caller must be ready for null from
    // an ease that does not override them.
    EXPECT_EQ(ease->clone(), nullptr);
    EXPECT_EQ(ease->reverse(), nullptr);
    ease->update(0.3f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 0.3f);
}

TEST_F(ActionEaseTest, durationIsCopiedAtCreationAndStopReachesInnerFirst) {
    Log log;
    auto* inner = RecordingAction::create("in", 2.0f, &log);
    auto* ease = ge::EaseSineInOut::create(inner);
    // The ease took its 2 seconds when it was created; changing the inner action afterwards does
    // not reach it.
    inner->setDuration(5.0f);
    EXPECT_EQ(ease->getDuration(), 2.0f);
    ease->startWithTarget(node);
    EXPECT_EQ(inner->getTarget(), node);
    // Stopping the ease must also stop the inner action, or that would keep pointing at the node.
    // The log shows one start and one stop.
    ease->stop();
    EXPECT_EQ(inner->getTarget(), nullptr);
    EXPECT_EQ(ease->getTarget(), nullptr);
    EXPECT_EQ(log, (Log{"in:start", "in:stop"}));
}

TEST_F(ActionEaseTest, nullInnerActionIsRefused) {
    // Creation gives null when there is nothing to wrap, so no ease without an inner action comes
    // into being.
    EXPECT_EQ(ge::EaseIn::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(ge::EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(ge::EaseElasticOut::create(nullptr), nullptr);
    EXPECT_EQ(ge::EaseBezierAction::create(nullptr), nullptr);
}

TEST_F(ActionEaseTest, reverseOfAnInnerWithoutReverseIsNull) {
    Log log;
    auto* inner = RecordingAction::create("x", 1.0f, &log, false);
    // An ease is reversed by wrapping the inner action's reverse. If that is null, the result must
    // be null too, whether or not the ease has parameters of its own.
    EXPECT_EQ(ge::EaseSineIn::create(inner)->reverse(), nullptr);
    EXPECT_EQ(ge::EaseIn::create(inner, 2.0f)->reverse(), nullptr);
    EXPECT_EQ(ge::EaseBezierAction::create(inner)->reverse(), nullptr);
}

} // namespace

namespace {

class ActionEaseMoveTest : public DirectorTestBase {};

TEST_F(ActionEaseMoveTest, easedMoveRunsTheInnerDurationAndBackInDipsFirst) {
    ge::Node* node = ge::Node::create();
    auto* ease = ge::EaseBackIn::create(ge::MoveTo::create(2.0f, ge::Vec2(100.0f, 0.0f)));
    EXPECT_EQ(ease->getDuration(), 2.0f);
    ease->startWithTarget(node);
    // Uses up the first step, which counts as time 0. The eight steps of 0.25 that follow then add
    // up to exactly 2 seconds.
    ease->step(0.0f);
    float lowest = 0.0f;
    for (int i = 0; i < 7; ++i) {
        ease->step(0.25f);
        // Keeps the smallest x seen on the way. It starts at 0, so only a move to the left of the
        // start position can lower it.
        lowest = std::min(lowest, node->getPosition().x);
        EXPECT_FALSE(ease->isDone()) << i;
    }
    ease->step(0.25f);
    EXPECT_TRUE(ease->isDone());
    // Despite the dip, the last step lands on the full distance.
    EXPECT_FLOAT_EQ(node->getPosition().x, 100.0f);
    EXPECT_LT(lowest, -5.0f);  // about -10 near 42 % of the time
}

} // namespace
