// Views, windows and controllers: hierarchy, responder chain, layout passes, animations,
// first responder, and the root-view lookup.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "platform/host/RootViewLookup.h"
#include "platform/host/RunLoop.h"
#include "platform/host/ViewController.h"
#include "platform/host/Window.h"

using host::Rect;
using host::RunLoop;
using host::View;
using host::ViewController;
using host::Window;

namespace {

// Adds no setup of its own; the tests below use the fixture under this name so that they are
// grouped as one suite.
class ViewTest : public HostFixture {};

// A view that counts the calls it gets from the layout pass and from window changes. The counters
// start at zero and are never reset, so the tests compare running totals.
class CountingView : public View {
    HOST_DECLARE_CLASS(CountingView, View)
public:
    explicit CountingView(const Rect& r = Rect()) : View(r) {}
    // Keeps the size seen at the latest call, so a test that resizes twice before a pass can tell
    // which size was laid out.
    void layoutSubviews() override {
        ++layouts;
        lastSize = bounds().size;
    }
    void didMoveToWindow() override { ++windowMoves; }
    // Can be switched by a test at run time, to have a view refuse first responder after it has
    // already held it.
    bool canBecomeFirstResponder() override { return acceptsFirst; }
    int layouts = 0;
    int windowMoves = 0;
    bool acceptsFirst = true;
    host::Size lastSize;
};

// Adds a third level below View, so the kind checks have to climb through CountingView to reach
// View and Responder.
class GECustomUITextField : public CountingView {
    HOST_DECLARE_CLASS(GECustomUITextField, CountingView)
};

TEST_F(ViewTest, classNamesAnswerIsKindOfUpTheChain) {
    auto field = std::make_shared<GECustomUITextField>();
    EXPECT_STREQ(field->className(), "GECustomUITextField");
    EXPECT_TRUE(field->isKindOf("GECustomUITextField"));
    EXPECT_TRUE(field->isKindOf("View"));
    EXPECT_TRUE(field->isKindOf("Responder"));
    // Differs from the real name only in its first letters: the whole name has to match.
    EXPECT_FALSE(field->isKindOf("UICustomUITextField"));
    // The chain is followed upwards only; a plain View is not one of its subclasses.
    EXPECT_FALSE(View::create()->isKindOf("CountingView"));
}

TEST_F(ViewTest, subviewsKeepOrderAndMoveBetweenSuperviews) {
    auto a = View::create(), b = View::create(), c = View::create();
    auto child = View::create();
    a->addSubview(b);
    a->addSubview(c);
    // Index 1 puts the child between the two views already there: b, child, c.
    a->insertSubview(child, 1);
    ASSERT_EQ(a->subviews().size(), 3u);
    EXPECT_EQ(a->subviews()[1], child);
    // No removal from a comes first: adding to b must itself take the child out of its old
    // superview, leaving a with b and c.
    b->addSubview(child);
    EXPECT_EQ(a->subviews().size(), 2u);
    EXPECT_EQ(child->superview(), b.get());
    EXPECT_TRUE(child->isDescendantOf(a.get()));
    child->addSubview(a);  // a cycle is refused
    EXPECT_EQ(a->superview(), nullptr);
    child->removeFromSuperview();
    EXPECT_TRUE(b->subviews().empty());
    EXPECT_EQ(child->superview(), nullptr);
}

TEST_F(ViewTest, contentScaleDefaultsToTheScreenScaleAndReachesTheLayer) {
    // Set before the view is created, since the view is expected to start from this value.
    host::Environment::current().scale = 3.0;
    auto v = View::create(Rect(0, 0, 10, 20));
    EXPECT_DOUBLE_EQ(v->contentScaleFactor(), 3.0);
    v->setContentScaleFactor(2.0);
    EXPECT_DOUBLE_EQ(v->layer()->contentsScale(), 2.0);
    // Layer bounds stay in points: the scale of 2 does not turn 10 x 20 into 20 x 40.
    EXPECT_EQ(v->layer()->bounds(), Rect(0, 0, 10, 20));
    v->setFrame(Rect(5, 5, 30, 40));
    // Only the size of the frame reaches the bounds; the origin (5, 5) is a position in the
    // superview.
    EXPECT_EQ(v->bounds(), Rect(0, 0, 30, 40));
    EXPECT_EQ(v->layer()->bounds(), Rect(0, 0, 30, 40));
}

TEST_F(ViewTest, layoutRunsOnTheNextPassAfterShowingResizingOrAsking) {
    auto window = Window::create(Rect(0, 0, 568, 320));
    auto view = std::make_shared<CountingView>(Rect(0, 0, 100, 100));
    window->addSubview(view);
    // Joining a window is reported at once, even while that window is hidden.
    EXPECT_EQ(view->windowMoves, 1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->layouts, 0) << "a hidden window lays nothing out";
    window->makeKeyAndVisible();
    EXPECT_EQ(view->layouts, 0) << "never inside the call";
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->layouts, 1);
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->layouts, 1) << "no change, no layout";

    view->setFrame(Rect(0, 0, 200, 50));
    view->setFrame(Rect(0, 0, 300, 60));
    EXPECT_EQ(view->layouts, 1);
    // Exactly one frame, so the count of 2 shows that a single pass covered both resizes; the size
    // kept is the later one, 300 x 60.
    RunLoop::main().runFrames(1);
    EXPECT_EQ(view->layouts, 2) << "changes of one pass are laid out once";
    EXPECT_EQ(view->lastSize, (host::Size{300, 60}));

    view->setNeedsLayout();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(view->layouts, 3);
    view->setBounds(Rect(0, 0, 10, 10));
    // Lays out inside the call, without the run loop, because the new bounds have left the view
    // needing layout.
    view->layoutIfNeeded();
    EXPECT_EQ(view->layouts, 4);
}

TEST_F(ViewTest, nextResponderIsTheControllerForItsRootViewElseTheSuperview) {
    auto window = Window::create(Rect(0, 0, 568, 320));
    auto controller = std::make_shared<ViewController>();
    auto root = View::create(Rect(0, 0, 568, 320));
    auto inner = View::create();
    controller->setView(root);
    root->addSubview(inner);
    window->setRootViewController(controller);
    // The window is also root's superview here, yet the controller comes first. The whole chain is
    // inner, root, controller, window.
    EXPECT_EQ(root->nextResponder(), controller.get());
    EXPECT_EQ(inner->nextResponder(), root.get());
    EXPECT_EQ(controller->nextResponder(), window.get());
    // Nothing in this test adds root to the window; setting the root view controller does it.
    EXPECT_EQ(window->subviews().front(), root);
    EXPECT_EQ(root->frame(), window->bounds());
}

TEST_F(ViewTest, oneFirstResponderPerWindow) {
    auto w1 = Window::create(Rect(0, 0, 100, 100));
    auto w2 = Window::create(Rect(0, 0, 100, 100));
    auto a = std::make_shared<CountingView>(), b = std::make_shared<CountingView>();
    auto c = std::make_shared<CountingView>(), loose = std::make_shared<CountingView>();
    w1->addSubview(a);
    w1->addSubview(b);
    w2->addSubview(c);
    EXPECT_FALSE(loose->becomeFirstResponder()) << "not in a window";
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(c->becomeFirstResponder());
    EXPECT_TRUE(a->isFirstResponder()) << "another window has its own";
    // Taking the role within one window takes it from a, with no explicit resign.
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_TRUE(b->isFirstResponder());
    a->acceptsFirst = false;
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_TRUE(b->resignFirstResponder());
    // Resigning leaves the window with no first responder; the role does not go back to a.
    EXPECT_EQ(w1->firstResponder(), nullptr);
    EXPECT_TRUE(c->isFirstResponder());
    // A view leaving its window must give up the role, or w2 would still point at a view outside
    // it.
    c->removeFromSuperview();
    EXPECT_EQ(w2->firstResponder(), nullptr);
}

TEST_F(ViewTest, hitTestFindsTheTopmostInteractiveViewAndPointsConvert) {
    auto window = Window::create(Rect(0, 0, 568, 320));
    auto panel = View::create(Rect(100, 50, 200, 100));
    auto button = View::create(Rect(10, 10, 50, 20));
    auto cover = View::create(Rect(0, 0, 30, 30));
    window->addSubview(panel);
    panel->addSubview(button);
    panel->addSubview(cover);
    EXPECT_EQ(window->hitTest({115, 65}), nullptr) << "a hidden window takes no touches";
    window->makeKeyAndVisible();
    // In window coordinates the button covers x 110 to 160, y 60 to 80, and the cover x 100 to
    // 130, y 50 to 80. Both hold (115, 65), and the cover, added later, lies on top.
    EXPECT_EQ(window->hitTest({115, 65}), cover.get());
    EXPECT_EQ(window->hitTest({150, 70}), button.get());
    cover->setUserInteractionEnabled(false);
    // A view with interaction off is passed over, and the search goes on to the sibling beneath
    // it.
    EXPECT_EQ(window->hitTest({115, 65}), button.get());
    EXPECT_EQ(window->hitTest({250, 140}), panel.get());
    EXPECT_EQ(window->hitTest({10, 10}), window.get());
    // A null view stands for window coordinates: 150 - 100 - 10 = 40 and 70 - 50 - 10 = 10.
    EXPECT_EQ(button->convertPointFromView({150, 70}, nullptr), (host::Point{40, 10}));
    EXPECT_EQ(button->convertPointToView({0, 0}, window.get()), (host::Point{110, 60}));
    // Siblings convert through the panel they share; the cover sits at its origin, so only the
    // button's own offset remains.
    EXPECT_EQ(button->convertPointToView({0, 0}, cover.get()), (host::Point{10, 10}));
}

class RecordingAnimationDelegate : public host::AnimationDelegate {
public:
    void animationDidStop(const std::string& id, bool finished) override {
        stopped.push_back(id);
        // One unfinished animation turns this false for good.
        allFinished = allFinished && finished;
    }
    std::vector<std::string> stopped;
    bool allFinished = true;
};

TEST_F(ViewTest, animatedFrameChangesApplyAtCommitAndTheDelegateHearsTheEnd) {
    auto v = View::create(Rect(0, 0, 320, 568));
    // Handed over by address, so it has to live until the animation has reported its end, which
    // the last advance below brings about.
    RecordingAnimationDelegate delegate;
    View::beginAnimations("slide");
    View::setAnimationDuration(0.25);
    View::setAnimationBeginsFromCurrentState(true);
    View::setAnimationDelegate(&delegate);
    v->setFrame(Rect(0, -100, 320, 568));
    EXPECT_EQ(v->frame(), Rect(0, 0, 320, 568)) << "waits for the commit";
    View::commitAnimations();
    // The frame takes its final value at the commit, before any time has passed; only the delegate
    // waits for the duration.
    EXPECT_EQ(v->frame(), Rect(0, -100, 320, 568));
    EXPECT_DOUBLE_EQ(View::lastCommittedAnimationDuration(), 0.25);
    EXPECT_TRUE(View::lastCommittedAnimationBeganFromCurrentState());
    RunLoop::main().advance(0.2);
    EXPECT_TRUE(delegate.stopped.empty());
    // 0.2 + 0.05 reaches the duration of 0.25, so the stop is reported on this step and not on the
    // one before.
    RunLoop::main().advance(0.05);
    EXPECT_EQ(delegate.stopped, (std::vector<std::string>{"slide"}));
}

TEST_F(ViewTest, rootViewLookup) {
    using host::RootViewLookup;
    EXPECT_EQ(RootViewLookup::rootView().view, nullptr);
    EXPECT_EQ(RootViewLookup::rootView().error, "Could not find a root view.");
    EXPECT_EQ(RootViewLookup::rootViewController().error, "Could not find a root view controller.");

    // Controller view as the window's first subview.
    auto main = Window::create(Rect(0, 0, 568, 320));
    auto controller = std::make_shared<ViewController>();
    auto glView = View::create(Rect(0, 0, 568, 320));
    controller->setView(glView);
    // Added as a plain subview, without setting a root view controller, so the controller can only
    // be found by way of its view.
    main->addSubview(glView);
    main->makeKeyAndVisible();
    EXPECT_EQ(RootViewLookup::rootView().view, glView.get());
    EXPECT_EQ(RootViewLookup::rootViewController().controller, controller.get());

    // A key window above the normal level: the first normal-level window is used.
    auto alert = Window::create(Rect(0, 0, 568, 320));
    alert->setWindowLevel(host::kWindowLevelAlert);
    alert->makeKeyAndVisible();
    // The alert is now the key window, but its level rules it out, so the lookup falls back to
    // main.
    EXPECT_EQ(RootViewLookup::window(), main.get());
    EXPECT_EQ(RootViewLookup::rootView().view, glView.get());

    // First subview without a controller: the root view controller's view.
    auto plain = View::create();
    // Pushes glView out of first place, so the first subview no longer leads to a controller.
    main->insertSubview(plain, 0);
    auto rootController = std::make_shared<ViewController>();
    auto rootView = View::create();
    rootController->setView(rootView);
    main->setRootViewController(rootController);  // goes in front of plain
    plain->removeFromSuperview();
    // Puts plain first again. With rootView in front, the lookup could succeed through the first
    // subview and the fallback would not be exercised.
    main->insertSubview(plain, 0);
    EXPECT_EQ(RootViewLookup::rootView().view, rootView.get());

    // Only windows above the normal level: failure.
    main.reset();
    plain.reset();
    // The alert window still exists but does not count, and main is gone once its reference is
    // dropped, so the lookup gives the same error as with no windows.
    EXPECT_EQ(RootViewLookup::rootView().view, nullptr);
    EXPECT_EQ(RootViewLookup::rootView().error, "Could not find a root view.");
}

} // namespace
