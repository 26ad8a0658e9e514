// The hand-written addition to the generated experimental tile layer "geexp.TMXLayer":
// getTileGIDAt with the tile's flag bits as a second result. Main thread only.
#pragma once

struct lua_State;

namespace ge {

// Sets getTileGIDAt in the class table of "geexp.TMXLayer"; nothing when the class is not
// registered. Returns 1.
int registerExperimentalTileMapExtras(lua_State* L);

} // namespace ge
