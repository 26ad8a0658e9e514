// ge::ui::ListView: a scroll view whose content is an ordered column or row of item widgets with a
// fixed gap and an alignment across the list, re-arranged lazily before the next draw; reports the
// item a press selected. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/RefPtr.h"
#include "base/Vector.h"
#include "ui/UIScrollView.h"

namespace ge {
namespace ui {

class ListView : public ScrollView {
public:
    // The first three apply to vertical lists, the others to horizontal ones.
    enum class Gravity : int32_t { LEFT = 0, RIGHT = 1, CENTER_HORIZONTAL = 2, TOP = 3, BOTTOM = 4, CENTER_VERTICAL = 5 };
    enum class EventType : int32_t { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    static ListView* create();
    static Ref* createInstance();
    ~ListView() override;

    std::string getDescription() const override;
    bool init() override;

    // Retained; null is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return itemModel; }

    // Clones of the item model; nothing without one.
    void pushBackDefaultItem();
    // Indices outside 0 to the item count are clamped into it.
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, ssize_t index);
    // Out-of-range indices are ignored.
    void removeItem(ssize_t index);
    void removeLastItem();
    // Keeps the inner size until the next change that asks for a refresh.
    void removeAllItems();

    Widget* getItem(ssize_t index) const;
    Vector<Widget*>& getItems() { return items; }
    // -1 for null or a widget that is not an item.
    ssize_t getIndex(Widget* item) const;

    void setGravity(Gravity gravity);
    Gravity getGravity() const { return gravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return itemsMargin; }

    ssize_t getCurSelectedIndex() const { return curSelectedIndex; }

    void requestRefreshView() { refreshRequested = true; }
    void refreshView();
    void doLayout() override;

    // Selection events; the scroll events stay on ScrollView::addEventListener.
    using ScrollView::addEventListener;
    void addEventListener(const ccListViewCallback& callback) { listViewEventCallback = callback; }

    // Only VERTICAL and HORIZONTAL; the others are ignored.
    void setDirection(Direction dir) override;

    void addChild(Node* child) override;
    void addChild(Node* child, int32_t localZOrder) override;
    void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
    void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

    // Public for scripts' new; create() is the usual way in.
    ListView();

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void applyItemLayoutParameter(Widget* item);
    void dispatchSelectionEvent(EventType type);

    RefPtr<Widget> itemModel;
    Vector<Widget*> items;
    Gravity gravity = Gravity::CENTER_VERTICAL;
    float itemsMargin = 0;
    ssize_t curSelectedIndex = 0;
    bool refreshRequested = true;
    ccListViewCallback listViewEventCallback;

private:
    void insertItem(Widget* item, ssize_t index);
    void adoptAsItem(Node* child, bool hadNoParent);
};

} // namespace ui
} // namespace ge
