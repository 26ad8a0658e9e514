// Layout managers. Main thread only, inside a layout's arrangement.
#include "ui/UILayoutManager.h"

#include <new>

#include "ui/UILayout.h"
#include "ui/UILayoutParameter.h"
#include "ui/UIWidget.h"

namespace ge {
namespace ui {

namespace {
using LinearGravityOfManager = LinearLayoutParameter::LinearGravity;
} // namespace

// Returns null when allocation or construction gives nothing. Otherwise the manager is
// autoreleased, so a caller that keeps it beyond the current pool must retain it; the other two
// factories follow the same rule.
LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    auto* manager = new (std::nothrow) LinearVerticalLayoutManager();
    if (manager) manager->autorelease();
    return manager;
}

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    auto* manager = new (std::nothrow) LinearHorizontalLayoutManager();
    if (manager) manager->autorelease();
    return manager;
}

RelativeLayoutManager* RelativeLayoutManager::create() {
    auto* manager = new (std::nothrow) RelativeLayoutManager();
    if (manager) manager->autorelease();
    return manager;
}

// Stacks children downward, with y growing upward. The cursor top is the highest free edge: in an
// area 200 high, a child of height 40 with anchor 0.5 and margins 10 above and 5 below lands at y
// = 200 - 20 - 10 = 170 and moves the cursor to 170 - 20 - 5 = 145.
void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    if (!layout) return;
    const Size area = layout->getLayoutAreaSize();
    const Vector<Node*> children = layout->getLayoutChildren();  // retained for the pass
    float top = area.height;
    for (Node* node : children) {
        auto* child = dynamic_cast<Widget*>(node);
        if (!child) continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
        // A child without an active linear parameter keeps its position and takes no room in the
        // column.
        if (!parameter) continue;
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getContentSize();
        // Left alignment is the starting value, so NONE, LEFT and the vertical gravities all end
        // up here.
        float x = ap.x * cs.width;
        switch (parameter->getGravity()) {
            case LinearGravityOfManager::RIGHT: x = area.width - (1.0f - ap.x) * cs.width; break;
            // Puts the child's middle, not its anchor, on the centre line: area width 100, child
            // width 40 and anchor 0 give x = 50 - 20 = 30, which spans 30 to 70.
            case LinearGravityOfManager::CENTER_HORIZONTAL: x = area.width * 0.5f - cs.width * (0.5f - ap.x); break;
            default: break;
        }
        const float y = top - (1.0f - ap.y) * cs.height;
        const Margin& mg = parameter->getMargin();
        child->setPosition(Vec2(x + mg.left, y - mg.top));
        // The bottom edge is worked out from the position just set, so the top margin is already
        // in it and must not be subtracted again.
        top = child->getPosition().y - child->getAnchorPoint().y * child->getContentSize().height - mg.bottom;
    }
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    if (!layout) return;
    const Size area = layout->getLayoutAreaSize();
    const Vector<Node*> children = layout->getLayoutChildren();
    // The cursor is the left edge of the free space. A first child of width 50 with anchor 0.5 and
    // margins 10 left and 5 right gets x = 35, ends at 60 and leaves the cursor at 65.
    float left = 0.0f;
    for (Node* node : children) {
        auto* child = dynamic_cast<Widget*>(node);
        if (!child) continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
        if (!parameter) continue;
        const Vec2 ap = child->getAnchorPoint();
        const Size cs = child->getContentSize();
        const float x = left + ap.x * cs.width;
        // Top alignment is the starting value; only BOTTOM and CENTER_VERTICAL replace it.
        float y = area.height - (1.0f - ap.y) * cs.height;
        switch (parameter->getGravity()) {
            case LinearGravityOfManager::BOTTOM: y = ap.y * cs.height; break;
            case LinearGravityOfManager::CENTER_VERTICAL: y = area.height * 0.5f - cs.height * (0.5f - ap.y); break;
            default: break;
        }
        const Margin& mg = parameter->getMargin();
        child->setPosition(Vec2(x + mg.left, y - mg.top));
        left = child->getRightBoundary() + mg.right;
    }
}

// [SECTION] Relative placement

void RelativeLayoutManager::collectWidgets(LayoutProtocol* layout) {
    const Vector<Node*> children = layout->getLayoutChildren();
    for (Node* node : children) {
        auto* child = dynamic_cast<Widget*>(node);
        if (!child) continue;
        // A flag still set from an earlier arrangement would make doLayout skip the widget and let
        // others align to its old edges.
        if (auto* parameter = dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter())) {
            parameter->setPut(false);
        }
        pendingWidgets.pushBack(child);
        // One pass per widget is enough for the longest chain of dependencies, since a pass
        // settles at least one more link. Widgets without a relative parameter are counted too,
        // which only adds spare passes.
        passesLeft++;
    }
}

// Matches the wanted name against each sibling's relative name in its parameter, not its node
// name. The first match in child order wins, and its parameter is left in anchorParameter for the
// caller's placed check.
Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget) {
    auto* parameter = dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
    if (!parameter) return nullptr;
    const std::string& relativeName = parameter->getRelativeToWidgetName();
    if (relativeName.empty()) return nullptr;
    for (Widget* sibling : pendingWidgets) {
        auto* siblingParameter = dynamic_cast<RelativeLayoutParameter*>(sibling->getLayoutParameter());
        if (siblingParameter && siblingParameter->getRelativeName() == relativeName) {
            anchorParameter = siblingParameter;
            return sibling;
        }
    }
    return nullptr;
}

// Leaves the position before margins in placeX and placeY. True means the result can be used,
// including the fallbacks that stay at 0, 0; false asks doLayout to try again in a later pass.
bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout) {
    using Align = RelativeLayoutParameter::RelativeAlign;
    Widget* child = widgetInHand;
    const Vec2 ap = child->getAnchorPoint();
    const Size cs = child->getContentSize();
    const Size area = layout->getLayoutAreaSize();
    // The unchecked cast relies on doLayout having tested the parameter's type before it sets
    // widgetInHand.
    auto* parameter = static_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
    const int32_t align = static_cast<int32_t>(parameter->getAlign());
    placeX = 0.0f;
    placeY = 0.0f;
    // These six values turn edges into anchor positions. With area height 100, child height 20 and
    // anchor 0.25, topY is 85, middleY is 45 and bottomY is 5, so the child spans 80 to 100, 40 to
    // 60 or 0 to 20.
    const float topY = area.height - (1.0f - ap.y) * cs.height;
    const float middleY = area.height * 0.5f - cs.height * (0.5f - ap.y);
    const float bottomY = ap.y * cs.height;
    const float leftX = ap.x * cs.width;
    const float centreX = area.width * 0.5f - cs.width * (0.5f - ap.x);
    const float rightX = area.width - (1.0f - ap.x) * cs.width;
    // Values above 21 count as placed with the anchor at 0, 0, and the margin step has no case for
    // them either.
    if (align > static_cast<int32_t>(Align::LOCATION_BELOW_RIGHTALIGN)) return true;
    // Depends on the enum's order: 0 to 9 align to the layout and need no sibling, 10 to 21 align
    // to one. A new value inserted in between would shift this split.
    if (align <= static_cast<int32_t>(Align::PARENT_RIGHT_BOTTOM)) {
        switch (static_cast<Align>(align)) {
            case Align::NONE:
            case Align::PARENT_TOP_LEFT: placeX = leftX; placeY = topY; break;
            case Align::PARENT_TOP_CENTER_HORIZONTAL: placeX = centreX; placeY = topY; break;
            case Align::PARENT_TOP_RIGHT: placeX = rightX; placeY = topY; break;
            case Align::PARENT_LEFT_CENTER_VERTICAL: placeX = leftX; placeY = middleY; break;
            case Align::CENTER_IN_PARENT: placeX = centreX; placeY = middleY; break;
            case Align::PARENT_RIGHT_CENTER_VERTICAL: placeX = rightX; placeY = middleY; break;
            case Align::PARENT_LEFT_BOTTOM: placeX = leftX; placeY = bottomY; break;
            case Align::PARENT_BOTTOM_CENTER_HORIZONTAL: placeX = centreX; placeY = bottomY; break;
            case Align::PARENT_RIGHT_BOTTOM: placeX = rightX; placeY = bottomY; break;
            default: break;
        }
        return true;
    }
    anchorParameter = nullptr;
    Widget* sibling = getRelativeWidget(child);
    // With no such sibling, waiting would not help, so the widget settles at 0, 0 plus the margins
    // of its alignment.
    if (!sibling) return true;
    // The edges read below are final only once the sibling has been placed. A widget that names
    // itself, or two that name each other, stop here in every pass.
    if (anchorParameter && !anchorParameter->isPut()) return false;
    const float sLeft = sibling->getLeftBoundary();
    const float sRight = sibling->getRightBoundary();
    const float sTop = sibling->getTopBoundary();
    const float sBottom = sibling->getBottomBoundary();
    const Size rs = sibling->getContentSize();
    // For a sibling spanning 100 to 140 vertically and a child of height 20 with anchor 0.5,
    // aboveY is 150 and belowY is 90, so the child touches the sibling's edge without overlapping
    // it.
    const float aboveY = sTop + ap.y * cs.height;
    const float belowY = sBottom - (1.0f - ap.y) * cs.height;
    const float centredX = sLeft + rs.width * 0.5f + ap.x * cs.width - cs.width * 0.5f;
    const float centredY = sBottom + rs.height * 0.5f + ap.y * cs.height - cs.height * 0.5f;
    const float leftOfX = sLeft - (1.0f - ap.x) * cs.width;
    const float rightOfX = sRight + ap.x * cs.width;
    switch (static_cast<Align>(align)) {
        case Align::LOCATION_ABOVE_LEFTALIGN: placeX = sLeft + ap.x * cs.width; placeY = aboveY; break;
        case Align::LOCATION_ABOVE_CENTER: placeX = centredX; placeY = aboveY; break;
        case Align::LOCATION_ABOVE_RIGHTALIGN: placeX = sRight - (1.0f - ap.x) * cs.width; placeY = aboveY; break;
        case Align::LOCATION_LEFT_OF_TOPALIGN: placeX = leftOfX; placeY = sTop - (1.0f - ap.y) * cs.height; break;
        case Align::LOCATION_LEFT_OF_CENTER: placeX = leftOfX; placeY = centredY; break;
        case Align::LOCATION_LEFT_OF_BOTTOMALIGN: placeX = leftOfX; placeY = sBottom + ap.y * cs.height; break;
        case Align::LOCATION_RIGHT_OF_TOPALIGN: placeX = rightOfX; placeY = sTop - (1.0f - ap.y) * cs.height; break;
        case Align::LOCATION_RIGHT_OF_CENTER: placeX = rightOfX; placeY = centredY; break;
        case Align::LOCATION_RIGHT_OF_BOTTOMALIGN: placeX = rightOfX; placeY = sBottom + ap.y * cs.height; break;
        case Align::LOCATION_BELOW_LEFTALIGN: placeX = sLeft + ap.x * cs.width; placeY = belowY; break;
        case Align::LOCATION_BELOW_CENTER: placeX = centredX; placeY = belowY; break;
        case Align::LOCATION_BELOW_RIGHTALIGN: placeX = sRight - (1.0f - ap.x) * cs.width; placeY = belowY; break;
        default: break;
    }
    return true;
}

// Runs after the base position is known and shifts it by the margins on the aligned sides only.
// Because y grows upward, a top margin is subtracted and a bottom one added: a child below its
// sibling at y = 90 with a top margin of 8 moves to 82.
void RelativeLayoutManager::calculateFinalPositionWithRelativeAlign() {
    using Align = RelativeLayoutParameter::RelativeAlign;
    auto* parameter = static_cast<RelativeLayoutParameter*>(widgetInHand->getLayoutParameter());
    const Margin& mg = parameter->getMargin();
    switch (parameter->getAlign()) {
        case Align::NONE:
        case Align::PARENT_TOP_LEFT:
        case Align::LOCATION_RIGHT_OF_TOPALIGN: placeX += mg.left; placeY -= mg.top; break;
        case Align::PARENT_TOP_CENTER_HORIZONTAL:
        // Horizontally centred alignments ignore the left and right margins, which keeps the child
        // on the centre line.
        case Align::LOCATION_BELOW_CENTER: placeY -= mg.top; break;
        case Align::PARENT_TOP_RIGHT:
        case Align::LOCATION_LEFT_OF_TOPALIGN: placeX -= mg.right; placeY -= mg.top; break;
        case Align::PARENT_LEFT_CENTER_VERTICAL:
        case Align::LOCATION_RIGHT_OF_CENTER: placeX += mg.left; break;
        case Align::PARENT_RIGHT_CENTER_VERTICAL:
        case Align::LOCATION_LEFT_OF_CENTER: placeX -= mg.right; break;
        case Align::PARENT_LEFT_BOTTOM:
        case Align::LOCATION_RIGHT_OF_BOTTOMALIGN: placeX += mg.left; placeY += mg.bottom; break;
        case Align::PARENT_BOTTOM_CENTER_HORIZONTAL:
        case Align::LOCATION_ABOVE_CENTER: placeY += mg.bottom; break;
        case Align::PARENT_RIGHT_BOTTOM:
        case Align::LOCATION_LEFT_OF_BOTTOMALIGN: placeX -= mg.right; placeY += mg.bottom; break;
        case Align::LOCATION_ABOVE_LEFTALIGN: placeY += mg.bottom; placeX += mg.left; break;
        case Align::LOCATION_ABOVE_RIGHTALIGN: placeY += mg.bottom; placeX -= mg.right; break;
        case Align::LOCATION_BELOW_LEFTALIGN: placeY -= mg.top; placeX += mg.left; break;
        case Align::LOCATION_BELOW_RIGHTALIGN: placeY -= mg.top; placeX -= mg.right; break;
        default: break;  // the centre and values from files beyond the table
    }
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    if (!layout) return;
    collectWidgets(layout);
    // If C hangs on B, B on A, and the children are listed C, B, A, the first pass places A, the
    // second B and the third C. The fixed count also ends the loop for circular names, whose
    // widgets keep their former positions.
    while (passesLeft > 0) {
        for (Widget* child : pendingWidgets) {
            auto* parameter = dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter());
            if (!parameter || parameter->isPut()) continue;
            widgetInHand = child;
            if (!calculateFinalPositionWithRelativeWidget(layout)) continue;
            calculateFinalPositionWithRelativeAlign();
            child->setPosition(Vec2(placeX, placeY));
            // Set after setPosition, so widgets later in this same pass can already align to this
            // one.
            parameter->setPut(true);
        }
        passesLeft--;
    }
    // The list must be empty before the next arrangement, because collectWidgets only appends.
    pendingWidgets.clear();
    widgetInHand = nullptr;
    anchorParameter = nullptr;
}

} // namespace ui
} // namespace ge
