// Event records: touch and mouse positions, the mouse button, keyboard and focus payloads.
#include <gtest/gtest.h>

#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventFocus.h"
#include "base/EventKeyboard.h"
#include "base/EventMouse.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "engine/base/DirectorTestSupport.h"

using namespace getest;

namespace {

// Builds event and touch records directly, without dispatching them, and reads back what they
// store. Positions are set twice where history matters, because the first report and later ones
// treat the previous point differently. Touch locations are checked against the director's own
// conversion, so they stay right for whatever mapping the view gives.
class EventRecordTest : public DirectorTestBase {};

TEST_F(EventRecordTest, mouseKeepsPreviousPointAtOriginAfterFirstPosition) {
    ge::EventMouse event(ge::EventMouse::MouseEventType::kMove);
    event.setCursorPosition(10, 20);
    EXPECT_EQ(event.getLocationInView(), ge::Vec2(10, 20));
    EXPECT_EQ(event.getStartLocationInView(), ge::Vec2(10, 20));
    // The first report sets the start point but leaves the previous one at the origin. The second,
    // at (15, 25), moves (10, 20) into previous and leaves the start alone.
    EXPECT_EQ(event.getPreviousLocationInView(), ge::Vec2(0, 0));
    EXPECT_EQ(event.getCursorX(), 10);
    event.setCursorPosition(15, 25);
    EXPECT_EQ(event.getPreviousLocationInView(), ge::Vec2(10, 20));
    EXPECT_EQ(event.getStartLocationInView(), ge::Vec2(10, 20));
}

TEST_F(EventRecordTest, freshMouseEventHasNoButtonAndNoScroll) {
    ge::EventMouse event(ge::EventMouse::MouseEventType::kDown);
    // -1 stands for no button.
    EXPECT_EQ(event.getMouseButton(), -1);
    EXPECT_EQ(event.getScrollX(), 0);
    EXPECT_EQ(event.getType(), ge::Event::Type::kMouse);
    event.setMouseButton(2);
    event.setScrollData(1.5f, -2);
    EXPECT_EQ(event.getMouseButton(), 2);
    EXPECT_EQ(event.getScrollY(), -2);
}

TEST_F(EventRecordTest, touchDeltaIsTheConvertedDifference) {
    // The view is installed before the touch is read, since the expected values come from the
    // director's convertToGL.
    director()->setOpenGLView(FakeGLView::create(960, 640));
    auto* touch = new ge::Touch();
    touch->setTouchInfo(0, 10, 20);
    // A touch's first report gives no movement, unlike the mouse event, whose previous point stays
    // at the origin.
    EXPECT_EQ(touch->getDelta(), ge::Vec2(0, 0));
    touch->setTouchInfo(0, 15, 20);
    // The difference is taken between converted points, so the delta must be in the same space as
    // getLocation, not in view coordinates.
    const ge::Vec2 expected = touch->getLocation() - touch->getPreviousLocation();
    EXPECT_EQ(touch->getDelta(), expected);
    EXPECT_EQ(touch->getLocation(), director()->convertToGL(ge::Vec2(15, 20)));
    EXPECT_EQ(touch->getPreviousLocation(), director()->convertToGL(ge::Vec2(10, 20)));
    EXPECT_EQ(touch->getStartLocation(), director()->convertToGL(ge::Vec2(10, 20)));
    touch->release();
}

TEST_F(EventRecordTest, eventsCarryTheirPayloads) {
    ge::EventKeyboard key(7, true);
    EXPECT_EQ(key.getType(), ge::Event::Type::kKeyboard);
    EXPECT_EQ(key.getKeyCode(), ge::EventKeyboard::KEY_BACK);
    EXPECT_TRUE(key.getIsPressed());

    // These addresses are invented; the focus event only has to hand the same pointers back.
    auto* a = reinterpret_cast<ge::ui::Widget*>(0x10);
    auto* b = reinterpret_cast<ge::ui::Widget*>(0x20);
    ge::EventFocus focus(a, b);
    EXPECT_EQ(focus.getWidgetLoseFocus(), a);
    EXPECT_EQ(focus.getWidgetGetFocus(), b);

    ge::Acceleration sample;
    sample.x = 0.5;
    sample.timestamp = 3;
    ge::EventAcceleration accel(sample);
    // Changing the sample after construction shows that the event holds its own copy: x stays 0.5.
    sample.x = 9;
    EXPECT_EQ(accel.getAcceleration()->x, 0.5);
    EXPECT_EQ(accel.getAcceleration()->timestamp, 3);

    ge::EventTouch touches;
    EXPECT_EQ(touches.getEventCode(), ge::EventTouch::EventCode::kBegan);
    EXPECT_TRUE(touches.getTouches().empty());
    EXPECT_EQ(touches.getCurrentTarget(), nullptr);
    EXPECT_FALSE(touches.isStopped());
}

} // namespace
