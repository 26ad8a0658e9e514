// The GL view base: resolution policies, viewport and scissor arithmetic on a real GL context,
// the context attributes, and the process-wide touch table.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "base/Director.h"
#include "base/Touch.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/host/HostFixture.h"
#include "platform/GLView.h"
#include "platform/host/Application.h"
#include "platform/host/Environment.h"
#include "platform/host/GLContext.h"

namespace {

using getest::FakeGLView;

// Every test gets a fake view with a 1136x640 frame and no GL context; tests that read GL state
// call makeContext() first. The touch table is shared by the whole process, so begin() and end()
// record the live ids and TearDown() cancels what is left.
class GLViewTest : public getest::DirectorTestBase {
protected:
    void SetUp() override {
        DirectorTestBase::SetUp();
        host::Environment::reset();
        host::resetHost(host::ClockMode::Virtual);
        view = FakeGLView::create(1136, 640);
        // The fixture's own reference, given back in TearDown(), so the view lives through the
        // test whether or not it is handed to the director.
        view->retain();
    }
    void TearDown() override {
        // Leave no touch in the process-wide table.
        for (intptr_t id : liveIds) {
            float x = 0, y = 0;
            view->handleTouchesCancel(1, &id, &x, &y);
        }
        view->release();
        // The context is unbound before its last owner drops it, so no destroyed context stays
        // current.
        host::GLContext::setCurrent(nullptr);
        context.reset();
        DirectorTestBase::TearDown();
        hosttest::resetHostAsANewProcessHasIt();
    }
    // Returns false if the context cannot be created or cannot be made current, so callers assert
    // on it before any GL call.
    bool makeContext() {
        context = host::GLContext::create(2);
        return context && host::GLContext::setCurrent(context.get());
    }
    void begin(intptr_t id, float x, float y) {
        view->handleTouchesBegin(1, &id, &x, &y);
        // The id is noted even if the table was full and ignored the touch. That does no harm,
        // since cancelling an unknown id changes nothing.
        liveIds.push_back(id);
    }
    void end(intptr_t id) {
        float x = 0, y = 0;
        view->handleTouchesEnd(1, &id, &x, &y);
        liveIds.erase(std::remove(liveIds.begin(), liveIds.end(), id), liveIds.end());
    }
    // A touch's id is its slot number, so this lists the occupied slots in the order the view
    // reports them.
    std::vector<int> slots() const {
        std::vector<int> ids;
        for (ge::Touch* t : view->getAllTouches()) ids.push_back(t->getId());
        return ids;
    }

    FakeGLView* view = nullptr;
    std::shared_ptr<host::GLContext> context;
    std::vector<intptr_t> liveIds;
};

// One policy with its expected results: the scales, the viewport in frame pixels and the design
// size after the policy has adjusted it.
struct PolicyCase {
    int policy;
    float scaleX, scaleY;
    float vx, vy, vw, vh;
    float designW, designH;
};

TEST_F(GLViewTest, policiesGiveScalesViewportAndDesignSizeOnA1136By640Frame) {
    // The axis scales are 1136/960 = 1.18333 and 640/640 = 1. Policy 2 takes the smaller and
    // centres 960 pixels: (1136 - 960) / 2 = 88. Policy 1 takes the larger, so 640 grows to 757.33
    // and y is (640 - 757.33) / 2 = -58.67. Policy 3 keeps the height scale and widens the design
    // to 1136. Policy 4 keeps the width scale and rounds the height 540.85 up to 541, which gives
    // 640.18 pixels. Policies 0 and 5 scale each axis separately.
    const PolicyCase cases[] = {
        {2, 1.0f, 1.0f, 88, 0, 960, 640, 960, 640},
        {1, 1136.0f / 960, 1136.0f / 960, 0, -58.6667f, 1136, 757.333f, 960, 640},
        {3, 1.0f, 1.0f, 0, 0, 1136, 640, 1136, 640},
        {4, 1136.0f / 960, 1136.0f / 960, 0, -0.0917f, 1136, 640.183f, 960, 541},
        {0, 1136.0f / 960, 1.0f, 0, 0, 1136, 640, 960, 640},
        {5, 1136.0f / 960, 1.0f, 0, 0, 1136, 640, 960, 640},
    };
    for (const PolicyCase& c : cases) {
        // Setting the frame size also resets the design size to it, so no row starts from the
        // design size adjusted by the row before.
        view->setFrameSize(1136, 640);
        view->setDesignResolutionSize(960, 640, c.policy);
        SCOPED_TRACE(c.policy);
        EXPECT_EQ(view->getResolutionPolicy(), c.policy);
        EXPECT_NEAR(view->getScaleX(), c.scaleX, 1e-5);
        EXPECT_NEAR(view->getScaleY(), c.scaleY, 1e-5);
        const ge::Rect& vp = view->getViewPortRect();
        EXPECT_NEAR(vp.origin.x, c.vx, 1e-2);
        EXPECT_NEAR(vp.origin.y, c.vy, 1e-2);
        EXPECT_NEAR(vp.size.width, c.vw, 1e-2);
        EXPECT_NEAR(vp.size.height, c.vh, 1e-2);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, c.designW);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, c.designH);
    }
}

TEST_F(GLViewTest, visibleAreaIsCroppedOnlyWithNoBorder) {
    view->setDesignResolutionSize(960, 640, 2);
    EXPECT_FLOAT_EQ(view->getVisibleSize().width, 960);
    EXPECT_FLOAT_EQ(view->getVisibleSize().height, 640);
    EXPECT_FLOAT_EQ(view->getVisibleOrigin().x, 0);
    EXPECT_FLOAT_EQ(view->getVisibleOrigin().y, 0);

    view->setDesignResolutionSize(960, 640, 1);
    EXPECT_NEAR(view->getVisibleSize().width, 960, 1e-3);
    // The frame shows 640 / 1.18333 = 540.845 of the 640 design units, and half of the hidden
    // remainder, 49.577, lies below the visible origin.
    EXPECT_NEAR(view->getVisibleSize().height, 540.845, 1e-2);
    EXPECT_NEAR(view->getVisibleOrigin().x, 0, 1e-3);
    EXPECT_NEAR(view->getVisibleOrigin().y, 49.577, 1e-2);
    const ge::Rect rect = view->getVisibleRect();
    EXPECT_NEAR(rect.origin.y, 49.577, 1e-2);
    EXPECT_NEAR(rect.size.height, 540.845, 1e-2);
}

TEST_F(GLViewTest, theDirectorWindowFollowsTheDesignSizeOfItsView) {
    ge::Director::getInstance()->setOpenGLView(view);
    // The view must already belong to the director for the new size to reach it. Policy 3 widens
    // the design from 960 to 1136, and the window reports the adjusted width.
    view->setDesignResolutionSize(960, 640, 3);
    EXPECT_FLOAT_EQ(ge::Director::getInstance()->getWinSize().width, 1136);
    EXPECT_FLOAT_EQ(ge::Director::getInstance()->getWinSize().height, 640);
}

TEST_F(GLViewTest, zeroDesignSizeIsIgnoredAndNegativeOrFrameless) {
    view->setDesignResolutionSize(960, 640, 2);
    ge::Director::getInstance()->setOpenGLView(view);
    // A zero in either dimension returns before anything is stored, so even the policy stays at 2.
    view->setDesignResolutionSize(0, 500, 1);
    view->setDesignResolutionSize(500, 0, 1);
    EXPECT_EQ(view->getResolutionPolicy(), 2);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 960);

    // Stored, but the computation stops: scales, viewport and the window stay.
    view->setDesignResolutionSize(-100, 640, 1);
    EXPECT_EQ(view->getResolutionPolicy(), 1);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, -100);
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(view->getViewPortRect().origin.x, 88);
    EXPECT_FLOAT_EQ(ge::Director::getInstance()->getWinSize().width, 960);

    // A 0x0 frame stops the computation in the same way: the policy is stored, but the scale stays
    // 1 and the viewport empty.
    FakeGLView* frameless = FakeGLView::create(0, 0);
    frameless->setDesignResolutionSize(960, 640, 1);
    EXPECT_EQ(frameless->getResolutionPolicy(), 1);
    EXPECT_FLOAT_EQ(frameless->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(frameless->getViewPortRect().size.width, 0);
}

TEST_F(GLViewTest, viewportAndScissorInPointsReachGLThroughThePolicy) {
    ASSERT_TRUE(makeContext());
    view->setDesignResolutionSize(960, 640, 1);
    view->setViewPortInPoints(0, 0, 960, 640);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0], 0);
    // -58.67 and 757.33 are cut toward zero on their way to GL's integers; rounding down would
    // give -59.
    EXPECT_EQ(vp[1], -58);
    EXPECT_EQ(vp[2], 1136);
    EXPECT_EQ(vp[3], 757);

    view->setScissorInPoints(100, 50, 200, 100);
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(box[0], 118);  // 100 * 1.18333
    EXPECT_EQ(box[1], 0);    // 50 * 1.18333 - 58.67
    // 200 * 1.18333 is 236.67, cut to 236.
    EXPECT_EQ(box[2], 236);
    EXPECT_EQ(box[3], 118);
    // The rectangle is computed back from GL's integer box, so the truncation remains: x returns
    // as 118 / 1.18333 = 99.72, not 100, and y as 58.67 / 1.18333 = 49.58, not 50.
    const ge::Rect back = view->getScissorRect();
    EXPECT_NEAR(back.origin.x, 118 / view->getScaleX(), 1e-3);
    EXPECT_NEAR(back.origin.y, (0 + 58.6667) / view->getScaleY(), 1e-2);
    EXPECT_NEAR(back.size.width, 236 / view->getScaleX(), 1e-3);

    EXPECT_FALSE(view->isScissorEnabled());
    glEnable(GL_SCISSOR_TEST);
    EXPECT_TRUE(view->isScissorEnabled());
    glDisable(GL_SCISSOR_TEST);
}

TEST_F(GLViewTest, contextAttributesStartAt565AndAreCopied) {
    ge::GLContextAttrs attrs = ge::GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 5);
    EXPECT_EQ(attrs.greenBits, 6);
    EXPECT_EQ(attrs.blueBits, 5);
    EXPECT_EQ(attrs.alphaBits, 0);
    EXPECT_EQ(attrs.depthBits, 16);
    EXPECT_EQ(attrs.stencilBits, 0);
    ge::GLContextAttrs wide = {8, 8, 8, 8, 24, 8};
    ge::GLView::setGLContextAttrs(wide);
    wide.redBits = 1;  // a copy was kept
    attrs = ge::GLView::getGLContextAttrs();
    EXPECT_EQ(attrs.redBits, 8);
    EXPECT_EQ(attrs.stencilBits, 8);
}

TEST_F(GLViewTest, baseAnswersOfTheFrameAndScale) {
    // The base view refuses a content scale, and its factor stays 1.
    EXPECT_FALSE(view->setContentScaleFactor(2.0f));
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 1.0f);
    EXPECT_EQ(view->getRetinaFactor(), 1);
    EXPECT_FALSE(view->isRetinaDisplay());
    EXPECT_FALSE(view->windowShouldClose());
    EXPECT_EQ(view->getEAGLView(), nullptr);
    view->setFrameSize(320, 200);
    // A new frame size also becomes the design size until a policy is applied.
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 320);
    view->setViewName("hall");
    EXPECT_EQ(view->getViewName(), "hall");
}

TEST_F(GLViewTest, touchPixelsBecomeDesignPointsOffTheViewport) {
    view->setDesignResolutionSize(960, 640, 2);  // viewport origin (88, 0), scale 1
    begin(7, 100, 30);
    ASSERT_EQ(view->getAllTouches().size(), 1u);
    ge::Touch* touch = view->getAllTouches()[0];
    EXPECT_EQ(touch->getId(), 0);
    // (100 - 88) / 1 = 12: the viewport's origin is subtracted before dividing by the scale.
    EXPECT_FLOAT_EQ(touch->getLocationInView().x, 12);
    EXPECT_FLOAT_EQ(touch->getLocationInView().y, 30);

    intptr_t id = 7;
    float x = 188, y = 40;
    view->handleTouchesMove(1, &id, &x, &y);
    EXPECT_FLOAT_EQ(touch->getLocationInView().x, 100);
    // The move gives (188 - 88) / 1 = 100. The point before it becomes the previous location,
    // while the start location stays where the touch began.
    EXPECT_FLOAT_EQ(touch->getPreviousLocationInView().x, 12);
    EXPECT_FLOAT_EQ(touch->getStartLocationInView().x, 12);
}

TEST_F(GLViewTest, aSecondBeganForALiveIdKeepsItsSlot) {
    begin(1, 10, 10);
    begin(2, 20, 20);
    intptr_t id = 1;
    float x = 99, y = 99;
    // Goes straight to the handler, because begin() would list id 1 in liveIds a second time.
    view->handleTouchesBegin(1, &id, &x, &y);
    EXPECT_EQ(slots(), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(view->getAllTouches()[0]->getLocationInView().x, 10);
}

TEST_F(GLViewTest, freedSlotsAreReusedLowestFirstAndListedInSlotOrder) {
    begin(10, 0, 0);
    begin(11, 0, 0);
    begin(12, 0, 0);
    end(11);
    end(10);
    EXPECT_EQ(slots(), (std::vector<int>{2}));
    // Ids 10 and 11 left slots 0 and 1 free, so 13 takes 0 and 14 takes 1, although slot 1 was
    // freed first.
    begin(13, 0, 0);
    begin(14, 0, 0);
    EXPECT_EQ(slots(), (std::vector<int>{0, 1, 2}));
    end(13);
    end(14);
    begin(15, 0, 0);
    // Slot 1 was freed last, yet 15 gets slot 0: the lowest free slot wins, not the most recent
    // one.
    EXPECT_EQ(slots(), (std::vector<int>{0, 2}));
}

TEST_F(GLViewTest, aSixteenthTouchIsIgnoredUpToItsEnd) {
    // Ids 100 to 114 fill all 15 slots, with id 100 in slot 0.
    for (intptr_t id = 100; id < 115; ++id) begin(id, 0, 0);
    ASSERT_EQ(view->getAllTouches().size(), 15u);
    begin(115, 5, 5);
    EXPECT_EQ(view->getAllTouches().size(), 15u);
    end(115);  // unknown: nothing freed
    EXPECT_EQ(view->getAllTouches().size(), 15u);
    end(100);
    EXPECT_EQ(view->getAllTouches().size(), 14u);
    begin(116, 0, 0);
    // The new touch lands in the slot that id 100 gave up.
    EXPECT_EQ(view->getAllTouches()[0]->getId(), 0);
}

TEST_F(GLViewTest, movesAndEndsForUnknownIdsChangeNothing) {
    begin(1, 10, 10);
    intptr_t id = 99;
    float x = 50, y = 50;
    view->handleTouchesMove(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);
    view->handleTouchesCancel(1, &id, &x, &y);
    ASSERT_EQ(view->getAllTouches().size(), 1u);
    EXPECT_FLOAT_EQ(view->getAllTouches()[0]->getLocationInView().x, 10);
    // A count of zero reads none of the arrays, and a null id array adds no touch.
    view->handleTouchesBegin(0, &id, &x, &y);
    view->handleTouchesBegin(1, nullptr, &x, &y);
    EXPECT_EQ(view->getAllTouches().size(), 1u);
}

TEST_F(GLViewTest, endedTouchesAreReleasedUnlessRetained) {
    begin(1, 0, 0);
    ge::Touch* touch = view->getAllTouches()[0];
    touch->retain();  // as a listener that keeps it would
    // One reference belongs to the touch table and one to this test. Ending the touch gives back
    // only the table's, so the pointer stays valid until the release below.
    EXPECT_EQ(touch->getReferenceCount(), 2u);
    end(1);
    EXPECT_TRUE(view->getAllTouches().empty());
    EXPECT_EQ(touch->getReferenceCount(), 1u);
    touch->release();
}

} // namespace
