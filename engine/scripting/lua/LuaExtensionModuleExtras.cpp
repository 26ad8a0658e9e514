// registerExtensionModuleExtras: the generated extension classes, then the hand-written
// functions that take Lua handlers: control events, the assets manager's delegate, the scroll
// and table views' delegates, data source and handlers, and the hot-update event listener.
// Main thread only.
#include <lua.hpp>

#include <limits>

#include "LuaAppModules.h"
#include "LuaAssetsManagerDelegateProtocol.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaEngine.h"
#include "LuaScrollViewDelegates.h"
#include "LuaStack.h"
#include "ScriptHandlerMgr.h"
#include "extensions/assets-manager/AssetsManager.h"
#include "extensions/assets-manager/AssetsManagerEx.h"
#include "extensions/assets-manager/EventAssetsManagerEx.h"
#include "extensions/assets-manager/EventListenerAssetsManagerEx.h"
#include "extensions/controls/Control.h"
#include "extensions/scroll-view/ScrollView.h"
#include "extensions/scroll-view/TableView.h"
#include "generated/LuaGeneratedModules.h"
#include "tolua_fix.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_extension_manual {
namespace {

using extension::AssetsManager;
using extension::Control;
using extension::ScrollView;
using extension::TableView;

// Registers the generated extension classes and adds the functions through which scripts attach
// Lua handlers to them. Control, scroll view and table view handlers are stored under the object
// itself with a type made of a base plus a bit or kind; those of an assets manager are stored
// under an adapter object that the manager keeps. Scroll and table views all share one delegate
// per class, so it is the view that tells their handlers apart. The hot-update listener bypasses
// this registry and captures its handler id in a native callback.
constexpr int kControlEventBits = 9;

ScriptHandlerMgr* handlers() { return ScriptHandlerMgr::getInstance(); }

// Each bit gets an id of its own: removing one type releases only that type's id.
int lua_ge_Control_registerControlEventHandler(lua_State* L) {
    auto* self = luaSelf<Control>(L, "ge.Control", "lua_ge_Control_registerControlEventHandler");
    const int argc = luaArgumentCount(L);
    if (argc != 2) {
        return luaL_error(L, "%s function of Control has wrong number of arguments: %d, was expecting %d\n",
                          "ge.Control:registerControlEventHandler", argc, 2);
    }
    const int mask = luaArgumentInteger(L, 3);
    // Bit n stands for type kControlTouchDown + n. A mask of 5 has bits 0 and 2 set, so it
    // registers types +0 and +2 with two ids; bits from 9 up are ignored.
    for (int bit = 0; bit < kControlEventBits; ++bit) {
        if (!(mask & (1 << bit))) continue;
        handlers()->registerScriptHandler(static_cast<Ref*>(self), toluafix_ref_function(L, 2, 0),
                                          ScriptHandlerMgr::kControlTouchDown + bit);
    }
    return 0;
}

int lua_ge_Control_unregisterControlEventHandler(lua_State* L) {
    auto* self = luaSelf<Control>(L, "ge.Control", "lua_ge_Control_unregisterControlEventHandler");
    const int argc = luaArgumentCount(L);
    if (argc != 1) {
        return luaL_error(L, "%s function of Control  has wrong number of arguments: %d, was expecting %d\n",
                          "ge.Control:unregisterControlEventHandler", argc, 1);
    }
    const int mask = luaArgumentInteger(L, 2);
    // A mask of 6 removes type kControlTouchDown + 1 and leaves + 2 registered, so several events
    // need one call each. A mask without any of the nine bits removes nothing.
    for (int bit = 0; bit < kControlEventBits; ++bit) {
        if (!(mask & (1 << bit))) continue;
        handlers()->unregisterScriptHandler(static_cast<Ref*>(self), ScriptHandlerMgr::kControlTouchDown + bit);
        break;  // only the lowest bit counts
    }
    return 0;
}

// The handler type a script's kind names under base; a kind past what an int holds names none.
bool handlerType(int base, int kind, int* type) {
    // Compares against the room left above base, because adding first could overflow. With base 21
    // the largest kind accepted is 2147483626, which gives exactly the int maximum; one more is
    // refused and type stays untouched.
    if (kind > std::numeric_limits<int>::max() - base) return false;
    *type = base + kind;
    return true;
}

// The adapter is kept as the manager's user object and reused while it still is: a delegate
// pointer alone may point at an adapter freed when a script replaced the user object.
int lua_ge_AssetsManager_setDelegate(lua_State* L) {
    auto* self = luaSelf<AssetsManager>(L, "ge.AssetsManager", "lua_ge_AssetsManager_setDelegate");
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorManualArgumentCount(L, "ge.AssetsManager:setDelegate", argc, 2);
    // Gives null both when there is no user object and when a script has put an object of another
    // class there; either way a new adapter is made below.
    auto* adapter = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(self->getUserObject());
    if (!adapter || self->getDelegate() != adapter) {
        // adopt takes over the reference the object is born with, so the adapter is freed with
        // made unless the manager has retained it by then.
        auto made =
            RefPtr<LuaAssetsManagerDelegateProtocol>::adopt(new (std::nothrow) LuaAssetsManagerDelegateProtocol());
        if (!made) return 0;
        // This is what keeps the adapter alive after made goes out of scope. A new adapter starts
        // without handlers: those registered under an earlier one are not carried over.
        self->setUserObject(made);
        self->setDelegate(made);
        adapter = made;  // the user object keeps it
    }
    int type = 0;
    // Tested before the function gets an id, so a refused kind leaves none behind. An adapter
    // installed above stays in place.
    if (!handlerType(ScriptHandlerMgr::kAssetsManagerProgress, luaArgumentInteger(L, 3), &type)) return 0;
    // The key is the adapter, not the manager, so handlers for further kinds collect under the
    // same adapter as long as it is reused.
    handlers()->registerScriptHandler(static_cast<Ref*>(adapter), toluafix_ref_function(L, 2, 0), type);
    return 0;
}

int lua_ge_ScrollView_setDelegate(lua_State* L) {
    auto* self = luaSelf<ScrollView>(L, "ge.ScrollView", "lua_ge_ScrollView_setDelegate");
    const int argc = luaArgumentCount(L);
    if (argc != 0) {
        return luaL_error(L, "'setDelegate' function of ScrollView wrong number of arguments: %d, was expecting %d\n",
                          argc, 0);
    }
    // The delegate is one shared object and no handler is set here; scripts add those with
    // registerScriptHandler on the view.
    self->setDelegate(LuaScrollViewDelegate::sharedInstance());
    return 0;
}

// Register and unregister under the view with type 21 + kind; no kind is range-checked.
int scrollViewRegister(lua_State* L, Ref* view, const char* format, const char* luaName) {
    // The caller's format must take a string and then two integers, in that order, as it is filled
    // with the name, the actual count and the expected count.
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaL_error(L, format, luaName, argc, 2);
    int type = 0;
    // Kind 0 is the scroll event itself. The type is worked out before the function is referenced,
    // so a refused kind takes no id.
    if (!handlerType(ScriptHandlerMgr::kScrollViewScroll, luaArgumentInteger(L, 3), &type)) return 0;
    handlers()->registerScriptHandler(view, toluafix_ref_function(L, 2, 0), type);
    return 0;
}

int scrollViewUnregister(lua_State* L, Ref* view, const char* format, const char* luaName) {
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaL_error(L, format, luaName, argc, 1);
    // Without a handler argument the kind moves up to index 2. A kind that names no type is passed
    // over silently.
    int type = 0;
    if (handlerType(ScriptHandlerMgr::kScrollViewScroll, luaArgumentInteger(L, 2), &type)) {
        handlers()->unregisterScriptHandler(view, type);
    }
    return 0;
}

int lua_ge_ScrollView_registerScriptHandler(lua_State* L) {
    auto* self = luaSelf<ScrollView>(L, "ge.ScrollView", "lua_ge_ScrollView_registerScriptHandler");
    return scrollViewRegister(L, self, "%s function of ScrollView has wrong number of arguments: %d, was expecting %d\n",
                              "ge.ScrollView:registerScriptHandler");
}

int lua_ge_ScrollView_unregisterScriptHandler(lua_State* L) {
    auto* self = luaSelf<ScrollView>(L, "ge.ScrollView", "lua_ge_ScrollView_unregisterScriptHandler");
    return scrollViewUnregister(L, self,
                                "%s function of ScrollView  has wrong number of arguments: %d, was expecting %d\n",
                                "ge.ScrollView:unregisterScriptHandler");
}

int lua_ge_TableView_setDelegate(lua_State* L) {
    auto* self = luaSelf<TableView>(L, "ge.TableView", "lua_ge_TableView_setDelegate");
    const int argc = luaArgumentCount(L);
    if (argc != 0) {
        return luaL_error(L, "'setDelegate' function of TableView wrong number of arguments: %d, was expecting %d\n",
                          argc, 0);
    }
    self->setDelegate(LUA_TableViewDelegate::sharedInstance());
    return 0;
}

int lua_ge_TableView_setDataSource(lua_State* L) {
    auto* self = luaSelf<TableView>(L, "ge.TableView", "lua_ge_TableView_setDataSource");
    const int argc = luaArgumentCount(L);
    if (argc != 0) {
        return luaL_error(L,
                          "'setDataSource' function of TableView wrong number of arguments: %d, was expecting %d\n",
                          argc, 0);
    }
    // Unlike create, this does not reload the table; the new source is only set.
    self->setDataSource(LUA_TableViewDataSource::sharedInstance());
    return 0;
}

// A container that is not a node is left out.
int lua_ge_TableView_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 1 && argc != 2) {
        return luaL_error(L, "'create' function of TableView wrong number of arguments: %d, was expecting %d\n", argc,
                          1);
    }
    // The result of the conversion is not tested, so the size starts at zero and the table is made
    // even if the argument does not convert.
    Size size = Size::ZERO;
    luaval_to_size(L, 2, &size, "lua_ge_TableView_create");
    Node* container = nullptr;
    // Reset by hand so that creation does not depend on what a failed conversion left in the
    // pointer.
    if (argc == 2 && !luaval_to_object(L, 3, "ge.Node", &container, "lua_ge_TableView_create")) container = nullptr;
    TableView* table = TableView::create(LUA_TableViewDataSource::sharedInstance(), size, container);
    if (!table) return 0;
    // The script does not have the table yet, so it cannot have registered handlers for it. If its
    // cells come from handlers, it has to reload again after registering them.
    table->reloadData();
    object_to_luaval(L, "ge.TableView", table);
    return 1;
}

// Shares the scroll view's base, so the data source types 27-29 are reached with kinds 6 to 8.
int lua_ge_TableView_registerScriptHandler(lua_State* L) {
    auto* self = luaSelf<TableView>(L, "ge.TableView", "lua_ge_TableView_registerScriptHandler");
    return scrollViewRegister(L, self, "%s has wrong number of arguments: %d, was expecting %d\n",
                              "ge.TableView:registerScriptHandler");
}

int lua_ge_TableView_unregisterScriptHandler(lua_State* L) {
    auto* self = luaSelf<TableView>(L, "ge.TableView", "lua_ge_TableView_unregisterScriptHandler");
    return scrollViewUnregister(L, self, "%s has wrong number of arguments: %d, was expecting %d\n",
                                "ge.TableView:unregisterScriptHandler");
}

} // namespace

// Takes the manager at index 2 and the handler at index 3. If the manager does not convert, no
// listener is made and the script gets nil.
int lua_ge_Extension_EventListenerAssetsManagerEx_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaErrorArgumentCount(L, "create", argc, 2);
    extension::AssetsManagerEx* manager = nullptr;
    if (!luaval_to_object(L, 2, "ge.AssetsManagerEx", &manager, "lua_ge_Extension_EventListenerAssetsManagerEx_create")) {
        manager = nullptr;
    }
    // The id is needed before the listener exists because the callback captures it, which is why a
    // failed creation has to give it back below.
    const int handler = toluafix_ref_function(L, 3, 0);
    auto* listener = manager ? extension::EventListenerAssetsManagerEx::create(
                                   manager,
                                   [state = luaEngineStateOf(L), handler](extension::EventAssetsManagerEx* event) {
                                       // The state may have been closed since.
                                       LuaEngine* engine = LuaEngine::existingInstance();
                                       LuaStack* stack = engine ? engine->luaStack() : nullptr;
                                       // A handler id has meaning only in the state that issued
                                       // it. The captured pointer is just compared, never
                                       // followed, so it may belong to a state that is gone.
                                       if (!stack || stack->luaState() != state) return;
                                       // The event has to be on the stack before the call, which
                                       // takes it as its one argument.
                                       stack->pushObject(event, "ge.EventAssetsManagerEx");
                                       stack->callHandler(handler, 1);
                                   })
                             : nullptr;
    // With no listener there is no callback left to use the id, so the Lua function is let go at
    // once.
    if (!listener) toluafix_remove_function(L, handler);
    object_to_luaval(L, "ge.EventListenerAssetsManagerEx", listener);
    return 1;
}

} // namespace lua_extension_manual

// Returns 0 with nothing registered when the global table is not a table, otherwise 1.
int registerExtensionModuleExtras(lua_State* L) {
    if (!luaGlobalTableIsTable(L)) return 0;
    // Has to run first: the calls below extend class tables that this creates, and they do nothing
    // for a class that is missing.
    registerGeneratedExtensionModule(L);
    using namespace lua_extension_manual;
    luaExtendClass(L, "ge.Control", {{"registerControlEventHandler", lua_ge_Control_registerControlEventHandler},
                                     {"unregisterControlEventHandler", lua_ge_Control_unregisterControlEventHandler}});
    luaExtendClass(L, "ge.AssetsManager", {{"setDelegate", lua_ge_AssetsManager_setDelegate}});
    luaExtendClass(L, "ge.ScrollView", {{"setDelegate", lua_ge_ScrollView_setDelegate},
                                        {"registerScriptHandler", lua_ge_ScrollView_registerScriptHandler},
                                        {"unregisterScriptHandler", lua_ge_ScrollView_unregisterScriptHandler}});
    luaExtendClass(L, "ge.TableView", {{"setDelegate", lua_ge_TableView_setDelegate},
                                       {"setDataSource", lua_ge_TableView_setDataSource},
                                       {"create", lua_ge_TableView_create},
                                       {"registerScriptHandler", lua_ge_TableView_registerScriptHandler},
                                       {"unregisterScriptHandler", lua_ge_TableView_unregisterScriptHandler}});
    luaExtendClass(L, "ge.EventListenerAssetsManagerEx", {{"create", lua_ge_Extension_EventListenerAssetsManagerEx_create}});
    // Nothing is added to ge.Manifest; its class table is only looked up.
    luaExtendClass(L, "ge.Manifest", {});
    return 1;
}

} // namespace ge
