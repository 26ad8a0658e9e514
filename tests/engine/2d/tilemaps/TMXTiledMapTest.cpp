// Both tile-map kinds built from TMX documents: one child per visible layer with z order and tag,
// the content size of the largest layer, the layer's tileset, layers that cannot draw left out,
// the map's own fields, the factories' refusals and the description.
#include <gtest/gtest.h>

#include <malloc.h>

#include <string>

#include "2d/tilemaps/TMXObjectGroup.h"
#include "base/Director.h"
#include "base/LoadBudget.h"
#include "base/ThreadHeap.h"
#include "renderer/TextureCache.h"
#include "engine/2d/tilemaps/TMXTestSupport.h"
#include "engine/base/StdoutCapture.h"

namespace {

using namespace tmxtest;

template <class Kind>
class TMXTiledMapTest : public TMXKindTest<Kind> {};

using MapKinds = ::testing::Types<BatchKind, FastKind>;
TYPED_TEST_SUITE(TMXTiledMapTest, MapKinds);

TYPED_TEST(TMXTiledMapTest, buildsOneChildPerVisibleLayerSizedByTheLargest) {
    // The first layer is 4 x 2 tiles, the third 2 x 5: the map is as wide as one and as high as
    // the other.
    const std::string xml = tmxDocument("orthogonal", 4, 5, 4, 4,
                                   tmxTileset(1) + tmxLayer("A", 4, 2, {1, 1, 1, 1, 1, 1, 1, 1}) +
                                       tmxLayer("B", 4, 4, std::vector<uint32_t>(16, 2), "visible=\"0\"") +
                                       tmxLayer("C", 2, 5, std::vector<uint32_t>(10, 3)));
    auto* map = this->mapOf(xml);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 2);
    const char* names[] = {"A", "C"};
    for (int i = 0; i < 2; ++i) {
        auto* layer = dynamic_cast<typename TypeParam::Layer*>(map->getChildren().at(static_cast<size_t>(i)));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLayerName(), names[i]);
        EXPECT_EQ(layer->getLocalZOrder(), i);
        EXPECT_EQ(layer->getTag(), i);
        EXPECT_EQ(map->getLayer(names[i]), layer);
    }
    EXPECT_EQ(map->getLayer("B"), nullptr);
    EXPECT_EQ(map->getLayer("A")->getContentSize(), ge::Size(16, 8));
    EXPECT_EQ(map->getContentSize(), ge::Size(16, 20));
    map->setTag(7);
    EXPECT_EQ(map->getDescription(), std::string("<") + TypeParam::kMapName + " | Tag = 7, Layers = 2");
}

// The map's load spans its layers and their tileset pictures: six layers over six 512 x 512
// pictures (a megabyte each once uploaded) do not fit a budget of three, and the map is refused
// with one line; with room it has all six.
TYPED_TEST(TMXTiledMapTest, aMapIsOneLoadWithItsLayersAndTheirPictures) {
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    std::string inner;
    for (int i = 0; i < 6; ++i) {
        const std::string picture = "big" + std::to_string(i) + ".png";
        ASSERT_TRUE(ge_test::writeFile(this->dir / picture, this->text(getest::makeRgbaPng(512, 512, Bytes(512 * 512 * 4, 70)))));
        inner += tmxTileset(1 + 100 * i, picture) +
                 tmxLayer("L" + std::to_string(i), 2, 1, {uint32_t(1 + 100 * i), uint32_t(1 + 100 * i)});
    }
    const std::string xml = tmxDocument("orthogonal", 2, 1, kTile, kTile, inner);
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;
    ge::LoadBudget::setMaxBytes(3 * 512 * 512 * 4);
    typename TypeParam::Map* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = this->mapOf(xml); });
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(logged.find("the load of (map text) builds more than 3145728 bytes in all (GE_MAX_LOAD_BYTES)"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find("tileset"), std::string::npos) << "no other cause is blamed: " << logged;
    ge::LoadBudget::setMaxBytes(0);
    ge::Director::getInstance()->getTextureCache()->removeAllTextures();
    auto* map = this->mapOf(xml);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getChildrenCount(), 6);
}

TYPED_TEST(TMXTiledMapTest, layerDrawsWithTheTilesetOfItsGreatestGID) {
    // Tilesets of first GID 1 and 11 over the same image; the layer's greatest GID is 12.
    const std::string xml = tmxDocument("orthogonal", 4, 1, 4, 4,
                                   tmxTileset(1) + tmxTileset(11) + tmxLayer("L", 4, 1, {1, 10, 11, 12}));
    auto* map = this->mapOf(xml);
    ASSERT_NE(map, nullptr);
    auto* layer = map->getLayer("L");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getTileSet(), nullptr);
    EXPECT_EQ(layer->getTileSet()->firstGid, 11);
    EXPECT_EQ(layer->getTileSet()->imageSize, ge::Size(kImageW, kImageH));
    this->drawNode(map);
    // Words 1 and 10 lie below the tileset: nothing there. 11 and 12 are its tiles 0 and 1.
    EXPECT_EQ(this->cellPixel(0, 3, TMXTest::BL), kNone);
    EXPECT_EQ(this->cellPixel(1, 3, TMXTest::BL), kNone);
    EXPECT_EQ(this->cellPixel(2, 3, TMXTest::BL), tileColours()[0]);
    EXPECT_EQ(this->cellPixel(3, 3, TMXTest::BL), tileColours()[1]);
    EXPECT_EQ(this->cellPixel(3, 3, TMXTest::TL), kWhite);
}

TYPED_TEST(TMXTiledMapTest, layersThatCannotDrawAreLeftOutWithALogLine) {
    // "Empty" has only empty words and words below every tileset; "Lost" names a missing image.
    const std::string xml =
        tmxDocument("orthogonal", 2, 1, 4, 4,
               tmxTileset(5) + tmxLayer("Empty", 2, 1, {0, 3}) + "<tileset firstgid=\"50\" name=\"lost\" tilewidth=\"4\" "
               "tileheight=\"4\"><image source=\"missing.png\"/></tileset>" +
                   tmxLayer("Lost", 2, 1, {50, 51}) + tmxLayer("Kept", 2, 1, {5, 6}));
    typename TypeParam::Map* map = nullptr;
    const std::string logged = getest::captureStderr([&] { map = this->mapOf(xml); });
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 1);
    EXPECT_EQ(map->getLayer("Kept")->getTag(), 0);
    EXPECT_NE(logged.find("layer Empty has no tileset"), std::string::npos) << logged;
    EXPECT_NE(logged.find("layer Lost: tileset image"), std::string::npos) << logged;
    EXPECT_EQ(map->getContentSize(), ge::Size(8, 4));
}

TYPED_TEST(TMXTiledMapTest, aLayerPastTheTileLimitIsLeftOutAndTheRestDraws) {
    // A few bytes of zlib data name 20,000 x 20,000 or 4,000 x 4,000 tiles: such layers are
    // left out with a log line instead of asking for gigabytes at their first draw.
    Bytes words;
    for (uint32_t word : {1u, 2u})
        for (int i = 0; i < 4; ++i) words.push_back(static_cast<unsigned char>(word >> (8 * i)));
    const Bytes packed = getest::zlibBytes(words);
    const auto hugeLayer = [&](const std::string& name, int w, int h) {
        return "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
               "\"><data encoding=\"base64\" compression=\"zlib\">" + ge::base64Encode(packed.data(), packed.size()) +
               "</data></layer>";
    };
    const std::string xml = tmxDocument("orthogonal", 2, 1, 4, 4,
                                        tmxTileset(1) + hugeLayer("Huge", 20000, 20000) +
                                            hugeLayer("Large", 4000, 4000) + tmxLayer("Kept", 2, 1, {1, 2}));
    EXPECT_LT(hugeLayer("Huge", 20000, 20000).size(), 200u);
    typename TypeParam::Map* map = nullptr;
    const std::string logged = getest::captureStderr([&] { map = this->mapOf(xml); });
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 1);
    EXPECT_NE(map->getLayer("Kept"), nullptr);
    for (const char* name : {"Huge of 20000 x 20000", "Large of 4000 x 4000"}) {
        EXPECT_NE(logged.find(std::string(TypeParam::kLayerName) + ": layer " + name +
                              " tiles passes the limit of 1048576 tiles"),
                  std::string::npos)
            << logged;
    }
    this->drawNode(map);
    EXPECT_EQ(this->cellPixel(0, 3, TMXTest::BL), tileColours()[0]);

    // The limit itself: a layer of exactly that many tiles is built, one of one tile more is not.
    ge::TMXMapInfo::setMaxLayerTiles(2);
    typename TypeParam::Map* atLimit = this->mapOf(oneLayerMap(2, 1, {1, 2}));
    typename TypeParam::Map* past = nullptr;
    getest::captureStderr([&] { past = this->mapOf(oneLayerMap(3, 1, {1, 2, 3})); });
    ge::TMXMapInfo::setMaxLayerTiles(0);
    ASSERT_NE(atLimit, nullptr);
    EXPECT_EQ(atLimit->getChildrenCount(), 1);
    ASSERT_NE(past, nullptr);
    EXPECT_EQ(past->getChildrenCount(), 0);
}

TYPED_TEST(TMXTiledMapTest, keepsTheDocumentsFieldsAndLookUps) {
    const std::string xml =
        "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"isometric\" width=\"3\" height=\"2\" "
        "tilewidth=\"8\" tileheight=\"4\"><properties>" + tmxProperty("mood", "calm") +
        "</properties><tileset firstgid=\"1\" name=\"t\" tilewidth=\"4\" tileheight=\"4\"><image source=\"tiles.png\"/>"
        "<tile id=\"2\"><properties>" + tmxProperty("kind", "wall") + "</properties></tile></tileset>" +
        tmxLayer("L", 3, 2, {1, 2, 3, 0, 0, 0}) +
        "<objectgroup name=\"first\"/><objectgroup name=\"second\"><object name=\"door\" x=\"1\" y=\"2\"/>"
        "</objectgroup></map>";
    auto* map = this->mapOf(xml);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), ge::Size(3, 2));
    EXPECT_EQ(map->getTileSize(), ge::Size(8, 4));
    EXPECT_EQ(map->getMapOrientation(), ge::TMXMapInfo::TMXOrientationIso);
    EXPECT_EQ(map->getProperty("mood").asString(), "calm");
    EXPECT_TRUE(map->getProperty("absent").isNull());
    ASSERT_EQ(map->getPropertiesForGID(3).getType(), ge::Value::Type::MAP);
    EXPECT_EQ(map->getPropertiesForGID(3).asValueMap().at("kind").asString(), "wall");
    EXPECT_TRUE(map->getPropertiesForGID(2).isNull());
    ASSERT_EQ(map->getObjectGroups().size(), 2u);
    ASSERT_NE(map->getObjectGroup("second"), nullptr);
    EXPECT_EQ(map->getObjectGroup("second")->getObjects().size(), 1u);
    EXPECT_EQ(map->getObjectGroup("third"), nullptr);
    EXPECT_EQ(map->getLayer("L")->getLayerOrientation(), ge::TMXMapInfo::TMXOrientationIso);
}

TYPED_TEST(TMXTiledMapTest, factoriesAnswerNullForNoMapAndEmptyForNoVisibleLayer) {
    using Map = typename TypeParam::Map;
    EXPECT_EQ(Map::create(this->dir / "missing.tmx"), nullptr);
    EXPECT_EQ(Map::createWithXML("", this->resourcePath()), nullptr);

    // A file reads like its text, images found beside it.
    ASSERT_TRUE(ge_test::writeFile(this->dir / "one.tmx", oneLayerMap(2, 2, {1, 2, 3, 4})));
    Map* fromFile = Map::create(this->dir / "one.tmx");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getChildrenCount(), 1);
    EXPECT_EQ(fromFile->getContentSize(), ge::Size(8, 8));

    Map* hidden = this->mapOf(tmxDocument("orthogonal", 2, 2, 4, 4,
                                     tmxTileset(1) + tmxLayer("H", 2, 2, {1, 1, 1, 1}, "visible=\"0\"")));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->getChildrenCount(), 0);
    EXPECT_EQ(hidden->getContentSize(), ge::Size(0, 0));
}

TYPED_TEST(TMXTiledMapTest, onlyNoTextGivesNullAndADocumentThatDoesNotParseBuildsAnEmptyMap) {
    using Map = typename TypeParam::Map;
    ASSERT_TRUE(ge_test::writeFile(this->dir / "empty.tmx", ""));
    EXPECT_EQ(Map::create(this->dir / "empty.tmx"), nullptr);

    // The parser delivers what it could read: nothing here, so a map without layers.
    const std::string broken[] = {"not a map at all <", "<map version=\"1.0\" width=\"2\"><layer name=\"L\""};
    for (const std::string& text : broken) {
        ASSERT_TRUE(ge_test::writeFile(this->dir / "broken.tmx", text));
        for (Map* map : {Map::create(this->dir / "broken.tmx"), this->mapOf(text)}) {
            ASSERT_NE(map, nullptr) << text;
            EXPECT_EQ(map->getChildrenCount(), 0) << text;
            EXPECT_EQ(map->getContentSize(), ge::Size(0, 0)) << text;
        }
    }
}

TYPED_TEST(TMXTiledMapTest, aFactoryThatGivesNullKeepsNoNode) {
    using Map = typename TypeParam::Map;
    // Warm the file utilities' caches first, then fail many times: a node kept alive by each
    // failure would grow the heap by its size every time. (Under a sanitizer the figures are
    // not the allocator's, and its leak check watches instead.)
    const std::string missing = this->dir / "missing.tmx";
    EXPECT_EQ(Map::create(missing), nullptr);
    EXPECT_EQ(Map::createWithXML("", this->resourcePath()), nullptr);
    const size_t before = mallinfo2().uordblks;
    constexpr int kTries = 200;
    for (int i = 0; i < kTries; ++i) {
        ASSERT_EQ(Map::create(missing), nullptr);
        ASSERT_EQ(Map::createWithXML("", this->resourcePath()), nullptr);
    }
    const size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + kTries * sizeof(Map)) << before << " -> " << after;
}

} // namespace
