// getTileGIDAt of "geexp.TMXLayer". Main thread only.
#include "LuaExperimentalTileMap.h"

#include <cmath>
#include <cstdint>

#include <lua.hpp>

#include "2d/tilemaps/FastTMXLayer.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"

namespace ge {
namespace {

// Only whole tiles inside the layer have a GID; the native lookup answers 0 anywhere else,
// which a script could not tell from an empty tile.
bool isTileOfLayer(const Size& layerSize, const Vec2& tile) {
    return tile.x >= 0 && tile.x < std::floor(layerSize.width) && tile.y >= 0 &&
           tile.y < std::floor(layerSize.height) && tile.x == std::floor(tile.x) && tile.y == std::floor(tile.y);
}

// The GID, then the flag bits as a signed 32-bit number (the top bit alone reads negative),
// or 0 when no flags argument asked for them. A position outside the layer gives no results.
int lua_ge_experimental_TMXLayer_getTileGIDAt(lua_State* L) {
    auto* self = luaSelf<experimental::TMXLayer>(L, "geexp.TMXLayer", "lua_ge_experimental_TMXLayer_getTileGIDAt");
    const int argc = luaArgumentCount(L);
    if (argc != 1 && argc != 2) return luaErrorArgumentCount(L, "geexp.TMXLayer:getTileGIDAt", argc, 1);
    Vec2 position;
    if (!luaval_to_vec2(L, 2, &position, "lua_ge_experimental_TMXLayer_getTileGIDAt")) return 0;
    int requested = 0;
    if (argc == 2 && !luaval_to_int32(L, 3, &requested, "lua_ge_experimental_TMXLayer_getTileGIDAt")) return 0;
    if (!isTileOfLayer(self->getLayerSize(), position)) return 0;
    uint32_t flags = 0;
    const uint32_t gid = self->getTileGIDAt(position, argc == 2 ? &flags : nullptr);
    lua_pushnumber(L, static_cast<lua_Number>(gid));
    lua_pushnumber(L, static_cast<lua_Number>(static_cast<int32_t>(flags)));
    return 2;
}

} // namespace

int registerExperimentalTileMapExtras(lua_State* L) {
    luaExtendClass(L, "geexp.TMXLayer", {{"getTileGIDAt", lua_ge_experimental_TMXLayer_getTileGIDAt}});
    return 1;
}

} // namespace ge
