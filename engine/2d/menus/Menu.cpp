// ge::Menu: the menu's touch tracking and its column, row and grid layouts. Main thread only.
#include "2d/menus/Menu.h"

#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "2d/menus/MenuItem.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouch.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "base/Touch.h"

namespace ge {

namespace {
// Lets one touch at a time highlight and activate an item among a menu's children, and places
// those children in lines or grids. Setting up the menu adds the items and registers a touch
// listener that calls back into it. A touch that begins on an item moves the state from WAITING to
// TRACKING_TOUCH, moves carry the highlight along, and an end or a cancel goes back to WAITING.
// The removal methods clear selectedItem so that touch code does not reach a removed item. The
// layouts run on request, leave the touch state alone and place children relative to the menu's
// own origin.
constexpr float kMenuDefaultPadding = 5.0f;
constexpr int kMenuRowGap = 5;
constexpr int kMenuColumnGap = 10;

// Row heights and column widths are whole points: the larger of the kept value and the size
// truncated toward zero; NaN and non-positive sizes leave it as it is.
unsigned menuTallerOf(unsigned current, float size) {
    if (std::isnan(size) || size <= 0.0f) return current;
    const double whole = std::trunc(static_cast<double>(size));
    // Converting a double outside the range of unsigned is undefined in C++, so the limit is
    // tested first.
    const unsigned value = whole >= static_cast<double>(UINT_MAX) ? UINT_MAX : static_cast<unsigned>(whole);
    return value > current ? value : current;
}

// A size as a whole number, truncated toward zero; NaN reads as 0, the rest is clamped.
int menuWholePoints(float size) {
    if (std::isnan(size)) return 0;
    const double whole = std::trunc(static_cast<double>(size));
    if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(whole);
}

// A count of items in a grid line; nothing below 1, so every line advances.
int menuLineCount(const ValueVector& counts, size_t index) {
    const int count = counts[index].asInt();
    return count < 1 ? 1 : count;
}
} // namespace

Menu::Menu() = default;
Menu::~Menu() = default;

Menu* Menu::create() { return createWithArray(Vector<MenuItem*>()); }

// The arguments must end with a null MenuItem pointer, since createWithItems reads until it meets
// one. A null first item gives an empty menu and nothing after it is read.
Menu* Menu::create(MenuItem* item, ...) {
    va_list args;
    va_start(args, item);
    Menu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

Menu* Menu::createWithItems(MenuItem* firstItem, va_list args) {
    Vector<MenuItem*> items;
    if (firstItem) {
        items.pushBack(firstItem);
        while (MenuItem* item = va_arg(args, MenuItem*)) items.pushBack(item);
    }
    return createWithArray(items);
}

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
    auto* menu = new (std::nothrow) Menu();
    if (!menu) return nullptr;
    if (!menu->initWithArray(items)) {
        // The menu is not yet autoreleased at this point, so a failed one has to be deleted
        // directly.
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    enabled = true;
    const Size winSize = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(winSize);
    // With the anchor ignored, this puts the menu's local origin at the middle of the window,
    // which is why the layouts work around 0.
    setPosition(winSize.width / 2.0f, winSize.height / 2.0f);
    int32_t z = 0;
    // Later items get a higher z, and getItemForTouch searches from the end, so where two items
    // overlap the later one takes the touch.
    for (MenuItem* item : items) addChild(item, z++);
    selectedItem = nullptr;
    state = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    auto* listener = EventListenerTouchOneByOne::create();
    if (!listener) return false;
    // A touch claimed by onTouchBegan is not passed on to listeners behind the menu.
    listener->setSwallowTouches(true);
    // The callbacks hold a bare pointer to the menu, so the listener must not fire once the menu
    // is gone.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    if (eventDispatcher) eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// [SECTION] Children

void Menu::addChild(Node* child) { Layer::addChild(child); }
void Menu::addChild(Node* child, int32_t zOrder) { Layer::addChild(child, zOrder); }
void Menu::addChild(Node* child, int32_t zOrder, int32_t tag) { Layer::addChild(child, zOrder, tag); }
void Menu::addChild(Node* child, int32_t zOrder, const std::string& name) { Layer::addChild(child, zOrder, name); }

void Menu::removeChild(Node* child, bool cleanup) {
    // Cleared before the removal, which may free the item. A child that is not a MenuItem casts to
    // null and can only match a selectedItem that is already null.
    if (child && dynamic_cast<MenuItem*>(child) == selectedItem) selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

void Menu::removeAllChildrenWithCleanup(bool cleanup) {
    // The highlighted item goes with the rest; it must not be touched afterwards.
    selectedItem = nullptr;
    Layer::removeAllChildrenWithCleanup(cleanup);
}

void Menu::onEnter() { Layer::onEnter(); }

void Menu::onExit() {
    // Leaving the scene in mid-touch has to end the tracking here. If the state stayed at
    // TRACKING_TOUCH, onTouchBegan would refuse every later touch.
    if (state == State::TRACKING_TOUCH) {
        if (selectedItem) selectedItem->unselected();
        selectedItem = nullptr;
        state = State::WAITING;
    }
    Layer::onExit();
}

std::string Menu::getDescription() const { return formatString("<Menu | Tag = %d>", tag); }

// [SECTION] Touches

MenuItem* Menu::getItemForTouch(Touch* touch) {
    const Vec2 location = touch->getLocation();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        const Vec2 local = item->convertToNodeSpace(location);
        Rect area = item->rect();
        // The touch has been converted to the item's own space, so the item's position in the menu
        // must not count a second time.
        area.origin = Vec2::ZERO;
        if (area.containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // Refusing while another touch is tracked keeps a second finger from replacing selectedItem.
    if (state != State::WAITING || !visible || !enabled) return false;
    // A hidden ancestor does not change the menu's own visible flag, so the whole chain is
    // checked.
    for (Node* ancestor = parent; ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->isVisible()) return false;
    }
    selectedItem = getItemForTouch(touch);
    if (!selectedItem) return false;
    // Set before selected runs, so that if the item's reaction takes the menu out of the scene,
    // onExit finds the tracking and undoes it.
    state = State::TRACKING_TOUCH;
    selectedItem->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    MenuItem* current = getItemForTouch(touch);
    // This also covers a touch that stays outside all items, where both are null. Sliding off an
    // item leaves selectedItem null, so lifting the finger there activates nothing.
    if (current == selectedItem) return;
    if (selectedItem) selectedItem->unselected();
    selectedItem = current;
    if (selectedItem) selectedItem->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    // The activation may take the menu out of the scene.
    RefPtr<Menu> hold(this);
    if (MenuItem* item = selectedItem) {
        item->unselected();
        // unselected may have removed the item.
        if (item == selectedItem) item->activate();
    }
    // The state changes only after the activation, so a touch that begins during it is refused.
    // selectedItem keeps its value until the next touch or a removal.
    state = State::WAITING;
}

void Menu::onTouchCancelled(Touch*, Event*) {
    RefPtr<Menu> hold(this);
    if (selectedItem) selectedItem->unselected();
    state = State::WAITING;
}

// [SECTION] Alignment

void Menu::alignItemsVertically() { alignItemsVerticallyWithPadding(kMenuDefaultPadding); }

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding cancels the one added after the last child. Heights 20 and 30
    // with padding 5 make 55: y starts at 27.5 and the centres fall at 17.5 and -12.5. Placing by
    // centres suits children anchored at their middle.
    float height = -padding;
    for (Node* child : children) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : children) {
        const float childHeight = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - childHeight / 2.0f);
        y -= childHeight + padding;
    }
}

void Menu::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kMenuDefaultPadding); }

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Works as the vertical layout does, from left to right: widths 40 and 60 with padding 5 make
    // 105, and the centres fall at -32.5 and 22.5.
    float width = -padding;
    for (Node* child : children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : children) {
        const float childWidth = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + childWidth / 2.0f, 0.0f);
        x += childWidth + padding;
    }
}

// Each entry of rows is the number of children in that row, taken in child order. The first pass
// adds up the height and the second places the children. With rows 2 and 1 and child heights 20,
// 30 and 40, the row heights are 30 and 40, so the total is 75 and y starts at 37.
void Menu::alignItemsInColumnsWithArray(const ValueVector& rows) {
    // Total height; a last row the children do not fill still counts.
    int height = -kMenuRowGap;
    size_t row = 0;
    unsigned rowHeight = 0;
    int columnsOccupied = 0;
    for (Node* child : children) {
        // Children beyond the last row are not counted, and the second pass stops at the same
        // point, so they keep their positions.
        if (row >= rows.size()) break;
        const int rowColumns = menuLineCount(rows, row);
        rowHeight = menuTallerOf(rowHeight, child->getContentSize().height);
        if (++columnsOccupied >= rowColumns) {
            height += static_cast<int>(rowHeight) + kMenuRowGap;
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }
    if (columnsOccupied > 0) height += static_cast<int>(rowHeight) + kMenuRowGap;

    const Size winSize = Director::getInstance()->getWinSize();
    row = 0;
    rowHeight = 0;
    columnsOccupied = 0;
    int rowColumns = 0;
    float w = 0.0f;
    float x = 0.0f;
    float y = static_cast<float>(height / 2);
    for (Node* child : children) {
        if (rowColumns == 0) {
            if (row >= rows.size()) break;
            rowColumns = menuLineCount(rows, row);
            // Dividing by one more than the column count leaves equal space at both edges. Two
            // columns in a window 300 wide stand at 100 and 200, which become -50 and 50 once half
            // the window is taken off.
            w = winSize.width / static_cast<float>(rowColumns + 1);
            x = w;
        }
        rowHeight = menuTallerOf(rowHeight, child->getContentSize().height);
        // Half of the child's own height is taken off, so the tops of a row line up even when its
        // heights differ.
        child->setPosition(x - winSize.width / 2.0f, y - child->getContentSize().height / 2.0f);
        x += w;
        if (++columnsOccupied >= rowColumns) {
            y -= static_cast<float>(rowHeight + kMenuRowGap);
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

// Each entry of columns is the number of children stacked in that column. The first pass records
// every column's width and height, because the second needs both before it places a column's first
// child.
void Menu::alignItemsInRowsWithArray(const ValueVector& columns) {
    std::vector<int> columnWidths;
    std::vector<int> columnHeights;
    int width = -kMenuColumnGap;
    int columnHeight = -kMenuRowGap;
    size_t column = 0;
    unsigned columnWidth = 0;
    int rowsOccupied = 0;
    for (Node* child : children) {
        if (column >= columns.size()) break;
        const int columnRows = menuLineCount(columns, column);
        columnWidth = menuTallerOf(columnWidth, child->getContentSize().width);
        // Starting at minus one gap makes the gaps fall only between children: heights 20 and 30
        // give -5 + 25 + 35 = 50 + 5, or 55.
        columnHeight += menuWholePoints(child->getContentSize().height + static_cast<float>(kMenuRowGap));
        if (++rowsOccupied >= columnRows) {
            columnWidths.push_back(static_cast<int>(columnWidth));
            columnHeights.push_back(columnHeight);
            width += static_cast<int>(columnWidth) + kMenuColumnGap;
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -kMenuRowGap;
            ++column;
        }
    }
    // A last column the children do not fill is still a column.
    if (rowsOccupied > 0) {
        columnWidths.push_back(static_cast<int>(columnWidth));
        columnHeights.push_back(columnHeight);
        width += static_cast<int>(columnWidth) + kMenuColumnGap;
    }

    const Size winSize = Director::getInstance()->getWinSize();
    column = 0;
    columnWidth = 0;
    rowsOccupied = 0;
    int columnRows = 0;
    float x = static_cast<float>(-(width / 2));
    float y = 0.0f;
    for (Node* child : children) {
        if (columnRows == 0) {
            // columnWidths has one entry for each column that received a child and is never longer
            // than columns, so this test also keeps the lookups below in range.
            if (column >= columnWidths.size()) break;
            columnRows = menuLineCount(columns, column);
            y = static_cast<float>(columnHeights[column]);
        }
        columnWidth = menuTallerOf(columnWidth, child->getContentSize().width);
        // The recorded width is used because columnWidth covers only the children met so far;
        // centring on it would put a column's first children out of line with a wider one below.
        child->setPosition(x + static_cast<float>(columnWidths[column] / 2), y - winSize.height / 2.0f);
        y -= child->getContentSize().height + static_cast<float>(kMenuColumnGap);
        if (++rowsOccupied >= columnRows) {
            x += static_cast<float>(columnWidth + kMenuRowGap);
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

} // namespace ge
