// The script host's delegates of the extension scroll and table views: each event calls the
// script handler registered on the view for it (scroll and zoom 21 and 22, cell notices 23 to
// 26, data-source queries 27 to 29). Main thread only.
//
// They keep nothing of their own and look every handler up under the view they are given, so
// one shared instance of each serves every view (sharedInstance). Views hold their delegates
// unowned; shared instances that live as long as the process can never be freed under a view,
// whatever a script does with the view's user object.
#pragma once

#include "base/Ref.h"
#include "extensions/scroll-view/ScrollView.h"
#include "extensions/scroll-view/TableView.h"

namespace ge {

// Sends a common script event with an empty name and no source: the handler receives one
// empty string.
class LuaScrollViewDelegate : public Ref, public extension::ScrollViewDelegate {
public:
    static LuaScrollViewDelegate* sharedInstance();

    void scrollViewDidScroll(extension::ScrollView* view) override;
    void scrollViewDidZoom(extension::ScrollView* view) override;
};

// Handlers receive the table view, and the cell for the cell notices.
class LUA_TableViewDelegate : public Ref, public extension::TableViewDelegate {
public:
    static LUA_TableViewDelegate* sharedInstance();

    void scrollViewDidScroll(extension::ScrollView* view) override;
    void scrollViewDidZoom(extension::ScrollView* view) override;
    void cellTouched(extension::TableView* table, extension::TableViewCell* cell) override;
    void cellHighlighted(extension::TableView* table, extension::TableViewCell* cell) override;
    void cellUnhighlighted(extension::TableView* table, extension::TableViewCell* cell) override;
    void cellWillRecycle(extension::TableView* table, extension::TableViewCell* cell) override;
};

// The answers come from the handlers' results; without a handler, or when it fails, the zero
// size, a null cell and no cells.
class LUA_TableViewDataSource : public Ref, public extension::TableViewDataSource {
public:
    static LUA_TableViewDataSource* sharedInstance();

    // The handler returns the height, then the width; a missing result counts as 0.
    Size tableCellSizeForIndex(extension::TableView* table, ssize_t idx) override;
    // Only a ge.TableViewCell (or subclass) user object counts as a cell.
    extension::TableViewCell* tableCellAtIndex(extension::TableView* table, ssize_t idx) override;
    // A number, truncated toward zero; anything else 0.
    ssize_t numberOfCellsInTableView(extension::TableView* table) override;
};

} // namespace ge
