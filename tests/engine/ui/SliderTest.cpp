// Slider widget: the percent clamp and ball placement, touches taken only on the ball, percent
// from the touch x (truncated), the progress image cut rather than stretched, the touch
// callback without moves, factory creation, cloning and the nine-slice switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "base/ObjectFactory.h"
#include "engine/ui/GLSceneTestSupport.h"
#include "ui/UIScale9Sprite.h"
#include "ui/UISlider.h"

namespace {

using ge::Size;
using ge::Vec2;
using ge::ui::Slider;
using TouchType = ge::ui::Widget::TouchEventType;

class SliderTest : public getest::GLSceneTest {
protected:
    // A 200 x 10 bar centred at (300, 300), so its left end is at GL x 200; a 20 x 20 ball.
    Slider* placedSlider(int progressWidth = 200) {
        Slider* slider = Slider::create();
        slider->loadBarTexture(writePng("bar.png", 200, 10));
        slider->loadProgressBarTexture(writePng("progress.png", progressWidth, 10));
        slider->loadSlidBallTextures(writePng("ball.png", 20, 20), writePng("ballP.png", 20, 20),
                                     writePng("ballD.png", 20, 20));
        slider->setPosition(Vec2(300, 300));
        scene->addChild(slider);
        runFrame();  // fits the renderers
        slider->addEventListener([this](ge::Ref*, Slider::EventType type) {
            percentEvents.push_back(static_cast<int>(type));
        });
        slider->addTouchEventListener(
            [this](ge::Ref*, TouchType type) { touchEvents.push_back(static_cast<int>(type)); });
        return slider;
    }
    float ballX(Slider* slider) const { return slider->getBallRenderer()->getPosition().x; }

    std::vector<int> percentEvents;
    std::vector<int> touchEvents;
};

TEST_F(SliderTest, percentIsClampedAndPlacesTheBallAlongTheBar) {
    Slider* slider = placedSlider();
    ASSERT_FLOAT_EQ(slider->getBarLength(), 200.0f);
    struct Case {
        int asked, stored;
        float ball;
    };
    const Case cases[] = {{150, 100, 200}, {-5, 0, 0}, {40, 40, 80}, {100, 100, 200}, {0, 0, 0}};
    for (const Case& c : cases) {
        slider->setPercent(c.asked);
        EXPECT_EQ(slider->getPercent(), c.stored) << c.asked;
        EXPECT_FLOAT_EQ(ballX(slider), c.ball) << c.asked;
        EXPECT_FLOAT_EQ(slider->getBallRenderer()->getPosition().y, 5.0f) << c.asked;
    }
    // Code sends no events.
    EXPECT_TRUE(percentEvents.empty());
}

TEST_F(SliderTest, onlyATouchOnTheBallIsTaken) {
    Slider* slider = placedSlider();
    press(300, 300);  // on the bar, far from the ball at its left end
    lift(300, 300);
    EXPECT_TRUE(touchEvents.empty());
    EXPECT_TRUE(percentEvents.empty());
    EXPECT_EQ(slider->getPercent(), 0);

    press(205, 300);  // on the ball: node x 5 of 200
    EXPECT_EQ(slider->getPercent(), 2);
    EXPECT_EQ(percentEvents.size(), 1u);
    EXPECT_EQ(touchEvents, (std::vector<int>{0}));
}

TEST_F(SliderTest, movesSetThePercentFromTheTouchXTruncated) {
    Slider* slider = placedSlider();
    press(200, 300);
    struct Case {
        float x;
        int percent;
    };
    // Half a point to the right, so the trip through view coordinates cannot land below a whole
    // percent; 199.9 truncates to 99.
    const Case cases[] = {{250.5f, 25}, {399.9f, 99}, {600, 100}, {700, 100}, {100, 0}};
    for (const Case& c : cases) {
        move(c.x, 300);
        EXPECT_EQ(slider->getPercent(), c.percent) << c.x;
    }
    // One event for the pick-up and one for every move, also those past the end.
    EXPECT_EQ(percentEvents.size(), 1u + 5u);
}

TEST_F(SliderTest, touchCallbackHearsBeganThenEndedOrCanceledButNoMoves) {
    Slider* slider = placedSlider();
    int clicks = 0;
    slider->addClickEventListener([&](ge::Ref*) { clicks++; });

    press(200, 300);
    EXPECT_TRUE(slider->getBallPressedRenderer()->isVisible());
    EXPECT_FALSE(slider->getBallNormalRenderer()->isVisible());
    move(220, 300);
    move(240, 300);
    lift(240, 300);
    EXPECT_TRUE(slider->getBallNormalRenderer()->isVisible());
    EXPECT_FALSE(slider->getBallPressedRenderer()->isVisible());
    EXPECT_EQ(clicks, 1);

    // Back on the ball at percent 20 (x 240), then a system cancel.
    press(240, 300);
    move(260, 300);
    cancel(260, 300);
    EXPECT_EQ(touchEvents, (std::vector<int>{0, 2, 0, 3}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SliderTest, withoutNineSliceTheProgressImageIsCutNotStretched) {
    // A 100-wide progress image under a 200 bar: scaled by 2 to fit, then cut at the percent.
    Slider* slider = placedSlider(100);
    ge::ui::Scale9Sprite* progress = slider->getProgressBarRenderer();
    ge::Sprite* image = progress->getSprite();
    ASSERT_NE(image, nullptr);
    EXPECT_FLOAT_EQ(progress->getScaleX(), 2.0f);
    for (int percent : {30, 75, 100, 0}) {
        slider->setPercent(percent);
        EXPECT_FLOAT_EQ(image->getTextureRect().size.width, percent * 1.0f) << percent;
        EXPECT_FLOAT_EQ(image->getContentSize().width, percent * 1.0f) << percent;
        EXPECT_FLOAT_EQ(image->getScaleX(), 1.0f) << percent;
        // Its visible end meets the ball.
        EXPECT_FLOAT_EQ(image->getContentSize().width * progress->getScaleX(), ballX(slider)) << percent;
    }
}

TEST_F(SliderTest, withNineSliceTheProgressIsSizedToTheBall) {
    Slider* slider = placedSlider();
    slider->setScale9Enabled(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
    slider->setContentSize(Size(300, 12));
    runFrame();
    ASSERT_FLOAT_EQ(slider->getBarLength(), 300.0f);
    slider->setPercent(50);
    EXPECT_EQ(slider->getBarRenderer()->getContentSize(), Size(300, 12));
    EXPECT_FLOAT_EQ(slider->getProgressBarRenderer()->getContentSize().width, 150.0f);
    EXPECT_FLOAT_EQ(ballX(slider), 150.0f);

    // Ignoring the size is refused while slicing is on, and comes back when it is off.
    slider->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
    slider->setScale9Enabled(false);
    EXPECT_TRUE(slider->isIgnoreContentAdaptWithSize());
}

TEST_F(SliderTest, cutInsetsAreKeptAndHandedOnOnlyWithNineSlice) {
    Slider* slider = placedSlider();
    slider->setCapInsets(ge::Rect(2, 2, 4, 4));
    EXPECT_TRUE(slider->getCapInsetsBarRenderer().equals(ge::Rect(2, 2, 4, 4)));
    EXPECT_TRUE(slider->getCapInsetsProgressBarRebderer().equals(ge::Rect(2, 2, 4, 4)));
    EXPECT_TRUE(slider->getBarRenderer()->getCapInsets().equals(ge::Rect::ZERO));
    slider->setScale9Enabled(true);
    EXPECT_TRUE(slider->getBarRenderer()->getCapInsets().equals(ge::Rect(2, 2, 4, 4)));
    EXPECT_TRUE(slider->getProgressBarRenderer()->getCapInsets().equals(ge::Rect(2, 2, 4, 4)));
}

TEST_F(SliderTest, withoutImagesTheProgressScaleStaysOne) {
    Slider* slider = Slider::create();
    slider->setPosition(Vec2(100, 100));
    scene->addChild(slider);
    runFrame();
    EXPECT_FLOAT_EQ(slider->getProgressBarRenderer()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(slider->getProgressBarRenderer()->getScaleY(), 1.0f);
    // Empty names are ignored.
    slider->loadBarTexture("");
    slider->loadSlidBallTextureNormal("");
    EXPECT_EQ(slider->getContentSize(), Size::ZERO);
}

TEST_F(SliderTest, factoryMakesSlidersByNameAndClonesKeepImagesAndPercent) {
    ge::Ref* made = ge::ObjectFactory::getInstance()->createObject("Slider");
    auto* byName = dynamic_cast<Slider*>(made);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->getDescription(), "Slider");

    Slider* model = placedSlider();
    model->setPercent(40);
    auto* copy = dynamic_cast<Slider*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 40);
    EXPECT_EQ(copy->getBallNormalRenderer()->getTexture(), model->getBallNormalRenderer()->getTexture());
    EXPECT_EQ(copy->getBarRenderer()->getContentSize(), Size(200, 10));
    // The percent callback came along.
    copy->setPosition(Vec2(300, 100));
    scene->addChild(copy);
    runFrame();
    press(300 - 100 + 80.5f, 100);
    EXPECT_EQ(copy->getPercent(), 40);
    EXPECT_EQ(percentEvents.size(), 1u);
}

} // namespace
