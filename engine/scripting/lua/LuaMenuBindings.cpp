// Hand-written functions of the menu classes: tap handlers of every menu item, the creation
// functions that take several argument forms or any number of items, and the layout of a menu
// from a list of counts. Main thread only.
#include <lua.hpp>

#include <string>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "ScriptHandlerMgr.h"
#include "tolua_fix.h"
#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "base/Value.h"
#include "base/Vector.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_menu_manual {
namespace {

// Gives Lua scripts the menu functions whose arguments vary in number or form. A call arrives with
// its class or object at stack index 1 and its arguments from index 2 on. The creation and layout
// functions count the arguments, convert them to C++ values, then push the new object or act on
// the menu. An unsupported count raises a Lua error, while a failed conversion ends the call
// without a result. registerMenuBindings attaches the functions to their script classes, so it has
// to run before a script uses them.
constexpr const char* kMenuItemType = "ge.MenuItem";

// The handler is filed for this item under kMenuClicked. The unregister function passes the same
// type, so the two must change together.
int lua_ge_MenuItem_registerScriptTapHandler(lua_State* L) {
    auto* self = luaSelf<MenuItem>(L, kMenuItemType, "lua_ge_MenuItem_registerScriptTapHandler");
    return luaRegisterHandlerArgument(L, self, "ge.MenuItem:registerScriptTapHandler", ScriptHandlerMgr::kMenuClicked);
}

int lua_ge_MenuItem_unregisterScriptTapHandler(lua_State* L) {
    auto* self = luaSelf<MenuItem>(L, kMenuItemType, "lua_ge_MenuItem_unregisterScriptTapHandler");
    return luaUnregisterHandlerNoArgument(L, self, "ge.MenuItem:unregisterScriptTapHandler",
                                          ScriptHandlerMgr::kMenuClicked);
}

// The menu items among the arguments from index 2 on, in order; anything else (nil, numbers,
// objects that are no menu item) is skipped.
Vector<MenuItem*> menuItemArguments(lua_State* L) {
    Vector<MenuItem*> items;
    // Index 1 holds the class the function was called on, so the items start at 2. With the stack
    // (class, itemA, nil, itemB) the result is itemA, itemB.
    for (int index = 2; index <= lua_gettop(L); ++index) {
        MenuItem* item = nullptr;
        // The conversion may succeed and still leave a null pointer, so both are tested before the
        // item is added.
        if (luaval_to_object(L, index, kMenuItemType, &item) && item) items.pushBack(item);
    }
    return items;
}

// With no argument the menu is made empty; otherwise it is built from the menu items among the
// arguments, which may be fewer than the arguments passed.
int lua_ge_Menu_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    // The count leaves out index 1, so it is negative only when the function was called with
    // nothing at all, not even the class.
    if (argc < 0) return luaL_error(L, "create wrong number of arguments: %d, was expecting %d\n", argc, 0);
    Menu* menu = argc == 0 ? Menu::create() : Menu::createWithArray(menuItemArguments(L));
    object_to_luaval(L, "ge.Menu", menu);
    return 1;
}

// Accepts no argument, or two or three image names. A single name is refused with the same error
// as four or more.
int lua_ge_MenuItemImage_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc == 0) {
        object_to_luaval(L, "ge.MenuItemImage", MenuItemImage::create());
        return 1;
    }
    if (argc == 2 || argc == 3) {
        std::string normal;
        std::string selected;
        std::string disabled;
        // Returning 0 pushes nothing, so the script receives nil instead of an item.
        if (!luaval_to_std_string(L, 2, &normal) || !luaval_to_std_string(L, 3, &selected)) return 0;
        if (argc == 3 && !luaval_to_std_string(L, 4, &disabled)) return 0;
        MenuItemImage* item =
            argc == 2 ? MenuItemImage::create(normal, selected) : MenuItemImage::create(normal, selected, disabled);
        object_to_luaval(L, "ge.MenuItemImage", item);
        return 1;
    }
    // Reached only outside the block that owns the strings: a Lua error leaves by a long jump,
    // which would skip their destructors.
    return luaErrorManualArgumentCount(L, "ge.MenuItemImage:create", argc, 0);
}

int lua_ge_MenuItemLabel_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorManualArgumentCount(L, "ge.MenuItemLabel:create", argc, 1);
    Node* label = nullptr;
    // Any ge.Node is accepted as the label at this point, not just a text label.
    if (!luaval_to_object(L, 2, "ge.Node", &label)) return 0;
    object_to_luaval(L, "ge.MenuItemLabel", MenuItemLabel::create(label));
    return 1;
}

int lua_ge_MenuItemFont_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorManualArgumentCount(L, "ge.MenuItemFont:create", argc, 1);
    // Declared after the count check, so the error raised there has no string to leave behind.
    std::string text;
    if (!luaval_to_std_string(L, 2, &text)) return 0;
    object_to_luaval(L, "ge.MenuItemFont", MenuItemFont::create(text));
    return 1;
}

int lua_ge_MenuItemSprite_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 2 && argc != 3) return luaErrorManualArgumentCount(L, "ge.MenuItemSprite:create", argc, 3);
    Node* normal = nullptr;
    Node* selected = nullptr;
    // Stays null in the two-argument form and is passed on like that, so one create call serves
    // both forms.
    Node* disabled = nullptr;
    if (!luaval_to_object(L, 2, "ge.Node", &normal) || !luaval_to_object(L, 3, "ge.Node", &selected)) return 0;
    if (argc == 3 && !luaval_to_object(L, 4, "ge.Node", &disabled)) return 0;
    object_to_luaval(L, "ge.MenuItemSprite", MenuItemSprite::create(normal, selected, disabled));
    return 1;
}

// Arguments that are no menu item are skipped: the toggle would take them for one.
int lua_ge_MenuItemToggle_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc < 1) return luaErrorManualArgumentCount(L, "ge.MenuItemToggle:create", argc, 1);
    // Made empty first and filled item by item, since the number of items is known only at run
    // time.
    MenuItemToggle* toggle = MenuItemToggle::create();
    if (!toggle) return 0;
    for (MenuItem* item : menuItemArguments(L)) toggle->addSubItem(item);
    // The selection comes after the loop because index 0 refers to the first item added there.
    toggle->setSelectedIndex(0);
    object_to_luaval(L, "ge.MenuItemToggle", toggle);
    return 1;
}

// Shared body of the two layout functions, which differ only in their names, error text and the
// Menu method passed as align. For menu:alignItemsInColumns(2, 3) argc is 2 and align receives the
// list 2, 3.
int menuAlign(lua_State* L, const char* bindingName, const char* errorFormat,
              void (Menu::*align)(const ValueVector&)) {
    auto* self = luaSelf<Menu>(L, "ge.Menu", bindingName);
    const int argc = luaArgumentCount(L);
    // Raised before counts exists, because the long jump of a Lua error would not destroy it. The
    // format must keep two integer places, for the given and the expected count.
    if (argc < 1) return luaL_error(L, errorFormat, argc, 1);
    ValueVector counts;
    // If the arguments do not convert, the menu keeps its present layout.
    if (!luavals_variadic_to_valuevector(L, argc, &counts)) return 0;
    (self->*align)(counts);
    return 0;
}

int tolua_ge_Menu_alignItemsInRows(lua_State* L) {
    return menuAlign(L, "tolua_ge_Menu_alignItemsInRows",
                     "'alignItemsInRows' has wrong number of arguments in tolua_ge_Menu_alignItemsInRows: %d, was "
                     "expecting %d\n",
                     &Menu::alignItemsInRowsWithArray);
}

int tolua_ge_Menu_alignItemsInColumns(lua_State* L) {
    return menuAlign(L, "tolua_ge_Menu_alignItemsInColumns",
                     "'alignItemsInColumns' has wrong number of arguments in tolua_ge_Menu_alignItemsInColumns: %d, "
                     "was expecting %d\n",
                     &Menu::alignItemsInColumnsWithArray);
}

} // namespace

// The tap handler functions are attached once, to the base class ge.MenuItem, and not repeated for
// the item classes below.
void registerAll(lua_State* L) {
    luaExtendClass(L, kMenuItemType,
                   {
                       {"registerScriptTapHandler", lua_ge_MenuItem_registerScriptTapHandler},
                       {"unregisterScriptTapHandler", lua_ge_MenuItem_unregisterScriptTapHandler},
                   });
    luaExtendClass(L, "ge.MenuItemImage", {{"create", lua_ge_MenuItemImage_create}});
    luaExtendClass(L, "ge.MenuItemLabel", {{"create", lua_ge_MenuItemLabel_create}});
    luaExtendClass(L, "ge.MenuItemFont", {{"create", lua_ge_MenuItemFont_create}});
    luaExtendClass(L, "ge.MenuItemSprite", {{"create", lua_ge_MenuItemSprite_create}});
    luaExtendClass(L, "ge.MenuItemToggle", {{"create", lua_ge_MenuItemToggle_create}});
    luaExtendClass(L, "ge.Menu",
                   {
                       {"create", lua_ge_Menu_create},
                       {"alignItemsInRows", tolua_ge_Menu_alignItemsInRows},
                       {"alignItemsInColumns", tolua_ge_Menu_alignItemsInColumns},
                   });
}

} // namespace lua_menu_manual

// The one entry point visible outside: the functions themselves stay in their own namespace, apart
// from the generated ones.
void registerMenuBindings(lua_State* L) { lua_menu_manual::registerAll(L); }

} // namespace ge
