// The shared scroll-view and table-view delegates of the script host. Main thread only.
#include "LuaScrollViewDelegates.h"

#include <lua.hpp>

#include "LuaBasicConversions.h"
#include "LuaEngine.h"
#include "ScriptHandlerMgr.h"
#include "base/ScriptSupport.h"
#include "extensions/scroll-view/TableViewCell.h"

namespace ge {

namespace {

// Passes the callbacks of scroll and table views on to the Lua handlers that ScriptHandlerMgr
// holds under the view and an event type. A plain scroll view's event goes out as a common event
// carrying the handler id. Table events and data-source queries hand the engine the type and the
// table, and a query adds a reader that takes the handler's results off the Lua stack. Each path
// looks the handler up first and ends early when the id is 0 or there is no engine. The delegates
// keep no state between calls.
int scrollDelegateHandler(Ref* object, int type) {
    if (!object) return 0;
    return ScriptHandlerMgr::getInstance()->getObjectHandler(object, type);
}

// The record and the event are locals that point at one another, so they hold good only while
// sendEvent runs.
void scrollDelegateCommonEvent(extension::ScrollView* view, int type) {
    const int handler = scrollDelegateHandler(view, type);
    LuaEngine* engine = LuaEngine::existingInstance();
    if (handler == 0 || !engine) return;
    CommonScriptData data(handler, "", nullptr, "");
    ScriptEvent event(kCommonEvent, &data);
    engine->sendEvent(&event);
}

// The value of a scroll or zoom record: a pointer to a null cell.
void tableDelegateDispatch(Ref* table, int type, Ref* cell, bool needsCell) {
    // A cell notice without a cell is dropped here, while scroll and zoom pass needsCell as false
    // and go on with a null cell.
    if (!table || (needsCell && !cell)) return;
    LuaEngine* engine = LuaEngine::existingInstance();
    if (!engine || scrollDelegateHandler(table, type) == 0) return;
    Ref* noCell = nullptr;
    // The value is never a null pointer: a notice gives the cell itself, already tested above, and
    // scroll or zoom gives the address of noCell.
    BasicScriptData data(table, needsCell ? static_cast<void*>(cell) : static_cast<void*>(&noCell));
    engine->dispatchHandlerEvent(type, &data);
}

// Asks the table's handler of the type; false when there is none or it failed.
bool dataSourceQuery(extension::TableView* table, int type, ssize_t* idx, int results,
                     const LuaResultCallback& read) {
    LuaEngine* engine = LuaEngine::existingInstance();
    if (!engine || scrollDelegateHandler(table, type) == 0) return false;
    // The cell count query has no index, so it passes null and the record points at this zero
    // instead.
    ssize_t none = 0;
    BasicScriptData data(static_cast<Ref*>(table), idx ? idx : &none);
    return engine->dispatchHandlerEventWithResults(type, &data, results, read) != 0;
}

// Lua also counts a numeric string as a number, so "12" reads as 12, while nil, a table or other
// text reads as 0.
double dataSourceNumber(lua_State* L, int index) {
    return lua_isnumber(L, index) ? lua_tonumber(L, index) : 0.0;
}

} // namespace

// [SECTION] LuaScrollViewDelegate

LuaScrollViewDelegate* LuaScrollViewDelegate::sharedInstance() {
    // Only the pointer is static: the object is made on the first call, and no destructor runs for
    // it at exit.
    static LuaScrollViewDelegate* instance = new LuaScrollViewDelegate();
    return instance;
}

void LuaScrollViewDelegate::scrollViewDidScroll(extension::ScrollView* view) {
    scrollDelegateCommonEvent(view, ScriptHandlerMgr::kScrollViewScroll);
}

void LuaScrollViewDelegate::scrollViewDidZoom(extension::ScrollView* view) {
    scrollDelegateCommonEvent(view, ScriptHandlerMgr::kScrollViewZoom);
}

// [SECTION] LUA_TableViewDelegate

LUA_TableViewDelegate* LUA_TableViewDelegate::sharedInstance() {
    static LUA_TableViewDelegate* instance = new LUA_TableViewDelegate();
    return instance;
}

// The view is the table itself, so the handler is looked up under the same object as for the cell
// notices.
void LUA_TableViewDelegate::scrollViewDidScroll(extension::ScrollView* view) {
    tableDelegateDispatch(view, ScriptHandlerMgr::kScrollViewScroll, nullptr, false);
}

void LUA_TableViewDelegate::scrollViewDidZoom(extension::ScrollView* view) {
    tableDelegateDispatch(view, ScriptHandlerMgr::kScrollViewZoom, nullptr, false);
}

void LUA_TableViewDelegate::cellTouched(extension::TableView* table, extension::TableViewCell* cell) {
    tableDelegateDispatch(table, ScriptHandlerMgr::kTableCellTouched, cell, true);
}

void LUA_TableViewDelegate::cellHighlighted(extension::TableView* table, extension::TableViewCell* cell) {
    tableDelegateDispatch(table, ScriptHandlerMgr::kTableCellHighlight, cell, true);
}

void LUA_TableViewDelegate::cellUnhighlighted(extension::TableView* table, extension::TableViewCell* cell) {
    tableDelegateDispatch(table, ScriptHandlerMgr::kTableCellUnhighlight, cell, true);
}

void LUA_TableViewDelegate::cellWillRecycle(extension::TableView* table, extension::TableViewCell* cell) {
    tableDelegateDispatch(table, ScriptHandlerMgr::kTableCellWillRecycle, cell, true);
}

// [SECTION] LUA_TableViewDataSource

LUA_TableViewDataSource* LUA_TableViewDataSource::sharedInstance() {
    static LUA_TableViewDataSource* instance = new LUA_TableViewDataSource();
    return instance;
}

Size LUA_TableViewDataSource::tableCellSizeForIndex(extension::TableView* table, ssize_t idx) {
    // This stays the answer when the reader is not run, which is why the result of dataSourceQuery
    // can be ignored.
    Size size = Size::ZERO;
    dataSourceQuery(table, ScriptHandlerMgr::kTableCellSizeForIndex, &idx, 2, [&size](lua_State* L, int) {
        // The top result is the second returned value.
        size.width = static_cast<float>(dataSourceNumber(L, -1));
        // With the width gone, index -1 is the height: a handler returning 40, 100 has 100 on top,
        // which becomes the width, and then 40, the height.
        lua_pop(L, 1);
        size.height = static_cast<float>(dataSourceNumber(L, -1));
        lua_pop(L, 1);
    });
    return size;
}

extension::TableViewCell* LUA_TableViewDataSource::tableCellAtIndex(extension::TableView* table, ssize_t idx) {
    extension::TableViewCell* cell = nullptr;
    dataSourceQuery(table, ScriptHandlerMgr::kTableCellAtIndex, &idx, 1, [&cell](lua_State* L, int) {
        // Any other user object would be taken for a cell of the wrong class.
        extension::TableViewCell* found = nullptr;
        // The user data test comes first, so nil or a plain value leaves the cell null without a
        // conversion being tried. The conversion writes to found, and cell changes only when it
        // succeeds.
        if (lua_isuserdata(L, -1) && luaval_to_object(L, lua_gettop(L), "ge.TableViewCell", &found)) cell = found;
        lua_pop(L, 1);
    });
    return cell;
}

ssize_t LUA_TableViewDataSource::numberOfCellsInTableView(extension::TableView* table) {
    ssize_t count = 0;
    dataSourceQuery(table, ScriptHandlerMgr::kTableViewNumberOfCells, nullptr, 1, [&count](lua_State* L, int) {
        // A handler returning 12.7 gives 12 cells, and one returning nil gives 0.
        const double number = dataSourceNumber(L, -1);
        // Out of range (or NaN) would make the conversion undefined.
        if (number > -1e15 && number < 1e15) count = static_cast<ssize_t>(number);
        lua_pop(L, 1);
    });
    return count;
}

} // namespace ge
