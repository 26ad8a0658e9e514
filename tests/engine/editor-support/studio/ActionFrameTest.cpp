// Legacy UI key frames: each kind's interval action, the easing each type names (11 eases like
// 5, unknown types are linear, a curve pads missing parameters with 0), and the rotation frame
// that turns by the difference when it starts from another frame.
#include <gtest/gtest.h>

#include <typeinfo>

#include "2d/actions/ActionEase.h"
#include "2d/actions/ActionTransform.h"
#include "2d/sprites/Sprite.h"
#include "StudioTestFixture.h"
#include "studio/ActionFrame.h"

namespace action_frame_test {

// Turns key frames into one-second interval actions and drives them by hand, setting progress with
// update instead of letting time pass in the scheduler. The value tests read the sprite
// afterwards, while the easing tests look at the dynamic type of the action a frame returns.
// Rotation uses its own sprite, because there the starting angle decides the result.
class ActionFrameTest : public StudioTest {
protected:
    // The frame's action from source, started on a fresh sprite and set to progress.
    ge::Sprite* reach(studio::ActionFrame& frame, float progress, studio::ActionFrame* source = nullptr) {
        ge::Sprite* sprite = ge::Sprite::create();
        ge::ActionInterval* action = frame.getAction(1.0f, source);
        // A frame without an action gives null here, so a caller that dereferences the result
        // relies on the frame kind having one.
        if (!action) return nullptr;
        action->startWithTarget(sprite);
        action->update(progress);
        return sprite;
    }
};

TEST_F(ActionFrameTest, eachKindReachesItsValues) {
    studio::ActionMoveFrame move;
    move.setPosition(ge::Vec2(40, -8));
    ge::Sprite* moved = reach(move, 1.0f);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(ge::Vec2(40, -8), moved->getPosition());

    studio::ActionScaleFrame scale;
    // The two axes get different factors so that a swap would show; the colour channels below
    // differ for the same reason.
    scale.setScaleX(2.0f);
    scale.setScaleY(0.5f);
    ge::Sprite* scaled = reach(scale, 1.0f);
    EXPECT_FLOAT_EQ(2.0f, scaled->getScaleX());
    EXPECT_FLOAT_EQ(0.5f, scaled->getScaleY());

    studio::ActionTintFrame tint;
    tint.setColor(ge::Color3B(10, 20, 30));
    ge::Sprite* tinted = reach(tint, 1.0f);
    EXPECT_EQ(10, tinted->getColor().r);
    EXPECT_EQ(20, tinted->getColor().g);
    EXPECT_EQ(30, tinted->getColor().b);

    studio::ActionFadeFrame fade;
    // The default of 255 has to be read before the setter changes it.
    EXPECT_EQ(255, fade.getOpacity());
    fade.setOpacity(64);
    EXPECT_EQ(64, reach(fade, 1.0f)->getOpacity());

    studio::ActionFrame plain;
    EXPECT_EQ(nullptr, plain.getAction(1.0f)) << "the base frame has no action";
    // Passing a source frame does not give the base frame an action either.
    EXPECT_EQ(nullptr, plain.getAction(1.0f, &move));
}

TEST_F(ActionFrameTest, aRotationFrameTurnsByTheDifferenceFromASourceFrame) {
    studio::ActionRotationFrame from;
    from.setRotation(30.0f);
    studio::ActionRotationFrame to;
    to.setRotation(90.0f);

    ge::Sprite* sprite = ge::Sprite::create();
    // 100 differs from both frame angles: turning by 90 - 30 = 60 ends at 160, while turning to 90
    // or by 90 would end at 90 or 190.
    sprite->setRotation(100.0f);
    ge::ActionInterval* by = to.getAction(1.0f, &from);
    by->startWithTarget(sprite);
    by->update(1.0f);
    EXPECT_FLOAT_EQ(160.0f, sprite->getRotation()) << "by 60 from where the target stands";

    // The sprite now stands at 160; with no source frame the action goes to the frame's own 90
    // degrees.
    ge::ActionInterval* absolute = to.getAction(1.0f);
    absolute->startWithTarget(sprite);
    absolute->update(1.0f);
    EXPECT_FLOAT_EQ(90.0f, sprite->getRotation());

    studio::ActionMoveFrame other;
    EXPECT_EQ(typeid(ge::RotateTo), typeid(*to.getAction(1.0f, &other))) << "a source of another kind counts as none";
}

TEST_F(ActionFrameTest, theEasingTypeNamesTheEasingAction) {
    const struct {
        int type;
        // Held by reference because type_info cannot be copied. The comparison is for the exact
        // class, so a subclass of the named easing would fail.
        const std::type_info& easing;
    } cases[] = {
        {1, typeid(ge::EaseSineIn)},
        {3, typeid(ge::EaseSineInOut)},
        {5, typeid(ge::EaseQuadraticActionOut)},
        {9, typeid(ge::EaseCubicActionInOut)},
        {10, typeid(ge::EaseQuarticActionIn)},
        {11, typeid(ge::EaseQuadraticActionOut)},
        {12, typeid(ge::EaseQuarticActionInOut)},
        {14, typeid(ge::EaseQuinticActionOut)},
        {18, typeid(ge::EaseExponentialInOut)},
        {19, typeid(ge::EaseCircleActionIn)},
        {23, typeid(ge::EaseElasticOut)},
        {27, typeid(ge::EaseBackInOut)},
        {28, typeid(ge::EaseBounceIn)},
        {30, typeid(ge::EaseBounceInOut)},
        {-1, typeid(ge::EaseBezierAction)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        studio::ActionMoveFrame frame;
        frame.setEasingType(c.type);
        ge::ActionInterval* action = frame.getAction(1.0f);
        // Must stop the test on null, since typeid of a dereferenced null pointer throws
        // std::bad_typeid.
        ASSERT_NE(nullptr, action);
        EXPECT_EQ(c.easing, typeid(*action));
    }
    // Covers zero and the values just outside the types in use: 31 follows the highest type in the
    // table, 30, and -2 lies below the curve's -1.
    for (int linear : {0, 31, -2}) {
        SCOPED_TRACE(linear);
        studio::ActionMoveFrame frame;
        frame.setEasingType(linear);
        EXPECT_EQ(typeid(ge::MoveTo), typeid(*frame.getAction(1.0f))) << "the bare action";
    }
    EXPECT_EQ(nullptr, studio::ActionMoveFrame().wrapWithEasing(nullptr));

    // 11 and 5 ease alike: half way in time is three quarters of the way.
    studio::ActionMoveFrame eleven;
    eleven.setEasingType(11);
    eleven.setPosition(ge::Vec2(100, 0));
    // Quadratic ease-out at 0.5 gives 1 - (1 - 0.5)^2 = 0.75, so a move from 0 to 100 stands at
    // 75.
    EXPECT_FLOAT_EQ(75.0f, reach(eleven, 0.5f)->getPositionX());
}

TEST_F(ActionFrameTest, aCurveTakesFourParametersPaddedWithZero) {
    const struct {
        std::vector<float> given;
        float p0, p1, p2, p3;
    } cases[] = {
        {{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 0.1f, 0.2f, 0.3f, 0.4f},
        {{0.1f, 0.2f}, 0.1f, 0.2f, 0.0f, 0.0f},
        {{}, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.size());
        studio::ActionScaleFrame frame;
        // Type -1 selects the curve, the easing whose parameters are checked here.
        frame.setEasingType(-1);
        frame.setEasingParameter(c.given);
        // The frame keeps the list as given, five entries or none; cutting the fifth and filling
        // with zeros shows only in the action built from it.
        EXPECT_EQ(c.given, frame.getEasingParameters());
        auto* curve = dynamic_cast<ge::EaseBezierAction*>(frame.getAction(1.0f));
        ASSERT_NE(nullptr, curve);
        EXPECT_EQ(c.p0, curve->getP0());
        EXPECT_EQ(c.p1, curve->getP1());
        EXPECT_EQ(c.p2, curve->getP2());
        EXPECT_EQ(c.p3, curve->getP3());
    }
}

} // namespace action_frame_test
