// The GL view's touch table: slots, unknown ids, the release after ended, and the conversion
// of frame pixels to view points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/EventListenerTouch.h"
#include "base/Touch.h"
#include "engine/base/EventTestSupport.h"

using namespace getest;

namespace {

// Fixes the frame at 960 x 640 and lets a test write the viewport origin and scales directly, so
// that the conversion can be checked with chosen numbers.
class TouchTableView : public FakeGLView {
public:
    static TouchTableView* make() {
        auto* view = new TouchTableView();
        view->setFrameSize(960, 640);
        // The caller must retain the view to keep it past the autorelease; SetUp does, and
        // TearDown gives that reference back.
        view->autorelease();
        return view;
    }
    void place(float originX, float originY, float sx, float sy) {
        viewPortRect = ge::Rect(originX, originY, 960, 640);
        scaleX = sx;
        scaleY = sy;
    }
};

class GLViewTouchTest : public RunningSceneTestBase {
protected:
    void SetUp() override {
        RunningSceneTestBase::SetUp();
        view = TouchTableView::make();
        view->retain();
        auto* l = ge::EventListenerTouchAllAtOnce::create();
        // Builds one handler per phase. Each dispatch adds a single string, the phase letter
        // followed by the touch ids without separators, so "b012" is one event with touches 0, 1
        // and 2. These are the ids from getId(), not the platform ids given to send().
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<ge::Touch*>& touches, ge::Event*) {
                std::string ids;
                for (ge::Touch* t : touches) {
                    ids += std::to_string(t->getId());
                    last = t->getLocationInView();
                }
                heard.push_back(std::string(phase) + ids);
                // Only the first touch of the first event is kept. The extra reference lets a test
                // inspect it after the view has let go of it.
                if (keep && !kept) {
                    kept = touches.front();
                    kept->retain();
                }
            };
        };
        l->onTouchesBegan = record("b");
        l->onTouchesMoved = record("m");
        l->onTouchesEnded = record("e");
        l->onTouchesCancelled = record("c");
        dispatcher->addEventListenerWithFixedPriority(l, 1);
    }
    void TearDown() override {
        view->release();
        RunningSceneTestBase::TearDown();
    }
    using Handler = void (ge::GLView::*)(int, const intptr_t[], const float[], const float[]);
    // Passes one batch to the given handler, with every id at the same x and y.
    void send(Handler handler, std::vector<intptr_t> ids, float x = 0, float y = 0) {
        std::vector<float> xs(ids.size(), x), ys(ids.size(), y);
        (view->*handler)(static_cast<int>(ids.size()), ids.data(), xs.data(), ys.data());
    }
    TouchTableView* view = nullptr;
    ge::Vec2 last;
    bool keep = false;
    ge::Touch* kept = nullptr;
};

TEST_F(GLViewTouchTest, fifteenSlotsAndTheSixteenthTouchIsDropped) {
    std::vector<intptr_t> ids;
    // Sixteen ids, 100 to 115: the first fifteen take slots 0 to 14 and 115 finds none free.
    for (intptr_t i = 100; i < 116; ++i) ids.push_back(i);
    send(&ge::GLView::handleTouchesBegin, ids);
    EXPECT_EQ(heard, (std::vector<std::string>{"b01234567891011121314"}));
    EXPECT_EQ(view->getAllTouches().size(), 15u);
    heard.clear();
    send(&ge::GLView::handleTouchesEnd, {115});  // the dropped one: no event at all
    EXPECT_TRUE(heard.empty());
    send(&ge::GLView::handleTouchesEnd, ids);
    EXPECT_EQ(heard, (std::vector<std::string>{"e01234567891011121314"}));
    EXPECT_TRUE(view->getAllTouches().empty());
}

TEST_F(GLViewTouchTest, freedSlotsAreReusedLowestFirstAndKnownIdsIgnored) {
    send(&ge::GLView::handleTouchesBegin, {1, 2, 3});
    // Adds no event, which is why five sends up to the check leave four entries in heard.
    send(&ge::GLView::handleTouchesBegin, {2});  // already down
    send(&ge::GLView::handleTouchesEnd, {2});
    send(&ge::GLView::handleTouchesCancel, {1});
    // Ending 2 freed slot 1 and cancelling 1 freed slot 0, so 7 takes slot 0 and 8 takes slot 1,
    // while 3 stays in slot 2.
    send(&ge::GLView::handleTouchesBegin, {7, 8});
    EXPECT_EQ(heard, (std::vector<std::string>{"b012", "e1", "c0", "b01"}));
    std::vector<ge::Touch*> all = view->getAllTouches();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->getId(), 0);
    EXPECT_EQ(all[2]->getId(), 2);
    send(&ge::GLView::handleTouchesEnd, {3, 7, 8});
}

TEST_F(GLViewTouchTest, unknownIdsAreSkipped) {
    send(&ge::GLView::handleTouchesBegin, {5});
    heard.clear();
    send(&ge::GLView::handleTouchesMove, {6});
    send(&ge::GLView::handleTouchesEnd, {6});
    EXPECT_TRUE(heard.empty());
    // The unknown 6 is left out, but the batch still goes out with 5, which holds slot 0.
    send(&ge::GLView::handleTouchesMove, {6, 5});
    EXPECT_EQ(heard, (std::vector<std::string>{"m0"}));
    send(&ge::GLView::handleTouchesEnd, {5});
    // Bad arguments from the platform side are ignored.
    view->handleTouchesBegin(-1, nullptr, nullptr, nullptr);
    view->handleTouchesBegin(3, nullptr, nullptr, nullptr);
    // The two are "m0" and "e0"; neither bad call added an entry.
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(GLViewTouchTest, endedReleasesTheTouchesAfterTheDispatch) {
    // Must be set before the touch begins, as the listener takes its reference during the
    // dispatch.
    keep = true;
    send(&ge::GLView::handleTouchesBegin, {9});
    ASSERT_NE(kept, nullptr);
    // One reference is the view's, the other the listener's.
    EXPECT_EQ(kept->getReferenceCount(), 2u);
    send(&ge::GLView::handleTouchesEnd, {9}, 4, 5);
    EXPECT_EQ(kept->getReferenceCount(), 1u);  // only the listener's own reference is left
    EXPECT_EQ(kept->getLocationInView(), ge::Vec2(4, 5));
    kept->release();
}

TEST_F(GLViewTouchTest, positionsAreConvertedByViewportOriginAndScale) {
    struct Case {
        float originX, originY, sx, sy, x, y;
        ge::Vec2 expected;
    };
    // Each expected point is (pixel - origin) / scale per axis. In the last case x is (10 - 0) / 2
    // = 5 and y is (42 + 58) / 0.5 = 200.
    const std::vector<Case> cases = {
        {0, 0, 1, 1, 10, 20, {10, 20}},
        {88, 0, 1, 1, 100, 20, {12, 20}},
        {0, -58, 2, 0.5f, 10, 42, {5, 200}},
    };
    for (const Case& c : cases) {
        view->place(c.originX, c.originY, c.sx, c.sy);
        send(&ge::GLView::handleTouchesBegin, {1}, c.x, c.y);
        EXPECT_EQ(last, c.expected);
        // Frees id 1; otherwise the next case's begin would be ignored as already down and last
        // would keep the old point.
        send(&ge::GLView::handleTouchesEnd, {1}, c.x, c.y);
    }
}

} // namespace
