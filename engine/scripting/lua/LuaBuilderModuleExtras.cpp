// The builder module of the script API: the proxy class "ge.GEBProxy" and the hand-written
// functions of "ge.GEBReader" (load) and "ge.GEBAnimationManager"
// (setCallFuncForLuaCallbackNamed). Main thread only.
#include <lua.hpp>

#include <string>

#include "GEBProxy.h"
#include "LuaAppModules.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "generated/LuaGeneratedModules.h"
#include "tolua_fix.h"
#include "2d/actions/ActionInstant.h"
#include "builder/GEBAnimationManager.h"
#include "builder/GEBReader.h"

namespace ge {
namespace lua_builder_manual {
namespace {

// Exposes a builder proxy to Lua and adds one hand-written function each to two generated classes.
// Each binding checks the argument count, converts the Lua values one by one, calls the native
// method and pushes a result if there is one. Slot 1 of the Lua stack holds the receiver and is
// not counted, so the first argument is in slot 2. registerBuilderModule ties it together and must
// run before scripts use these classes; the type names below have to match the registered ones,
// since conversions look them up by that text.
constexpr const char* kProxyType = "ge.GEBProxy";
constexpr const char* kReaderType = "ge.GEBReader";
constexpr const char* kManagerType = "ge.GEBAnimationManager";

// The texts of these functions differ from the usual ones (kept as scripts and logs know them).
constexpr const char* kProxyCountText = "%s function of GEBProxy has wrong number of arguments: %d, was expecting %d\n";
constexpr const char* kProxyCountTextWide =
    "%s function of GEBProxy  has wrong number of arguments: %d, was expecting %d\n";
constexpr const char* kIndentedCountText = " %s has wrong number of arguments: %d, was expecting %d\n";
constexpr const char* kCountText = "%s has wrong number of arguments: %d, was expecting %d\n";

int lua_ge_GEBProxy_create(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaL_error(L, kProxyCountText, "ge.GEBProxy:create", argc, 0);
    object_to_luaval(L, kProxyType, GEBProxy::create());
    return 1;
}

int lua_ge_GEBProxy_createGEBReader(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaL_error(L, kProxyCountTextWide, "ge.GEBProxy:createGEBReader", argc, 0);
    // The receiver plays no part: the reader comes from the shared loader library.
    builder::GEBReader* reader = GEBProxy::createGEBReader();
    object_to_luaval(L, kReaderType, reader);
    return 1;
}

int lua_ge_GEBProxy_readGEBFromFile(lua_State* L) {
    auto* self = luaSelf<GEBProxy>(L, kProxyType, "lua_ge_GEBProxy_readGEBFromFile");
    const int argc = luaArgumentCount(L);
    // With two arguments the file name is in slot 2 and the reader in slot 3; a third, in slot 4,
    // is the owner flag. The message names 2, the smaller accepted count. The check stands before
    // the std::string is made because luaL_error may leave by longjmp, which runs no destructors.
    if (argc != 2 && argc != 3) return luaL_error(L, kProxyCountTextWide, "ge.GEBReader:readGEBFromFile", argc, 2);
    std::string fileName;
    builder::GEBReader* reader = nullptr;
    // The name is converted first, and a failure there skips the reader. Either failure gives the
    // script an explicit nil, where the other bindings here return no value at all.
    if (!luaval_to_std_string(L, 2, &fileName) || !luaval_to_object(L, 3, kReaderType, &reader)) {
        lua_pushnil(L);
        return 1;
    }
    // Slot 4 is read only when the script passed it; with two arguments the flag is true.
    const bool setOwner = argc == 3 ? luaArgumentFlag(L, 4) : true;
    object_to_luaval(L, "ge.Node", self->readGEBFromFile(fileName.c_str(), reader, setOwner));
    return 1;
}

int lua_ge_GEBProxy_getNodeTypeName(lua_State* L) {
    auto* self = luaSelf<GEBProxy>(L, kProxyType, "lua_ge_GEBProxy_getNodeTypeName");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaL_error(L, kIndentedCountText, "ge.GEBProxy:getNodeTypeName", argc, 1);
    Ref* node = nullptr;
    // A value that is no ge.Ref ends the call with no results, while a null name from the proxy
    // comes back as one nil.
    if (!luaval_to_object(L, 2, "ge.Ref", &node)) return 0;
    const char* name = self->getNodeTypeName(node);
    if (name) {
        lua_pushstring(L, name);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int lua_ge_GEBProxy_setCallback(lua_State* L) {
    auto* self = luaSelf<GEBProxy>(L, kProxyType, "lua_ge_GEBProxy_setCallback");
    const int argc = luaArgumentCount(L);
    if (argc != 2 && argc != 3) return luaL_error(L, kIndentedCountText, "ge.GEBProxy:setCallback", argc, 2);
    Node* node = nullptr;
    // The node is converted before the function is referenced, so a wrong node returns without
    // leaving a handler reference that nobody would take over.
    if (!luaval_to_object(L, 2, "ge.Node", &node)) return 0;
    // Not a function: handler 0, registered all the same.
    const int handler = toluafix_ref_function(L, 3, 0);
    // The mask is optional: setCallback(node, f) registers with mask 1, and setCallback(node, f,
    // 4) with mask 4.
    const int mask = argc == 3 ? luaArgumentInteger(L, 4) : 1;
    self->setCallback(node, handler, mask);
    return 0;
}

int lua_ge_GEBReader_load(lua_State* L) {
    auto* self = luaSelf<builder::GEBReader>(L, kReaderType, "lua_ge_GEBReader_load");
    const int argc = luaArgumentCount(L);
    if (argc < 1 || argc > 3) return luaL_error(L, kCountText, "ge.GEBReader:load", argc, 1);
    std::string fileName;
    if (!luaval_to_std_string(L, 2, &fileName)) return 0;
    Node* root = nullptr;
    // The count picks the overload. One argument loads by name alone; two add the owner from slot
    // 3; three also add the parent size from slot 4. So load(name, owner, size) has argc 3 and
    // converts slots 2, 3 and 4 in turn. A conversion that fails returns no value before anything
    // is loaded.
    if (argc == 1) {
        root = self->load(fileName);
    } else {
        Ref* owner = nullptr;
        if (!luaval_to_object(L, 3, "ge.Ref", &owner)) return 0;
        if (argc == 2) {
            root = self->load(fileName, owner);
        } else {
            Size parentSize;
            if (!luaval_to_size(L, 4, &parentSize)) return 0;
            root = self->load(fileName, owner, parentSize);
        }
    }
    object_to_luaval(L, "ge.Node", root);
    return 1;
}

int lua_ge_GEBAnimationManager_setCallFuncForLuaCallbackNamed(lua_State* L) {
    auto* self =
        luaSelf<builder::GEBAnimationManager>(L, kManagerType, "lua_ge_GEBAnimationManager_setCallFuncForLuaCallbackNamed");
    const int argc = luaArgumentCount(L);
    if (argc != 2) return luaL_error(L, kCountText, "ge.GEBAnimationManager:setCallFuncForLuaCallbackNamed", argc, 2);
    CallFunc* callFunc = nullptr;
    if (!luaval_to_object(L, 2, "ge.CallFunc", &callFunc)) return 0;
    std::string key;
    // A nil name is allowed: it skips the conversion and leaves the key empty. Any other value
    // that does not convert ends the call with the manager unchanged.
    if (!lua_isnil(L, 3) && !luaval_to_std_string(L, 3, &key)) return 0;
    self->setCallFuncForLuaCallbackNamed(callFunc, key);
    return 0;
}

int registerProxyClass(lua_State* L) {
    luaRegisterClass<GEBProxy>(L, "GEBProxy", kProxyType, "ge.Layer",
                               {{"create", lua_ge_GEBProxy_create},
                                {"createGEBReader", lua_ge_GEBProxy_createGEBReader},
                                {"readGEBFromFile", lua_ge_GEBProxy_readGEBFromFile},
                                {"getNodeTypeName", lua_ge_GEBProxy_getNodeTypeName},
                                {"setCallback", lua_ge_GEBProxy_setCallback}});
    return 0;
}

} // namespace
} // namespace lua_builder_manual

// Returns 0 with nothing registered when the global table check fails, else 1. The stack height is
// saved first and restored at the end, so whatever the registration steps leave behind does not
// reach the caller.
int registerBuilderModule(lua_State* L) {
    if (!luaGlobalTableIsTable(L)) return 0;
    const int top = lua_gettop(L);
    // The generated classes first (ge.GEBAnimationManager, ge.GEBReader); the functions below
    // extend them.
    registerGeneratedBuilderModule(L);
    luaRegisterModule(L, "ge", {lua_builder_manual::registerProxyClass});
    luaExtendClass(L, lua_builder_manual::kReaderType, {{"load", lua_builder_manual::lua_ge_GEBReader_load}});
    luaExtendClass(L, lua_builder_manual::kManagerType,
                   {{"setCallFuncForLuaCallbackNamed",
                     lua_builder_manual::lua_ge_GEBAnimationManager_setCallFuncForLuaCallbackNamed}});
    lua_settop(L, top);
    return 1;
}

} // namespace ge
