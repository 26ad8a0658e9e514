// The tile-map reader: layer attributes and tile data in every encoding (with short, long and
// oversized data), objects and their points, properties, tile rectangles, external tilesets
// and documents that are broken or missing. Fixtures are written by the tests.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "2d/tilemaps/TMXMapInfo.h"
#include "base/Base64.h"
#include "base/Director.h"
#include "base/LoadBudget.h"
#include "base/ThreadHeap.h"
#include "base/ZipUtils.h"
#include "engine/base/StdoutCapture.h"
#include "engine/base/DirectorTestSupport.h"
#include "engine/platform/FileTestSupport.h"
#include "engine/platform/ImageTestSupport.h"

namespace {

using getest::Bytes;

// The tile and inflate limits are static settings and the content scale factor sits on the shared
// Director, so a value set by one test would still hold in the next. Tests that change one of
// these may leave it as it is, because the fixture puts all four back. Load budget limits are not
// among them and need their own guard in the test.
class TMXMapInfoTest : public getest::DirectorTestBase {
protected:
    // GoogleTest runs this after a failed ASSERT too, which returns early from the test body, so a
    // lowered limit does not outlive a failing test. Zero asks for the default rather than for a
    // limit of nothing, as the check on kDefaultMaxLayerTiles further down shows.
    void TearDown() override {
        ge::TMXMapInfo::setMaxLayerTiles(0);
        ge::TMXMapInfo::setMaxMapTiles(0);
        ge::ZipUtils::setMaxInflateSize(0);
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        getest::DirectorTestBase::TearDown();
    }
};

// A map of w x h tiles of 32 pixels around the given elements.
std::string mapXml(const std::string& inner, int w = 3, int h = 2, const std::string& extra = "") {
    // The inner text goes in as it is, without escaping, so a caller must hand over markup that is
    // already well formed. The extra text lands among the attributes of the map element, ahead of
    // the sizes.
    return "<?xml version=\"1.0\"?><map version=\"1.0\" " + extra + " width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\" tilewidth=\"32\" tileheight=\"32\">" + inner + "</map>";
}

// Lays each word out lowest byte first whatever the host's byte order, which is how the reader
// takes binary tile data: 0x80000003 becomes the bytes 03 00 00 80.
Bytes wordBytes(const std::vector<uint32_t>& words) {
    Bytes bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(w >> (8 * i)));
    return bytes;
}

std::string base64Of(const Bytes& bytes) {
    return ge::base64Encode(bytes.data(), bytes.size());
}

// GIDs are written as unsigned decimals, so a word with the top flip bit set goes out as a number
// past the int range: 0x80000003 is written 2147483651. The reader has to parse it as unsigned to
// give the same word back.
std::string tileElements(const std::vector<uint32_t>& words) {
    std::string out;
    for (uint32_t w : words) out += "<tile gid=\"" + std::to_string(w) + "\"/>";
    return out;
}

// The layer's tiles, or nothing when it has no tile array.
std::vector<uint32_t> tilesOf(const ge::TMXLayerInfo* layer, size_t count) {
    // The array carries no length, so count must not pass the layer's width times height or the
    // copy reads beyond its end. An empty result stands for a null array, which is why callers ask
    // for at least one tile.
    if (!layer->tiles) return {};
    return std::vector<uint32_t>(layer->tiles, layer->tiles + count);
}

// An opacity is a fraction of 255 with the rest cut off: 0.5 gives 127.5 and is stored as 127. A
// value of 7 would give 1785, far past a byte, and is held at 255 instead of wrapping. For
// visibility, 0 and false hide the layer, while a missing attribute, 1 and yes leave it shown.
TEST_F(TMXMapInfoTest, layerAttributesGiveVisibilityOpacityAndOffset) {
    const struct Case {
        const char* attributes;
        bool visible;
        int opacity;
    } cases[] = {
        {"", true, 255},
        {"visible=\"0\"", false, 255},
        {"visible=\"false\"", false, 255},
        {"visible=\"1\"", true, 255},
        {"opacity=\"0.5\"", true, 127},
        {"opacity=\"0\"", true, 0},
        {"opacity=\"1\" visible=\"yes\"", true, 255},
        {"opacity=\"7\"", true, 255},  // kept inside the byte
    };
    for (const Case& c : cases) {
        const std::string xml = mapXml(std::string("<layer name=\"L\" width=\"3\" height=\"2\" x=\"1\" y=\"2\" ") +
                                       c.attributes + "/>");
        ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(xml, "");
        ASSERT_NE(info, nullptr) << c.attributes;
        ASSERT_EQ(info->getLayers().size(), 1u) << c.attributes;
        const ge::TMXLayerInfo* layer = info->getLayers().at(0);
        EXPECT_EQ(layer->name, "L");
        EXPECT_EQ(layer->layerSize, ge::Size(3, 2));
        // The layer's offset is kept in tiles as written, not turned into pixels.
        EXPECT_EQ(layer->offset, ge::Vec2(1, 2));
        EXPECT_EQ(layer->visible, c.visible) << c.attributes;
        EXPECT_EQ(layer->opacity, c.opacity) << c.attributes;
        // A layer without a data element still makes a record, so code that walks the layers has
        // to allow for a null tile array.
        EXPECT_EQ(layer->tiles, nullptr);  // no data element
    }
}

// Each case puts the same six words through a different form of the data element, so the expected
// tiles do not depend on the encoding. A 3 x 2 layer takes 6 words, or 24 bytes. Too little data
// is filled up with zeros, and too much is cut or refused depending on whether it was compressed.
TEST_F(TMXMapInfoTest, tileDataReadsAlikeInEveryEncodingAndIsPaddedOrRefused) {
    // Six words for a 3 x 2 layer; one carries the horizontal flip bit.
    const std::vector<uint32_t> words{1, 2, 0x80000003u, 4, 5, 6};
    // Two words more than the layer holds. As tile elements or plain base64 the surplus is
    // dropped, but inflated it comes to 32 bytes against the layer's 24 and the whole data is
    // refused.
    const std::vector<uint32_t> longer{1, 2, 0x80000003u, 4, 5, 6, 7, 8};
    const std::vector<uint32_t> shorter{1, 2, 0x80000003u, 4};
    const std::vector<uint32_t> padded{1, 2, 0x80000003u, 4, 0, 0};
    // The line breaks and spaces around the text imitate how map files are laid out, so the
    // decoder must pass over white space. An empty compression leaves the attribute out altogether
    // instead of writing an empty one.
    const auto base64 = [](const std::string& compression, const Bytes& bytes) {
        return "<data encoding=\"base64\"" + (compression.empty() ? "" : " compression=\"" + compression + "\"") +
               ">\n   " + base64Of(bytes) + "\n  </data>";
    };
    // The compression name does not have to match the wrapping, and an unknown name leaves the
    // decoded bytes as they are. The broken zlib case starts with a proper two-byte header, so it
    // fails while inflating and not at the first look. Refused data gives no array at all, never a
    // partly filled one.
    const struct Case {
        const char* name;
        std::string data;
        std::vector<uint32_t> tiles;  // empty: no tile array
    } cases[] = {
        {"tile elements", "<data>" + tileElements(words) + "</data>", words},
        {"tile elements beyond the layer", "<data>" + tileElements(longer) + "</data>", words},
        {"missing tile elements", "<data>" + tileElements(shorter) + "</data>", padded},
        {"base64", base64("", wordBytes(words)), words},
        {"base64 gzip", base64("gzip", getest::gzipBytes(wordBytes(words))), words},
        {"base64 zlib", base64("zlib", getest::zlibBytes(wordBytes(words))), words},
        // Either flag reads either wrapping.
        {"gzip data marked zlib", base64("zlib", getest::gzipBytes(wordBytes(words))), words},
        {"unknown compression", base64("lzma", wordBytes(words)), words},
        {"short base64", base64("", wordBytes(shorter)), padded},
        {"long base64", base64("", wordBytes(longer)), words},
        {"short inflated", base64("zlib", getest::zlibBytes(wordBytes(shorter))), padded},
        {"inflating past the layer", base64("gzip", getest::gzipBytes(wordBytes(longer))), {}},
        {"inflating far past the layer", base64("zlib", getest::zlibBytes(Bytes(1 << 20, 0))), {}},
        {"broken zlib", base64("zlib", Bytes{0x78, 0x9c, 1, 2, 3, 4, 5}), {}},
        {"csv", "<data encoding=\"csv\">1,2,3,4,5,6</data>", {}},
    };
    for (const Case& c : cases) {
        const std::string xml = mapXml("<layer name=\"L\" width=\"3\" height=\"2\">" + c.data + "</layer>");
        ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(xml, "");
        ASSERT_NE(info, nullptr) << c.name;
        ASSERT_EQ(info->getLayers().size(), 1u) << c.name;
        // Asking for 6 tiles is within bounds in all cases, because an array that exists is filled
        // up to the layer's full size even when the data was short.
        EXPECT_EQ(tilesOf(info->getLayers().at(0), 6), c.tiles) << c.name;
        // Text collection has to end with the data element even when the data was refused. If it
        // stayed on, the text of later elements would be gathered as tile data.
        EXPECT_FALSE(info->isStoringCharacters()) << c.name;
    }
}

// An encoding the reader does not read is named, and the layer built from it says it has no
// data rather than blaming its tileset.
TEST_F(TMXMapInfoTest, anEncodingThatIsNotReadIsNamed) {
    const std::string xml = mapXml("<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\">"
                                   "<image source=\"tiles.png\" width=\"64\" height=\"64\"/></tileset>"
                                   "<layer name=\"grid\" width=\"3\" height=\"2\"><data encoding=\"csv\">1,2,3,4,5,6"
                                   "</data></layer>");
    ge::TMXMapInfo* info = nullptr;
    // The helper returns the text written to stderr while the lambda runs, so the parsed map has
    // to come out through a captured variable. The same pattern is used wherever a test needs both
    // the result and the message.
    const std::string text = getest::captureStderr([&] { info = ge::TMXMapInfo::createWithXML(xml, ""); });
    ASSERT_NE(info, nullptr);
    // The message must name the layer and the encoding as written and list what can be used
    // instead. The text is matched word for word, so a change to the reader's wording has to be
    // made here as well.
    EXPECT_NE(text.find("layer grid's tile data is encoded as \"csv\", which is not read (tile data is read as <tile> "
                        "elements or as base64, plain, gzip or zlib)"),
              std::string::npos)
        << text;
}

TEST_F(TMXMapInfoTest, eachLayerReadsItsOwnEncoding) {
    // A compressed layer before a plain one and a plain one before base64: no flag carries over.
    const std::string xml = mapXml(
        "<layer name=\"A\" width=\"2\" height=\"1\"><data encoding=\"base64\" compression=\"zlib\">" +
        base64Of(getest::zlibBytes(wordBytes({7, 8}))) + "</data></layer>" +
        "<layer name=\"B\" width=\"2\" height=\"1\"><data>" + tileElements({3, 4}) + "</data></layer>" +
        "<layer name=\"C\" width=\"2\" height=\"1\"><data encoding=\"base64\">" + base64Of(wordBytes({5, 6})) +
        "</data></layer>" + "<layer name=\"D\" width=\"2\" height=\"1\"><data>" + tileElements({9}) + "</data></layer>");
    ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(xml, "");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 4u);
    EXPECT_EQ(tilesOf(info->getLayers().at(0), 2), (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(tilesOf(info->getLayers().at(1), 2), (std::vector<uint32_t>{3, 4}));
    EXPECT_EQ(tilesOf(info->getLayers().at(2), 2), (std::vector<uint32_t>{5, 6}));
    // Layer D gives one tile of two. The second must be 0, and not the 8, 4 or 6 that stood in the
    // same place in an earlier layer, which shows that each layer starts from cleared tiles.
    EXPECT_EQ(tilesOf(info->getLayers().at(3), 2), (std::vector<uint32_t>{9, 0}));
}

// An orientation the reader does not know and one that is missing both come out as 0, the same
// code as orthogonal, so the map still loads. The map size counts tiles while the tile size is in
// pixels.
TEST_F(TMXMapInfoTest, mapElementGivesSizesAndOrientation) {
    const struct Case {
        const char* orientation;
        int code;
    } cases[] = {{"orthogonal", 0}, {"hexagonal", 1}, {"isometric", 2}, {"staggered", 3}, {"diagonal", 0}, {nullptr, 0}};
    for (const Case& c : cases) {
        // A null orientation leaves the attribute out, which is a different input from an empty or
        // unknown value.
        const std::string extra = c.orientation ? std::string("orientation=\"") + c.orientation + "\"" : "";
        ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(mapXml("", 10, 8, extra), "");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getOrientation(), c.code) << (c.orientation ? c.orientation : "none");
        EXPECT_EQ(info->getMapSize(), ge::Size(10, 8));
        EXPECT_EQ(info->getTileSize(), ge::Size(32, 32));
    }
}

// The file measures y downwards from the top to the object's upper edge, and the record measures
// upwards to its lower edge. The map is 10 x 32 = 320 pixels high, so y 64 with height 16 gives
// 320 - 64 - 16 = 240. A group offset of 1,2 tiles adds 32 and 64 pixels first: x is 64 and y is
// 320 - 128 - 16 = 176.
TEST_F(TMXMapInfoTest, objectsArePlacedFromTheBottomAndScaledToPoints) {
    const struct Case {
        const char* group;
        float contentScale;
        float x, y, width, height;
    } cases[] = {
        {"", 1, 32, 240, 8, 16},
        {"x=\"1\" y=\"2\"", 1, 64, 176, 8, 16},  // the group's offset counts in tiles
        {"", 2, 16, 120, 4, 8},
    };
    for (const Case& c : cases) {
        // The factor has to be set before the map is read, as it goes into the stored positions.
        // At scale 2 the 32,240 of the first case becomes 16,120. The width 8.9 is cut to 8 before
        // the division, so it ends as 4 and not 4.45.
        ge::Director::getInstance()->setContentScaleFactor(c.contentScale);
        const std::string xml = mapXml(std::string("<objectgroup name=\"G\" ") + c.group +
                                           "><object name=\"door\" x=\"32\" y=\"64\" width=\"8.9\" height=\"16\"/>"
                                           "</objectgroup>",
                                       10, 10);
        ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(xml, "");
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getObjectGroups().size(), 1u);
        ge::TMXObjectGroup* group = info->getObjectGroups().at(0);
        EXPECT_EQ(group->getGroupName(), "G");
        const ge::ValueMap door = group->getObject("door");
        // This has to stop the test, because the at() calls below fail on a missing key.
        ASSERT_FALSE(door.empty()) << c.group;
        EXPECT_FLOAT_EQ(door.at("x").asFloat(), c.x) << c.group << " scale " << c.contentScale;
        EXPECT_FLOAT_EQ(door.at("y").asFloat(), c.y) << c.group << " scale " << c.contentScale;
        EXPECT_FLOAT_EQ(door.at("width").asFloat(), c.width);
        EXPECT_FLOAT_EQ(door.at("height").asFloat(), c.height);
        // Attributes absent from the object still have their keys, holding null values. Code that
        // reads a record can therefore use at() on them but has to test for null.
        EXPECT_TRUE(door.at("type").isNull());
        EXPECT_TRUE(door.at("gid").isNull());
        // An unknown name gives an empty map, which is how a caller tells that the object is not
        // there.
        EXPECT_TRUE(group->getObject("window").empty());
    }
}

// The points text is split at each space and each piece at its comma. Empty pieces are kept, so a
// doubled or trailing space adds a point map without coordinates. Code that walks the list must
// check that x and y exist before using them.
TEST_F(TMXMapInfoTest, pointTextsBecomeListsOfPointMaps) {
    const std::string xml = mapXml(
        "<objectgroup x=\"1\" y=\"0\">"
        "<object x=\"0\" y=\"0\"><polygon points=\"0,0 32,0 \"/></object>"
        "<object x=\"0\" y=\"0\"><polyline points=\"5,-6 7  ,9\"/></object>"
        "<object x=\"0\" y=\"0\"><polygon points=\"\"/></object>"
        "</objectgroup>",
        4, 4);
    ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(xml, "");
    ASSERT_NE(info, nullptr);
    const ge::ValueVector& objects = info->getObjectGroups().at(0)->getObjects();
    ASSERT_EQ(objects.size(), 3u);
    // Writes a missing coordinate as a dash, so that a point without a y cannot be mistaken for
    // one whose y is 0.
    const auto points = [](const ge::Value& list) {
        std::vector<std::string> out;
        for (const ge::Value& p : list.asValueVector()) {
            const ge::ValueMap& m = p.asValueMap();
            out.push_back((m.count("x") ? std::to_string(m.at("x").asInt()) : "-") + "," +
                          (m.count("y") ? std::to_string(m.at("y").asInt()) : "-"));
        }
        return out;
    };
    // The group's x offset (32 pixels) is added; the trailing space gives an empty third entry.
    EXPECT_EQ(points(objects[0].asValueMap().at("points")), (std::vector<std::string>{"32,0", "64,0", "-,-"}));
    // The text splits into "5,-6", "7", an empty piece and ",9". With 32 added to x these give
    // 37,-6, then 39 without a y, then nothing, then 32,9, since an empty x before a comma counts
    // as 0. Unlike an object's own position, a point's y is not turned to count from the bottom:
    // -6 stays -6.
    EXPECT_EQ(points(objects[1].asValueMap().at("polylinePoints")),
              (std::vector<std::string>{"37,-6", "39,-", "-,-", "32,9"}));
    // An empty points attribute writes no key at all, not an empty list, so readers must look for
    // the key first.
    EXPECT_EQ(objects[2].asValueMap().count("points"), 0u);
}

// The map, layers and object groups ignore a second property of the same name, while objects and
// tiles take the later value. A change that makes both follow one rule would alter what existing
// maps mean.
TEST_F(TMXMapInfoTest, repeatedPropertiesKeepTheFirstOnRecordsAndTheLastOnObjectsAndTiles) {
    const std::string xml = mapXml(
        "<properties><property name=\"p\" value=\"map1\"/><property name=\"p\" value=\"map2\"/></properties>"
        "<tileset firstgid=\"10\" name=\"T\" tilewidth=\"32\" tileheight=\"32\">"
        "<tile id=\"3\"><properties><property name=\"p\" value=\"tile1\"/><property name=\"p\" value=\"tile2\"/>"
        "<property name=\"bare\"/></properties></tile></tileset>"
        "<layer name=\"L\" width=\"3\" height=\"2\"><properties><property name=\"p\" value=\"layer1\"/>"
        "<property name=\"p\" value=\"layer2\"/></properties></layer>"
        "<objectgroup><properties><property name=\"p\" value=\"group1\"/><property name=\"p\" value=\"group2\"/>"
        "</properties><object name=\"o\" x=\"0\" y=\"0\"><properties><property name=\"p\" value=\"obj1\"/>"
        "<property name=\"p\" value=\"obj2\"/></properties></object></objectgroup>");
    ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(xml, "");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getProperties().at("p").asString(), "map1");
    EXPECT_EQ(info->getLayers().at(0)->getProperties().at("p").asString(), "layer1");
    ge::TMXObjectGroup* group = info->getObjectGroups().at(0);
    EXPECT_EQ(group->getProperty("p").asString(), "group1");
    EXPECT_TRUE(group->getProperty("none").isNull());
    EXPECT_EQ(group->getObject("o").at("p").asString(), "obj2");
    // Tile properties are keyed by GID and not by the id in the tileset: first GID 10 plus tile id
    // 3 gives 13.
    ASSERT_EQ(info->getTileProperties().count(13), 1u);
    const ge::ValueMap& tile = info->getTileProperties().at(13).asValueMap();
    EXPECT_EQ(tile.at("p").asString(), "tile2");
    // A property without a value is still recorded, with a null value, so that its presence can be
    // tested.
    EXPECT_TRUE(tile.at("bare").isNull());
}

// Tiles lie 32 + 2 = 34 pixels apart after a margin of 1. Three of them reach to 1 + 3 x 32 + 2 x
// 2 = 101 pixels, which fits a width of 104, and a fourth does not. GID 9 with first GID 5 is
// local tile 4, in column 1 of row 1, so both coordinates are 1 + 34 = 35. Local tile 2 starts at
// 1 + 2 x 34 = 69.
TEST_F(TMXMapInfoTest, tileRectanglesStepOverMarginAndSpacing) {
    // The width of 20 holds no whole tile, so there is no row length to divide by. Local tile 4
    // then stays in the top row at 1 + 4 x 34 = 137, outside the image, but the call still gives a
    // result.
    const struct Case {
        float imageWidth;
        uint32_t gid;
        float x, y;
    } cases[] = {
        {104, 5 + 4, 35, 35},          // 3 a row: local 4 is column 1 of row 1
        {104, 5 + 2, 69, 1},
        {104, (5 + 4) | 0xE0000000u, 35, 35},  // flag bits ignored
        {20, 5 + 4, 137, 1},           // narrower than a tile: one long row
    };
    for (const Case& c : cases) {
        ge::TMXTilesetInfo tileset;
        tileset.firstGid = 5;
        tileset.margin = 1;
        tileset.spacing = 2;
        tileset.tileSize = ge::Size(32, 32);
        // The image size has to be filled in before a rectangle is asked for, since the number of
        // tiles in a row comes from its width.
        tileset.imageSize = ge::Size(c.imageWidth, 104);
        const ge::Rect rect = tileset.getRectForGID(c.gid);
        EXPECT_EQ(rect.origin, ge::Vec2(c.x, c.y)) << c.imageWidth << " " << c.gid;
        EXPECT_EQ(rect.size, ge::Size(32, 32));
    }
}

// One external tileset named by many spellings is read once: each naming gets its copy at its
// own first GID, and what they make in all counts against the map's load.
TEST_F(TMXMapInfoTest, anExternalTilesetNamedManyTimesIsReadOnceAndCountedEachTime) {
    ge_test::TempDir dir;
    // The folder has to exist for the spelling sub/../many.tsx to lead to the file when the system
    // resolves the path step by step.
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
    std::string tsx = "<tileset name=\"many\" tilewidth=\"8\" tileheight=\"8\"><image source=\"t.png\"/>";
    // The property elements stand directly inside the tile, without a properties element around
    // them, and the reader takes them all the same.
    for (int id = 0; id < 3; ++id)
        tsx += "<tile id=\"" + std::to_string(id) + "\"><property name=\"n\" value=\"" + std::to_string(id) +
               "\"/></tile>";
    ASSERT_TRUE(ge_test::writeFile(dir / "many.tsx", tsx + "</tileset>"));
    const char* spellings[] = {"many.tsx", "./many.tsx", ".//many.tsx", "sub/../many.tsx"};
    std::string tilesets;
    // The first GIDs are 1, 11, 21 and 31. With three tiles in each tileset the GIDs do not
    // overlap, so no copy overwrites the tile properties of another.
    for (int i = 0; i < 4; ++i)
        tilesets += "<tileset firstgid=\"" + std::to_string(1 + 10 * i) + "\" source=\"" + spellings[i] + "\"/>";
    ASSERT_TRUE(ge_test::writeFile(dir / "map.tmx", mapXml(tilesets)));
    // Puts the object limit back however the test ends, including by a failed ASSERT. The
    // fixture's TearDown does not reset this limit, so without the guard later tests would load
    // under a limit of 14 or 15.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxObjects(0); }
    } restore;

    ge::TMXMapInfo* info = ge::TMXMapInfo::create(dir / "map.tmx");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(spellings[i]);
        const ge::TMXTilesetInfo* tileset = info->getTilesets().at(static_cast<ssize_t>(i));
        EXPECT_EQ(tileset->name, "many");
        EXPECT_EQ(tileset->firstGid, 1 + 10 * i);
        EXPECT_EQ(tileset->tileSize, ge::Size(8, 8));
        // The image name is resolved against the folder of the tileset file. All four spellings
        // must lead to the same plain path, even the one that goes through sub.
        EXPECT_EQ(tileset->sourceImage, dir / "t.png");
        for (int id = 0; id < 3; ++id)
            EXPECT_EQ(info->getTileProperties().at(1 + 10 * i + id).asValueMap().at("n").asInt(), id);
    }
    // Four copies of three tiles make 12 entries. Fewer would mean that the repeated namings had
    // shared GIDs or had lost their properties.
    EXPECT_EQ(info->getTileProperties().size(), 12u);

    // 4 namings of 3 tiles with properties, and the 3 tilesets repeated: 15 things built.
    ge::LoadBudget::setMaxObjects(14);
    ge::TMXMapInfo* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = ge::TMXMapInfo::create(dir / "map.tmx"); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(logged.find("the load of " + dir / "map.tmx" + " builds more than 14 objects in all"), std::string::npos)
        << logged;
    // The limit itself is allowed, so 15 things pass a limit of 15. The load also has to start
    // counting from zero, as whatever the refused one had counted would push it over.
    ge::LoadBudget::setMaxObjects(15);
    EXPECT_NE(ge::TMXMapInfo::create(dir / "map.tmx"), nullptr);
}

// A map's layers count against the load as drawn (124 bytes a tile): a load naming maps at the
// map ceiling many times fails instead of drawing them all.
// A layer's tiles are allocated as it is read (4 bytes a tile): five layers of 500 x 500 tiles
// are 5 MB, past a 3 MB budget, and the load fails.
TEST_F(TMXMapInfoTest, aMapsLayersCountAgainstItsLoad) {
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    // The byte limit needs its own guard for the same reason as the object limit: TearDown does
    // not touch it.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;
    std::string layers;
    for (int i = 0; i < 5; ++i) layers += "<layer name=\"l" + std::to_string(i) + "\" width=\"500\" height=\"500\"><data/></layer>";
    // Each layer has 250,000 tiles and the map 1,250,000, below the default limits of 1,048,576 a
    // layer and 2,097,152 a map. That leaves the byte budget as the limit under test.
    const std::string fiveLayers = mapXml(layers, 500, 500);
    ge::LoadBudget::setMaxBytes(64 << 20);
    ge::TMXMapInfo* all = ge::TMXMapInfo::createWithXML(fiveLayers, "");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->getLayers().size(), 5u);
    // Room for three of the five layers at 4 bytes a tile. Going past the load budget fails the
    // whole map, whereas a layer past the map's tile limit is left out and the rest is kept.
    ge::LoadBudget::setMaxBytes(3 * 500 * 500 * 4);
    ge::TMXMapInfo* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = ge::TMXMapInfo::createWithXML(fiveLayers, ""); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(logged.find("the load of (map text) builds more than 3000000 bytes in all (GE_MAX_LOAD_BYTES)"),
              std::string::npos)
        << logged;
}

TEST_F(TMXMapInfoTest, externalTilesetsResolveAgainstTheMapAndNeverRecurse) {
    ge_test::TempDir dir;
    ASSERT_TRUE(ge_test::writeFile(dir / "ext.tsx",
                                   "<tileset name=\"ext\" tilewidth=\"16\" tileheight=\"16\" spacing=\"1\">"
                                   "<image source=\"tiles.png\" width=\"64\" height=\"64\"/></tileset>"));
    // The tileset names its own file as its source. Following that again while the file is being
    // read would never end, so a source found inside an external tileset must not be opened.
    ASSERT_TRUE(ge_test::writeFile(dir / "self.tsx",
                                   "<tileset name=\"self\" source=\"self.tsx\" tilewidth=\"8\" tileheight=\"8\"/>"));
    ASSERT_TRUE(ge_test::writeFile(
        dir / "map.tmx",
        mapXml("<tileset firstgid=\"-5\" source=\"ext.tsx\"/><tileset firstgid=\"20\" source=\"missing.tsx\"/>"
               "<tileset firstgid=\"30\" source=\"self.tsx\"/>"
               "<tileset firstgid=\"40\" name=\"inline\" tilewidth=\"32\" tileheight=\"32\"><image source=\"in.png\"/>"
               "</tileset><layer name=\"after\" width=\"3\" height=\"2\"/>")));
    ge::TMXMapInfo* info = ge::TMXMapInfo::create(dir / "map.tmx");
    ASSERT_NE(info, nullptr);
    ge::Vector<ge::TMXTilesetInfo*>& tilesets = info->getTilesets();
    // Four tilesets are named and three remain: the missing file is dropped without stopping the
    // load, and both the later tilesets and the layer after them are still read.
    ASSERT_EQ(tilesets.size(), 3u);
    EXPECT_EQ(tilesets.at(0)->name, "ext");
    // The map asks for first GID -5, and a negative value is raised to 0.
    EXPECT_EQ(tilesets.at(0)->firstGid, 0);
    EXPECT_EQ(tilesets.at(0)->tileSize, ge::Size(16, 16));
    EXPECT_EQ(tilesets.at(0)->spacing, 1);
    EXPECT_EQ(tilesets.at(0)->sourceImage, dir / "tiles.png");
    EXPECT_EQ(tilesets.at(1)->name, "self");
    // The first GID comes from the element in the map, since the tileset file does not know where
    // the map places it.
    EXPECT_EQ(tilesets.at(1)->firstGid, 30);
    EXPECT_EQ(tilesets.at(2)->name, "inline");
    EXPECT_EQ(tilesets.at(2)->firstGid, 40);
    EXPECT_EQ(tilesets.at(2)->sourceImage, dir / "in.png");
    EXPECT_EQ(info->getLayers().size(), 1u);
    EXPECT_EQ(info->getTMXFileName(), dir / "map.tmx");

    // Given as text, names resolve against the resource path.
    ge::TMXMapInfo* text =
        ge::TMXMapInfo::createWithXML(mapXml("<tileset firstgid=\"1\" source=\"ext.tsx\"/>"), dir.path() + "res");
    ASSERT_NE(text, nullptr);
    // The map still loads when its tileset cannot be found, so a caller must not take a non-null
    // result to mean that its tilesets are there.
    EXPECT_EQ(text->getTilesets().size(), 0u);  // dir/res/ext.tsx does not exist
    // dir.path() ends in a slash, and the last character is cut off here. The reader has to put a
    // separator between the folder and the file name itself.
    ge::TMXMapInfo* rooted = ge::TMXMapInfo::createWithXML(
        mapXml("<tileset firstgid=\"1\" source=\"ext.tsx\"/>"), dir.path().substr(0, dir.path().size() - 1));
    ASSERT_NE(rooted, nullptr);
    ASSERT_EQ(rooted->getTilesets().size(), 1u);
    EXPECT_EQ(rooted->getTilesets().at(0)->firstGid, 1);
    EXPECT_EQ(rooted->getTilesets().at(0)->sourceImage, dir.path() + "tiles.png");
}

// The map file is named once plainly and once with ./ in front, so the comparison cannot be one of
// the raw texts. Reading the file again as a tileset would add its layer a second time, hence the
// check for exactly one layer. Each message quotes the source as the map spelled it.
TEST_F(TMXMapInfoTest, aTilesetSourceNamingTheMapItselfIsLeftOut) {
    ge_test::TempDir dir;
    ASSERT_TRUE(ge_test::writeFile(
        dir / "map.tmx",
        mapXml("<tileset firstgid=\"1\" source=\"map.tmx\"/><tileset firstgid=\"2\" source=\"./map.tmx\"/>"
               "<layer name=\"L\" width=\"3\" height=\"2\"/>")));
    ge::TMXMapInfo* info = nullptr;
    const std::string logged = getest::captureStderr([&] { info = ge::TMXMapInfo::create(dir / "map.tmx"); });
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLayers().size(), 1u) << "the map is read once";
    EXPECT_EQ(info->getTilesets().size(), 0u);
    EXPECT_NE(logged.find("the tileset source map.tmx is the map itself"), std::string::npos) << logged;
    EXPECT_NE(logged.find("the tileset source ./map.tmx is the map itself"), std::string::npos) << logged;
}

TEST_F(TMXMapInfoTest, anExternalTilesetThatIsAMapGivesItsTilesetsOnly) {
    ge_test::TempDir dir;
    // This map differs from the one naming it in size, orientation, layers and objects, so
    // whatever leaks from it shows up in one of the checks below.
    ASSERT_TRUE(ge_test::writeFile(
        dir / "other.tmx",
        mapXml("<tileset firstgid=\"1\" name=\"theirs\" tilewidth=\"8\" tileheight=\"8\"><tile id=\"0\">"
               "<property name=\"kind\" value=\"rock\"/></tile></tileset>"
               "<layer name=\"their layer\" width=\"2\" height=\"1\"><data><tile gid=\"7\"/></data>"
               "<properties><property name=\"p\" value=\"1\"/></properties></layer>"
               "<objectgroup name=\"their objects\"><object x=\"1\" y=\"1\"/></objectgroup>",
               9, 9, "orientation=\"isometric\"")));
    const std::string mine =
        mapXml("<tileset firstgid=\"1\" source=\"other.tmx\"/><layer name=\"mine\" width=\"3\" height=\"2\"/>");
    ASSERT_TRUE(ge_test::writeFile(dir / "map.tmx", mine));
    // The map's own text given with its folder names itself as a tileset: read once, not twice.
    const std::string selfNaming =
        mapXml("<tileset firstgid=\"1\" source=\"self.tmx\"/><layer name=\"L\" width=\"3\" height=\"2\"/>");
    ASSERT_TRUE(ge_test::writeFile(dir / "self.tmx", selfNaming));

    const std::string folder = dir.path().substr(0, dir.path().size() - 1);
    ge::TMXMapInfo* fromFile = ge::TMXMapInfo::create(dir / "map.tmx");
    ge::TMXMapInfo* fromText = ge::TMXMapInfo::createWithXML(mine, folder);
    // Loading by file and loading by text with a folder must give the same result, so both go
    // through the same checks.
    for (ge::TMXMapInfo* info : {fromFile, fromText}) {
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getTilesets().size(), 1u);
        EXPECT_EQ(info->getTilesets().at(0)->name, "theirs");
        ASSERT_EQ(info->getLayers().size(), 1u);
        EXPECT_EQ(info->getLayers().at(0)->name, "mine");
        // The other map's layer has a property. With its layer skipped, that property must not end
        // up on the layer of the map being read.
        EXPECT_TRUE(info->getLayers().at(0)->properties.empty());
        EXPECT_EQ(info->getObjectGroups().size(), 0u);
        // The size and orientation have to stay those of the outer map. If the inner map element
        // were taken in, they would be 9 x 9 and isometric.
        EXPECT_EQ(info->getMapSize(), ge::Size(3, 2));
        EXPECT_EQ(info->getOrientation(), ge::TMXMapInfo::TMXOrientationOrtho);
        EXPECT_EQ(info->getTileProperties().size(), 1u);
        EXPECT_EQ(info->getTileProperties().at(1).asValueMap().at("kind").asString(), "rock");
    }
    ge::TMXMapInfo* self = ge::TMXMapInfo::createWithXML(selfNaming, folder);
    ASSERT_NE(self, nullptr);
    // Taking in the layers of self.tmx as well would give two layers named L.
    EXPECT_EQ(self->getLayers().size(), 1u);
}

TEST_F(TMXMapInfoTest, layersPastTheMapTileLimitAreLeftOut) {
    // 16 layers of 1024 x 1024 with one tile each, in a few hundred bytes: twice the tiles of the
    // largest layer are kept (two layers), the rest are left out with the file and limit named.
    const std::string data =
        "<data encoding=\"base64\" compression=\"zlib\">" + base64Of(getest::zlibBytes(wordBytes({1}))) + "</data>";
    std::string layers;
    for (int i = 0; i < 16; ++i)
        layers += "<layer name=\"L" + std::to_string(i) + "\" width=\"1024\" height=\"1024\">" + data + "</layer>";
    ge_test::TempDir dir;
    ASSERT_TRUE(ge_test::writeFile(dir / "big.tmx", mapXml(layers)));
    ge::TMXMapInfo* big = nullptr;
    const std::string logged = getest::captureStderr([&] { big = ge::TMXMapInfo::create(dir / "big.tmx"); });
    ASSERT_NE(big, nullptr);
    // Each layer has 1024 x 1024 = 1,048,576 tiles, so two of them reach the limit of 2,097,152
    // exactly and are kept. L2 is the first to go past it and is the one named in the message.
    ASSERT_EQ(big->getLayers().size(), 2u);
    EXPECT_EQ(big->getLayers().at(1)->name, "L1");
    EXPECT_EQ(big->getLayers().at(1)->tiles[0], 1u);
    EXPECT_NE(logged.find(dir / "big.tmx" + ": layer L2 of 1024 x 1024 tiles takes the map past the limit of "
                          "2097152 tiles a map may have (GE_MAX_MAP_TILES)"),
              std::string::npos)
        << logged;

    // A left-out layer's data and properties go nowhere; a later layer that fits is kept.
    ge::TMXMapInfo::setMaxMapTiles(10);
    // Each layer carries its name as a property and its own word as its tiles, so data or
    // properties that land on the wrong layer can be traced to where they came from.
    const auto layer = [](const char* name, int w, int h, uint32_t word) {
        return std::string("<layer name=\"") + name + "\" width=\"" + std::to_string(w) + "\" height=\"" +
               std::to_string(h) + "\"><properties><property name=\"from\" value=\"" + name +
               "\"/></properties><data>" + tileElements({word, word}) + "</data></layer>";
    };
    ge::TMXMapInfo* info = nullptr;
    const std::string small = getest::captureStderr([&] {
        info = ge::TMXMapInfo::createWithXML(mapXml(layer("A", 3, 2, 1) + layer("B", 3, 2, 2) + layer("C", 2, 2, 3)), "");
    });
    ASSERT_NE(info, nullptr);
    // A takes 6 of the 10 tiles. B would bring the sum to 12 and is left out without being
    // counted, so C with its 4 tiles reaches exactly 10 and fits. Counting B as well would have
    // shut out C.
    ASSERT_EQ(info->getLayers().size(), 2u);
    EXPECT_EQ(info->getLayers().at(0)->name, "A");
    // The remaining ones show that B's data, which is made of twos, was not written into the layer
    // before it.
    EXPECT_EQ(tilesOf(info->getLayers().at(0), 6), (std::vector<uint32_t>{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(info->getLayers().at(0)->properties.at("from").asString(), "A");
    EXPECT_EQ(info->getLayers().at(1)->name, "C");
    EXPECT_EQ(tilesOf(info->getLayers().at(1), 4), (std::vector<uint32_t>{3, 3, 0, 0}));
    // With no layer of its own to go to, B's property must not fall through to the tile properties
    // either.
    EXPECT_TRUE(info->getTileProperties().empty());
    EXPECT_NE(small.find("(map text): layer B of 3 x 2 tiles takes the map past the limit of 10 tiles"), std::string::npos)
        << small;
}

TEST_F(TMXMapInfoTest, aRefusedInflateNamesTheLimitThatRefusedIt) {
    // A 100 x 100 layer may take 40,000 bytes; with the process-wide limit lowered below that,
    // the lower one refuses the data and is the one named.
    const Bytes big = getest::zlibBytes(Bytes(50000, 0));
    // The data inflates to 50,000 bytes, more than the layer's 100 x 100 x 4 = 40,000, so it is
    // refused under both limits and the two cases differ just in which limit is named.
    const std::string data = "<data encoding=\"base64\" compression=\"zlib\">" + base64Of(big) + "</data>";
    const std::string xml = mapXml("<layer name=\"L\" width=\"100\" height=\"100\">" + data + "</layer>");
    const struct Case {
        // Zero keeps the default inflate limit, which leaves the layer's own 40,000 bytes as the
        // lower bound. With 1000 the process-wide limit is the lower one.
        size_t processLimit;
        const char* named;
    } cases[] = {
        {0, "at most 40000 bytes (the layer's 10000 tiles)"},
        {1000, "at most 1000 bytes (the inflate limit, GE_MAX_INFLATE_SIZE)"},
    };
    for (const Case& c : cases) {
        ge::ZipUtils::setMaxInflateSize(c.processLimit);
        ge::TMXMapInfo* info = nullptr;
        const std::string logged = getest::captureStderr([&] { info = ge::TMXMapInfo::createWithXML(xml, ""); });
        ge::ZipUtils::setMaxInflateSize(0);
        ASSERT_NE(info, nullptr);
        // A refused inflate costs the layer its tiles but not the map: the layer's record stays,
        // with a null array.
        EXPECT_EQ(info->getLayers().at(0)->tiles, nullptr);
        EXPECT_NE(logged.find(c.named), std::string::npos) << logged;
    }
}

TEST_F(TMXMapInfoTest, aLayerPastTheTileLimitGetsNoTilesAndSaysSo) {
    // Twenty thousand squared tiles from a few bytes of zlib data, and the limit itself.
    const std::string data =
        "<data encoding=\"base64\" compression=\"zlib\">" + base64Of(getest::zlibBytes(wordBytes({1, 2}))) + "</data>";
    // The same two words serve for all sizes, so the size attributes alone decide whether the
    // layer gets its tiles.
    const auto layer = [&](int w, int h) {
        return mapXml("<layer name=\"L\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\">" +
                      data + "</layer>");
    };
    // Shows how little text is needed to ask for 400,000,000 tiles, or 1.6 GB at 4 bytes each. The
    // size therefore has to be checked before the array is allocated, not after the data has been
    // read.
    EXPECT_LT(layer(20000, 20000).size(), 400u);
    ge::TMXMapInfo* info = nullptr;
    std::string logged = getest::captureStderr([&] { info = ge::TMXMapInfo::createWithXML(layer(20000, 20000), ""); });
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLayers().at(0)->tiles, nullptr);
    EXPECT_NE(logged.find("layer L of 20000 x 20000 tiles passes the limit of 1048576 tiles"), std::string::npos)
        << logged;
    // A layer refused for its size must not go on to inflate its data into no room at all, which
    // would add a second message naming a limit of 0 bytes and hide the real reason.
    EXPECT_EQ(logged.find("at most 0 bytes"), std::string::npos) << logged;

    // The limit is inclusive: 3 x 2 = 6 tiles pass and 7 x 1 = 7 do not. The two words of data are
    // then filled up with zeros to the six tiles.
    ge::TMXMapInfo::setMaxLayerTiles(6);
    ge::TMXMapInfo* atLimit = ge::TMXMapInfo::createWithXML(layer(3, 2), "");
    ge::TMXMapInfo* past = ge::TMXMapInfo::createWithXML(layer(7, 1), "");
    ge::TMXMapInfo::setMaxLayerTiles(0);
    EXPECT_EQ(ge::TMXMapInfo::getMaxLayerTiles(), ge::TMXMapInfo::kDefaultMaxLayerTiles);
    ASSERT_NE(atLimit, nullptr);
    EXPECT_EQ(tilesOf(atLimit->getLayers().at(0), 6), (std::vector<uint32_t>{1, 2, 0, 0, 0, 0}));
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->getLayers().at(0)->tiles, nullptr);
}

TEST_F(TMXMapInfoTest, sizesAndNumbersNoIntegerHoldsGiveNoTilesAndNoOverflow) {
    // An infinite width times a missing height is no count; nor are NaN, negative or huge sizes.
    for (const char* size : {"width=\"1E1126\"", "width=\"1E1126\" height=\"0\"", "width=\"nan\" height=\"2\"",
                             "width=\"-3\" height=\"2\"", "width=\"1e30\" height=\"1e30\""}) {
        // Tile elements and base64 data are tried with each size, because both would write into
        // the array and both have to cope with its absence.
        for (const std::string& data : {std::string("<data>") + tileElements({1, 2}) + "</data>",
                                        std::string("<data encoding=\"base64\">AQAAAA==</data>")}) {
            ge::TMXMapInfo* info = nullptr;
            // The captured text is dropped here. The capture just keeps the expected complaints
            // out of the test output.
            getest::captureStderr([&] {
                info = ge::TMXMapInfo::createWithXML(mapXml(std::string("<layer name=\"L\" ") + size + ">" + data +
                                                            "</layer>"),
                                                     "");
            });
            ASSERT_NE(info, nullptr) << size;
            EXPECT_EQ(info->getLayers().at(0)->tiles, nullptr) << size;
        }
    }
    // A tile id that runs the GID past the int range, and points offset past it.
    ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(
        mapXml("<tileset firstgid=\"2\" name=\"t\" tilewidth=\"32\" tileheight=\"32\"><tile id=\"2147483647\">"
               "<properties><property name=\"k\" value=\"v\"/></properties></tile></tileset>"
               "<objectgroup name=\"G\" x=\"1e30\" y=\"nan\"><object name=\"o\"><polygon points=\"2147483647,-5\"/>"
               "</object></objectgroup>"),
        "");
    ASSERT_NE(info, nullptr);
    // First GID 2 plus tile id 2147483647 is 2147483649, which as a 32-bit word reads -2147483647,
    // or INT32_MIN + 1. Adding them as signed ints would be undefined behaviour, so the reader has
    // to add them in a way that wraps.
    EXPECT_EQ(info->getTileProperties().count(INT32_MIN + 1), 1u) << "the sum wraps as 32-bit words do";
    const ge::ValueMap& object = info->getObjectGroups().at(0)->getObjects().at(0).asValueMap();
    const ge::ValueMap& point = object.at("points").asValueVector().at(0).asValueMap();
    // The group offset of 1e30 tiles is added to an x that is already the largest int. Unlike the
    // GID above, a coordinate stops at the end of the range and does not wrap to the other side.
    EXPECT_EQ(point.at("x").asInt(), INT32_MAX) << "saturated";
    EXPECT_EQ(point.at("y").asInt(), -5) << "a NaN offset adds nothing";
}

TEST_F(TMXMapInfoTest, onlyMissingOrEmptyInputFails) {
    ge_test::TempDir dir;
    ASSERT_TRUE(ge_test::writeFile(dir / "empty.tmx", ""));
    // The text breaks off inside a tag, before the value of an attribute, as a half-written file
    // would.
    ASSERT_TRUE(ge_test::writeFile(dir / "cut.tmx", "<map width=\"2\" height=\"2\"><layer name=\"L\" width="));
    // A missing file, an empty file and empty text are the three inputs that give null.
    EXPECT_EQ(ge::TMXMapInfo::create(dir / "none.tmx"), nullptr);
    EXPECT_EQ(ge::TMXMapInfo::create(dir / "empty.tmx"), nullptr);
    EXPECT_EQ(ge::TMXMapInfo::createWithXML("", dir.path()), nullptr);
    // Broken markup still gives a map object, holding whatever was read before the error. A caller
    // cannot use a non-null result as proof that the document was well formed.
    for (const std::string& text : {std::string("not xml at all"), std::string("<map><layer name=\"x\"></map>"),
                                    std::string("<map width=\"2\" height=\"2\"><layer name=\"L\" width=")}) {
        ge::TMXMapInfo* info = ge::TMXMapInfo::createWithXML(text, "");
        ASSERT_NE(info, nullptr) << text;
        EXPECT_EQ(info->getOrientation(), 0) << text;
    }
    EXPECT_NE(ge::TMXMapInfo::create(dir / "cut.tmx"), nullptr);
    // Elements out of their places touch nothing that is not there.
    ge::TMXMapInfo* stray = ge::TMXMapInfo::createWithXML(
        "<map><property name=\"a\" value=\"b\"/><tile gid=\"1\"/><image source=\"a.png\"/><object x=\"1\"/>"
        "<polygon points=\"1,1\"/><data encoding=\"base64\">AAAA</data><data><tile gid=\"3\"/></data>"
        "<property name=\"c\" value=\"d\"/></map>",
        "");
    ASSERT_NE(stray, nullptr);
    // A property standing directly in the map element goes to the map itself, as the map is the
    // record being filled at that point.
    EXPECT_EQ(stray->getProperties().at("a").asString(), "b");
    // The end of the object leaves properties without a record.
    EXPECT_EQ(stray->getProperties().count("c"), 0u);
    // Tiles, data and objects that have no layer or group around them must not create one, and
    // must not write through a last layer or group that does not exist.
    EXPECT_TRUE(stray->getLayers().empty());
    EXPECT_TRUE(stray->getObjectGroups().empty());
}

} // namespace
