// The node readers: common node options written from editor XML and applied to nodes, sprites
// with their image and colour, particle systems, sound holders and project nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tinyxml2.h>

#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/WidgetReaderFixtures.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/ComAudio.h"
#include "studio/ComAudioReader.h"
#include "studio/GameMapReader.h"
#include "studio/NodeFileConverter.h"
#include "studio/ParticleReader.h"
#include "studio/ProjectNodeReader.h"
#include "studio/SpriteReader.h"
#include "studio/timeline/ActionTimelineData.h"

using carriers::XmlOptions;

namespace {

// Stands in for a sprite so that the reader's choice of image can be seen without loading one. The
// two overrides taking a string only note which setter was called and with what, in order, so the
// paths in the sprite test need no file behind them. The using lines are needed because overriding
// one overload hides the others of the same name in this class.
class RecordingSprite : public ge::Sprite {
public:
    static RecordingSprite* create() { return ge::createAutoreleased(new RecordingSprite()); }
    using ge::Sprite::setSpriteFrame;
    using ge::Sprite::setTexture;
    void setTexture(const std::string& file) override { calls.push_back("texture " + file); }
    void setSpriteFrame(const std::string& frame) override { calls.push_back("frame " + frame); }
    std::vector<std::string> calls;
};

// Builds the sprite table for the caller to finish. FlatBuffers does not allow one table to be
// started while another is open, so the common options and the resource are both complete before
// CreateSpriteOptionsRecord starts its own table.
flatbuffers::Offset<studio::SpriteOptionsRecord> spriteOptions(flatbuffers::FlatBufferBuilder& fbb,
                                                               const gsb::NodeOptions& o, const std::string& path,
                                                               int type) {
    auto common = gsb::nodeOptions(fbb, o);
    return studio::CreateSpriteOptionsRecord(fbb, common, gsb::resource(fbb, path, type));
}

} // namespace

using NodeReaderTest = StudioTest;

// Gives the node unusual values first, then applies options that mostly hold defaults. A value
// that survives shows that the reader skipped the option, which a freshly created node could not
// show because both would be equal.
TEST_F(NodeReaderTest, appliesOnlyWhatDiffersFromANewNodeButNameSizeColourAndTagsAlways) {
    gsb::NodeOptions o;
    o.name = "hero";
    // Each axis is decided by itself: x is 1 and leaves the node's 3, while y is 2 and is set.
    o.scale = {1, 2};
    o.anchorPoint = {0.5f, 0.5f};
    o.alpha = 255;
    o.position = {3, 4};
    o.size = {20, 10};
    // The struct's order is a, r, g, b, so this is an a of 7 with the colour (10, 20, 30). The
    // node must end with that colour and still have opacity 100, not 7.
    o.color = {7, 10, 20, 30};
    o.tag = 5;
    o.actionTag = 77;
    // The options read below point into this builder's buffer, so it has to live until they have
    // been applied.
    flatbuffers::FlatBufferBuilder fbb;
    const studio::NodeOptionsRecord* options = gsb::finishOptions(fbb, gsb::nodeOptions(fbb, o));

    // Every value set here differs both from a new node's and from the options', so an unwanted
    // write would show.
    ge::Node* node = ge::Node::create();
    node->setScaleX(3);
    node->setAnchorPoint(ge::Vec2(0.2f, 0.8f));
    node->setOpacity(100);
    node->setLocalZOrder(9);
    node->setVisible(false);
    studio::NodeReader::getInstance()->applyFlatBuffersOptions(node, studio::asTable(options));

    EXPECT_EQ("hero", node->getName());
    EXPECT_FLOAT_EQ(3, node->getScaleX()) << "scale x 1.0 leaves it";
    EXPECT_FLOAT_EQ(2, node->getScaleY());
    EXPECT_TRUE(node->getAnchorPoint().equals(ge::Vec2(0.2f, 0.8f))) << "anchor (0.5, 0.5) leaves it";
    EXPECT_EQ(100, node->getOpacity()) << "alpha 255 leaves it";
    EXPECT_EQ(9, node->getLocalZOrder()) << "z order 0 leaves it";
    EXPECT_FALSE(node->isVisible()) << "visible leaves it";
    EXPECT_TRUE(node->getPosition().equals(ge::Vec2(3, 4)));
    EXPECT_TRUE(node->getContentSize().equals(ge::Size(20, 10)));
    EXPECT_EQ(ge::Color3B(10, 20, 30), node->getColor()) << "the colour's a is not the opacity";
    EXPECT_EQ(5, node->getTag());
    // The action tag is kept in an ActionTimelineData hung on the node as its user object, apart
    // from the node's own tag of 5.
    auto* data = dynamic_cast<studio::timeline::ActionTimelineData*>(node->getUserObject());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(77, data->getActionTag());
    // Neither flag is set by the test, so this pins that after applying, colour and opacity pass
    // down to children.
    EXPECT_TRUE(node->isCascadeColorEnabled());
    EXPECT_TRUE(node->isCascadeOpacityEnabled());

    // The opposite half: here each value differs from the default and has to reach a node that the
    // reader creates itself.
    gsb::NodeOptions changed;
    changed.scale = {2, 1};
    // One axis away from (0.5, 0.5) is enough for the whole anchor to be applied.
    changed.anchorPoint = {0, 0.5f};
    changed.alpha = 128;
    changed.zOrder = -1;
    changed.visible = false;
    changed.rotationSkew = {10, 0};
    // A finished builder cannot take another root without being cleared, so the second table gets
    // its own.
    flatbuffers::FlatBufferBuilder fbb2;
    ge::Node* other = studio::NodeReader::getInstance()->createNodeFromFlatBuffers(
        studio::asTable(gsb::finishOptions(fbb2, gsb::nodeOptions(fbb2, changed))));
    EXPECT_FLOAT_EQ(2, other->getScaleX());
    EXPECT_TRUE(other->getAnchorPoint().equals(ge::Vec2(0, 0.5f)));
    EXPECT_EQ(128, other->getOpacity());
    EXPECT_EQ(-1, other->getLocalZOrder());
    EXPECT_FALSE(other->isVisible());
    EXPECT_FLOAT_EQ(10, other->getRotationSkewX());
    EXPECT_FLOAT_EQ(0, other->getRotationSkewY());
}

// Resource type 0 goes to setTexture with the path and type 1 to setSpriteFrame. An empty path or
// another type calls neither. Unlike the plain node above, a sprite takes its opacity from the a
// of its colour.
TEST_F(NodeReaderTest, spriteTakesItsImageByResourceTypeAndOpacityFromItsColour) {
    // One sprite to build and the setter calls, opacity and colour it must end with.
    struct Case {
        const char* path;
        int type;
        studio::ColorStruct color;
        std::vector<std::string> calls;
        uint8_t opacity;
        ge::Color3B rgb;
    };
    // The third case has a usable type but no path, the fourth a path but an unused type, so each
    // reason for leaving the image alone is tried by itself. The first one's colour has an a of
    // 128, which must come out as opacity 128 with white unchanged.
    const Case cases[] = {
        {"hero.png", 0, {128, 255, 255, 255}, {"texture hero.png"}, 128, ge::Color3B(255, 255, 255)},
        {"hero_0.png", 1, {255, 255, 0, 255}, {"frame hero_0.png"}, 255, ge::Color3B(255, 0, 255)},
        {"", 0, {255, 255, 255, 255}, {}, 255, ge::Color3B(255, 255, 255)},
        {"x.png", 2, {255, 255, 255, 255}, {}, 255, ge::Color3B(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gsb::NodeOptions o;
        o.color = c.color;
        // Tied to the type only so that both flipped and unflipped sprites occur in the table.
        o.flipX = c.type == 1;
        flatbuffers::FlatBufferBuilder fbb;
        fbb.Finish(spriteOptions(fbb, o, c.path, c.type));
        const auto* options = flatbuffers::GetRoot<studio::SpriteOptionsRecord>(fbb.GetBufferPointer());
        // A new sprite for each case starts with an empty call list, so calls from an earlier case
        // cannot count.
        RecordingSprite* sprite = RecordingSprite::create();
        studio::SpriteReader::getInstance()->applyFlatBuffersOptions(sprite, studio::asTable(options));
        EXPECT_EQ(c.calls, sprite->calls);
        EXPECT_EQ(c.opacity, sprite->getOpacity());
        EXPECT_EQ(c.rgb, sprite->getColor());
        EXPECT_EQ(c.type == 1, sprite->isFlippedX());
    }
}

// Both readers must give null, not an empty node, when the resource type is not 0, the path is
// empty or the file does not exist.
TEST_F(NodeReaderTest, particlesAndTileMapsNeedAPlainFileThatLoads) {
    std::string plist = put("fire.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>maxParticles</key><integer>5</integer><key>duration</key><real>-1</real>
<key>emitterType</key><integer>0</integer></dict></plist>)");
    // Four pixels of four bytes, 16 in all, make a 2 x 2 picture, exactly the one tile that the
    // map's tileset cuts from it.
    getest::Bytes png = getest::makeRgbaPng(2, 2, getest::Bytes(2 * 2 * 4, 90));
    put("tiles.png", std::string(png.begin(), png.end()));
    // The map names its picture by file name alone, so tiles.png is put beside it first. Its
    // single cell uses gid 1, the tileset's first.
    std::string tmx = put("map.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="1" height="1" tilewidth="2" tileheight="2">
<tileset firstgid="1" name="t" tilewidth="2" tileheight="2"><image source="tiles.png" width="2" height="2"/></tileset>
<layer name="ground" width="1" height="1"><data><tile gid="1"/></data></layer></map>)");
    studio::NodeReaderProtocol* particles = studio::ParticleReader::getInstance();
    studio::NodeReaderProtocol* maps = studio::GameMapReader::getInstance();
    // Holding the reader by its protocol lets one loop drive both kinds. The pointer also tells
    // the loop which table to write and which node class to expect.
    struct Case {
        studio::NodeReaderProtocol* reader;
        std::string path;
        int type;
        bool built;
    };
    // The type 1 cases name the same files that load with type 0, so only the type can be what
    // refuses them.
    const Case cases[] = {{particles, plist, 0, true}, {particles, plist, 1, false}, {particles, "", 0, false},
                          {particles, dir / "none.plist", 0, false}, {maps, tmx, 0, true}, {maps, tmx, 1, false},
                          {maps, "", 0, false}, {maps, dir / "none.tmx", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " type " + std::to_string(c.type));
        gsb::NodeOptions o;
        o.tag = 3;
        flatbuffers::FlatBufferBuilder fbb;
        auto common = gsb::nodeOptions(fbb, o);
        auto file = gsb::resource(fbb, c.path, c.type);
        // The reader is handed an untyped table and reads it as its own kind, so the record
        // written here must match it.
        if (c.reader == maps) fbb.Finish(studio::CreateGameMapOptionsRecord(fbb, common, file));
        else fbb.Finish(studio::CreateParticleOptionsRecord(fbb, common, file));
        ge::Node* node = c.reader->createNodeFromFlatBuffers(
            flatbuffers::GetRoot<flatbuffers::Table>(fbb.GetBufferPointer()));
        EXPECT_EQ(c.built, node != nullptr);
        if (node) {
            // The tag comes from the common options, so a built node has had those applied as well
            // as its file loaded.
            EXPECT_EQ(3, node->getTag());
            if (c.reader == maps) EXPECT_NE(nullptr, dynamic_cast<ge::TMXTiledMap*>(node));
            else EXPECT_NE(nullptr, dynamic_cast<ge::ParticleSystemQuad*>(node));
        }
    }
}

// A resource type other than 0 does not refuse the component, it only leaves the file empty. Loop
// and name still arrive.
TEST_F(NodeReaderTest, soundHolderOptionsGiveAComponentWithPlainFilesOnly) {
    for (int type : {0, 1}) {
        flatbuffers::FlatBufferBuilder fbb;
        auto common = gsb::nodeOptions(fbb, gsb::NodeOptions());
        // Strings are stored outside the table and must be written before it is started, as with
        // the common options.
        auto name = fbb.CreateString("click");
        fbb.Finish(studio::CreateComAudioOptionsRecord(fbb, common, name, false, true, 80,
                                                       gsb::resource(fbb, "snd/click.wav", type)));
        const auto* options = flatbuffers::GetRoot<studio::ComAudioOptionsRecord>(fbb.GetBufferPointer());
        studio::ComAudio* audio = studio::ComAudioReader::getInstance()->createComAudioFromFlatBuffers(
            studio::asTable(options));
        ASSERT_NE(nullptr, audio);
        EXPECT_STREQ(type == 0 ? "snd/click.wav" : "", audio->getFile());
        EXPECT_TRUE(audio->isLoop());
        EXPECT_EQ("click", audio->getName());
        // A sound is a component and not a node, so the node entry point of the same reader gives
        // null even for good options.
        EXPECT_EQ(nullptr, studio::ComAudioReader::getInstance()->createNodeFromFlatBuffers(studio::asTable(options)));
    }
}

// Goes the other way from the tests above: editor XML is written to a table, and the table is
// checked without applying it to a node. The name of the outer element does not matter, as the
// cases use both AbstractNodeData and N.
TEST(NodeReaderXml, writesTheElementsAttributesAndTheElementsBeforeItsChildren) {
    // The check is a plain function pointer, so the lambdas in the table cannot capture anything
    // and see only the record.
    struct Case {
        const char* what;
        const char* xml;
        void (*check)(const studio::NodeOptionsRecord*);
    };
    const Case cases[] = {
        {"defaults", "<AbstractNodeData/>",
         [](const studio::NodeOptionsRecord* o) {
             // An absent anchor is written as (0, 0), not as the (0.5, 0.5) that applying leaves
             // alone.
             EXPECT_EQ(0, o->anchorPoint()->x());
             EXPECT_EQ(0, o->anchorPoint()->y());
             EXPECT_EQ(1, o->scale()->x());
             EXPECT_TRUE(o->visible());
             EXPECT_EQ(255, o->alpha());
             EXPECT_EQ(255, o->color()->a());
             // Name and custom property are stored as empty strings, while the callback type is
             // not stored at all and reads as null. A reader has to check the latter before using
             // it.
             EXPECT_STREQ("", o->name()->c_str());
             EXPECT_STREQ("", o->customProperty()->c_str());
             EXPECT_EQ(nullptr, o->callBackType());
         }},
        {"alpha kept as a byte", R"(<N Alpha="300"/>)", [](const studio::NodeOptionsRecord* o) { EXPECT_EQ(44, o->alpha()); }},
        {"only True is true", R"(<N VisibleForFrame="true"/>)",
         [](const studio::NodeOptionsRecord* o) { EXPECT_FALSE(o->visible()); }},
        {"Visible is the editor's own", R"(<N Visible="False"/>)",
         [](const studio::NodeOptionsRecord* o) { EXPECT_TRUE(o->visible()); }},
        {"attributes", R"(<N Name="a" ActionTag="12" Tag="3" ZOrder="-2" RotationSkewX="4.5" FlipY="True"
                            TouchEnable="True" FrameEvent="boom"/>)",
         [](const studio::NodeOptionsRecord* o) {
             EXPECT_STREQ("a", o->name()->c_str());
             EXPECT_EQ(12, o->actionTag());
             EXPECT_EQ(3, o->tag());
             EXPECT_EQ(-2, o->zOrder());
             EXPECT_FLOAT_EQ(4.5f, o->rotationSkew()->x());
             EXPECT_TRUE(o->flipY());
             // Only FlipY is given, so the two flips are shown to be read separately.
             EXPECT_FALSE(o->flipX());
             EXPECT_TRUE(o->touchEnabled());
             EXPECT_STREQ("boom", o->frameEvent()->c_str());
         }},
        {"elements before Children", R"(<N><Position X="5" Y="6"/><Scale ScaleX="2"/><AnchorPoint ScaleY="1"/>
                                         <CColor A="128" R="1" G="2" B="3"/><Size X="30" Y="40"/></N>)",
         [](const studio::NodeOptionsRecord* o) {
             EXPECT_EQ(5, o->position()->x());
             EXPECT_EQ(6, o->position()->y());
             EXPECT_EQ(2, o->scale()->x());
             // The XML gives only ScaleX, and the missing axis keeps the default of 1.
             EXPECT_EQ(1, o->scale()->y());
             // The anchor's y is read from an attribute called ScaleY, the same name the scale
             // element uses.
             EXPECT_EQ(1, o->anchorPoint()->y());
             EXPECT_EQ(128, o->color()->a());
             EXPECT_EQ(3, o->color()->b());
             EXPECT_EQ(30, o->size()->width());
             EXPECT_EQ(40, o->size()->height());
         }},
        {"position after Children", R"(<N><Children/><Position X="5" Y="6"/></N>)",
         [](const studio::NodeOptionsRecord* o) { EXPECT_EQ(0, o->position()->x()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop so that each case writes to a fresh buffer, which stays alive
        // while check reads the record.
        XmlOptions out;
        c.check(out.write<studio::NodeOptionsRecord>(studio::NodeReader::getInstance(), c.xml));
    }
}

TEST(NodeReaderXml, resourceNodesReadTheirFileData) {
    XmlOptions audio;
    const auto* sound = audio.write<studio::ComAudioOptionsRecord>(
        studio::ComAudioReader::getInstance(),
        R"(<N Name="bgm" Loop="True" Volume="0.8"><FileData Type="Normal" Path="a.mp3" Plist=""/></N>)");
    // The XML says 0.8, but the stored volume is a whole number and the fraction is lost, leaving
    // 0.
    EXPECT_EQ(0, sound->volume());
    EXPECT_TRUE(sound->loop());
    EXPECT_STREQ("bgm", sound->name()->c_str());
    EXPECT_STREQ("a.mp3", sound->fileNameData()->path()->c_str());

    struct Case {
        const char* path;
        const char* fileName;
    };
    // The last extension becomes .gsb, or .gsb is added where there is none. In a.b/c.d only the
    // final .d is replaced and the dot in the folder name stays.
    const Case projects[] = {{"ui/panel.csd", "ui/panel.gsb"}, {"ui/panel", "ui/panel.gsb"}, {"a.b/c.d", "a.b/c.gsb"}};
    for (const Case& c : projects) {
        XmlOptions project;
        std::string xml = std::string("<N><FileData Type=\"Normal\" Path=\"") + c.path + "\"/></N>";
        const auto* options = project.write<studio::ProjectNodeOptionsRecord>(studio::ProjectNodeReader::getInstance(),
                                                                               xml.c_str());
        EXPECT_STREQ(c.fileName, options->fileName()->c_str()) << c.path;
    }

    // A frame's sheet joins the converter's list; "MarkedSubImage" is a frame outside the simulator.
    studio::NodeFileConverter* converter = studio::NodeFileConverter::getInstance();
    // The type in the XML and the converter's simulator flag together decide the stored resource
    // type. MarkedSubImage is the one type here that is tried with both settings.
    struct SpriteCase {
        const char* type;
        bool simulator;
        int resourceType;
    };
    const SpriteCase sprites[] = {{"Normal", false, 0},        {"Default", false, 0}, {"PlistSubImage", false, 1},
                                  {"MarkedSubImage", false, 1}, {"MarkedSubImage", true, 0}};
    for (const SpriteCase& c : sprites) {
        SCOPED_TRACE(c.type);
        // The converter is a singleton that gathers sheets over many writes, so it is emptied for
        // the count below to be this case's alone. The flag has to be set before the write that
        // consults it.
        converter->clearTextures();
        converter->setForSimulator(c.simulator);
        XmlOptions sprite;
        std::string xml = std::string("<N><FileData Type=\"") + c.type + R"(" Path="f.png" Plist="s.plist"/></N>)";
        const auto* options = sprite.write<studio::SpriteOptionsRecord>(studio::SpriteReader::getInstance(), xml.c_str());
        EXPECT_EQ(c.resourceType, options->fileNameData()->resourceType());
        // The sheet's path is stored even for type 0, where the picture is a file of its own.
        EXPECT_STREQ("s.plist", options->fileNameData()->plistFile()->c_str());
        // The expected type doubles as the expected count: type 1 adds its one sheet, type 0 adds
        // none.
        EXPECT_EQ(size_t(c.resourceType), converter->getTextures().size());
    }
    // The last case leaves the flag on, and other tests share this converter, so its state is put
    // back.
    converter->setForSimulator(false);
    converter->clearTextures();
}
