// Touch injection: identities, order, hit-testing, large sets, unknown touches.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "platform/host/KeyInjector.h"
#include "platform/host/TouchInjector.h"
#include "platform/host/Window.h"

using host::Point;
using host::Rect;
using host::Touch;
using host::TouchInjector;
using host::TouchSet;

namespace {

// Injects touches through TouchInjector's static calls and reads them back from views that log
// each callback they receive. Each touch test puts its views in a visible window, injects by
// identity and window point, then compares the logs with what was sent. The injector remembers
// active touches between calls, so a touch has to begin before a move or an end reaches a view.
// The last test does the same for keys, with a handler on the shared application in place of a
// view.
class TouchInjectorTest : public HostFixture {};

// One callback's worth of touches. The three vectors run in parallel: index i in each describes
// the same touch, in the order the set gave it. The pointers are kept only to compare identity and
// are not dereferenced.
struct Delivery {
    char phase;
    std::vector<uintptr_t> ids;
    std::vector<const Touch*> objects;
    std::vector<Point> locations;
};

class TouchView : public host::View {
    HOST_DECLARE_CLASS(TouchView, View)
public:
    explicit TouchView(const Rect& r) : View(r) {}
    void touchesBegan(const TouchSet& t) override { record('b', t); }
    void touchesMoved(const TouchSet& t) override { record('m', t); }
    void touchesEnded(const TouchSet& t) override { record('e', t); }
    void touchesCancelled(const TouchSet& t) override { record('c', t); }
    void record(char phase, const TouchSet& set) {
        Delivery d{phase, {}, {}, {}};
        for (auto& t : set) {
            d.ids.push_back(t->identity());
            d.objects.push_back(t.get());
            // The location is copied out during the callback because the same Touch object is used
            // for later phases and its position moves on.
            d.locations.push_back(t->locationInView(this));
        }
        log.push_back(d);
    }
    std::vector<Delivery> log;
};

TEST_F(TouchInjectorTest, identitiesStayStableAndOrderIsInsertionOrder) {
    auto window = host::Window::create(Rect(0, 0, 568, 320));
    auto view = std::make_shared<TouchView>(Rect(0, 0, 568, 320));
    window->addSubview(view);
    window->makeKeyAndVisible();
    TouchInjector::began({{0x30, {10, 20}}, {0x10, {30, 40}}});
    // The order is swapped here so that the check can tell this call's own order from the order in
    // which the touches began.
    TouchInjector::moved({{0x10, {31, 41}}, {0x30, {11, 21}}});
    TouchInjector::ended({{0x30, {12, 22}}, {0x10, {32, 42}}});
    ASSERT_EQ(view->log.size(), 3u);
    EXPECT_EQ(view->log[0].ids, (std::vector<uintptr_t>{0x30, 0x10}));
    EXPECT_EQ(view->log[1].ids, (std::vector<uintptr_t>{0x10, 0x30}));
    EXPECT_EQ(view->log[2].ids, (std::vector<uintptr_t>{0x30, 0x10}));
    // The same touch object travels from began to ended.
    EXPECT_EQ(view->log[0].objects[0], view->log[1].objects[1]);
    EXPECT_EQ(view->log[0].objects[0], view->log[2].objects[0]);
    EXPECT_EQ(view->log[1].locations[0], (Point{31, 41}));
    EXPECT_EQ(TouchInjector::activeTouchCount(), 0u);
}

TEST_F(TouchInjectorTest, deliversTwelveTouchesInOneCall) {
    auto window = host::Window::create(Rect(0, 0, 568, 320));
    auto view = std::make_shared<TouchView>(Rect(0, 0, 568, 320));
    window->addSubview(view);
    window->makeKeyAndVisible();
    std::vector<host::TouchPoint> points;
    // Identities run from 100 to 111 and x from 0 to 110, so all twelve points fall inside the one
    // view and arrive as a single callback.
    for (uintptr_t i = 0; i < 12; ++i) points.push_back({100 + i, {double(i * 10), 5}});
    TouchInjector::began(points);
    ASSERT_EQ(view->log.size(), 1u);
    EXPECT_EQ(view->log[0].ids.size(), 12u);
    EXPECT_EQ(view->log[0].ids[11], 111u);
    TouchInjector::cancelled(points);
    EXPECT_EQ(view->log.back().phase, 'c');
    EXPECT_EQ(view->log.back().ids.size(), 12u);
}

TEST_F(TouchInjectorTest, unknownAndRepeatedTouchesAreIgnored) {
    auto window = host::Window::create(Rect(0, 0, 568, 320));
    auto view = std::make_shared<TouchView>(Rect(0, 0, 568, 320));
    window->addSubview(view);
    window->makeKeyAndVisible();
    TouchInjector::moved({{7, {1, 1}}});
    TouchInjector::ended({{7, {1, 1}}});
    EXPECT_TRUE(view->log.empty());
    TouchInjector::began({{7, {1, 1}}});
    // Identity 7 is still active, so this second began is dropped: the log stays at one entry and
    // the touch is not counted twice.
    TouchInjector::began({{7, {2, 2}}});
    EXPECT_EQ(view->log.size(), 1u);
    EXPECT_EQ(TouchInjector::activeTouchCount(), 1u);
}

TEST_F(TouchInjectorTest, touchesGoToTheViewUnderThemWithLocationsInThatView) {
    auto window = host::Window::create(Rect(0, 0, 568, 320));
    auto left = std::make_shared<TouchView>(Rect(0, 0, 284, 320));
    auto right = std::make_shared<TouchView>(Rect(284, 0, 284, 320));
    window->addSubview(left);
    window->addSubview(right);
    window->makeKeyAndVisible();
    // One call is split by view. Touch 1 at x 300 lands in the right view, whose frame starts at
    // 284, so it reads 300 - 284 = 16 there.
    TouchInjector::began({{1, {300, 10}}, {2, {10, 10}}});
    ASSERT_EQ(right->log.size(), 1u);
    ASSERT_EQ(left->log.size(), 1u);
    EXPECT_EQ(right->log[0].locations[0], (Point{16, 10}));
    // A touch stays with its view even when it moves across.
    TouchInjector::moved({{2, {400, 10}}});
    ASSERT_EQ(left->log.size(), 2u);
    // The left view starts at 0, so x stays 400 although that is past its width of 284.
    EXPECT_EQ(left->log[1].locations[0], (Point{400, 10}));
}

TEST_F(TouchInjectorTest, keysReachTheApplicationsKeyHandler) {
    std::vector<host::Application::KeyEvent> got;
    host::Application::shared().setKeyHandler([&](const host::Application::KeyEvent& e) { got.push_back(e); });
    host::KeyInjector::press(host::kKeyEnter);
    host::KeyInjector::keyDown('a', "a");
    // A press makes two events, down then up, and keyDown adds one without a release, which gives
    // three.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].keyCode, host::kKeyEnter);
    EXPECT_TRUE(got[0].pressed);
    EXPECT_FALSE(got[1].pressed);
    EXPECT_EQ(got[2].text, "a");
}

} // namespace
