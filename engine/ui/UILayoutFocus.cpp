// ge::ui::Layout focus navigation: moves along a row or column, hand-over to the parent at the
// edges, wrap-around with loop focus, and the geometric choice of the child that receives
// focus arriving from outside. Main thread only.
// Sections: Geometry; Choosing the child that receives arriving focus; Edges and loops; Moving
// along the children; The search.
#include <cfloat>
#include <cmath>

#include "ui/UILayout.h"
#include "ui/UILayoutParameter.h"

namespace ge {
namespace ui {

namespace {
// Decides which widget gets the focus when it moves through nested rows and columns.
// findNextFocusedWidget is the way in and has two modes: focus arriving at a layout is handed to a
// child picked by distance, while a move from a child steps along the row or column, wraps, or
// leaves through the parent. Whoever sends focus into a layout sets its focusArriving just before
// the call, and the call consumes it. The layouts call each other recursively, so
// focusHandOverRunning and the checks for a focus-enabled child are what make the recursion end.
bool isSideways(Widget::FocusDirection d) {
    return d == Widget::FocusDirection::LEFT || d == Widget::FocusDirection::RIGHT;
}
bool isUpDown(Widget::FocusDirection d) {
    return d == Widget::FocusDirection::UP || d == Widget::FocusDirection::DOWN;
}
bool isKnownDirection(Widget::FocusDirection d) { return isSideways(d) || isUpDown(d); }

// Clears the hand-over flag on every way out.
class HandOverScope {
public:
    // Ends with the flag false rather than its former value, so a scope must not be nested on the
    // same flag; findNextFocusedWidget returns before making one when the flag is already set.
    explicit HandOverScope(bool& flag) : flag(flag) { flag = true; }
    ~HandOverScope() { flag = false; }
    HandOverScope(const HandOverScope&) = delete;
    HandOverScope& operator=(const HandOverScope&) = delete;

private:
    bool& flag;
};
} // namespace

// [SECTION] Geometry

Size Layout::getLayoutAccumulatedSize() const {
    Size size;
    int widgetCount = 0;
    for (Node* child : children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            size = size + layout->getLayoutAccumulatedSize();
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            widgetCount++;
            const LayoutParameter* parameter = widget->getLayoutParameter();
            const Margin margin = parameter ? parameter->getMargin() : Margin::ZERO;
            // Only half of the margins counts: 10 left and 10 right add 10 to the width.
            size = size + widget->getContentSize() +
                   Size(margin.left + margin.right, margin.top + margin.bottom) * 0.5f;
        }
    }
    // With no plain widget there is nothing to take back (and no count to divide by).
    if (widgetCount == 0) return size;
    const float n = static_cast<float>(widgetCount);
    const Type type = getLayoutType();
    if (type == Type::VERTICAL) {
        // Leaves the average width of a column: three widgets of 100 by 40 without margins add up
        // to 300 by 120, 300 / 3 * 2 = 200 is taken back, and 100 by 120 remains.
        size = size - Size(size.width / n * (n - 1), 0.0f);
    } else if (type == Type::HORIZONTAL) {
        size = size - Size(0.0f, size.height / n * (n - 1));
    }
    return size;
}

// Null gives the world origin, which findProperSearchingFunctor then compares against when a
// layout holds no plain widget.
Vec2 Layout::getWorldCenterPoint(const Widget* widget) {
    if (!widget) return Vec2::ZERO;
    auto* layout = dynamic_cast<const Layout*>(widget);
    const Size size = layout ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

// Descends into nested layouts whether or not they are focus-enabled themselves. With no candidate
// it returns the starting extreme, FLT_MAX or -FLT_MAX, which can never win the strict comparison
// in a caller's own search.
float Layout::calculateChildDistance(const Widget* baseWidget, bool farthest) const {
    float distance = farthest ? -FLT_MAX : FLT_MAX;
    const Vec2 basePosition = getWorldCenterPoint(baseWidget);
    for (Node* child : children) {
        float length;
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            length = layout->calculateChildDistance(baseWidget, farthest);
        } else if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isFocusEnabled()) {
            length = (getWorldCenterPoint(widget) - basePosition).length();
        } else {
            continue;
        }
        // Distances of 12.9 and 12.1 both count as 12, so the earlier child keeps its place.
        length = std::trunc(length);
        if (farthest ? length > distance : length < distance) distance = length;
    }
    return distance;
}

// [SECTION] Choosing the child that receives arriving focus

int Layout::findChildWidgetIndex(FocusDirection direction, Widget* baseWidget, bool farthest) const {
    const bool fromOutside = baseWidget && baseWidget != this;
    if (fromOutside && !isKnownDirection(direction)) return 0;
    const Vec2 basePosition = getWorldCenterPoint(baseWidget);
    float distance = farthest ? -FLT_MAX : FLT_MAX;
    // Index 0 also stands for "none qualifies", so a caller has to run checkFocusEnabledChild
    // first, as passFocusIntoChild does.
    int found = 0;
    for (size_t i = 0; i < children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(children.at(i));
        if (!widget || !widget->isFocusEnabled()) continue;
        if (!fromOutside) return static_cast<int>(i);
        auto* layout = dynamic_cast<Layout*>(widget);
        const float length = layout ? layout->calculateChildDistance(baseWidget, farthest)
                                    : (getWorldCenterPoint(widget) - basePosition).length();
        // The first of equal distances wins.
        if (farthest ? length > distance : length < distance) {
            found = static_cast<int>(i);
            distance = length;
        }
    }
    return found;
}

// Depth first, and focus-enabled or not: the result only serves as a sample of where this layout
// lies.
Widget* Layout::findFirstNonLayoutWidget() const {
    for (Node* child : children) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->findFirstNonLayoutWidget()) return found;
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

// Compares the focused widget with this layout's first plain widget. Moving LEFT from x = 300
// towards a first widget at x = 100 is a normal approach and takes the nearest child; from x = 50
// the focus has come round from the other side, so the farthest child, at the far end, is taken. A
// null base or an unknown direction leaves the earlier binding in place.
void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget) {
    if (!baseWidget) return;
    const Vec2 first = getWorldCenterPoint(findFirstNonLayoutWidget());
    const Vec2 base = getWorldCenterPoint(baseWidget);
    bool nearest;
    switch (direction) {
        case FocusDirection::LEFT: nearest = base.x > first.x; break;
        case FocusDirection::RIGHT: nearest = !(base.x > first.x); break;
        case FocusDirection::UP: nearest = base.y < first.y; break;
        case FocusDirection::DOWN: nearest = base.y > first.y; break;
        default: return;
    }
    // The binding captures this and outlives the move, staying in use until another search is
    // bound.
    childSearch = [this, nearest](FocusDirection d, Widget* b) { return findChildWidgetIndex(d, b, !nearest); };
}

// The fallback makes the child count a valid index for "last widget": with four children, index 4
// skips the forward loop and the backward one starts at 3. Null means there is no widget child at
// all.
Widget* Layout::getChildWidgetByIndex(ssize_t index) const {
    const ssize_t count = static_cast<ssize_t>(children.size());
    for (ssize_t i = index < 0 ? 0 : index; i < count; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(static_cast<size_t>(i)))) return widget;
    }
    for (ssize_t i = (index > count ? count : index) - 1; i >= 0; --i) {
        if (auto* widget = dynamic_cast<Widget*>(children.at(static_cast<size_t>(i)))) return widget;
    }
    return nullptr;
}

// Looks at direct children only; a nested layout counts by its own flag, whatever it contains.
bool Layout::checkFocusEnabledChild() const {
    for (Node* child : children) {
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget && widget->isFocusEnabled()) return true;
    }
    return false;
}

Widget* Layout::passFocusIntoChild(FocusDirection direction, Widget* current) {
    // Answering this layout tells findNextFocusedWidget that no child took the focus, and it then
    // turns to the parent.
    if (!checkFocusEnabledChild()) return this;
    Widget* previous = getCurrentFocusedWidget();
    // Has to run before childSearch is called, since it rebinds that search for the place the
    // focus comes from.
    findProperSearchingFunctor(direction, previous);
    // An emptied search raises std::bad_function_call, as any empty function object does.
    const int index = childSearch(direction, previous);
    return focusOnChild(direction, getChildWidgetByIndex(index), current);
}

// [SECTION] Edges and loops

bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) {
    // Climbs until the parent is no layout, which counts as the edge. Along a parent's own axis
    // the widget must be its first or last child; across it the position does not matter and only
    // the parent is asked. For the last widget of a row inside a column, RIGHT passes the row's
    // test, crosses the column and reaches the top, so the answer is true.
    auto* parent = widget ? dynamic_cast<Layout*>(widget->getParent()) : nullptr;
    if (!parent) return true;
    const auto& siblings = parent->getChildren();
    const ssize_t index = siblings.getIndex(widget);
    const bool first = index == 0;
    const bool last = index == static_cast<ssize_t>(siblings.size()) - 1;
    switch (parent->getLayoutType()) {
        case Type::HORIZONTAL:
            if (direction == FocusDirection::LEFT) return first && isLastWidgetInContainer(parent, direction);
            if (direction == FocusDirection::RIGHT) return last && isLastWidgetInContainer(parent, direction);
            return isLastWidgetInContainer(parent, direction);
        case Type::VERTICAL:
            if (direction == FocusDirection::UP) return first && isLastWidgetInContainer(parent, direction);
            if (direction == FocusDirection::DOWN) return last && isLastWidgetInContainer(parent, direction);
            return isLastWidgetInContainer(parent, direction);
        default: return false;
    }
}

// Starts at the widget's parent, not the widget. A looping row or column on the other axis is
// passed over and the climb goes on, but a looping layout of any other type ends it with false.
bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) {
    for (Widget* w = widget; w;) {
        auto* parent = dynamic_cast<Layout*>(w->getParent());
        if (!parent) return false;
        if (parent->isLoopFocus()) {
            const Type type = parent->getLayoutType();
            if (type == Type::HORIZONTAL) {
                if (isSideways(direction)) return true;
            } else if (type == Type::VERTICAL) {
                if (isUpDown(direction)) return true;
            } else {
                return false;
            }
        }
        w = parent;
    }
    return false;
}

// [SECTION] Moving along the children

Widget* Layout::stayingFocus(Widget* current) {
    return dynamic_cast<Layout*>(current) ? current : getCurrentFocusedWidget();
}

Widget* Layout::focusOnChild(FocusDirection direction, Widget* child, Widget* current) {
    if (auto* layout = dynamic_cast<Layout*>(child)) {
        // Without the flag the child layout would treat the call as a step among its own children.
        // No event is sent here; it is sent when a plain widget is reached.
        layout->focusArriving = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, child);
    return child;
}

// A step takes the widget child after (before) current, skipping plain nodes; one that is not
// focus-enabled stands in for current and the step goes on from it. A widget found on the wrong
// side of current counts as none: taking it would step back and forth for ever.
Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current) {
    const ssize_t count = static_cast<ssize_t>(children.size());
    const ssize_t position = children.getIndex(current) + 1;
    if (position < count) {
        Widget* next = getChildWidgetByIndex(position);
        if (!next) return current;
        // getChildWidgetByIndex falls back to earlier widgets: for children widget, widget, plain
        // node with current at 1, position 2 yields the widget at 1 again, which is rejected here.
        if (children.getIndex(next) >= position) {
            if (next->isFocusEnabled()) return focusOnChild(direction, next, current);
            return getNextFocusedWidget(direction, next);
        }
    }
    if (loopFocus) {
        // With no focus-enabled child the skipping below would wrap round without end. Passing the
        // check also means a widget child exists, so first cannot be null.
        if (!checkFocusEnabledChild()) return stayingFocus(current);
        Widget* first = getChildWidgetByIndex(0);
        if (first->isFocusEnabled()) return focusOnChild(direction, first, current);
        return getNextFocusedWidget(direction, first);
    }
    if (!isLastWidgetInContainer(current, direction) || isWidgetAncestorSupportLoopFocus(this, direction)) {
        // The qualified call bypasses this override, which would otherwise be entered again.
        // Passing this makes the whole layout the starting point of the move, in place of its
        // child.
        return Widget::findNextFocusedWidget(direction, this);
    }
    return stayingFocus(current);
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current) {
    const ssize_t index = children.getIndex(current);
    if (index > 0) {
        Widget* previous = nullptr;
        // Searches backwards by itself, because getChildWidgetByIndex looks forward first and
        // could return current again.
        for (ssize_t i = index - 1; i >= 0 && !previous; --i) {
            previous = dynamic_cast<Widget*>(children.at(static_cast<size_t>(i)));
        }
        if (previous) {
            if (previous->isFocusEnabled()) return focusOnChild(direction, previous, current);
            return getPreviousFocusedWidget(direction, previous);
        }
    }
    if (loopFocus) {
        if (!checkFocusEnabledChild()) return stayingFocus(current);
        // An index one past the end selects the last widget child.
        Widget* last = getChildWidgetByIndex(static_cast<ssize_t>(children.size()));
        if (last->isFocusEnabled()) return focusOnChild(direction, last, current);
        return getPreviousFocusedWidget(direction, last);
    }
    if (!isLastWidgetInContainer(current, direction) || isWidgetAncestorSupportLoopFocus(this, direction)) {
        return Widget::findNextFocusedWidget(direction, this);
    }
    return stayingFocus(current);
}

// [SECTION] The search

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    if (focusArriving || isFocused()) {
        // Cleared before anything else is called, so that a later move among the children is not
        // mistaken for arriving focus.
        focusArriving = false;
        // Handed back to a layout already handing focus over: no child can take it, so the
        // layout keeps it rather than passing it round for ever.
        if (focusHandOverRunning) return this;
        HandOverScope scope(focusHandOverRunning);
        auto* parentLayout = dynamic_cast<Layout*>(getParent());
        if (!passFocusToChild) {
            if (!parentLayout) return this;
            // The parent treats this as arriving focus and chooses among its own children; if it
            // is already handing focus over, it answers itself and the exchange stops.
            parentLayout->focusArriving = true;
            return parentLayout->findNextFocusedWidget(direction, this);
        }
        Widget* next = passFocusIntoChild(direction, current);
        if (!next) return nullptr;
        // A layout as the answer means no plain widget took the focus. If an outer layout hands
        // focus to an empty inner one, the inner asks the outer again, the outer finds its
        // hand-over running and returns itself, and that answer travels back up.
        if (dynamic_cast<Layout*>(next) && parentLayout) {
            parentLayout->focusArriving = true;
            return parentLayout->findNextFocusedWidget(direction, this);
        }
        return next;
    }
    if (!current) return nullptr;
    // A plain widget without the focus is itself the answer. Layouts are let through because a
    // move leaving a nested layout passes that layout as current.
    if (!current->isFocused() && !dynamic_cast<Layout*>(current)) return current;

    const Type type = getLayoutType();
    const bool alongRow = type == Type::HORIZONTAL;
    const bool alongColumn = type == Type::VERTICAL;
    // Only rows and columns have an order to step through; in other types the focus stays where it
    // is.
    if ((!alongRow && !alongColumn) || !isKnownDirection(direction)) return current;
    if (alongRow && direction == FocusDirection::LEFT) return getPreviousFocusedWidget(direction, current);
    if (alongRow && direction == FocusDirection::RIGHT) return getNextFocusedWidget(direction, current);
    if (alongColumn && direction == FocusDirection::UP) return getPreviousFocusedWidget(direction, current);
    if (alongColumn && direction == FocusDirection::DOWN) return getNextFocusedWidget(direction, current);
    // Across the row or column: the move leaves this layout.
    if (!isLastWidgetInContainer(this, direction) || isWidgetAncestorSupportLoopFocus(current, direction)) {
        // For UP inside a row that is not the first child of its column, the row itself becomes
        // the starting point and the column can step to the child before it.
        return Widget::findNextFocusedWidget(direction, this);
    }
    return current;
}

} // namespace ui
} // namespace ge
