// ge::Menu: a window-sized layer of menu items that tracks one touch at a time, highlighting
// the item under the finger and activating it on release, and lays its children out in a
// column, a row or a grid. Main thread only.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

#include "2d/node/Layer.h"
#include "base/Value.h"
#include "base/Vector.h"

namespace ge {

class MenuItem;
class Touch;
class Event;

class Menu : public Layer {
public:
    enum class State : int32_t { WAITING = 0, TRACKING_TOUCH = 1 };

    static Menu* create();
    // The items up to the first null pointer.
    static Menu* create(MenuItem* item, ...);
    static Menu* createWithItems(MenuItem* firstItem, va_list args);
    static Menu* createWithArray(const Vector<MenuItem*>& items);

    ~Menu() override;

    bool init() override;
    bool initWithArray(const Vector<MenuItem*>& items);

    // Disabling refuses new touches only; a tracked touch goes on.
    virtual bool isEnabled() const { return enabled; }
    virtual void setEnabled(bool value) { enabled = value; }
    State getState() const { return state; }
    // The highlighted item of the tracked touch, or null.
    MenuItem* getSelectedItem() const { return selectedItem; }

    // Centred on the menu's origin, first child on top / on the left.
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Each value counts the items of one row (top first) or one column (left first). Counts
    // below 1 count as 1; children beyond the counts stay where they are.
    void alignItemsInColumnsWithArray(const ValueVector& rows);
    void alignItemsInRowsWithArray(const ValueVector& columns);

    void addChild(Node* child) override;
    void addChild(Node* child, int32_t zOrder) override;
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    void addChild(Node* child, int32_t zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onEnter() override;
    void onExit() override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }
    std::string getDescription() const override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    Menu();

    // The topmost enabled, visible item under the touch, or null.
    MenuItem* getItemForTouch(Touch* touch);

    bool enabled = false;
    State state = State::WAITING;
    MenuItem* selectedItem = nullptr;  // not retained; cleared when removed
};

} // namespace ge
