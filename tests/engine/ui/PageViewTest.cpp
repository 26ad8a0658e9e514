// PageView: the strip of pages and its arrangement, drags clamped at the first and last page,
// the release that turns, springs back or bounces, the 0.2 s automatic scroll and the turned
// event, touches that began on a child, the page list's bad input, and cloning.
// Time runs only through scheduler updates, so every step is exact. On a real Mesa context:
// pages outside the view are clipped away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "engine/base/FakeScriptEngine.h"
#include "engine/ui/StencilTargetSupport.h"
#include "engine/ui/WidgetTestSupport.h"
#include "ui/UIPageView.h"

using namespace getest;

namespace {

using Code = ge::EventTouch::EventCode;
using ge::Size;
using ge::Vec2;
using ge::ui::Layout;
using ge::ui::PageView;
using Toward = ge::ui::PageView::TouchDirection;

// Drives a PageView with simulated fingers and scheduler updates, and checks where its pages stand
// and which events it sends. A test calls makeView, which arranges the pages side by side and
// connects the listeners, then drags, and then calls step to run the automatic scroll. The
// listeners write to `turned`, `lastSender` and `editorEvents`, while settle finishes a scroll and
// clears the counts before the part under test. The last fixture draws real pixels to check the
// clipping. Positions reached through touches are compared within the small tolerance below.
constexpr float kSlack = 0.01f;

// Holds the view under test and what its listeners recorded. makeView resets the turn count and
// the editor events, but not `heard`, so a test that loops over button events clears that itself.
class PageViewTest : public WidgetSceneTestBase {
protected:
    // A 400 x 300 view at the world origin with `count` pages, arranged.
    PageView* makeView(int count = 3) {
        turned = 0;
        editorEvents.clear();
        view = place(PageView::create(), scene, 0, 0, 400, 300);
        for (int i = 0; i < count; ++i) {
            Layout* page = Layout::create();
            page->setName("p" + std::to_string(i));
            view->addPage(page);
        }
        view->addEventListener([this](ge::Ref* sender, PageView::EventType e) {
            lastSender = sender;
            EXPECT_EQ(e, PageView::EventType::PAGE_TURNED);
            turned++;
        });
        // Both listeners are connected, as a turn is reported to each of them. On the editor side
        // it arrives as the number 0.
        view->addGESEventListener([this](ge::Ref*, int e) { editorEvents.push_back(e); });
        // Arranges the pages now, so that page i starts at x = 400 * i before the first touch.
        view->doLayout();
        return view;
    }
    // Touches pass through view coordinates, which leaves a few thousandths of a point.
    void expectXs(const std::vector<float>& expected) const {
        ASSERT_EQ(view->getPages().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(view->getPage(static_cast<int64_t>(i))->getPosition().x, expected[i], kSlack) << "page " << i;
        }
    }
    float x(int64_t page) const { return view->getPage(page)->getPosition().x; }
    static void step(float dt) { director()->getScheduler()->update(dt); }
    // Lets an automatic scroll run to its end and forgets the events it fired.
    void settle() {
        // The automatic scroll lasts 0.2 s, about four steps of 0.05. The limit of 20 steps ends
        // the loop even if a scroll never finishes, so a failure cannot hang the test.
        for (int i = 0; i < 20 && view->isScrollAnimating(); ++i) step(0.05f);
        turned = 0;
        editorEvents.clear();
    }
    // One finger on the view: down at x = 200, one move by dx, up there.
    void drag(float dx, bool lift = true) {
        // With `lift` false the finger stays down, which lets a test check the dragged strip
        // before the release sets off the scroll.
        finger(Code::kBegan, 200, 150);
        finger(Code::kMoved, 200 + dx, 150);
        if (lift) finger(Code::kEnded, 200 + dx, 150);
    }

    PageView* view = nullptr;
    ge::Ref* lastSender = nullptr;
    int turned = 0;
    std::vector<int> editorEvents;
};

TEST_F(PageViewTest, aDragPastHalfTheWidthTurnsThePageIn200ms) {
    makeView();
    expectXs({0, 400, 800});
    for (Layout* page : view->getPages()) EXPECT_EQ(page->getContentSize(), Size(400, 300));

    drag(-250, false);
    expectXs({-250, 150, 550});
    finger(Code::kEnded, -50, 150);
    EXPECT_EQ(view->getCurPageIndex(), 1);
    EXPECT_TRUE(view->isScrollAnimating());
    // Page 1 stands at x = 150 and has to reach 0, so 150 points to the left remain.
    EXPECT_NEAR(view->getScrollRemaining(), -150, kSlack);
    // The speed is the distance over the time, 150 / 0.2 = 750. Dividing by 0.2 also makes the
    // position error five times larger, hence the wider tolerance.
    EXPECT_NEAR(view->getScrollSpeed(), 750, kSlack * 5);
    EXPECT_EQ(view->getScrollToward(), Toward::LEFT);

    // Half the time covers half the distance: 750 * 0.1 = 75, which takes page 0 from -250 to
    // -325. No event may come before the scroll is complete.
    step(0.1f);
    expectXs({-325, 75, 475});
    EXPECT_EQ(turned, 0);
    step(0.1f);
    expectXs({-400, 0, 400});
    EXPECT_FALSE(view->isScrollAnimating());
    EXPECT_EQ(turned, 1);
    EXPECT_EQ(lastSender, view);
    EXPECT_EQ(editorEvents, (std::vector<int>{0}));
    // A further update after the end must not report the same turn again.
    step(0.1f);
    EXPECT_EQ(turned, 1);
}

TEST_F(PageViewTest, releaseTurnsSpringsBackOrBouncesByThresholdAndPlace) {
    struct Case {
        const char* name;
        int startPage;
        float customThreshold;  // negative: half the width
        float dx;
        float draggedX;  // of the start page, before the release
        int endPage;
        int events;  // a bounce done by moving the strip alone fires none
    };
    // Half the width is 200, so 250 and 220 turn while 100 springs back. A clamped drag leaves the
    // page at 0, short of that threshold, so the release settles on the same page and still fires.
    // A threshold of 0 is met even at 0, and with no page after the last one the strip bounces
    // without an event.
    const Case cases[] = {
        {"turnNext", 0, -1, -250, -250, 1, 1},
        {"springBack", 0, -1, -100, -100, 0, 1},
        {"turnPrevious", 1, -1, 220, 220, 0, 1},
        {"lastPageLeftIsClamped", 2, -1, -100, 0, 2, 1},
        {"firstPageRightIsClamped", 0, -1, 100, 0, 0, 1},
        {"lastPagePastThresholdIsClamped", 2, -1, -300, 0, 2, 1},
        {"customThresholdTurns", 0, 50, -60, -60, 1, 1},
        {"customThresholdSpringsBack", 0, 50, -40, -40, 0, 1},
        {"zeroThresholdOnTheLastPageBouncesSilently", 2, 0, -100, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeView();
        if (c.customThreshold >= 0) view->setCustomScrollThreshold(c.customThreshold);
        // Brings the start page into view through a normal scroll. settle then drops the event
        // this caused, so the count below belongs to the drag alone.
        view->scrollToPage(c.startPage);
        settle();
        drag(c.dx, false);
        EXPECT_NEAR(x(c.startPage), c.draggedX, kSlack);
        finger(Code::kEnded, 200 + c.dx, 150);
        EXPECT_EQ(view->getCurPageIndex(), c.endPage);
        // Two steps of 0.1 make up the full scroll time, so whichever way the release went the
        // strip is at rest afterwards.
        step(0.1f);
        step(0.1f);
        EXPECT_NEAR(x(c.endPage), 0, kSlack);
        EXPECT_EQ(turned, c.events);
        view->removeFromParent();
    }
}

TEST_F(PageViewTest, leavingTheCustomThresholdResetsItToHalfTheWidthAtTheNextRelease) {
    makeView();
    view->setCustomScrollThreshold(50);
    EXPECT_TRUE(view->isUsingCustomScrollThreshold());
    // 60 is beyond the custom 50 but far below half the width, so this turn shows that the custom
    // value is in use.
    drag(-60);
    settle();
    EXPECT_EQ(view->getCurPageIndex(), 1);
    EXPECT_FLOAT_EQ(view->getCustomScrollThreshold(), 50);

    view->setUsingCustomScrollThreshold(false);
    EXPECT_FLOAT_EQ(view->getCustomScrollThreshold(), 50);  // only the release resets it
    // The same 60 points no longer turn the page, because this release first puts the threshold
    // back to 400 / 2 = 200. The view springs back to page 1.
    drag(-60);
    EXPECT_FLOAT_EQ(view->getCustomScrollThreshold(), 200);
    settle();
    EXPECT_EQ(view->getCurPageIndex(), 1);
}

TEST_F(PageViewTest, aPressOnAChildStaysOnItWithinFivePointsAndDragsThePagesBeyond) {
    struct Case {
        float travel;
        bool highlightedAfterMove;
        float pageX;
        std::vector<std::string> heard;
    };
    // Travel of 4 either way leaves the touch with the button, which ends with a click. At -6 the
    // view takes over, the button hears 3 without a click, and the page moves by the full 6. The
    // last case goes left because a drag to the right is clamped on the first page.
    const Case cases[] = {
        {4, true, 0, {"b:0", "b:1", "b:2", "b:click"}},
        {-4, true, 0, {"b:0", "b:1", "b:2", "b:click"}},
        {-6, false, -6, {"b:0", "b:1", "b:3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.travel);
        makeView();
        // The button covers 100 to 180 on both axes, so the press at (140, 140) hits its centre
        // and stays on it for every travel used.
        ge::ui::Widget* button = place(ge::ui::Widget::create(), view->getPage(0), 100, 100, 80, 80);
        button->setName("b");
        button->setTouchEnabled(true);
        listen(button);
        // `heard` belongs to the fixture and would otherwise carry the events of the previous case
        // into this comparison.
        heard.clear();

        finger(Code::kBegan, 140, 140);
        finger(Code::kMoved, 140 + c.travel, 140);
        EXPECT_EQ(button->isHighlighted(), c.highlightedAfterMove);
        EXPECT_NEAR(x(0), c.pageX, kSlack);
        finger(Code::kEnded, 140 + c.travel, 140);
        EXPECT_EQ(heard, c.heard);
        // The release settles the strip, so the spring back reports a turn as well.
        step(0.2f);
        EXPECT_NEAR(x(0), 0, kSlack);
        EXPECT_EQ(turned, 1);
        view->removeFromParent();
    }
}

TEST_F(PageViewTest, scrollToTheCurrentPageFiresOnTheNextFrameAndBadIndexesAreIgnored) {
    makeView();
    // The distance is 0, yet the scroll counts as running until the next update, which ends it and
    // reports the turn.
    view->scrollToPage(0);
    EXPECT_TRUE(view->isScrollAnimating());
    EXPECT_FLOAT_EQ(view->getScrollRemaining(), 0);
    step(1.0f / 60);
    EXPECT_EQ(turned, 1);
    EXPECT_FALSE(view->isScrollAnimating());

    // With three pages the valid indices are 0 to 2, so 3 is the first one past the end.
    for (int64_t bad : {int64_t{-1}, int64_t{3}, int64_t{100}}) {
        view->scrollToPage(bad);
        EXPECT_FALSE(view->isScrollAnimating()) << bad;
        EXPECT_EQ(view->getCurPageIndex(), 0) << bad;
        EXPECT_EQ(view->getPage(bad), nullptr) << bad;
    }
    // Scrolling right: page 1 of three, seen from page 2.
    view->scrollToPage(2);
    settle();
    // With page 2 in view, page 1 stands at -400, so the strip has to move 400 to the right to
    // show it.
    view->scrollToPage(1);
    EXPECT_EQ(view->getScrollToward(), Toward::RIGHT);
    EXPECT_FLOAT_EQ(view->getScrollRemaining(), 400);
    step(0.2f);
    expectXs({-400, 0, 400});
}

TEST_F(PageViewTest, pageListIgnoresBadInputAndRearrangesOnlyWhenItChanged) {
    makeView(0);
    Layout* a = Layout::create();
    Layout* b = Layout::create();
    Layout* c = Layout::create();
    view->addPage(nullptr);
    view->insertPage(nullptr, 0);
    // A negative index is refused, while one past the end appends.
    view->insertPage(a, -1);
    EXPECT_TRUE(view->getPages().empty());
    view->insertPage(a, 5);  // past the end appends
    view->insertPage(b, 0);
    view->addPage(a);  // already a page
    view->insertPage(b, 1);
    // Traced: a, then b in front gives {b, a}. The repeated a and b are ignored, and c at 1 gives
    // {b, c, a}.
    view->insertPage(c, 1);
    EXPECT_EQ(view->getPages().size(), 3u);
    EXPECT_EQ(view->getPage(0), b);
    EXPECT_EQ(view->getPage(1), c);
    EXPECT_EQ(view->getPage(2), a);
    EXPECT_EQ(view->getChildrenCount(), 3u);
    EXPECT_TRUE(view->isLayoutDirty());

    ge::ui::Widget* w = ge::ui::Widget::create();
    view->addWidgetToPage(nullptr, 0, true);
    view->addWidgetToPage(w, -1, true);
    view->addWidgetToPage(w, 3, false);  // past the end without forceCreate: dropped
    EXPECT_EQ(w->getParent(), nullptr);
    EXPECT_EQ(view->getPages().size(), 3u);
    view->addWidgetToPage(w, 1, false);
    EXPECT_EQ(w->getParent(), c);
    ge::ui::Widget* w2 = ge::ui::Widget::create();
    // With forceCreate an index far past the end adds a single page behind the last one. Index 7
    // on three pages therefore creates page 3, with no empty pages between.
    view->addWidgetToPage(w2, 7, true);
    ASSERT_EQ(view->getPages().size(), 4u);
    EXPECT_EQ(w2->getParent(), view->getPage(3));
    EXPECT_EQ(view->getPage(3)->getContentSize(), Size(400, 300));

    view->scrollToPage(3);
    settle();
    view->removePage(nullptr);
    view->removePageAtIndex(-1);
    view->removePageAtIndex(4);
    EXPECT_EQ(view->getPages().size(), 4u);
    Layout* last = view->getPage(3);
    view->removePageAtIndex(3);  // the current, last page
    EXPECT_EQ(last->getParent(), nullptr);
    // Removing a page does not touch the current index, so for now it points past the end. The
    // next arrangement brings it back to the new last page, 2.
    EXPECT_EQ(view->getCurPageIndex(), 3);
    view->doLayout();
    EXPECT_EQ(view->getCurPageIndex(), 2);
    // Page 2 is current and stands at 0, so the earlier pages lie one and two widths to its left.
    expectXs({-800, -400, 0});

    view->removeAllPages();
    EXPECT_TRUE(view->getPages().empty());
    EXPECT_EQ(view->getChildrenCount(), 0u);
    // Removing all pages clears the dirty flag, so no arrangement is pending and the index keeps
    // its old value until a page is added.
    EXPECT_FALSE(view->isLayoutDirty());
    EXPECT_EQ(view->getCurPageIndex(), 2);  // until the next arrangement
    view->addPage(Layout::create());
    view->doLayout();
    EXPECT_EQ(view->getCurPageIndex(), 0);
    // With no pages nothing moves and nothing settles.
    view->removeAllPages();
    drag(-250);
    EXPECT_FALSE(view->isScrollAnimating());
}

TEST_F(PageViewTest, aPageTheTreeRefusesIsNotKept) {
    makeView(2);
    Layout* holder = place(Layout::create(), scene, 0, 0, 400, 300);
    // Keeps the view alive while it has no parent. Once it is under `holder`, that layout is an
    // ancestor and adding it as a page would close a loop in the tree.
    view->retain();
    view->removeFromParent();
    holder->addChild(view);
    view->release();
    Layout* elsewhere = place(Layout::create(), scene, 0, 0, 10, 10);
    struct Case {
        const char* name;
        Layout* page;
    };
    for (const Case& c : {Case{"the view itself", view}, Case{"its ancestor", holder}, Case{"held elsewhere", elsewhere}}) {
        // A refused page must keep its parent and its reference count, otherwise the failed call
        // would have moved or leaked it.
        const uint32_t refs = c.page->getReferenceCount();
        ge::Node* parent = c.page->getParent();
        view->addPage(c.page);
        view->insertPage(c.page, 0);
        EXPECT_EQ(view->getPages().size(), 2u) << c.name;
        EXPECT_EQ(view->getChildrenCount(), 2u) << c.name;
        EXPECT_EQ(c.page->getParent(), parent) << c.name;
        EXPECT_EQ(c.page->getReferenceCount(), refs) << c.name;
    }
    EXPECT_EQ(view->getPage(0)->getName(), "p0");

    // A view outside any tree refuses itself as well.
    PageView* lone = PageView::create();
    // This view has no parent, so the refusal has to come from comparing the page with the view
    // itself.
    const uint32_t refs = lone->getReferenceCount();
    lone->addPage(lone);
    lone->insertPage(lone, 0);
    EXPECT_TRUE(lone->getPages().empty());
    EXPECT_EQ(lone->getReferenceCount(), refs);
}

TEST_F(PageViewTest, aDragBeforeTheNextArrangementClampsAgainstTheRemovedLastPage) {
    makeView();
    // Drops the references that create() left in the pool, so from here the pages live only
    // through the tree and the view.
    ge::PoolManager::getInstance()->getCurrentPool()->clear();
    view->removePageAtIndex(2);  // freed but for the view's own hold
    // The flag must still be set, as an arrangement before the drag would replace the strip's ends
    // and the removed page would no longer be used.
    ASSERT_TRUE(view->isLayoutDirty());
    drag(-250, false);
    // The strip still ends where the removed page ended (x 800 + 400), so it moved the whole way.
    expectXs({-250, 150});
}

TEST_F(PageViewTest, isAClippingLayoutOfFixedTypeRegisteredByName) {
    makeView();
    EXPECT_EQ(view->getDescription(), "PageView");
    EXPECT_TRUE(view->isTouchEnabled());
    EXPECT_TRUE(view->isClippingEnabled());
    EXPECT_EQ(view->getClippingType(), Layout::ClippingType::STENCIL);
    EXPECT_NE(view->getStencilNode(), nullptr);
    // The view places its pages itself, so a request for another layout type is ignored and there
    // is no layout manager to make.
    view->setLayoutType(Layout::Type::HORIZONTAL);
    EXPECT_EQ(view->getLayoutType(), Layout::Type::ABSOLUTE);
    EXPECT_EQ(view->makeLayoutManager(), nullptr);

    ge::Ref* made = ge::ObjectFactory::getInstance()->createObject("PageView");
    ASSERT_NE(dynamic_cast<PageView*>(made), nullptr);
    EXPECT_TRUE(static_cast<PageView*>(made)->isClippingEnabled());
}

TEST_F(PageViewTest, aCloneHasCopiesOfThePagesAndTheSameThresholdAndListeners) {
    makeView(2);
    // A child on page 1 shows that cloning goes below the pages and copies their contents as well.
    view->getPage(1)->addChild(ge::ui::Widget::create());
    // Setting a threshold also switches the custom mode on, and the clone must take over both the
    // value and the mode.
    view->setCustomScrollThreshold(80);
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getPages().size(), 2u);
    EXPECT_EQ(copy->getChildrenCount(), 2u);
    EXPECT_NE(copy->getPage(0), view->getPage(0));
    EXPECT_EQ(copy->getPage(1)->getName(), "p1");
    EXPECT_EQ(copy->getPage(1)->getChildrenCount(), 1u);
    EXPECT_TRUE(copy->isUsingCustomScrollThreshold());
    EXPECT_FLOAT_EQ(copy->getCustomScrollThreshold(), 80);

    // Joining the running scene gets the clone's update scheduled, without which the scroll below
    // would not advance.
    scene->addChild(copy);
    copy->doLayout();
    copy->scrollToPage(0);
    step(0.1f);
    // The scroll ran on the copy, yet the original's listener filled this vector, so the clone
    // carries the same callback.
    EXPECT_EQ(editorEvents, (std::vector<int>{0}));
}

TEST_F(PageViewTest, aScriptTakingOverTheEnterLeavesTheViewUnscheduledAndItsLayoutAsItWas) {
    // With 1 the script reports the enter event as handled and the native enter is skipped. With 0
    // the native part runs as usual.
    for (const int handled : {1, 0}) {
        SCOPED_TRACE(handled);
        getest::InstalledEngine engine(2);
        engine->sendEventResult = handled;
        int pageTurns = 0;
        PageView* pages = PageView::create();
        pages->setContentSize(Size(400, 300));
        pages->addPage(Layout::create());
        pages->addPage(Layout::create());
        pages->addEventListener([&pageTurns](ge::Ref*, PageView::EventType) { pageTurns++; });
        // Clears the dirty flag before the enter, so that the flag found afterwards shows whether
        // the native enter ran.
        pages->doLayout();
        pages->onEnter();
        ASSERT_FALSE(engine->events.empty());
        EXPECT_EQ(engine->events[0].nativeObject, pages);
        EXPECT_EQ(engine->events[0].value, ge::kNodeOnEnter);
        EXPECT_EQ(pages->isRunning(), !handled);
        EXPECT_EQ(pages->isLayoutDirty(), !handled);
        // Only an update scheduled by the enter runs the scroll.
        director()->getScheduler()->resumeTarget(pages);
        pages->scrollToPage(1);
        // 0.25 s is longer than the 0.2 s scroll, so one update is enough to finish it if the view
        // is scheduled at all.
        step(0.25f);
        EXPECT_EQ(pageTurns, handled ? 0 : 1);
        // Balances the enter only where it took place. The unschedule after it runs in both cases,
        // so the next round starts without an update left over.
        if (!handled) pages->onExit();
        director()->getScheduler()->unscheduleUpdate(pages);
    }
}

using PageViewClippingTest = StencilTargetTest;

TEST_F(PageViewClippingTest, pagesOutsideTheViewAreNotDrawn) {
    ge::Node* root = ge::Node::create();
    PageView* view = PageView::create();
    view->setContentSize(Size(8, 8));
    view->setPosition(Vec2(4, 4));  // pixels 4-11
    root->addChild(view);
    // Each page is as wide as the view, so the blue one fills pixels 4 to 11 and the red one would
    // start at 12.
    for (const ge::Color3B& colour : {ge::Color3B(0, 0, 255), ge::Color3B(255, 0, 0)}) {
        Layout* page = Layout::create();
        page->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        page->setBackGroundColor(colour);
        view->addPage(page);
    }
    drawFrame(root);
    // Pixel 13 lies within the red page's place beside the view, so finding nothing there proves
    // the clipping. Pixel 11 is the last one inside.
    expectPixels({{{5, 5}, kBlue}, {{11, 11}, kBlue}, {{13, 6}, kNone}, {{2, 2}, kNone}});

    view->scrollToPage(1);
    // The update is called directly with the full scroll time, as this test does not run the
    // scheduler.
    view->update(0.2f);
    drawFrame(root);
    // The blue page has moved 8 to the left and now spans pixels -4 to 3, so the empty pixel at x
    // = 2 shows that the left side is clipped as well.
    expectPixels({{{5, 5}, kRed}, {{11, 11}, kRed}, {{2, 6}, kNone}, {{13, 6}, kNone}});
}

} // namespace
