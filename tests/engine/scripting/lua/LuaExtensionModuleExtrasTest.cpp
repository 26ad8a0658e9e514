// The extension module for scripts: the generated extension classes with the hand-written
// control-event, scroll-view, table-view, assets-manager and hot-update listener functions,
// their handlers' arguments and results, and their count and 'self' errors.
#include "LuaCatalogueRows.h"
#include "LuaManualBindingsSupport.h"

#include <string>
#include <vector>

#include "LuaAppModules.h"
#include "LuaAssetsManagerDelegateProtocol.h"
#include "2d/node/Node.h"
#include "base/EventDispatcher.h"
#include "engine/platform/FileTestSupport.h"
#include "extensions/assets-manager/AssetsManager.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "extensions/controls/Control.h"
#include "extensions/scroll-view/ScrollView.h"
#include "extensions/scroll-view/TableView.h"
#include "extensions/scroll-view/TableViewCell.h"

namespace {

using Mgr = ge::ScriptHandlerMgr;
using ge::extension::Control;
using ge::extension::TableView;
using ge::extension::TableViewCell;

// Puts the extension module on top of the manual bindings and gives scripts a log. Handlers
// registered from Lua call note(), the test then fires the event from C++ and compares what log()
// returns, so one comparison covers which handlers ran, in which order and with which arguments.
class LuaExtensionModuleTest : public luatest::ManualBindingsFixture {
protected:
    void SetUp() override {
        ManualBindingsFixture::SetUp();
        // The base SetUp has to come first, since it provides L. The registration must also leave
        // the stack empty, because later checks read results from the top of it.
        ASSERT_EQ(ge::registerExtensionModuleExtras(L), 1);
        ASSERT_EQ(lua_gettop(L), 0);
        // select('#', ...) counts nil arguments too, and tostring makes each one printable:
        // note('ok', 0) adds the line "ok 0", and a nil would show as "nil" instead of cutting the
        // line short.
        ASSERT_EQ(run("log = {}\n"
                      "function note(...) local parts = {} for i = 1, select('#', ...) do "
                      "parts[#parts + 1] = tostring((select(i, ...))) end log[#log + 1] = table.concat(parts, ' ') end"),
                  "");
    }

    // The lines noted so far; the log starts again.
    std::vector<std::string> log() {
        std::vector<std::string> out = strings("log");
        run("log = {}");
        return out;
    }

    // Makes the table through the script's own create, so the hand-written function is what sets
    // it up, and leaves it in the global tv. A fatal assertion cannot be used in a function that
    // returns a value, so callers check the result for null themselves.
    TableView* luaTable() {
        EXPECT_EQ(run("tv = ge.TableView:create({width = 100, height = 200})"), "");
        return objectGlobal<TableView>("tv", "ge.TableView");
    }
};

// Every extension row of the table with its base and generated names, the hand-written names
// on top, and the core module's classes still in place.
TEST_F(LuaExtensionModuleTest, theGeneratedClassesCarryTheHandWrittenFunctionsAndTheCoreStays) {
    const std::vector<luatest::CatalogueRow> rows = luatest::enabledCatalogueRows("extension");
    // Guards the loop: with no rows it would pass without testing anything.
    ASSERT_FALSE(rows.empty());
    for (const luatest::CatalogueRow& row : rows) {
        EXPECT_EQ(run(luatest::registeredRowChunk(row, true)), "") << row.luaType;
    }
    // rawget reads a class's own table and does not follow the chain to its base, so the
    // comparison is between what each class itself holds. The second line joins two type names
    // without a blank, hence the expected "functionfunction".
    ASSERT_EQ(run("own = rawget(ge.TableView, 'setDelegate') ~= rawget(ge.ScrollView, 'setDelegate')\n"
                  "core = type(ge.Node.addChild) .. type(ge.Layer.create)"),
              "");
    lua_getglobal(L, "own");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
    EXPECT_EQ(text("core"), "functionfunction");
}

// Bit n of the mask stands for handler type 7 + n, so the nine bits of 0x1FF fill types 7 to 15.
// An id of 0 from the handler manager means that nothing is registered for that object and type.
TEST_F(LuaExtensionModuleTest, aControlMaskRegistersOneHandlerPerBitAndUnregisteringTakesTheLowestBit) {
    Control* control = Control::create();
    setGlobal("control", control, "ge.Control");
    // A mask without bits is accepted without an error and registers nothing.
    ASSERT_EQ(run("control:registerControlEventHandler(function() end, 0)"), "");
    for (int type = 7; type <= 15; ++type) EXPECT_EQ(Mgr::getInstance()->getObjectHandler(control, type), 0);

    ASSERT_EQ(run("control:registerControlEventHandler(function(c, mask) note(c == control, mask) end, 0x1FF)"), "");
    // Kept for comparison after the removal; the id of a type sits at index type - 7, so ids[2]
    // belongs to type 9.
    std::vector<int> ids;
    for (int type = 7; type <= 15; ++type) ids.push_back(Mgr::getInstance()->getObjectHandler(control, type));
    for (int id : ids) EXPECT_NE(id, 0);
    // Types 6 and 16 lie just outside the range and must stay untouched.
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(control, 6), 0);
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(control, 16), 0);

    // 6 is binary 110. Its lowest set bit is bit 1, so type 8 goes, while type 9, for bit 2, keeps
    // its handler although the mask names it too.
    ASSERT_EQ(run("control:unregisterControlEventHandler(6)"), "");
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(control, 8), 0);
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(control, 7), ids[0]);
    EXPECT_EQ(Mgr::getInstance()->getObjectHandler(control, 9), ids[2]);
    // The remaining types still call the function: removing type 8 released only its own id.
    control->sendActionsForControlEvents(Control::EventType::DRAG_OUTSIDE);
    // The handler gets the event's mask and not the handler type: DRAG_OUTSIDE is 4, bit 2, which
    // was registered as type 9.
    EXPECT_EQ(log(), (std::vector<std::string>{"true 4"}));
    // The handler manager is shared by the whole process, so entries for this control would
    // otherwise outlast the test.
    Mgr::getInstance()->removeObjectAllHandlers(control);
}

// Asks the data source directly, so each handler's result can be checked without the view's layout
// in between. Handler type 6 gives a cell's size and type 8 the number of cells.
TEST_F(LuaExtensionModuleTest, tableViewDataSourceResultsBecomeSizesCellsAndCounts) {
    TableView* table = luaTable();
    ASSERT_NE(table, nullptr);
    ge::extension::TableViewDataSource* source = table->getDataSource();
    ASSERT_NE(source, nullptr);
    // A table made from a script has a data source from the start, but without a count handler it
    // reports no cells.
    EXPECT_EQ(source->numberOfCellsInTableView(table), 0);
    EXPECT_TRUE(table->getContainer()->getChildren().empty());

    struct Case {
        const char* handler;
        float width;
        float height;
    };
    // The script returns the height first and then the width: 44, 320 becomes a size 320 wide and
    // 44 high. A single value is the height and leaves the width 0; no value or an error in the
    // handler gives 0 for both.
    const Case sizes[] = {
        {"function() return 44, 320 end", 320, 44},
        {"function() return 44 end", 0, 44},
        {"function() end", 0, 0},
        {"function() error('boom') end", 0, 0},
    };
    for (const Case& c : sizes) {
        // Registering type 6 again replaces the handler of the round before, so no unregistering
        // is needed between cases.
        ASSERT_EQ(run(std::string("tv:registerScriptHandler(") + c.handler + ", 6)"), "");
        const ge::Size size = source->tableCellSizeForIndex(table, 2);
        EXPECT_EQ(size.width, c.width) << c.handler;
        EXPECT_EQ(size.height, c.height) << c.handler;
    }

    // The count is cut to a whole number, 3.9 to 3. A missing result, text that is no number, and
    // a number too large for the count all give 0 instead of an error.
    const std::pair<const char*, ssize_t> counts[] = {
        {"function() return 3.9 end", 3}, {"function() end", 0}, {"function() return 'x' end", 0},
        {"function() return 1e300 end", 0}};
    for (const auto& c : counts) {
        ASSERT_EQ(run(std::string("tv:registerScriptHandler(") + c.first + ", 8)"), "");
        EXPECT_EQ(source->numberOfCellsInTableView(table), c.second) << c.first;
    }
}

TEST_F(LuaExtensionModuleTest, aTableCreatedFromLuaFillsOnlyOnceItsHandlersAreInAndTheDataIsReloaded) {
    TableView* table = luaTable();
    ASSERT_NE(table, nullptr);
    // cells remembers what the handler made, so the cells in the view can be compared by identity
    // later. Each cell is 20 high, so all three take 60 of the view's 200 and the reload asks for
    // every index. Index 1 answers with a plain node on purpose.
    ASSERT_EQ(run("cells = {}\n"
                  "tv:registerScriptHandler(function(t, i) return 20, 100 end, 6)\n"
                  "tv:registerScriptHandler(function(t, i)\n"
                  "  note('cell', t == tv, i)\n"
                  "  if i == 1 then return ge.Node:create() end\n"
                  "  local c = ge.TableViewCell:create() cells[i] = c return c end, 7)\n"
                  "tv:registerScriptHandler(function(t) return 3 end, 8)"),
              "");
    // Registering handlers does not fill the view by itself; that waits for reloadData.
    EXPECT_TRUE(table->getContainer()->getChildren().empty());
    ASSERT_EQ(run("tv:reloadData()"), "");
    // A node that is no cell counts as no cell.
    EXPECT_EQ(table->getContainer()->getChildren().size(), 2u);
    EXPECT_EQ(table->cellAtIndex(1), nullptr);
    // The cells must come back to the script as the very objects its handler returned, not just as
    // equal ones.
    ASSERT_EQ(run("ok = tv:cellAtIndex(0) == cells[0] and tv:cellAtIndex(2) == cells[2]"), "");
    lua_getglobal(L, "ok");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
    // The missing cell may be asked for again when the view fills itself after the reload.
    const std::vector<std::string> asked = log();
    // Needed before taking begin() + 3, which would run past the end of a shorter log.
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(asked.begin(), asked.begin() + 3),
              (std::vector<std::string>{"cell true 0", "cell true 1", "cell true 2"}));
}

// Calls the delegates from C++ as the views would. A table's handlers get the table first and, for
// cell events, the cell after it; a plain scroll view's handlers do not get the view.
TEST_F(LuaExtensionModuleTest, tableAndScrollDelegatesPassTheirOwnArguments) {
    TableView* table = luaTable();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(run("tv:setDelegate()\n"
                  "tv:registerScriptHandler(function(...) note('scroll', select('#', ...), (...) == tv) end, 0)\n"
                  "tv:registerScriptHandler(function(t, c) note('touched', t == tv, tolua.type(c)) end, 2)\n"
                  "tv:registerScriptHandler(function(t, c) note('recycle', t == tv, tolua.type(c)) end, 5)"),
              "");
    ge::extension::TableViewDelegate* delegate = table->getDelegate();
    ASSERT_NE(delegate, nullptr);
    auto* cell = TableViewCell::create();
    delegate->scrollViewDidScroll(table);
    delegate->cellTouched(table, cell);
    // Without a cell the handler is not called at all, so the log holds only one "touched" line.
    delegate->cellTouched(table, nullptr);
    delegate->cellWillRecycle(table, cell);
    delegate->cellHighlighted(table, cell);  // no handler
    EXPECT_EQ(log(), (std::vector<std::string>{"scroll 1 true", "touched true ge.TableViewCell",
                                               "recycle true ge.TableViewCell"}));

    auto* view = ge::extension::ScrollView::create(ge::Size(50, 50));
    setGlobal("sv", view, "ge.ScrollView");
    // The brackets make an empty argument visible: "scrolled 1 []" means one argument that is an
    // empty string. A nil there would raise in the concatenation and leave no line.
    ASSERT_EQ(run("sv:setDelegate()\n"
                  "sv:registerScriptHandler(function(...) note('scrolled', select('#', ...), '[' .. (...) .. ']') end, 0)\n"
                  "sv:registerScriptHandler(function(...) note('zoomed') end, 1)"),
              "");
    ASSERT_NE(view->getDelegate(), nullptr);
    view->getDelegate()->scrollViewDidScroll(view);
    view->getDelegate()->scrollViewDidZoom(view);
    // Takes away the zoom handler only, so the second zoom adds nothing and the log holds a single
    // "zoomed".
    ASSERT_EQ(run("sv:unregisterScriptHandler(1)"), "");
    view->getDelegate()->scrollViewDidZoom(view);
    EXPECT_EQ(log(), (std::vector<std::string>{"scrolled 1 []", "zoomed"}));
    Mgr::getInstance()->removeObjectAllHandlers(table);
    Mgr::getInstance()->removeObjectAllHandlers(view);
}

// The delegates live outside the views, so a script's own user object never frees them.
TEST_F(LuaExtensionModuleTest, aScriptsUserObjectOnAViewStaysAndTheDelegatesSurviveIt) {
    TableView* table = luaTable();
    ASSERT_NE(table, nullptr);
    auto* mine = ge::Node::create();
    setGlobal("mine", mine, "ge.Node");
    // The order matters: the script's object is in place before the delegates are made, and it is
    // dropped after them. If a delegate were owned through the user object, the last line would
    // free it and the calls below would reach a dead object.
    ASSERT_EQ(run("tv:setUserObject(mine)\n"
                  "tv:setDelegate()\n"
                  "tv:setDataSource()\n"
                  "tv:registerScriptHandler(function() return 2 end, 8)\n"
                  "tv:setUserObject(nil)"),
              "");
    ASSERT_NE(table->getDelegate(), nullptr);
    // The 2 can only come from the registered handler, so the data source still finds it after the
    // user object is gone.
    EXPECT_EQ(table->getDataSource()->numberOfCellsInTableView(table), 2);
    // No scroll handler is registered; the call just has to reach a live delegate and return.
    table->getDelegate()->scrollViewDidScroll(table);
    Mgr::getInstance()->removeObjectAllHandlers(table);
}

TEST_F(LuaExtensionModuleTest, theAssetsManagerKeepsOneAdapterWithOneHandlerPerKind) {
    auto* manager = new ge::extension::AssetsManager();
    manager->autorelease();
    setGlobal("am", manager, "ge.AssetsManager");
    // Kinds 0, 1 and 2 are progress, success and error, kept on the adapter as handler types 31,
    // 32 and 33. The last call uses kind 0 again and must replace the first handler, not add a
    // second adapter or a second call.
    ASSERT_EQ(run("am:setDelegate(function(p) note('first', p) end, 0)\n"
                  "am:setDelegate(function(...) note('ok', select('#', ...)) end, 1)\n"
                  "am:setDelegate(function(code) note('error', code) end, 2)\n"
                  "am:setDelegate(function(p) note('second', p) end, 0)"),
              "");
    auto* adapter = dynamic_cast<ge::LuaAssetsManagerDelegateProtocol*>(manager->getUserObject());
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(manager->getDelegate(), adapter);
    // The user object holds the only reference; being the manager's delegate adds none. Whoever
    // replaces the user object therefore ends the adapter's life.
    EXPECT_EQ(adapter->getReferenceCount(), 1u);
    for (int type : {31, 32, 33}) EXPECT_NE(Mgr::getInstance()->getObjectHandler(adapter, type), 0);
    manager->getDelegate()->onProgress(40);
    manager->getDelegate()->onSuccess();
    manager->getDelegate()->onError(ge::extension::AssetsManager::ErrorCode::NO_NEW_VERSION);
    // Success passes no arguments, and the error code arrives as its number, 2 for NO_NEW_VERSION.
    // "first" is missing because its handler was replaced.
    EXPECT_EQ(log(), (std::vector<std::string>{"second 40", "ok 0", "error 2"}));

    // A user object set by the script since is kept no longer as the adapter: a new one comes.
    ASSERT_EQ(run("am:setUserObject(ge.Node:create())\n"
                  "am:setDelegate(function(p) note('third', p) end, 0)"),
              "");
    auto* fresh = dynamic_cast<ge::LuaAssetsManagerDelegateProtocol*>(manager->getUserObject());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(manager->getDelegate(), fresh);
    manager->getDelegate()->onProgress(7);
    EXPECT_EQ(log(), (std::vector<std::string>{"third 7"}));
}

// A delegate the manager made for itself is deleted when a script's adapter replaces it.
TEST_F(LuaExtensionModuleTest, aManagersOwnDelegateGivesWayToTheScriptsAdapter) {
    int progressCalls = 0;
    // The lambda is the progress callback, which gives the manager a delegate of its own before
    // any script is involved.
    auto* manager = ge::extension::AssetsManager::create("", "", "", nullptr,
                                                         [&progressCalls](int) { ++progressCalls; }, nullptr);
    // Balanced by the release at the end, which lets the test decide when its own hold on the
    // manager ends.
    manager->retain();
    setGlobal("am", manager, "ge.AssetsManager");
    ASSERT_EQ(run("am:setDelegate(function(p) note('lua', p) end, 0)"), "");
    manager->getDelegate()->onProgress(5);
    // The callback given to create is no longer reached; progress goes to the script's handler
    // alone.
    EXPECT_EQ(progressCalls, 0);
    EXPECT_EQ(log(), (std::vector<std::string>{"lua 5"}));
    manager->release();  // must free the adapter once, through the user object only
}

// Made on the engine's state or in a coroutine (whose thread is gone when the event comes), the
// listener calls its handler on the engine's state.
TEST_F(LuaExtensionModuleTest, theHotUpdateListenerCallsItsHandlerWithTheEvent) {
    ge_test::TempDir dir;
    // No update is run here: the test builds the event itself further down, so the manager only
    // has to exist as its source.
    auto* manager = ge::extension::AssetsManagerEx::create(dir / "none.manifest", dir / "store");
    ASSERT_NE(manager, nullptr);
    setGlobal("ax", manager, "ge.AssetsManagerEx");
    const char* const make =
        "listener = ge.EventListenerAssetsManagerEx:create(ax, function(e)\n"
        "  note(tolua.type(e), e:getEventCode(), e:getAssetsManagerEx() == ax) end)\n";
    for (const std::string& where : {std::string(make), "coroutine.wrap(function()\n" + std::string(make) + "end)()\n"
                                                         "collectgarbage('collect')\n"}) {
        SCOPED_TRACE(where);
        // Drops whatever an earlier round left in the log.
        log();
        // A plain node is no assets manager, so the second create answers nil and raises no error.
        ASSERT_EQ(run(where + "kind = tolua.type(listener)\n"
                              "none = ge.EventListenerAssetsManagerEx:create(ge.Node:create(), function() end)"),
                  "");
        EXPECT_EQ(text("kind"), "ge.EventListenerAssetsManagerEx");
        lua_getglobal(L, "none");
        EXPECT_TRUE(lua_isnil(L, -1));
        lua_settop(L, 0);
        auto* listener =
            objectGlobal<ge::extension::EventListenerAssetsManagerEx>("listener", "ge.EventListenerAssetsManagerEx");
        ASSERT_NE(listener, nullptr);
        ge::EventDispatcher* dispatcher = ge::Director::getInstance()->getEventDispatcher();
        // A fixed priority ties the listener to no scene node, so none has to be running for the
        // event to arrive.
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        // The event name is derived from the manager, and the listener listens under that same
        // name.
        ge::extension::EventAssetsManagerEx event(ge::extension::EventListenerAssetsManagerEx::eventNameFor(manager),
                                                  manager, ge::extension::EventAssetsManagerEx::EventCode::UPDATE_DONE);
        dispatcher->dispatchEvent(&event);
        // Without this the listener of the first round would still be there in the second, and
        // that event would be logged twice.
        dispatcher->removeEventListener(listener);
        // UPDATE_DONE reaches the script as its number, 8.
        EXPECT_EQ(log(), (std::vector<std::string>{"ge.EventAssetsManagerEx 8 true"}));
    }
}

TEST_F(LuaExtensionModuleTest, wrongCountsAndForeignSelvesRaiseTheirTexts) {
    setGlobal("control", Control::create(), "ge.Control");
    setGlobal("sv", ge::extension::ScrollView::create(ge::Size(10, 10)), "ge.ScrollView");
    auto* manager = new ge::extension::AssetsManager();
    manager->autorelease();
    setGlobal("am", manager, "ge.AssetsManager");
    ASSERT_NE(luaTable(), nullptr);
    // Counts leave out self, so control:registerControlEventHandler(1) reports 1. Double blanks
    // and the blank before a line end belong to the texts and must match exactly. The last three
    // cases pass the right number of arguments, so only the wrong self, another class, nil or a
    // plain table, can be what raises.
    const std::pair<const char*, const char*> cases[] = {
        {"control:registerControlEventHandler(1)",
         "ge.Control:registerControlEventHandler function of Control has wrong number of arguments: 1, was expecting 2\n"},
        {"control:unregisterControlEventHandler()",
         "ge.Control:unregisterControlEventHandler function of Control  has wrong number of arguments: 0, was "
         "expecting 1\n"},
        {"am:setDelegate(print)", "ge.AssetsManager:setDelegate has wrong number of arguments: 1, was expecting 2\n"},
        {"sv:setDelegate(1)", "'setDelegate' function of ScrollView wrong number of arguments: 1, was expecting 0\n"},
        {"sv:registerScriptHandler(print)",
         "ge.ScrollView:registerScriptHandler function of ScrollView has wrong number of arguments: 1, was expecting 2\n"},
        {"sv:unregisterScriptHandler()",
         "ge.ScrollView:unregisterScriptHandler function of ScrollView  has wrong number of arguments: 0, was "
         "expecting 1\n"},
        {"tv:setDelegate(1, 2)", "'setDelegate' function of TableView wrong number of arguments: 2, was expecting 0\n"},
        {"tv:setDataSource(1)", "'setDataSource' function of TableView wrong number of arguments: 1, was expecting 0\n"},
        {"ge.TableView:create()", "'create' function of TableView wrong number of arguments: 0, was expecting 1\n"},
        {"tv:registerScriptHandler(print)", "ge.TableView:registerScriptHandler has wrong number of arguments: 1, was "
                                            "expecting 2\n"},
        {"tv:unregisterScriptHandler()",
         "ge.TableView:unregisterScriptHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"ge.EventListenerAssetsManagerEx:create(1)", "create has wrong number of arguments: 1, was expecting 2 \n"},
        {"ge.TableView.setDelegate(control)", "invalid 'self' in function 'lua_ge_TableView_setDelegate'"},
        {"ge.Control.registerControlEventHandler(nil, print, 1)",
         "invalid 'self' in function 'lua_ge_Control_registerControlEventHandler'"},
        {"ge.AssetsManager.setDelegate({}, print, 1)", "invalid 'self' in function 'lua_ge_AssetsManager_setDelegate'"},
    };
    for (const auto& c : cases) {
        const std::string error = run(c.first);
        // Only the end is compared, so anything Lua puts in front of the message does not matter.
        // A call that raises nothing gives an empty text and fails here as well.
        EXPECT_TRUE(endsWith(error, c.second)) << c.first << "\n" << error;
    }
}

} // namespace
