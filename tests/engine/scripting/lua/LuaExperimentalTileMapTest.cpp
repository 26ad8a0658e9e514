// The experimental tile map for scripts: the generated "geexp" tile classes, and the tile
// lookup that returns a tile's GID with its flag bits.
#include "LuaCatalogueRows.h"
#include "LuaTestSupport.h"

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/2d/tilemaps/TMXTestSupport.h"

namespace {

using LuaExperimentalTileMapTest = luatest::LuaFixtureOn<tmxtest::TMXTest>;

TEST_F(LuaExperimentalTileMapTest, theTileClassesAreRegisteredWithTheTileLookupOnTop) {
    const std::vector<luatest::CatalogueRow> rows = luatest::enabledCatalogueRows("experimental");
    // An empty list would let the loop below pass without checking a single class.
    ASSERT_FALSE(rows.empty());
    for (const luatest::CatalogueRow& row : rows) {
        EXPECT_EQ(run(luatest::registeredRowChunk(row, true)), "") << row.luaType;
    }
    // The hand-written lookup, not a generated one.
    EXPECT_EQ(ge::luaTypeMap()[typeid(ge::experimental::TMXLayer).name()], "geexp.TMXLayer");
    // Both C++ classes are called TMXLayer, but the map is keyed by typeid name, which differs
    // between them, so each keeps its own script name.
    EXPECT_EQ(ge::luaTypeMap()[typeid(ge::TMXLayer).name()], "ge.TMXLayer");
}

TEST_F(LuaExperimentalTileMapTest, tileLookupGivesTheGidAndTheFlagsOnlyWhenAskedAndNothingOutsideTheLayer) {
    // 3 x 2 tiles; y counts down from the top row.
    const std::vector<uint32_t> words = {1, 2 | 0x80000000u, 0, 3 | 0x60000000u, 0, 4};
    // The wrapper puts the number of results first, so a lookup that returns nothing can be told
    // from one that returns gid 0 for an empty tile.
    ASSERT_EQ(run("map = geexp.TMXTiledMap:createWithXML([[" + tmxtest::oneLayerMap(3, 2, words) + "]], [[" +
                  resourcePath() + "]])\n"
                  "layer = map:getLayer('L')\n"
                  "kind = tolua.type(layer)\n"
                  "function lookup(...) local r = {layer:getTileGIDAt(...)} return #r, r[1], r[2] end"),
              "");
    ASSERT_EQ(text("kind"), "geexp.TMXLayer");
    struct Case {
        const char* arguments;
        int count;
        double gid;
        double flags;
    };
    // Tile (x, y) is word y * 3 + x: {x = 0, y = 1} is word 3, 3 | 0x60000000, so gid 3 and flags
    // 0x60000000. Flags come back as a signed 32-bit number, which turns 0x80000000 into
    // -2147483648. Any number as second argument asks for them, even 0; without it the second
    // result is still there, as 0.
    const Case cases[] = {
        {"{x = 0, y = 0}", 2, 1, 0},
        {"{x = 1, y = 0}", 2, 2, 0},  // flipped, but no flags asked for
        {"{x = 1, y = 0}, 7", 2, 2, -2147483648.0},
        {"{x = 0, y = 1}, 0", 2, 3, 0x60000000},
        {"{y = 1}", 2, 3, 0},  // a missing field reads as 0
        {"{x = 2, y = 0}", 2, 0, 0},
        {"{x = 2, y = 1}, 1", 2, 4, 0},
        {"{x = 3, y = 0}", 0, 0, 0},
        {"{x = 0, y = 2}", 0, 0, 0},
        {"{x = -1, y = 0}", 0, 0, 0},
        {"{x = 0.5, y = 0}", 0, 0, 0},
        {"{x = 0, y = 0}, 'f'", 0, 0, 0},
        {"'here'", 0, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("n, gid, flags = lookup(") + c.arguments + ")"), "") << c.arguments;
        EXPECT_EQ(number("n"), c.count) << c.arguments;
        if (c.count == 0) continue;
        EXPECT_EQ(number("gid"), c.gid) << c.arguments;
        EXPECT_EQ(number("flags"), c.flags) << c.arguments;
    }
    for (const char* arguments : {"", "{x = 0, y = 0}, 1, 2"}) {
        // The count leaves out self, and the text names 1 as expected although a second argument
        // is accepted too.
        const std::string count = *arguments ? "3" : "0";
        EXPECT_TRUE(endsWith(run(std::string("layer:getTileGIDAt(") + arguments + ")"),
                             "geexp.TMXLayer:getTileGIDAt has wrong number of arguments: " + count +
                                 ", was expecting 1 \n"))
            << arguments;
    }
    // Called with a dot, the map stands in as self; it is no layer, so the call has to raise.
    EXPECT_NE(run("geexp.TMXLayer.getTileGIDAt(map, {x = 0, y = 0})"), "");
}

} // namespace
