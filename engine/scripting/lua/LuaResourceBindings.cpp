// Hand-written functions of the file, texture, label and tile-map classes: whole-file text,
// the user defaults singleton, asynchronous texture loading with a Lua handler, a batch's
// descendants, the two forms of TrueType label creation and tile access by tables. Main thread.
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaCoreModuleExtras.h"
#include "LuaEngine.h"
#include "LuaStack.h"
#include "tolua_fix.h"
#include "base/Log.h"
#include "2d/labels/Label.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTileSupport.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "2d/labels/TTFConfig.h"
#include "base/String.h"
#include "base/UserDefault.h"
#include "base/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace ge {
// Named apart from the generated bindings of the same names, which may share a unity file.
namespace lua_resource_manual {
namespace {

int lua_ge_FileUtils_getStringFromFile(lua_State* L) {
    auto* self = static_cast<FileUtils*>(luaSelfPointer(L, "ge.FileUtils", "lua_ge_FileUtils_getStringFromFile"));
    const int argc = luaArgumentCount(L);
    if (argc != 1 || lua_type(L, 2) != LUA_TSTRING) {
        return luaErrorManualArgumentCount(L, "ge.FileUtils:getStringFromFile", argc, 1);
    }
    const std::string path = self->fullPathForFilename(lua_tostring(L, 2));
    __String* content = __String::createWithContentsOfFile(path);
    // Text ends at the first zero byte, as a C string does.
    lua_pushstring(L, content ? content->getCString() : "");
    return 1;
}

// A plain value: the singleton is not one of the objects whose identity scripts keep.
int lua_ge_UserDefault_getInstance(lua_State* L) {
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorManualArgumentCount(L, "ge.UserDefault:getInstance", argc, 0);
    tolua_pushusertype(L, UserDefault::getInstance(), "ge.UserDefault");
    return 1;
}

// Each handler is called once, on the main thread, and its id released after the call.
int lua_ge_TextureCache_addImageAsync(lua_State* L) {
    auto* self = luaSelf<TextureCache>(L, "ge.TextureCache", "lua_ge_TextureCache_addImageAsync");
    const int argc = luaArgumentCount(L);
    if (argc != 2) {
        return luaL_error(L, "%s function of TextureCache has wrong number of arguments: %d, was expecting %d\n",
                          "addImageAsync", argc, 2);
    }
    std::string path;
    if (!lua_isnil(L, 2)) luaval_to_std_string(L, 2, &path);
    const int handler = toluafix_ref_function(L, 3, 0);
    self->addImageAsync(path, [handler](Texture2D* texture) {
        LuaEngine* engine = LuaEngine::existingInstance();
        if (!engine || !engine->luaStack() || handler == 0) return;
        LuaStack* stack = engine->luaStack();
        stack->pushObject(texture, "ge.Texture2D");
        stack->callHandler(handler, 1);
        engine->releaseHandler(handler);
    });
    return 0;
}

// The sprites are pushed with their identity and no extra reference: the batch keeps them.
int lua_ge_SpriteBatchNode_getDescendants(lua_State* L) {
    auto* self = luaSelf<SpriteBatchNode>(L, "ge.SpriteBatchNode", "lua_ge_SpriteBatchNode_getDescendants");
    const int argc = luaArgumentCount(L);
    if (argc != 0) return luaErrorArgumentCount(L, "ge.SpriteBatchNode:getDescendants", argc, 0);
    std_vector_objects_to_luaval(L, "ge.Sprite", self->getDescendants());
    return 1;
}

// The text form: text, font file, size and optional dimensions and alignments after the class
// table. False when the arguments are not of that form.
bool createTextFormLabel(lua_State* L, int argc, Label** label) {
    tolua_Error err;
    if (argc < 3 || argc > 6 || !tolua_isusertable(L, 1, "ge.Label", 0, &err) || lua_type(L, 2) != LUA_TSTRING ||
        lua_type(L, 3) != LUA_TSTRING || lua_type(L, 4) != LUA_TNUMBER) {
        return false;
    }
    const std::string text = lua_tostring(L, 2);
    const std::string font = lua_tostring(L, 3);
    const float size = static_cast<float>(lua_tonumber(L, 4));
    Size dimensions = Size::ZERO;
    if (argc >= 4 && !luaval_to_size(L, 5, &dimensions)) dimensions = Size::ZERO;
    const int h = argc >= 5 ? luaArgumentInteger(L, 6) : 0;
    const int v = argc >= 6 ? luaArgumentInteger(L, 7) : 0;
    *label = Label::createWithTTF(text, font, size, dimensions, static_cast<TextHAlignment>(h),
                                  static_cast<TextVAlignment>(v));
    return true;
}

int lua_ge_Label_createWithTTF(lua_State* L) {
    const int argc = luaArgumentCount(L);
    Label* label = nullptr;
    if (createTextFormLabel(L, argc, &label)) {
        object_to_luaval(L, "ge.Label", label);
        return 1;
    }
    // The text form with no font file name: nil and a warning naming the argument.
    if (argc >= 3 && lua_type(L, 2) == LUA_TSTRING && lua_type(L, 3) != LUA_TSTRING) {
        logWarning("ge.Label:createWithTTF: the font file (argument 2) is %s, not a file name",
                   luaL_typename(L, 3));
        lua_pushnil(L);
        return 1;
    }
    // The configuration form: a TrueType table, the text, optional alignment and line width.
    if (argc < 2 || argc > 4) return luaErrorArgumentCountStatic(L, "ge.Label:createWithTTF", argc, 2);
    TTFConfig config;
    std::string text;
    if (!luaval_to_ttfconfig(L, 2, &config, "lua_ge_Label_createWithTTF") ||
        !luaval_to_std_string(L, 3, &text, "lua_ge_Label_createWithTTF")) {
        logWarning("ge.Label:createWithTTF: neither (text, font file, size) nor (TrueType table, text)");
        return 0;
    }
    const int alignment = argc >= 3 ? luaArgumentInteger(L, 4) : 1;
    const int maxLineWidth = argc >= 4 ? luaArgumentInteger(L, 5) : 0;
    label = Label::createWithTTF(config, text, static_cast<TextHAlignment>(alignment), maxLineWidth);
    object_to_luaval(L, "ge.Label", label);
    return 1;
}

// A position outside the layer (or on a layer without tiles) yields no values.
int lua_ge_TMXLayer_getTileGIDAt(lua_State* L) {
    auto* self = luaSelf<TMXLayer>(L, "ge.TMXLayer", "lua_ge_TMXLayer_getTileGIDAt");
    const int argc = luaArgumentCount(L);
    if (argc != 1 && argc != 2) return luaErrorArgumentCount(L, "ge.TMXLayer:getTileGIDAt", argc, 1);
    Vec2 position;
    if (!luaval_to_vec2(L, 2, &position, "lua_ge_TMXLayer_getTileGIDAt")) return 0;
    int requested = 0;
    if (argc == 2 && !luaval_to_int32(L, 3, &requested, "lua_ge_TMXLayer_getTileGIDAt")) return 0;
    const Size& size = self->getLayerSize();
    const size_t words = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
    if (tmx::tileIndexAt(size, self->getTiles(), words, position) < 0) return 0;
    uint32_t flags = 0;
    const uint32_t gid = self->getTileGIDAt(position, argc == 2 ? &flags : nullptr);
    lua_pushnumber(L, gid);
    lua_pushnumber(L, flags);
    return 2;
}

// A shorter array than the layer's tiles is padded with empty tiles, so the layer never reads
// past what the script gave.
int lua_ge_TMXLayer_setTiles(lua_State* L) {
    auto* self = luaSelf<TMXLayer>(L, "ge.TMXLayer", "lua_ge_TMXLayer_setTiles");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorArgumentCount(L, "ge.TMXLayer:setTiles", argc, 1);
    const size_t length = lua_istable(L, 2) ? lua_objlen(L, 2) : 0;
    if (length == 0) return luaL_error(L, "Table's len equal 0");
    const Size& size = self->getLayerSize();
    const size_t tileCount = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
    const size_t words = std::max(length, tileCount);
    auto* gids = static_cast<uint32_t*>(calloc(words, sizeof(uint32_t)));
    if (!gids) return luaL_error(L, "ge.TMXLayer:setTiles: out of memory");
    for (size_t i = 0; i < length; ++i) {
        lua_rawgeti(L, 2, static_cast<int>(i + 1));
        const double value = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
        // Truncated; what no GID can be (negative, too large, not a number) reads as empty.
        if (value >= 0.0 && value < 4294967296.0) gids[i] = static_cast<uint32_t>(value);
        lua_pop(L, 1);
    }
    self->setTiles(gids);
    return 0;
}

// A tile without properties gives nil.
int lua_ge_TMXTiledMap_getPropertiesForGID(lua_State* L) {
    auto* self = luaSelf<TMXTiledMap>(L, "ge.TMXTiledMap", "lua_ge_TMXTiledMap_getPropertiesForGID");
    const int argc = luaArgumentCount(L);
    if (argc != 1) return luaErrorArgumentCount(L, "ge.TMXTiledMap:getPropertiesForGID", argc, 1);
    int gid = 0;
    if (!luaval_to_int32(L, 2, &gid, "lua_ge_TMXTiledMap_getPropertiesForGID")) return 0;
    const int top = lua_gettop(L);
    ccvalue_to_luaval(L, self->getPropertiesForGID(gid));
    if (lua_gettop(L) == top) lua_pushnil(L);
    return 1;
}

} // namespace

void registerAll(lua_State* L) {
    luaExtendClass(L, "ge.FileUtils", {{"getStringFromFile", lua_ge_FileUtils_getStringFromFile}});
    luaExtendClass(L, "ge.UserDefault", {{"getInstance", lua_ge_UserDefault_getInstance}});
    luaExtendClass(L, "ge.TextureCache", {{"addImageAsync", lua_ge_TextureCache_addImageAsync}});
    luaExtendClass(L, "ge.SpriteBatchNode", {{"getDescendants", lua_ge_SpriteBatchNode_getDescendants}});
    luaExtendClass(L, "ge.Label", {{"createWithTTF", lua_ge_Label_createWithTTF}});
    luaExtendClass(L, "ge.TMXLayer",
                   {
                       {"getTileGIDAt", lua_ge_TMXLayer_getTileGIDAt},
                       {"setTiles", lua_ge_TMXLayer_setTiles},
                   });
    luaExtendClass(L, "ge.TMXTiledMap", {{"getPropertiesForGID", lua_ge_TMXTiledMap_getPropertiesForGID}});
}

} // namespace lua_resource_manual

void registerResourceBindings(lua_State* L) { lua_resource_manual::registerAll(L); }

} // namespace ge
