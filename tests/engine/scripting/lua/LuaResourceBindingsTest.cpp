// Files, asynchronous textures, TrueType labels and tile maps from Lua, on a real GL context
// (Mesa, headless EGL) with the script engine's generated classes and hand-written additions.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "LuaTestSupport.h"
#include "base/FileUtils.h"
#include "base/Scheduler.h"
#include "engine/2d/labels/LabelTestSupport.h"
#include "engine/2d/tilemaps/TMXTestSupport.h"
#include "renderer/TextureCache.h"

namespace {

// Runs Lua snippets against the bindings for files, background texture loading, TrueType labels
// and tile maps, and checks what comes back. Each test hands its inputs to Lua as globals, then
// calls run, which yields an empty string on success and the error text otherwise. Results are
// checked by asserts inside Lua or on the native objects behind the globals. The tile test depends
// on loadMap, which leaves the globals map and layer for its scripts.
class LuaResourceBindingsTest : public luatest::LuaFixtureOn<tmxtest::TMXTest> {
protected:
    void setString(const char* name, const std::string& value) {
        // The explicit length lets a value with zero bytes reach Lua whole.
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }
    static bool endsWith(const std::string& text, const std::string& suffix) {
        // The size test must come first: the subtraction is unsigned and would wrap around for a
        // text shorter than the suffix. Only the ending is compared because Lua may put the
        // chunk's position in front of a message.
        return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    // The tile map of the layer "L" (3 x 2 tiles) with the tile properties of GID 3.
    void loadMap() {
        // Tiles are listed row by row, so cell (x, y) is entry x + 3 * y: (2, 0) holds GID 3 with
        // its top bit set as a flip flag, and (2, 1) holds 5.
        const std::string inner = tmxtest::tmxTileset(1) + tmxtest::tmxLayer("L", 3, 2, {1, 2, 3 | 0x80000000u, 0, 0, 5});
        std::string xml = tmxtest::tmxDocument("orthogonal", 3, 2, tmxtest::kTile, tmxtest::kTile, inner);
        // The 12 characters replaced are the end of the tileset's last self-closing element and
        // the tileset's closing tag; both are written back around the new tile. Tile ids count
        // from the tileset's first GID, so id 2 becomes GID 1 + 2 = 3.
        xml.replace(xml.find("/></tileset>"), 12,
                    "/><tile id=\"2\"><properties>" + tmxtest::tmxProperty("kind", "wall") + "</properties></tile></tileset>");
        setString("xml", xml);
        setString("resources", resourcePath());
        ASSERT_EQ(run("map = ge.TMXTiledMap:createWithXML(xml, resources) layer = map:getLayer('L')"), "");
        ASSERT_EQ(run("assert(tolua.type(layer) == 'ge.TMXLayer')"), "");
    }
};

TEST_F(LuaResourceBindingsTest, fileTextEndsAtTheFirstZeroByte) {
    // The length 5 is needed, since building the string from the literal alone would already stop
    // at the zero byte and the file would hold just "ab".
    ASSERT_TRUE(ge_test::writeFile(dir / "zero.txt", std::string("ab\0cd", 5)));
    setString("path", dir / "zero.txt");
    ASSERT_EQ(run("text = ge.FileUtils:getInstance():getStringFromFile(path)"), "");
    EXPECT_EQ(run("assert(text == 'ab', text)"), "");
    // A number is refused like a table, although Lua can turn numbers into strings. The wrong type
    // is reported through the argument count message, hence the odd "1, was expecting 1".
    for (const char* call : {"ge.FileUtils:getInstance():getStringFromFile(7)",
                             "ge.FileUtils:getInstance():getStringFromFile({})"}) {
        const std::string error = run(call);
        EXPECT_TRUE(endsWith(error, "ge.FileUtils:getStringFromFile has wrong number of arguments: 1, was expecting 1\n"))
            << error;
    }
    EXPECT_EQ(run("d = ge.UserDefault:getInstance() assert(tolua.type(d) == 'ge.UserDefault')"), "");
}

TEST_F(LuaResourceBindingsTest, asyncTexturesCallEachHandlerOnceAndReleaseIt) {
    // 32 bytes are 4 x 2 pixels of four channels.
    ASSERT_TRUE(ge_test::writeFile(dir / "a.png", tmxtest::TMXTest::text(getest::makeRgbaPng(4, 2, getest::Bytes(32, 200)))));
    setString("path", dir / "a.png");
    // Counts are compared with this baseline, so functions stored before the test do not matter.
    const int before = storedFunctionCount();
    ASSERT_EQ(run("got = {}\n"
                  "cache = ge.Director:getInstance():getTextureCache()\n"
                  "cache:addImageAsync(path, function(t) got[#got + 1] = 'one:' .. tolua.type(t) end)\n"
                  "cache:addImageAsync(path, function(t) got[#got + 1] = 'two:' .. tolua.type(t) end)"),
              "");
    // Both requests name the same path, yet each keeps a handler of its own.
    EXPECT_EQ(storedFunctionCount(), before + 2);
    ge::TextureCache* cache = ge::Director::getInstance()->getTextureCache();
    cache->waitForQuit();
    // Handlers are delivered through the scheduler, so it is stepped by hand. Several rounds also
    // give a handler the chance to run twice, which the count of 2 below would reveal.
    for (int i = 0; i < 4; ++i) {
        ge::Director::getInstance()->getScheduler()->update(1.0f / 60);
        ge::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_EQ(run("assert(#got == 2 and got[1] == 'one:ge.Texture2D' and got[2] == 'two:ge.Texture2D', #got)"), "");
    EXPECT_EQ(storedFunctionCount(), before);
    const std::string error = run("cache:addImageAsync(path)");
    EXPECT_TRUE(endsWith(error, "addImageAsync function of TextureCache has wrong number of arguments: 1, was expecting 2\n"))
        << error;
}

TEST_F(LuaResourceBindingsTest, trueTypeLabelsInTheTextAndTheConfigurationForms) {
    setString("font", labeltest::dejaVuPath());
    // The second form takes a configuration table before the text. The third adds dimensions, then
    // the horizontal alignment 2 (RIGHT) and the vertical alignment 1 (CENTER).
    ASSERT_EQ(run("plain = ge.Label:createWithTTF('t', font, 24)\n"
                  "configured = ge.Label:createWithTTF({fontFilePath = font, fontSize = 24}, 't')\n"
                  "sized = ge.Label:createWithTTF('t', font, 24, {width = 50, height = 20}, 2, 1)"),
              "");
    auto label = [&](const char* name) { return objectGlobal<ge::Label>(name, "ge.Label"); };
    ge::Label* plain = label("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getDimensions(), ge::Size::ZERO);
    EXPECT_EQ(plain->getHorizontalAlignment(), ge::TextHAlignment::LEFT);
    EXPECT_EQ(plain->getVerticalAlignment(), ge::TextVAlignment::TOP);
    ge::Label* configured = label("configured");
    ASSERT_NE(configured, nullptr);
    // The configuration form centres by default, while the text form above starts at LEFT.
    EXPECT_EQ(configured->getHorizontalAlignment(), ge::TextHAlignment::CENTER);
    ge::Label* sized = label("sized");
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->getDimensions(), ge::Size(50, 20));
    EXPECT_EQ(sized->getHorizontalAlignment(), ge::TextHAlignment::RIGHT);
    EXPECT_EQ(sized->getVerticalAlignment(), ge::TextVAlignment::CENTER);
    const std::string error = run("ge.Label:createWithTTF('t')");
    EXPECT_TRUE(endsWith(error, ":1: ge.Label:createWithTTF has wrong number of arguments: 1, was expecting 2\n ")) << error;
    // A first argument of the wrong type with two arguments raises no error; the call just gives
    // no label.
    EXPECT_EQ(run("none = {ge.Label:createWithTTF(5, 't')} assert(#none == 0)"), "");
}

TEST_F(LuaResourceBindingsTest, tilesAreReadAndWrittenInsideTheLayerOnly) {
    loadMap();
    // Flags are returned only when a second argument is passed: without it the flipped tile at (2,
    // 0) still gives GID 3, but flags 0. Outside the layer no value is returned at all, not even
    // nil, which select('#') can tell apart. The column needs its own check: (3, 0) would
    // otherwise give entry 3, which is the tile at (0, 1).
    EXPECT_EQ(run("local g, f = layer:getTileGIDAt({x = 0, y = 0}) assert(g == 1 and f == 0)\n"
                  "local g2, f2 = layer:getTileGIDAt({x = 2, y = 0}, 0) assert(g2 == 3 and f2 == 0x80000000)\n"
                  "local g3, f3 = layer:getTileGIDAt({x = 2, y = 0}) assert(g3 == 3 and f3 == 0)\n"
                  "for _, p in ipairs({{x = 3, y = 0}, {x = 0, y = 2}, {x = -1, y = 0}, {x = 100000, y = 5}}) do\n"
                  "  assert(select('#', layer:getTileGIDAt(p)) == 0, p.x .. ',' .. p.y)\n"
                  "end"),
              "");
    // A fetched tile is a descendant of the batch; listing them adds no reference.
    EXPECT_EQ(run("local tile = layer:getTileAt({x = 1, y = 0})\n"
                  "local count = tile:getReferenceCount()\n"
                  "local d = layer:getDescendants()\n"
                  "assert(#d == 1 and d[1] == tile and tolua.type(d[1]) == 'ge.Sprite')\n"
                  "assert(tile:getReferenceCount() == count)"),
              "");
    // A short array is padded with empty tiles: the layer's last tile reads 0, never past the end.
    EXPECT_EQ(run("layer:setTiles({4, 4.9, 0/0, -1, 1e300})\n"
                  "assert(layer:getTileGIDAt({x = 1, y = 0}) == 4)\n"
                  "assert(layer:getTileGIDAt({x = 2, y = 0}) == 0 and layer:getTileGIDAt({x = 1, y = 1}) == 0)\n"
                  "assert(layer:getTileGIDAt({x = 2, y = 1}) == 0)"),
              "");
    // An empty table is an error and not a way to clear the layer.
    EXPECT_TRUE(endsWith(run("layer:setTiles({})"), "Table's len equal 0"));
    const std::string error = run("layer:getTileGIDAt()");
    EXPECT_TRUE(endsWith(error, "ge.TMXLayer:getTileGIDAt has wrong number of arguments: 0, was expecting 1 \n")) << error;
    EXPECT_EQ(run("local p = map:getPropertiesForGID(3) assert(type(p) == 'table' and p.kind == 'wall')\n"
                  "assert(map:getPropertiesForGID(2) == nil)"),
              "");
    // Called on the class table instead of a layer, the method must reject its self.
    EXPECT_NE(run("ge.TMXLayer:setTiles({1})").find("invalid 'self'"), std::string::npos);
}

} // namespace
