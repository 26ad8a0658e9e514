// ge::ui::PageView: one page at a time out of a horizontal strip of layouts as large as the
// view; a drag moves the strip, the release settles on the next, previous or same page and an
// automatic scroll brings it into place, then reports the turn. Clips its pages. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Vector.h"
#include "ui/UILayout.h"

namespace ge {

class Touch;

namespace ui {

class PageView : public Layout {
public:
    enum class EventType : int32_t { PAGE_TURNED = 0 };
    // The direction of a drag step or of the automatic scroll.
    enum class TouchDirection : int32_t { LEFT = 0, RIGHT = 1 };
    using PageViewCallback = std::function<void(Ref*, EventType)>;

    static PageView* create();
    static Ref* createInstance();
    ~PageView() override;

    bool init() override;
    std::string getDescription() const override;

    // [SECTION] Pages
    // Null pages, negative indexes and pages already listed are ignored.
    void addPage(Layout* page);
    void insertPage(Layout* page, int index);
    // Past the end only with forceCreate, which appends a new page holding the widget.
    void addWidgetToPage(Widget* widget, int64_t pageIndex, bool forceCreate);
    void removePage(Layout* page);
    void removePageAtIndex(int64_t index);
    // Does not re-arrange: the next arrangement waits for another change.
    void removeAllPages();
    Layout* getPage(int64_t index) const;
    Vector<Layout*>& getPages() { return pages; }
    int64_t getCurPageIndex() const { return curPageIndex; }

    // Starts the automatic scroll that brings the page to x = 0 in 0.2 s; out-of-range
    // indexes are ignored.
    void scrollToPage(int64_t index);

    // [SECTION] Turning
    void setCustomScrollThreshold(float threshold);
    float getCustomScrollThreshold() const { return customScrollThreshold; }
    // Off: the threshold becomes half the width at every release.
    void setUsingCustomScrollThreshold(bool flag) { usingCustomScrollThreshold = flag; }
    bool isUsingCustomScrollThreshold() const { return usingCustomScrollThreshold; }
    void addEventListener(const PageViewCallback& callback) { turnedCallback = callback; }

    bool isScrollAnimating() const { return scrollAnimating; }
    float getScrollRemaining() const { return scrollRemaining; }
    float getScrollSpeed() const { return scrollSpeed; }
    TouchDirection getScrollToward() const { return scrollToward; }

    // [SECTION] Layout, node and widget overrides
    // The strip is the arrangement: no layout manager ever runs.
    void setLayoutType(Type) override {}
    Type getLayoutType() const override { return Type::ABSOLUTE; }
    void doLayout() override;
    void update(float dt) override;
    void onEnter() override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // Public for scripts' new; create() is the usual way in.
    PageView();

protected:
    // Moves every page by the offset unless that would carry the first or last page past its
    // stop; then it moves them onto the stop instead and answers false.
    virtual bool shiftPagesBy(float offset);
    virtual void dragPages(Touch* touch);
    virtual void settlePages(Touch* touch);

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void firePageTurned();

    bool scrollAnimating = false;
    float scrollRemaining = 0.0f;
    float scrollSpeed = 0.0f;
    TouchDirection scrollToward = TouchDirection::LEFT;
    int64_t curPageIndex = 0;
    Vector<Layout*> pages;  // each also a child of the view
    TouchDirection dragDirection = TouchDirection::LEFT;
    // The ends of the strip at the last arrangement, held: a page removed since then is still
    // what a drag before the next arrangement clamps against.
    RefPtr<Layout> firstPage;
    RefPtr<Layout> lastPage;
    float leftStop = 0.0f;
    float rightStop = 0.0f;  // the content width
    float customScrollThreshold = 0.0f;
    bool usingCustomScrollThreshold = false;
    float childCancelDistance = 5.0f;
    PageViewCallback turnedCallback;
};

} // namespace ui
} // namespace ge
