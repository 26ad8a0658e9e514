// ge::ui::PageView: the pages, the drag, the settling scroll and the turn event. Main thread only.
// Sections: Pages; Arrangement; Moving the strip; Touch; Cloning.
#include "ui/UIPageView.h"

#include <cmath>
#include <new>

#include "base/Create.h"
#include "base/ObjectFactory.h"
#include "base/ScriptSupport.h"
#include "base/Touch.h"

namespace ge {
namespace ui {

namespace {
// Keeps a strip of pages, each both a child and an entry in the pages list, with the current page
// resting at x = 0. Changes to the pages or the size set layoutDirty, and doLayout then places the
// strip and notes its two ends. Touches, the view's own or those passed up by a child, go through
// dragPages to shiftPagesBy, and the release goes to settlePages. That picks a page for
// scrollToPage, update moves the strip frame by frame, and firePageTurned reports the arrival.
const ObjectFactory::TypeInfo pageViewTypeInfoForFactory("PageView", &PageView::createInstance);

// Every automatic scroll takes this long, whatever the distance.
constexpr float kPageScrollSeconds = 0.2f;
} // namespace

PageView* PageView::create() {
    return createAutoreleased(new (std::nothrow) PageView(), [](PageView* made) { return made->init(); });
}

Ref* PageView::createInstance() { return create(); }

PageView::PageView() { setTouchEnabled(true); }

PageView::~PageView() = default;

bool PageView::init() {
    if (!Layout::init()) return false;
    setClippingEnabled(true);
    return true;
}

std::string PageView::getDescription() const { return "PageView"; }

// [SECTION] Pages

void PageView::addPage(Layout* page) {
    if (!page || pages.contains(page)) return;
    addChild(page);
    // A page the tree refused (the view itself, an ancestor, one held elsewhere) is not kept:
    // the retaining list would hold it for ever without showing it.
    if (page->getParent() != this) return;
    pages.pushBack(page);
    layoutDirty = true;
}

void PageView::insertPage(Layout* page, int index) {
    if (!page || index < 0 || pages.contains(page)) return;
    // An index at or past the end appends, so inserting at 10 into three pages makes the page the
    // fourth.
    if (static_cast<size_t>(index) >= pages.size()) {
        addPage(page);
        return;
    }
    addChild(page);
    if (page->getParent() != this) return;
    pages.insert(static_cast<size_t>(index), page);
    layoutDirty = true;
}

void PageView::addWidgetToPage(Widget* widget, int64_t pageIndex, bool forceCreate) {
    if (!widget || pageIndex < 0) return;
    if (static_cast<uint64_t>(pageIndex) < pages.size()) {
        pages.at(static_cast<size_t>(pageIndex))->addChild(widget);
        return;
    }
    if (!forceCreate) return;
    Layout* page = Layout::create();
    if (!page) return;
    // The new page gets its size at once, since doLayout runs only later.
    page->setContentSize(contentSize);
    page->addChild(widget);
    addPage(page);
}

void PageView::removePage(Layout* page) {
    if (!page) return;
    removeChild(page, true);
    // The list holds the page while removeChild lets go of it, so the pointer is still good here;
    // erasing first could leave nothing to remove.
    pages.eraseObject(page);
    layoutDirty = true;
}

void PageView::removePageAtIndex(int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= pages.size()) return;
    removePage(pages.at(static_cast<size_t>(index)));
}

void PageView::removeAllPages() {
    // Removing a child marks the layout dirty; this call, unlike the others, leaves the
    // arrangement as it was.
    const bool wasDirty = layoutDirty;
    for (Layout* page : pages) removeChild(page, true);
    pages.clear();
    layoutDirty = wasDirty;
}

Layout* PageView::getPage(int64_t index) const {
    if (index < 0 || static_cast<uint64_t>(index) >= pages.size()) return nullptr;
    return pages.at(static_cast<size_t>(index));
}

// [SECTION] Arrangement

void PageView::doLayout() {
    if (!layoutDirty) return;
    if (pages.empty()) {
        curPageIndex = 0;
    } else if (static_cast<uint64_t>(curPageIndex) >= pages.size()) {
        // If the current index is 4 and three pages remain, it becomes 2, the last one.
        curPageIndex = static_cast<int64_t>(pages.size()) - 1;
    }
    const float width = contentSize.width;
    for (size_t i = 0; i < pages.size(); ++i) {
        // With a width of 320 and page 1 current, pages 0, 1 and 2 stand at -320, 0 and 320.
        pages.at(i)->setPosition(Vec2((static_cast<float>(static_cast<int64_t>(i) - curPageIndex)) * width, 0.0f));
    }
    for (Layout* page : pages) page->setContentSize(contentSize);
    // shiftPagesBy measures against these ends; with no pages they are cleared, which also
    // releases the layouts they held.
    firstPage = pages.empty() ? nullptr : pages.front();
    lastPage = pages.empty() ? nullptr : pages.back();
    layoutDirty = false;
}

void PageView::onSizeChanged() {
    Layout::onSizeChanged();
    rightStop = contentSize.width;
    layoutDirty = true;
}

// [SECTION] Moving the strip

bool PageView::shiftPagesBy(float offset) {
    // The ends are unset until the first arrangement, so nothing moves before it.
    if (pages.empty() || !firstPage || !lastPage) return false;
    float amount = offset;
    bool whole = true;
    // The stop to test is chosen by dragDirection, not by the sign of the offset. With the stop at
    // 320 and the last page's right edge at 350, an offset of -50 would reach 300, so the strip
    // moves by -30 and ends on the stop.
    if (dragDirection == TouchDirection::LEFT) {
        const float right = lastPage->getRightBoundary();
        if (right + offset <= rightStop) {
            amount = rightStop - right;
            whole = false;
        }
    } else if (dragDirection == TouchDirection::RIGHT) {
        // The mirror case: with the first page's left edge at -20, an offset of 50 is cut to 20.
        const float left = firstPage->getLeftBoundary();
        if (left + offset >= leftStop) {
            amount = leftStop - left;
            whole = false;
        }
    }
    for (Layout* page : pages) page->setPosition(Vec2(page->getPosition().x + amount, page->getPosition().y));
    return whole;
}

void PageView::dragPages(Touch* touch) {
    if (!touch) return;
    const float offset = touch->getLocation().x - touch->getPreviousLocation().x;
    // A step with no horizontal movement keeps the previous direction.
    if (offset < 0) {
        dragDirection = TouchDirection::LEFT;
    } else if (offset > 0) {
        dragDirection = TouchDirection::RIGHT;
    }
    shiftPagesBy(offset);
}

void PageView::settlePages(Touch*) {
    if (pages.empty()) return;
    Layout* page = getPage(curPageIndex);
    if (!page) return;
    const float x = page->getPosition().x;
    // Worked out at each release, so the threshold follows a changed width; it overwrites the
    // stored value.
    if (!usingCustomScrollThreshold) customScrollThreshold = contentSize.width * 0.5f;
    const float threshold = customScrollThreshold;
    const int64_t count = static_cast<int64_t>(pages.size());
    // With a width of 320 the default threshold is 160, so a page released at -200 gives way to
    // the next one, while one at -100 scrolls back.
    if (x <= -threshold) {
        if (curPageIndex + 1 < count) {
            scrollToPage(curPageIndex + 1);
        } else {
            // No next page exists, so the strip is shifted back directly, without an automatic
            // scroll and so without a turn event.
            shiftPagesBy(-x);
        }
    } else if (x >= threshold) {
        if (curPageIndex > 0) {
            scrollToPage(curPageIndex - 1);
        } else {
            shiftPagesBy(-x);
        }
    } else {
        // Settling on the same page also runs through the scroll, so its arrival is reported as a
        // turn too, even when the page never left 0.
        scrollToPage(curPageIndex);
    }
}

void PageView::setCustomScrollThreshold(float threshold) {
    customScrollThreshold = threshold;
    usingCustomScrollThreshold = true;
}

void PageView::scrollToPage(int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= pages.size()) return;
    // The index changes when the scroll starts, so getCurPageIndex already names the target while
    // the strip is moving.
    curPageIndex = index;
    const float x = pages.at(static_cast<size_t>(index))->getPosition().x;
    // The remaining distance is signed: a page at -200 leaves 200 to go to the right, at a speed
    // of 1000 per second.
    scrollRemaining = -x;
    scrollSpeed = std::fabs(x) / kPageScrollSeconds;
    scrollToward = x < 0 ? TouchDirection::RIGHT : TouchDirection::LEFT;
    scrollAnimating = true;
}

void PageView::update(float dt) {
    if (!scrollAnimating) return;
    float step = scrollSpeed * dt;
    bool arrived = false;
    switch (scrollToward) {
        case TouchDirection::RIGHT:
            // The last step is cut to what remains so the page lands on 0: with 10 left and a step
            // of 16, the strip moves 10.
            if (scrollRemaining - step <= 0) {
                step = scrollRemaining;
                scrollRemaining = 0;
                arrived = true;
            } else {
                scrollRemaining -= step;
            }
            shiftPagesBy(step);
            break;
        case TouchDirection::LEFT:
            // To the left the remaining distance is negative and the step positive, so the step is
            // added until the sum reaches zero.
            if (scrollRemaining + step >= 0) {
                step = -scrollRemaining;
                scrollRemaining = 0;
                arrived = true;
            } else {
                scrollRemaining += step;
            }
            shiftPagesBy(-step);
            break;
        default: return;
    }
    if (!arrived) return;
    // Cleared before the event, so a listener that calls scrollToPage starts a new scroll that is
    // not switched off afterwards.
    scrollAnimating = false;
    firePageTurned();
}

void PageView::firePageTurned() {
    // A listener may remove the view.
    const RefPtr<Widget> keep(this);
    if (turnedCallback) turnedCallback(this, EventType::PAGE_TURNED);
    if (gesEventCallback) gesEventCallback(this, static_cast<int>(EventType::PAGE_TURNED));
}

// [SECTION] Touch

void PageView::onEnter() {
    // A script that takes the enter over runs its own; the view stays as it was.
    if (scriptKind == kScriptKindObjectTracking &&
        ScriptEngineManager::sendNodeEventToScriptFromOverride(this, kNodeOnEnter))
        return;
    Layout::onEnter();
    // The automatic scroll advances only in update, so the view asks for updates on entering.
    scheduleUpdate();
}

void PageView::onTouchMoved(Touch* touch, Event* event) {
    Layout::onTouchMoved(touch, event);
    if (!followsChildTouch) dragPages(touch);
}

void PageView::onTouchEnded(Touch* touch, Event* event) {
    Layout::onTouchEnded(touch, event);
    // When a child's touch is being followed, interceptTouchEvent has already settled the strip;
    // settling here again would start a second scroll.
    if (!followsChildTouch) settlePages(touch);
    followsChildTouch = false;
}

void PageView::onTouchCancelled(Touch* touch, Event* event) {
    Layout::onTouchCancelled(touch, event);
    if (!followsChildTouch) settlePages(touch);
    followsChildTouch = false;
}

void PageView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!sender || !touch) return;
    const Vec2 location = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            touchBeganPosition = location;
            // While this is set, the view's own touch handlers leave the strip alone, so one
            // finger does not move it twice.
            followsChildTouch = true;
            break;
        case TouchEventType::MOVED:
            touchMovePosition = location;
            // A finger that stays close leaves the child pressed and the strip still.
            if (std::fabs(sender->getTouchBeganPosition().x - location.x) > childCancelDistance) {
                sender->setHighlighted(false);
                dragPages(touch);
            }
            break;
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            touchEndPosition = location;
            settlePages(touch);
            // A child that lets the touch through also reaches this view's own end, which
            // clears the flag there.
            if (sender->isSwallowTouches()) followsChildTouch = false;
            break;
    }
}

// [SECTION] Cloning

Widget* PageView::createCloneInstance() { return create(); }

void PageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) return;
    // The pages are not copied here but in copyClonedWidgetChildren, and the current index is not
    // copied, so a clone starts at page 0.
    Layout::copySpecialProperties(model);
    turnedCallback = model->turnedCallback;
    gesEventCallback = model->gesEventCallback;
    usingCustomScrollThreshold = model->usingCustomScrollThreshold;
    customScrollThreshold = model->customScrollThreshold;
}

void PageView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<PageView*>(widget);
    if (!model) return;
    for (Layout* page : model->pages) {
        // Going through addPage puts each copy into the pages list as well as the tree; a plain
        // child would never be arranged or turned to.
        if (auto* pageCopy = dynamic_cast<Layout*>(page->clone())) addPage(pageCopy);
    }
}

} // namespace ui
} // namespace ge
