// ge::ui::ListView: items and their layout parameters, the lazy refresh of order and inner size,
// and selection through child touches. Main thread only.
// Sections: Items; Refresh; Children; Selection; Cloning.
#include "ui/UIListView.h"

#include <new>

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "ui/UILayoutParameter.h"

namespace ge {
namespace ui {

namespace {
// Editor-file readers make list views by class name.
const ObjectFactory::TypeInfo listViewTypeInfoForFactory("ListView", &ListView::createInstance);
} // namespace

// A view whose init fails is deleted directly, as it has not been handed to the autorelease pool
// yet.
ListView* ListView::create() {
    auto* view = new (std::nothrow) ListView();
    if (!view) return nullptr;
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

Ref* ListView::createInstance() { return create(); }

ListView::ListView() { setTouchEnabled(true); }

ListView::~ListView() {
    items.clear();
}

std::string ListView::getDescription() const { return "ListView"; }

bool ListView::init() {
    if (!ScrollView::init()) return false;
    // The list begins as a column; setDirection later changes the layout type together with the
    // scroll direction.
    setLayoutType(Type::VERTICAL);
    return true;
}

void ListView::setDirection(Direction dir) {
    switch (dir) {
        case Direction::VERTICAL: setLayoutType(Type::VERTICAL); break;
        case Direction::HORIZONTAL: setLayoutType(Type::HORIZONTAL); break;
        // Any other direction is ignored before the base sees it, so the scroll direction and the
        // item layout cannot drift apart here.
        default: return;
    }
    ScrollView::setDirection(dir);
}

// [SECTION] Items

void ListView::setItemModel(Widget* model) {
    if (!model) return;
    // The list or an ancestor of it as its own model would hold the list alive for ever.
    if (isSelfOrAncestor(model)) {
        logWarning("ListView::setItemModel: the list itself or an ancestor of it cannot be its item model");
        return;
    }
    itemModel = model;
}

// Gives an item the linear parameter that the inner layout reads, with a gap before every item but
// the first. The result depends on the item's index, so it has to be applied again when the order
// changes, which refreshView does.
void ListView::applyItemLayoutParameter(Widget* item) {
    if (!item) return;
    // A parameter of another kind is left alone: the item gets (or keeps) a linear one beside it.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    // The active parameter may be of another kind while a linear one is stored beside it; reusing
    // that one avoids creating a second.
    if (!parameter) parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter(LayoutParameter::Type::LINEAR));
    const bool fresh = parameter == nullptr;
    if (fresh) parameter = LinearLayoutParameter::create();
    if (!parameter) return;

    using LinearGravity = LinearLayoutParameter::LinearGravity;
    const bool first = getIndex(item) == 0;
    switch (direction) {
        case Direction::VERTICAL:
            parameter->setMargin(first ? Margin::ZERO : Margin(0, itemsMargin, 0, 0));
            switch (gravity) {
                case Gravity::LEFT: parameter->setGravity(LinearGravity::LEFT); break;
                case Gravity::RIGHT: parameter->setGravity(LinearGravity::RIGHT); break;
                case Gravity::CENTER_HORIZONTAL: parameter->setGravity(LinearGravity::CENTER_HORIZONTAL); break;
                // A gravity that belongs to the other direction, such as TOP in a vertical list,
                // leaves the parameter's gravity unchanged.
                default: break;
            }
            break;
        case Direction::HORIZONTAL:
            parameter->setMargin(first ? Margin::ZERO : Margin(itemsMargin, 0, 0, 0));
            switch (gravity) {
                case Gravity::TOP: parameter->setGravity(LinearGravity::TOP); break;
                case Gravity::BOTTOM: parameter->setGravity(LinearGravity::BOTTOM); break;
                case Gravity::CENTER_VERTICAL: parameter->setGravity(LinearGravity::CENTER_VERTICAL); break;
                default: break;
            }
            break;
        default: return;
    }
    // setLayoutParameter also makes it the active one.
    if (fresh || item->getLayoutParameter() != parameter) item->setLayoutParameter(parameter);
}

void ListView::pushBackDefaultItem() {
    if (!itemModel) return;
    Widget* newItem = itemModel->clone();
    if (!newItem) return;
    // The clone is not among the items yet, so it gets the gap even if it will be the first. The
    // refresh requested below applies the parameter again with the real index.
    applyItemLayoutParameter(newItem);
    addChild(newItem);
    requestRefreshView();
}

void ListView::insertDefaultItem(ssize_t index) {
    if (!itemModel) return;
    // A failed clone arrives as null, which insertItem ignores.
    insertItem(itemModel->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item) {
    if (!item) {
        logWarning("pushBackCustomItem: no item given (nil)");
        return;
    }
    addChild(item);
    // Stops when the tree refused the item. One that already sits in this list passes the check,
    // but adoptAsItem does not list it a second time.
    if (item->getParent() != innerContainer) return;
    applyItemLayoutParameter(item);
    requestRefreshView();
}

void ListView::insertCustomItem(Widget* item, ssize_t index) { insertItem(item, index); }

void ListView::insertItem(Widget* item, ssize_t index) {
    if (!item) return;
    // One parent only: an item held elsewhere would sit in the list without being shown.
    if (item->getParent()) {
        logWarning("ListView: the item already has a parent; not inserted");
        return;
    }
    const ssize_t count = static_cast<ssize_t>(items.size());
    // An index equal to the count is valid and appends. With 3 items, -2 becomes 0 and 7 becomes
    // 3.
    if (index < 0 || index > count) {
        const ssize_t clamped = index < 0 ? 0 : count;
        logWarning("ListView: item index %ld is outside 0 to %ld; inserted at %ld", static_cast<long>(index),
            static_cast<long>(count), static_cast<long>(clamped));
        index = clamped;
    }
    // The list's own addChild would append the item to items; going to the base leaves the
    // insertion at the wanted index to the code below.
    ScrollView::addChild(item);
    // The list itself or an ancestor of it is refused by the tree; keeping it in the retaining
    // item list would hold it alive for ever.
    if (item->getParent() != innerContainer) return;
    items.insert(static_cast<size_t>(index), item);
    // Must follow the insertion, because the margin depends on the index. Inserting at 0 also
    // means the former first item needs a gap, which the refresh supplies.
    applyItemLayoutParameter(item);
    requestRefreshView();
}

void ListView::removeItem(ssize_t index) {
    Widget* item = getItem(index);
    if (!item) return;
    removeChild(item, true);
    requestRefreshView();
}

// On an empty list this passes -1, for which getItem returns null, so nothing is removed.
void ListView::removeLastItem() { removeItem(static_cast<ssize_t>(items.size()) - 1); }

void ListView::removeAllItems() { removeAllChildren(); }

Widget* ListView::getItem(ssize_t index) const {
    if (index < 0 || index >= static_cast<ssize_t>(items.size())) return nullptr;
    return items.at(static_cast<size_t>(index));
}

ssize_t ListView::getIndex(Widget* item) const {
    if (!item) return -1;
    return items.getIndex(item);
}

void ListView::setGravity(Gravity value) {
    if (gravity == value) return;
    gravity = value;
    requestRefreshView();
}

void ListView::setItemsMargin(float margin) {
    if (itemsMargin == margin) return;
    itemsMargin = margin;
    requestRefreshView();
}

// [SECTION] Refresh

void ListView::refreshView() {
    const size_t count = items.size();
    float total = 0;
    for (size_t i = 0; i < count; ++i) {
        Widget* item = items.at(i);
        // The inner container's sorted order then equals the list order.
        item->setLocalZOrder(static_cast<int32_t>(i));
        applyItemLayoutParameter(item);
        total += direction == Direction::HORIZONTAL ? item->getContentSize().width : item->getContentSize().height;
    }
    // Gaps lie only between items, matching the zero margin of the first: three items 40 high with
    // a margin of 10 need 120 + 20 = 140. The check for an empty list also keeps count - 1 from
    // wrapping round.
    if (count > 0) total += static_cast<float>(count - 1) * itemsMargin;
    switch (direction) {
        case Direction::VERTICAL: setInnerContainerSize(Size(contentSize.width, total)); break;
        case Direction::HORIZONTAL: setInnerContainerSize(Size(total, contentSize.height)); break;
        default: break;
    }
}

void ListView::doLayout() {
    ScrollView::doLayout();
    // Changes only raise the request flag, so adding many items before a layout costs one refresh
    // rather than one per item.
    if (refreshRequested) {
        refreshView();
        refreshRequested = false;
    }
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    // The inner size takes its cross dimension from contentSize, so a resized list has to compute
    // it again.
    requestRefreshView();
}

// [SECTION] Children

void ListView::addChild(Node* child) {
    // Null goes straight to the base because the next line reads the child's z order and name.
    if (!child) return ScrollView::addChild(child);
    ListView::addChild(child, child->getLocalZOrder(), child->getName());
}

void ListView::addChild(Node* child, int32_t localZOrder) {
    if (!child) return ScrollView::addChild(child);
    ListView::addChild(child, localZOrder, child->getName());
}

void ListView::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    // A refused child (null, one with a parent, the list or an ancestor of it) must not enter
    // the items either.
    const bool adoptable = child && !child->getParent();
    ScrollView::addChild(child, localZOrder, tag);
    adoptAsItem(child, adoptable);
}

void ListView::addChild(Node* child, int32_t localZOrder, const std::string& name) {
    // Read before the add, since afterwards a newly added child and one that was already here both
    // have the inner container as parent.
    const bool adoptable = child && !child->getParent();
    ScrollView::addChild(child, localZOrder, name);
    adoptAsItem(child, adoptable);
}

// Appends a child to items only if this very call put it into the inner container, which rules out
// duplicates and refused children. Nodes that are not widgets stay in the tree but are no items.
void ListView::adoptAsItem(Node* child, bool hadNoParent) {
    if (!hadNoParent || child->getParent() != innerContainer) return;
    if (auto* widget = dynamic_cast<Widget*>(child)) items.pushBack(widget);
}

void ListView::removeChild(Node* child, bool cleanup) {
    // The item leaves the list while the tree still holds it; after the base call the pointer may
    // no longer be valid.
    if (auto* widget = dynamic_cast<Widget*>(child)) items.eraseObject(widget);
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren() { ListView::removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    items.clear();
}

// [SECTION] Selection

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (!sender) return;
    // A listener may take the list out of the tree while the touch is handled.
    const RefPtr<Widget> keep(this);
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (event != TouchEventType::MOVED) {
        // The touched widget can lie deep inside an item, so the walk climbs to the ancestor
        // directly under the inner container. If there is none, the selected index keeps its
        // earlier value.
        for (Widget* w = sender; w; w = dynamic_cast<Widget*>(w->getParent())) {
            if (w->getParent() == innerContainer) {
                curSelectedIndex = getIndex(w);
                break;
            }
        }
        // The index is updated even without a highlight, but listeners hear only of highlighted
        // senders. BEGAN gives the start event, and every other event that gets here gives the end
        // event.
        if (sender->isHighlighted()) {
            dispatchSelectionEvent(event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                                  : EventType::ON_SELECTED_ITEM_END);
        }
    }
}

void ListView::dispatchSelectionEvent(EventType type) {
    // The first callback may drop the last outside reference to the list, which is still needed
    // for the second.
    const RefPtr<Widget> keep(this);
    if (listViewEventCallback) listViewEventCallback(this, type);
    if (gesEventCallback) gesEventCallback(this, static_cast<int>(type));
}

// [SECTION] Cloning

Widget* ListView::createCloneInstance() { return create(); }

void ListView::copyClonedWidgetChildren(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) return;
    // Copies items rather than all children, in list order, so nodes that are not widgets are not
    // cloned here. Each copy goes through pushBackCustomItem and gets this list's margin and
    // gravity.
    for (Widget* item : model->items) {
        if (Widget* copy = item->clone()) pushBackCustomItem(copy);
    }
}

void ListView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ListView*>(widget);
    if (!model) return;
    ScrollView::copySpecialProperties(model);
    // The clone shares the same model widget instead of copying it, and a null model is ignored by
    // the setter.
    setItemModel(model->itemModel);
    setItemsMargin(model->itemsMargin);
    setGravity(model->gravity);
    listViewEventCallback = model->listViewEventCallback;
}

} // namespace ui
} // namespace ge
