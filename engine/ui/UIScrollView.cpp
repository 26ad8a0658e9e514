// ge::ui::ScrollView: the scroll steps with their edge limits, own and child touches, inertia and
// commanded auto scrolls, jumps and the bounce back. Main thread only.
// Sections: Sizes; Scroll steps; Touches; Auto scroll; Commands; Bounce back; Events; Children and
// layout; Cloning.
#include "ui/UIScrollView.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/ObjectFactory.h"
#include "base/Touch.h"

namespace ge {
namespace ui {

namespace {
// Editor-file readers make scroll views by class name.
const ObjectFactory::TypeInfo scrollViewTypeInfoForFactory("ScrollView", &ScrollView::createInstance);

// The order and tag under which initRenderer adds the container as a protected child of the view.
constexpr int32_t kScrollViewInnerContainerZ = 1;
constexpr int32_t kScrollViewInnerContainerTag = 1;
// Speeds here are in points per second and the acceleration in points per second squared. At the
// cap of 1000 an inertia slide takes 1 second to stop and covers at most 500 points (1000 * 1 -
// 1000 / 2).
constexpr float kScrollViewInertiaMaxSpeed = 1000.0f;
constexpr float kScrollViewInertiaAcceleration = -1000.0f;
// A press must have lasted longer than this, in seconds, to leave inertia behind. The test also
// keeps finishSlide from dividing by a zero slideTime.
constexpr float kScrollViewMinInertiaSlideTime = 0.016f;
// The bounce speed is the gap divided by this time, so a bounce takes about 0.2 seconds whether
// the gap is wide or narrow.
constexpr float kScrollViewBounceTime = 0.2f;

const Vec2 kScrollViewUp(0.0f, 1.0f);
const Vec2 kScrollViewDown(0.0f, -1.0f);
const Vec2 kScrollViewLeft(-1.0f, 0.0f);
const Vec2 kScrollViewRight(1.0f, 0.0f);

// A zero vector has no direction, and dividing by its length would give NaN coordinates that would
// then spread into the container's position. Callers get the zero vector instead, which makes
// their steps zero.
Vec2 scrollViewNormalized(const Vec2& v) {
    const float length = v.length();
    return length > 0.0f ? Vec2(v.x / length, v.y / length) : Vec2::ZERO;
}
} // namespace

ScrollView* ScrollView::create() {
    // A failed allocation gives null and not an exception. A view whose init fails has not been
    // autoreleased yet, so it is deleted directly. On success the caller gets an autoreleased view
    // and must retain it to keep it.
    auto* view = new (std::nothrow) ScrollView();
    if (!view) return nullptr;
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

Ref* ScrollView::createInstance() { return create(); }

// The inner container exists from construction, so that a scroll view made without init (a
// script's new) still has one to forward to.
ScrollView::ScrollView() {
    setTouchEnabled(true);
    innerContainer = Layout::create();
}

ScrollView::~ScrollView() = default;

std::string ScrollView::getDescription() const { return "ScrollView"; }

void ScrollView::initRenderer() {
    Layout::initRenderer();
    // A container that is already parented here is left alone, so a repeated call does not add it
    // twice. It goes in as a protected child because this class's addChild forwards to the
    // container, which would make the container its own child.
    if (!innerContainer || innerContainer->getParent() == this) return;
    innerContainer->setColor(Color3B(255, 255, 255));
    innerContainer->setOpacity(255);
    innerContainer->setCascadeColorEnabled(true);
    innerContainer->setCascadeOpacityEnabled(true);
    addProtectedChild(innerContainer, kScrollViewInnerContainerZ, kScrollViewInnerContainerTag);
}

bool ScrollView::init() {
    if (!Layout::init() || !innerContainer) return false;
    setClippingEnabled(true);
    // The container takes no touches of its own, so a press on bare content is handled by the
    // view's touch methods.
    innerContainer->setTouchEnabled(false);
    return true;
}

void ScrollView::onEnter() {
    // Auto scrolls, bounces and the timing of a press all advance in update, so without this call
    // a started scroll would never move.
    Layout::onEnter();
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    // The auto scroll steps before the bounce. When it stops past an edge, stopAutoScroll sets
    // bouncing, and the bounce takes its first step in this same frame. slideTime grows for the
    // whole press, including the time a finger rests without moving.
    if (autoScrolling) stepAutoScroll(dt);
    if (bouncing) stepBounce(dt);
    if (pressed) slideTime += dt;
}

// [SECTION] Sizes

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    const float w = contentSize.width;
    const float h = contentSize.height;
    // The plain boundaries are where the content's edges rest. The bounce boundaries are how far
    // an edge may be pulled into the view, a third of its size. In a view 300 high the content's
    // top may sink to 200 and its bottom may rise to 100 before scrolling stops.
    topBoundary = h;
    rightBoundary = w;
    bounceTopBoundary = h - h / 3.0f;
    bounceBottomBoundary = h / 3.0f;
    bounceLeftBoundary = w / 3.0f;
    bounceRightBoundary = w - w / 3.0f;
    if (!innerContainer) return;
    const Size& inner = innerContainer->getContentSize();
    // The container grows to cover the view but is not shrunk here. The scroll arithmetic relies
    // on it being at least as large as the view, so that a gap cannot open at two opposite edges
    // at once.
    innerContainer->setContentSize(Size(std::max(inner.width, w), std::max(inner.height, h)));
}

// A view made by its constructor alone (scripts' new) has no container before init.
const Size& ScrollView::getInnerContainerSize() const {
    return innerContainer ? innerContainer->getContentSize() : Size::ZERO;
}

void ScrollView::setInnerContainerSize(const Size& size) {
    const float w = contentSize.width;
    const float h = contentSize.height;
    // A copy is needed: the old size is subtracted below, after setContentSize has changed the
    // container's own.
    const Size before = innerContainer->getContentSize();
    // A request smaller than the view is raised to the view's size. With the comparison written
    // this way round, a NaN size also falls back to the view's.
    const float newWidth = size.width >= w ? size.width : w;
    const float newHeight = size.height >= h ? size.height : h;
    innerContainer->setContentSize(Size(newWidth, newHeight));

    // Keep what was shown: the top stays at the top, the right end at the right.
    switch (direction) {
        // With the anchor at the bottom, growth pushes the top edge up, so the container moves
        // down by the same amount. Growing from 300 to 500 gives a step of -200: the bottom goes
        // from 0 to -200 and the top stays at 300. The step passes through the usual limits and
        // sends SCROLLING.
        case Direction::VERTICAL: scrollInnerContainerBy(0.0f, before.height - newHeight); break;
        case Direction::HORIZONTAL:
            // The right edge is read after the resize, so growth normally leaves the left end in
            // place, while shrinking may pull the right edge inside the view. In a view 300 wide
            // with left at -200, going from 500 to 400 puts the right edge at 200. The step of 100
            // brings it back to 300.
            if (innerContainer->getRightBoundary() <= w) scrollInnerContainerBy(before.width - newWidth, 0.0f);
            break;
        case Direction::BOTH: {
            const float dx = innerContainer->getRightBoundary() <= w ? before.width - newWidth : 0.0f;
            scrollInnerContainerBy(dx, before.height - newHeight);
            break;
        }
        default: break;
    }

    const Vec2& anchor = innerContainer->getAnchorPoint();
    // The step above obeys the bounce limits when bouncing is on, which allow gaps at the edges,
    // so remaining gaps are closed here by setting the position directly. The anchor terms turn a
    // wanted edge into a position: the left edge lies at 0 when x is anchor.x times the width.
    if (innerContainer->getLeftBoundary() > 0.0f) {
        innerContainer->setPosition(Vec2(anchor.x * newWidth, innerContainer->getPosition().y));
    }
    // The right edge lies (1 - anchor.x) * newWidth beyond the position. With anchor 0, a view 300
    // wide and content 400 wide, x becomes -100.
    if (innerContainer->getRightBoundary() < w) {
        innerContainer->setPosition(Vec2(w - (1.0f - anchor.x) * newWidth, innerContainer->getPosition().y));
    }
    if (innerContainer->getPosition().y > 0.0f) {
        innerContainer->setPosition(Vec2(innerContainer->getPosition().x, anchor.y * newHeight));
    }
    if (innerContainer->getTopBoundary() < h) {
        innerContainer->setPosition(Vec2(innerContainer->getPosition().x, h - (1.0f - anchor.y) * newHeight));
    }
}

// [SECTION] Scroll steps

bool ScrollView::scrollInnerContainerBy(float dx, float dy) {
    // SCROLLING goes out before the container moves, so a listener that reads the position sees
    // the one before this step. It is sent even when the limits then cut the step to nothing. The
    // result is false when a limit was reached, which is what ends an auto scroll.
    dispatchScrollEvent(EventType::SCROLLING);
    switch (direction) {
        case Direction::VERTICAL: return scrollVerticalBy(dy);
        case Direction::HORIZONTAL: return scrollHorizontalBy(dx);
        case Direction::BOTH: return scrollBothBy(dx, dy);
        default: return true;
    }
}

bool ScrollView::scrollVerticalBy(float dy) {
    const float limitBottom = bounceEnabled ? bounceBottomBoundary : bottomBoundary;
    const float limitTop = bounceEnabled ? bounceTopBoundary : topBoundary;
    float real = dy;
    bool ok = true;
    const float bottom = innerContainer->getBottomBoundary();
    // Moving up raises the container's bottom edge towards limitBottom. A step that would reach or
    // pass the limit is cut to end on it: with the bottom at 90, the limit at 100 and dy 30, real
    // becomes 10.
    if (bottom + dy >= limitBottom) {
        real = limitBottom - bottom;
        dispatchScrollEvent(EventType::SCROLL_TO_BOTTOM);
        ok = false;
    }
    const float top = innerContainer->getTopBoundary();
    if (top + dy <= limitTop) {
        real = limitTop - top;
        dispatchScrollEvent(EventType::SCROLL_TO_TOP);
        ok = false;
    }
    moveInnerContainer(0.0f, real);
    return ok;
}

bool ScrollView::scrollHorizontalBy(float dx) {
    const float limitLeft = bounceEnabled ? bounceLeftBoundary : leftBoundary;
    const float limitRight = bounceEnabled ? bounceRightBoundary : rightBoundary;
    float real = dx;
    bool ok = true;
    const float right = innerContainer->getRightBoundary();
    // Moving left brings the container's right edge towards limitRight, and moving right brings
    // its left edge towards limitLeft. With the right edge at 310, the limit at 300 and dx -25,
    // real becomes -10.
    if (right + dx <= limitRight) {
        real = limitRight - right;
        dispatchScrollEvent(EventType::SCROLL_TO_RIGHT);
        ok = false;
    }
    const float left = innerContainer->getLeftBoundary();
    if (left + dx >= limitLeft) {
        real = limitLeft - left;
        dispatchScrollEvent(EventType::SCROLL_TO_LEFT);
        ok = false;
    }
    moveInnerContainer(real, 0.0f);
    return ok;
}

bool ScrollView::scrollBothBy(float dx, float dy) {
    const float limitLeft = bounceEnabled ? bounceLeftBoundary : leftBoundary;
    const float limitRight = bounceEnabled ? bounceRightBoundary : rightBoundary;
    const float limitBottom = bounceEnabled ? bounceBottomBoundary : bottomBoundary;
    const float limitTop = bounceEnabled ? bounceTopBoundary : topBoundary;
    bool ok = true;
    // Each axis is tested against the one edge its sign moves towards, and a zero component skips
    // its axis. Either axis reaching its limit makes the result false, but the other component
    // still moves in full, so a diagonal drag slides along an edge.
    if (dx > 0.0f) {
        const float left = innerContainer->getLeftBoundary();
        if (left + dx >= limitLeft) {
            dx = limitLeft - left;
            dispatchScrollEvent(EventType::SCROLL_TO_LEFT);
            ok = false;
        }
    } else if (dx < 0.0f) {
        const float right = innerContainer->getRightBoundary();
        if (right + dx <= limitRight) {
            dx = limitRight - right;
            dispatchScrollEvent(EventType::SCROLL_TO_RIGHT);
            ok = false;
        }
    }
    if (dy > 0.0f) {
        const float bottom = innerContainer->getBottomBoundary();
        if (bottom + dy >= limitBottom) {
            dy = limitBottom - bottom;
            dispatchScrollEvent(EventType::SCROLL_TO_BOTTOM);
            ok = false;
        }
    } else if (dy < 0.0f) {
        const float top = innerContainer->getTopBoundary();
        if (top + dy <= limitTop) {
            dy = limitTop - top;
            dispatchScrollEvent(EventType::SCROLL_TO_TOP);
            ok = false;
        }
    }
    moveInnerContainer(dx, dy);
    return ok;
}

void ScrollView::moveInnerContainer(float dx, float dy) {
    // The target is stored first and the container is then set from it, so the stored position and
    // the container agree after each step.
    lastContainerPosition = innerContainer->getPosition() + Vec2(dx, dy);
    innerContainer->setPosition(lastContainerPosition);
}

// [SECTION] Touches

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    const bool claimed = Layout::onTouchBegan(touch, event);
    // The press counts as this view's own only when the base handler has marked it as a hit and no
    // child press is being followed. Otherwise interceptTouchEvent has already started the press.
    if (!followsChildTouch && hitted) handlePress(touch);
    return claimed;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    if (!followsChildTouch) handleMove(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    // A touch followed through a child was released in interceptTouchEvent, and releasing it here
    // as well would run finishSlide twice. The flag is cleared only after this test, so the next
    // press starts afresh.
    if (!followsChildTouch) handleRelease(touch);
    followsChildTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    // A cancelled touch ends like a lifted one: it can still start a bounce or an inertia slide,
    // and a container pulled past an edge does not stay there.
    if (!followsChildTouch) handleRelease(touch);
    followsChildTouch = false;
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!sender || !touch) return;
    const Vec2 location = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            // From here on the view's own handlers leave this touch alone, even if it reaches them
            // too. Without the flag, each move would scroll twice.
            followsChildTouch = true;
            // finishSlide measures the slide from this point to touchEndPosition, so both must be
            // stored in the view's own fields and not just in the child's.
            touchBeganPosition = location;
            handlePress(touch);
            break;
        case TouchEventType::MOVED: {
            // The distance is measured from where the child was first touched, not from the last
            // event. Once past the threshold, handleMove applies the latest finger step alone, so
            // the content does not jump to catch up with the travel before it.
            const float travelled = sender->getTouchBeganPosition().distance(location);
            touchMovePosition = location;
            // A finger that stays close leaves the child pressed and the content still.
            if (travelled > childTouchCancelDistance) {
                sender->setHighlighted(false);
                handleMove(touch);
            }
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            // Must come before handleRelease, which reads it to work out the inertia.
            touchEndPosition = location;
            handleRelease(touch);
            // A swallowing child keeps the touch from this view's own handlers, which would clear it.
            if (sender->isSwallowTouches()) followsChildTouch = false;
            break;
    }
}

void ScrollView::handlePress(Touch*) {
    // The auto scroll is ended by hand and not through stopAutoScroll, because that would start a
    // bounce under the finger. A bounce in progress is dropped too; an edge left exposed is looked
    // at again on release.
    autoScrolling = false;
    autoScrollElapsed = 0;
    autoScrollSpeed = 0;
    stopBounce();
    slideTime = 0;
    pressed = true;
}

void ScrollView::handleMove(Touch* touch) {
    // Both points are converted to the view's own space before subtracting, so the content follows
    // the finger even when the view is scaled or rotated.
    const Vec2 delta = convertToNodeSpace(touch->getLocation()) - convertToNodeSpace(touch->getPreviousLocation());
    switch (direction) {
        case Direction::VERTICAL: scrollInnerContainerBy(0.0f, delta.y); break;
        case Direction::HORIZONTAL: scrollInnerContainerBy(delta.x, 0.0f); break;
        case Direction::BOTH: scrollInnerContainerBy(delta.x, delta.y); break;
        default: break;
    }
}

void ScrollView::handleRelease(Touch*) {
    finishSlide();
    pressed = false;
}

void ScrollView::finishSlide() {
    // A container past its edge must come back first, so a bounce replaces inertia. Without one,
    // the slide needs inertia enabled and a press longer than the minimum time.
    if (startBounceIfNeeded()) return;
    if (!inertiaScrollEnabled || !(slideTime > kScrollViewMinInertiaSlideTime)) return;
    const Vec2 end = convertToNodeSpace(touchEndPosition);
    const Vec2 begin = convertToNodeSpace(touchBeganPosition);
    float distance = 0;
    Vec2 dir;
    switch (direction) {
        case Direction::VERTICAL:
            distance = end.y - begin.y;
            dir = distance < 0 ? kScrollViewDown : kScrollViewUp;
            break;
        case Direction::HORIZONTAL:
            distance = end.x - begin.x;
            dir = distance < 0 ? kScrollViewLeft : kScrollViewRight;
            break;
        case Direction::BOTH: {
            const Vec2 travel = end - begin;
            distance = travel.length();
            dir = scrollViewNormalized(travel);
            break;
        }
        default: break;
    }
    // The average over the whole press, not the speed at release.
    const double speed = std::min(std::fabs(static_cast<double>(distance)) / static_cast<double>(slideTime),
                                  static_cast<double>(kScrollViewInertiaMaxSpeed));
    startAutoScroll(dir, static_cast<float>(speed), true, kScrollViewInertiaAcceleration);
    slideTime = 0;
}

// [SECTION] Auto scroll

void ScrollView::startAutoScroll(const Vec2& dir, float speed, bool attenuated, float acceleration) {
    // The direction is a unit or zero vector and the speed a length along it, so stepAutoScroll
    // can multiply the two. The elapsed time restarts because the attenuated speed is computed
    // from the start of the scroll, not from the frame before.
    autoScrollElapsed = 0;
    autoScrollDirection = dir;
    autoScrollAttenuated = attenuated;
    autoScrollSpeed = speed;
    autoScrollAcceleration = acceleration;
    autoScrolling = true;
}

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float time, bool attenuated) {
    // No time to travel (or a time that is not a number): arrive at once rather than divide by it.
    if (!(time > 0.0f)) {
        autoScrolling = false;
        autoScrollElapsed = 0;
        autoScrollSpeed = 0;
        jumpInnerContainerTo(destination);
        return;
    }
    autoScrollDestination = destination;
    // The destination is a position for the container, and the travel is a straight line from
    // where it stands now.
    const Vec2 travel = destination - innerContainer->getPosition();
    const float length = travel.length();
    float speed = 0;
    float acceleration = kScrollViewInertiaAcceleration;
    if (attenuated) {
        // The speed reaches zero after exactly `time`, `length` points further.
        acceleration = -(2.0f * length) / (time * time);
        speed = 2.0f * length / time;
        autoScrollChecksDestination = false;
    } else {
        speed = length / time;
        autoScrollChecksDestination = true;
    }
    startAutoScroll(scrollViewNormalized(travel), speed, attenuated, acceleration);
}

void ScrollView::stopAutoScroll() {
    autoScrolling = false;
    autoScrollElapsed = 0;
    autoScrollSpeed = 0;
    // A scroll may end with the container pulled past an edge, and this sends it back. Code that
    // must not start a bounce, such as handlePress, resets the fields itself.
    startBounceIfNeeded();
}

void ScrollView::stepAutoScroll(float dt) {
    const float before = autoScrollElapsed;
    autoScrollElapsed = before + dt;
    const Vec2& dir = autoScrollDirection;
    if (autoScrollAttenuated) {
        // The speed at the end of this frame decides whether to go on; at zero or below the scroll
        // ends before moving, so the slide cannot turn back on itself.
        const float speedNow = autoScrollSpeed + autoScrollAcceleration * (before + dt);
        if (speedNow <= 0.0f) {
            stopAutoScroll();
            return;
        }
        // Uniformly accelerated motion over the frame.
        const float step = (autoScrollSpeed + autoScrollAcceleration * (2.0f * before + dt) * 0.5f) * dt;
        if (!scrollInnerContainerBy(step * dir.x, step * dir.y)) stopAutoScroll();
    } else if (autoScrollChecksDestination) {
        float x = dir.x * dt * autoScrollSpeed;
        float y = dir.y * dt * autoScrollSpeed;
        // The step is shortened before it is moved, and both results are taken before either is
        // tested. The last, shortened step is therefore still applied before the scroll stops.
        const bool notThere = clipToAutoScrollDestination(&x, &y);
        const bool notCut = scrollInnerContainerBy(x, y);
        if (!notThere || !notCut) stopAutoScroll();
    } else {
        if (!scrollInnerContainerBy(dir.x * dt * autoScrollSpeed, dir.y * dt * autoScrollSpeed)) stopAutoScroll();
    }
}

// Cuts a step that would reach or pass the destination and returns false on arrival. It compares
// the container's left and bottom edges with a destination given as a position, and the two match
// when the anchor is the lower left corner. With bottom at -95, destination -100 and a step of
// -10, the step becomes -5.
bool ScrollView::clipToAutoScrollDestination(float* x, float* y) {
    const float left = innerContainer->getLeftBoundary();
    const float bottom = innerContainer->getBottomBoundary();
    const Vec2& dest = autoScrollDestination;
    const auto clipX = [&](bool towardsPlus) {
        if (towardsPlus ? left + *x >= dest.x : left + *x <= dest.x) {
            *x = dest.x - left;
            return false;
        }
        return true;
    };
    const auto clipY = [&](bool upwards) {
        if (upwards ? bottom + *y >= dest.y : bottom + *y <= dest.y) {
            *y = dest.y - bottom;
            return false;
        }
        return true;
    };
    switch (direction) {
        case Direction::VERTICAL: return clipY(autoScrollDirection.y > 0.0f);
        case Direction::HORIZONTAL: return clipX(autoScrollDirection.x > 0.0f);
        case Direction::BOTH: {
            bool ok = true;
            // An axis with no movement is skipped. In a purely vertical scroll the left edge
            // already equals the destination, so testing it would report arrival in the first
            // frame and stop the other axis.
            if (*x != 0.0f && !clipX(*x > 0.0f)) ok = false;
            if (*y != 0.0f && !clipY(*y > 0.0f)) ok = false;
            return ok;
        }
        default: return true;
    }
}

void ScrollView::jumpInnerContainerTo(const Vec2& destination) {
    const float w = contentSize.width;
    const float h = contentSize.height;
    const Size& inner = innerContainer->getContentSize();
    float x = destination.x;
    float y = destination.y;
    // A destination at or below zero on a scrolling axis is held at or above the view's size minus
    // the container's, so the far edge is not pulled into the view. With a view 100 high, content
    // 300 high and y at -250, the result is -200. Positive values are applied as given.
    if ((direction == Direction::VERTICAL || direction == Direction::BOTH) && destination.y <= 0.0f) {
        y = std::max(destination.y, h - inner.height);
    }
    if ((direction == Direction::HORIZONTAL || direction == Direction::BOTH) && destination.x <= 0.0f) {
        x = std::max(destination.x, w - inner.width);
    }
    innerContainer->setPosition(Vec2(x, y));
}

// [SECTION] Commands

void ScrollView::scrollToBottom(float time, bool attenuated) {
    // The axis that is not commanded keeps its current position. A y of 0 shows the bottom of the
    // content, since the container's lower edge then meets the view's.
    startAutoScrollToDestination(Vec2(innerContainer->getPosition().x, 0.0f), time, attenuated);
}

void ScrollView::scrollToTop(float time, bool attenuated) {
    startAutoScrollToDestination(
        Vec2(innerContainer->getPosition().x, contentSize.height - innerContainer->getContentSize().height), time,
        attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated) {
    startAutoScrollToDestination(Vec2(0.0f, innerContainer->getPosition().y), time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated) {
    startAutoScrollToDestination(
        Vec2(contentSize.width - innerContainer->getContentSize().width, innerContainer->getPosition().y), time,
        attenuated);
}

void ScrollView::scrollToTopLeft(float time, bool attenuated) {
    // The corner commands do nothing unless the view scrolls both ways, because the step would
    // otherwise drop one of the axes.
    if (!scrollsBoth()) return;
    startAutoScrollToDestination(Vec2(0.0f, contentSize.height - innerContainer->getContentSize().height), time,
                                 attenuated);
}

void ScrollView::scrollToTopRight(float time, bool attenuated) {
    if (!scrollsBoth()) return;
    const Size& inner = innerContainer->getContentSize();
    startAutoScrollToDestination(Vec2(contentSize.width - inner.width, contentSize.height - inner.height), time,
                                 attenuated);
}

void ScrollView::scrollToBottomLeft(float time, bool attenuated) {
    if (!scrollsBoth()) return;
    startAutoScrollToDestination(Vec2::ZERO, time, attenuated);
}

void ScrollView::scrollToBottomRight(float time, bool attenuated) {
    if (!scrollsBoth()) return;
    startAutoScrollToDestination(Vec2(contentSize.width - innerContainer->getContentSize().width, 0.0f), time,
                                 attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
    const float h = contentSize.height;
    const float inner = innerContainer->getContentSize().height;
    // Percent counts down from the top: with a view of 100 and content of 300, 0 gives -200, 25
    // gives -150 and 100 gives 0, the bottom. Content as tall as the view gives 0 for any percent.
    startAutoScrollToDestination(
        Vec2(innerContainer->getPosition().x, (h - inner) + (inner - h) * percent / 100.0f), time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
    const float w = contentSize.width;
    const float inner = innerContainer->getContentSize().width;
    // Horizontally the percent counts from the left end, so the position falls as it rises: with a
    // view of 100 and content of 300, 0 gives 0 and 50 gives -100.
    startAutoScrollToDestination(Vec2(-(inner - w) * percent / 100.0f, innerContainer->getPosition().y), time,
                                 attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated) {
    if (!scrollsBoth()) return;
    const Size& inner = innerContainer->getContentSize();
    const float w = contentSize.width;
    const float h = contentSize.height;
    // Each axis follows its single-axis command, so (0, 0) is the top left corner and (100, 100)
    // the bottom right.
    startAutoScrollToDestination(
        Vec2(-(inner.width - w) * percent.x / 100.0f, (h - inner.height) + (inner.height - h) * percent.y / 100.0f),
        time, attenuated);
}

void ScrollView::jumpToBottom() { jumpInnerContainerTo(Vec2(innerContainer->getPosition().x, 0.0f)); }

void ScrollView::jumpToTop() {
    jumpInnerContainerTo(
        Vec2(innerContainer->getPosition().x, contentSize.height - innerContainer->getContentSize().height));
}

void ScrollView::jumpToLeft() { jumpInnerContainerTo(Vec2(0.0f, innerContainer->getPosition().y)); }

void ScrollView::jumpToRight() {
    jumpInnerContainerTo(
        Vec2(contentSize.width - innerContainer->getContentSize().width, innerContainer->getPosition().y));
}

void ScrollView::jumpToTopLeft() {
    if (!scrollsBoth()) return;
    jumpInnerContainerTo(Vec2(0.0f, contentSize.height - innerContainer->getContentSize().height));
}

void ScrollView::jumpToTopRight() {
    if (!scrollsBoth()) return;
    const Size& inner = innerContainer->getContentSize();
    jumpInnerContainerTo(Vec2(contentSize.width - inner.width, contentSize.height - inner.height));
}

void ScrollView::jumpToBottomLeft() {
    if (!scrollsBoth()) return;
    jumpInnerContainerTo(Vec2::ZERO);
}

void ScrollView::jumpToBottomRight() {
    if (!scrollsBoth()) return;
    jumpInnerContainerTo(Vec2(contentSize.width - innerContainer->getContentSize().width, 0.0f));
}

void ScrollView::jumpToPercentVertical(float percent) {
    const float h = contentSize.height;
    const float inner = innerContainer->getContentSize().height;
    jumpInnerContainerTo(Vec2(innerContainer->getPosition().x, (h - inner) + (inner - h) * percent / 100.0f));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    const float w = contentSize.width;
    const float inner = innerContainer->getContentSize().width;
    jumpInnerContainerTo(Vec2(-(inner - w) * percent / 100.0f, innerContainer->getPosition().y));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (!scrollsBoth()) return;
    const Size& inner = innerContainer->getContentSize();
    const float w = contentSize.width;
    const float h = contentSize.height;
    jumpInnerContainerTo(
        Vec2(-(inner.width - w) * percent.x / 100.0f, (h - inner.height) + (inner.height - h) * percent.y / 100.0f));
}

// [SECTION] Bounce back

bool ScrollView::startBounceIfNeeded() {
    if (!bounceEnabled) return false;
    // This also fills the four flags read below. With bouncing off or no gap to close it returns
    // false and leaves the bounce state as it is, so finishSlide can go on to inertia.
    if (!checkBounceEdges()) return false;
    const float w = contentSize.width;
    const float h = contentSize.height;
    const float left = innerContainer->getLeftBoundary();
    const float right = innerContainer->getRightBoundary();
    const float top = innerContainer->getTopBoundary();
    const float bottom = innerContainer->getBottomBoundary();
    Vec2 back;
    // Corners are tested before single edges, or a container off at two edges would come back
    // along one axis alone. In a view 100 high, top 80 and left 15 give back = (-15, 20): 25
    // points at a speed of 125 along (-0.6, 0.8).
    if (topBounceNeeded && leftBounceNeeded) {
        back = Vec2(0.0f, h) - Vec2(left, top);
    } else if (topBounceNeeded && rightBounceNeeded) {
        back = Vec2(w, h) - Vec2(right, top);
    } else if (bottomBounceNeeded && leftBounceNeeded) {
        back = Vec2::ZERO - Vec2(left, bottom);
    } else if (bottomBounceNeeded && rightBounceNeeded) {
        back = Vec2(w, 0.0f) - Vec2(right, bottom);
    } else if (topBounceNeeded) {
        back = Vec2(0.0f, h - top);
    } else if (bottomBounceNeeded) {
        back = Vec2(0.0f, -bottom);
    } else if (leftBounceNeeded) {
        back = Vec2(-left, 0.0f);
    } else if (rightBounceNeeded) {
        back = Vec2(w - right, 0.0f);
    }
    bounceSpeed = back.length() / kScrollViewBounceTime;
    bounceDirection = scrollViewNormalized(back);
    bouncing = true;
    return true;
}

bool ScrollView::checkBounceEdges() {
    // These tests use the resting boundaries, not the wider bounce ones, and are strict: a
    // container lying exactly on its edge needs no bounce. All four flags are set anew on each
    // call, and each gap found is reported to the listeners.
    bottomBounceNeeded = innerContainer->getBottomBoundary() > bottomBoundary;
    if (bottomBounceNeeded) dispatchScrollEvent(EventType::SCROLL_TO_BOTTOM);
    topBounceNeeded = innerContainer->getTopBoundary() < topBoundary;
    if (topBounceNeeded) dispatchScrollEvent(EventType::SCROLL_TO_TOP);
    rightBounceNeeded = innerContainer->getRightBoundary() < rightBoundary;
    if (rightBounceNeeded) dispatchScrollEvent(EventType::SCROLL_TO_RIGHT);
    leftBounceNeeded = innerContainer->getLeftBoundary() > leftBoundary;
    if (leftBounceNeeded) dispatchScrollEvent(EventType::SCROLL_TO_LEFT);
    return bottomBounceNeeded || topBounceNeeded || rightBounceNeeded || leftBounceNeeded;
}

void ScrollView::stopBounce() {
    bouncing = false;
    bounceSpeed = 0;
    leftBounceNeeded = topBounceNeeded = rightBounceNeeded = bottomBounceNeeded = false;
}

void ScrollView::stepBounce(float dt) {
    if (bounceSpeed <= 0.0f) {
        stopBounce();
        return;
    }
    // The step is linear and uses the direction and speed fixed at the start. False means that an
    // edge came to rest, which ends the bounce.
    if (!moveBouncingContainer(bounceDirection.x * dt * bounceSpeed, bounceDirection.y * dt * bounceSpeed)) {
        stopBounce();
    }
}

bool ScrollView::moveBouncingContainer(float dx, float dy) {
    bool ok = true;
    if (dx > 0.0f) {
        const float right = innerContainer->getRightBoundary();
        // The tests mirror those of scrolling: moving right here closes a gap at the right edge.
        // The step is cut so the container lands on the edge and does not pass it: with the right
        // edge at 390, the boundary at 400 and dx 15, dx becomes 10.
        if (right + dx >= rightBoundary) {
            dx = rightBoundary - right;
            dispatchScrollEvent(EventType::BOUNCE_RIGHT);
            ok = false;
        }
    } else if (dx < 0.0f) {
        const float left = innerContainer->getLeftBoundary();
        if (left + dx <= leftBoundary) {
            dx = leftBoundary - left;
            dispatchScrollEvent(EventType::BOUNCE_LEFT);
            ok = false;
        }
    }
    if (dy > 0.0f) {
        const float top = innerContainer->getTopBoundary();
        if (top + dy >= topBoundary) {
            dy = topBoundary - top;
            dispatchScrollEvent(EventType::BOUNCE_TOP);
            ok = false;
        }
    } else if (dy < 0.0f) {
        const float bottom = innerContainer->getBottomBoundary();
        if (bottom + dy <= bottomBoundary) {
            dy = bottomBoundary - bottom;
            dispatchScrollEvent(EventType::BOUNCE_BOTTOM);
            ok = false;
        }
    }
    // An empty step leaves the container untouched, but the result still says whether an edge was
    // reached, so the bounce can end.
    if (dx == 0.0f && dy == 0.0f) return ok;
    moveInnerContainer(dx, dy);
    return ok;
}

// [SECTION] Events

void ScrollView::dispatchScrollEvent(EventType type) {
    // A listener may take the view out of the tree.
    const RefPtr<Widget> keep(this);
    // Either callback may be empty. When both are set they hear of the same event, the second one
    // as a plain integer.
    if (eventCallback) eventCallback(this, type);
    if (gesEventCallback) gesEventCallback(this, static_cast<int>(type));
}

// [SECTION] Children and layout

void ScrollView::addChild(Node* child) {
    // The check comes first because the child's order and tag are read on the next line. The
    // qualified call bypasses overrides in derived classes, so an override that calls this version
    // is not entered again through it.
    if (!canAdoptChild(child)) return;
    ScrollView::addChild(child, child->getLocalZOrder(), child->getTag());
}

void ScrollView::addChild(Node* child, int32_t localZOrder) {
    if (!canAdoptChild(child)) return;
    ScrollView::addChild(child, localZOrder, child->getTag());
}

// Checked against the view as well as the container: until init parents the container, the
// view is no ancestor of it, and the view inside its own container would keep itself alive.
void ScrollView::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    if (!canAdoptChild(child)) return;
    innerContainer->addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int32_t localZOrder, const std::string& name) {
    if (!canAdoptChild(child)) return;
    innerContainer->addChild(child, localZOrder, name);
}

// Lookups, child lists and removals go to the container, so callers deal with the content they
// added and not with the container, which is a protected child of the view.
Node* ScrollView::getChildByTag(int32_t tag) const { return innerContainer->getChildByTag(tag); }

Node* ScrollView::getChildByName(const std::string& name) const { return innerContainer->getChildByName(name); }

Vector<Node*>& ScrollView::getChildren() { return innerContainer->getChildren(); }

const Vector<Node*>& ScrollView::getChildren() const {
    // In a const method the pointer is const but not what it points to; the cast picks the const
    // getChildren of the container.
    return static_cast<const Layout*>(innerContainer)->getChildren();
}

ssize_t ScrollView::getChildrenCount() const { return innerContainer->getChildrenCount(); }

void ScrollView::removeChild(Node* child, bool cleanup) { innerContainer->removeChild(child, cleanup); }

void ScrollView::removeAllChildren() { ScrollView::removeAllChildrenWithCleanup(true); }

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { innerContainer->removeAllChildrenWithCleanup(cleanup); }

// The type is kept by the container, and the view's own is left as it was. Code that needs the
// content's type must therefore ask getLayoutType.
void ScrollView::setLayoutType(Type type) { innerContainer->setLayoutType(type); }

Layout::Type ScrollView::getLayoutType() const { return innerContainer->getLayoutType(); }

void ScrollView::doLayout() {
    // The inner container arranges the content at its own visit.
    layoutDirty = false;
}

Widget* ScrollView::findNextFocusedWidget(FocusDirection dir, Widget* current) {
    const Type type = getLayoutType();
    // Content in a row or column is walked by the container, which knows its order. For other
    // types the search uses the plain Widget rule and skips the Layout version.
    if (type == Type::VERTICAL || type == Type::HORIZONTAL) return innerContainer->findNextFocusedWidget(dir, current);
    return Widget::findNextFocusedWidget(dir, current);
}

// [SECTION] Cloning

Widget* ScrollView::createCloneInstance() { return create(); }

void ScrollView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ScrollView*>(widget);
    if (!model) return;
    Layout::copySpecialProperties(model);
    // The layout's copy reads the view's own type, not the content's.
    setLayoutType(model->getLayoutType());
    // The clone's container is resized through the setter, so it is held to at least the clone's
    // own size and its edges are put right.
    setInnerContainerSize(model->getInnerContainerSize());
    setDirection(model->direction);
    bounceEnabled = model->bounceEnabled;
    inertiaScrollEnabled = model->inertiaScrollEnabled;
    // The callbacks are copied last, so scroll events sent by the resize above do not reach the
    // model's listeners on behalf of the clone.
    eventCallback = model->eventCallback;
    gesEventCallback = model->gesEventCallback;
}

void ScrollView::copyClonedWidgetChildren(Widget* model) { Layout::copyClonedWidgetChildren(model); }

} // namespace ui
} // namespace ge
