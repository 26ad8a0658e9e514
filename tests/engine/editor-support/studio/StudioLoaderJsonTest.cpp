// The node-tree loader's JSON form: the JSON path by file and by nested file, the common options
// and their conditions, sprites, particles and tile maps, widgets through their readers with the
// older editors' child placement, page and list views' children, sound components, the
// file's timeline action, and files that do not parse, name unknown classes or embed themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "2d/particles/ParticleSystemQuad.h"
#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/ComAudio.h"
#include "studio/GUIReader.h"
#include "studio/StudioLoader.h"
#include "studio/timeline/ActionTimeline.h"
#include "studio/timeline/ActionTimelineCache.h"
#include "studio/timeline/ActionTimelineData.h"
#include "ui/UIButton.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"

namespace {

// A document whose root is the given node object.
std::string tree(const std::string& node, const std::string& version = "") {
    // Both pieces are spliced in as raw text, so node must already be valid JSON and version must
    // need no escaping. The default version still writes the engineVersion member, as an empty
    // string, and the loader then treats the document as coming from an older editor.
    return R"({"engineVersion": ")" + version + R"(", "nodeTree": )" + node + "}";
}

} // namespace

// Fixture for loading JSON node trees through the loader singleton, either from a file written
// into the test's folder or from text passed directly.
class StudioLoaderJsonTest : public StudioTest {
protected:
    // The recorded JSON path and the record flag live in singletons. Destroying both the loader
    // and the widget reader keeps a path set or a flag cleared by one test from reaching the next.
    void TearDown() override {
        ge::StudioLoader::destroyInstance();
        studio::GUIReader::destroyInstance();
        StudioTest::TearDown();
    }
    // Fetches the singleton at each use rather than keeping a pointer, which would dangle after
    // destroyInstance.
    static ge::StudioLoader* loader() { return ge::StudioLoader::getInstance(); }
    // Writes the text first and hands the resulting path to the static file entry, so the loader
    // knows which file it is reading. Tests that pass text to loadNodeWithContent have no file
    // behind them.
    ge::Node* load(const std::string& name, const std::string& text) {
        return ge::StudioLoader::createNode(put(name, text));
    }
};

TEST_F(StudioLoaderJsonTest, jsonPathFollowsTheFileAndItsNestedFiles) {
    // The outer and the inner file sit in different folders, so that the recorded path tells which
    // of the two was loaded last.
    std::filesystem::create_directories(dir / "ui");
    std::filesystem::create_directories(dir / "other");
    std::string inner = put("other/inner.json", tree(R"({"classname": "Node", "options": {"visible": true}})"));
    // Only the embedding node carries tag 4, since the inner root has none. A child found under
    // that tag is therefore the nested root after the SubGraph node's options were applied to it.
    ge::Node* node = load("ui/scene.ExportJson", tree(R"({"classname": "Node", "options": {"visible": true},
        "children": [{"classname": "SubGraph",
                      "options": {"fileName": ")" + inner + R"(", "tag": 4, "visible": true}}]})"));
    ASSERT_NE(nullptr, node);
    ASSERT_NE(nullptr, node->getChildByTag(4)) << "the nested file's root, with the embedding node's options";
    EXPECT_EQ(dir / "other/", loader()->getJsonPath()) << "a nested file leaves its folder";
    EXPECT_EQ(dir / "other/", studio::GUIReader::getInstance()->getFilePath());

    // Loading the outer file again goes through both folders once more and ends in the nested one,
    // since the outer folder is not put back after the child is loaded.
    loader()->createNodeFromJson(dir / "ui/scene.ExportJson");
    EXPECT_EQ(dir / "other/", loader()->getJsonPath());
    ASSERT_NE(nullptr, loader()->createNodeFromJson(inner));
    // The load just above ran with recording on and left a folder behind. The empty strings
    // expected below thus show that a load with recording off ends with the path cleared in both
    // the loader and the widget reader, not merely left as it was.
    loader()->setRecordJsonPath(false);
    ASSERT_NE(nullptr, loader()->createNodeFromJson(inner));
    EXPECT_EQ("", loader()->getJsonPath());
    EXPECT_EQ("", studio::GUIReader::getInstance()->getFilePath());
}

TEST_F(StudioLoaderJsonTest, commonOptionsApplyOnlyUnderTheirConditions) {
    // One options object and the node state it must give. Only the blue component of color is
    // compared below.
    struct Case {
        const char* options;
        bool visible;
        uint8_t opacity;
        ge::Color3B color;
        ge::Vec2 anchor;
    };
    // A fresh node's own anchor serves as the baseline, so the rows that must leave the anchor
    // alone do not depend on a number written here.
    const ge::Vec2 plain = ge::Node::create()->getAnchorPoint();
    // With no options the node is hidden, because a missing visible reads as false, while opacity
    // stays at 255. An opacity of 511 does not fit eight bits and ends as 255, which is also 511 -
    // 256. An anchorPointX of 0.5 leaves the anchor untouched, but 0 changes it to (0, 0.5), the
    // missing Y counting as 0.5.
    const Case cases[] = {
        {R"({})", false, 255, {255, 255, 255}, plain},
        {R"({"visible": true, "opacity": 511, "colorB": 254})", true, 255, {255, 255, 254}, plain},
        {R"({"visible": true, "opacity": 40, "anchorPointX": 0.5})", true, 40, {255, 255, 255}, plain},
        {R"({"visible": true, "anchorPointX": 0})", true, 255, {255, 255, 255}, ge::Vec2(0, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ge::Node* node = loader()->loadNodeWithContent(tree(std::string(R"({"classname": "Node", "options": )") +
                                                            c.options + "}"));
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(c.visible, node->isVisible());
        EXPECT_EQ(c.opacity, node->getOpacity());
        EXPECT_EQ(c.color.b, node->getColor().b);
        EXPECT_EQ(c.anchor, node->getAnchorPoint());
        // Timeline data is attached to the node even when the options name no action tag, and its
        // tag is then 0.
        auto* data = dynamic_cast<studio::timeline::ActionTimelineData*>(node->getUserObject());
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(0, data->getActionTag());
    }
    // Half of each pair is left out on purpose: without y the position is (3, 0), and without
    // height the size is (10, 0). The action tag is kept in the node's timeline data, apart from
    // the ordinary tag.
    ge::Node* moved = loader()->loadNodeWithContent(tree(R"({"classname": "Node", "options": {"x": 3, "scaleY": 2,
        "width": 10, "rotationSkewX": 5, "ZOrder": 7, "tag": 9, "actionTag": 12}})"));
    ASSERT_NE(nullptr, moved);
    EXPECT_TRUE(moved->getPosition().equals(ge::Vec2(3, 0)));
    EXPECT_FLOAT_EQ(2, moved->getScaleY());
    EXPECT_TRUE(moved->getContentSize().equals(ge::Size(10, 0)));
    EXPECT_FLOAT_EQ(5, moved->getRotationSkewX());
    EXPECT_EQ(7, moved->getLocalZOrder());
    EXPECT_EQ(9, moved->getTag());
    EXPECT_EQ(12, static_cast<studio::timeline::ActionTimelineData*>(moved->getUserObject())->getActionTag());
}

TEST_F(StudioLoaderJsonTest, spritesParticlesAndTileMaps) {
    // Four by two pixels at four bytes each need 4 * 2 * 4 = 32 bytes. The uneven size lets the
    // sprite's content size be traced back to this image.
    getest::Bytes png = getest::makeRgbaPng(4, 2, getest::Bytes(4 * 2 * 4, 200));
    put("hero.png", std::string(png.begin(), png.end()));
    std::string fire = put("fire.plist", R"(<?xml version="1.0"?><plist version="1.0"><dict>
        <key>maxParticles</key><integer>50</integer><key>particleLifespan</key><real>2</real></dict></plist>)");
    // The documents below are passed as text, so no file load has recorded a folder. It has to be
    // set by hand before hero.png, which is named without its folder, can be found.
    loader()->setJsonPath(dir.path());
    auto* sprite = dynamic_cast<ge::Sprite*>(loader()->loadNodeWithContent(
        tree(R"({"classname": "Sprite", "options": {"fileName": "hero.png", "flipX": true}})")));
    ASSERT_NE(nullptr, sprite);
    EXPECT_TRUE(sprite->getContentSize().equals(ge::Size(4, 2)));
    EXPECT_TRUE(sprite->isFlippedX());
    // A missing image still gives a sprite, whereas a missing particle file, further down, gives
    // no node at all.
    auto* blank = dynamic_cast<ge::Sprite*>(
        loader()->loadNodeWithContent(tree(R"({"classname": "Sprite", "options": {"fileName": "none.png"}})")));
    ASSERT_NE(nullptr, blank) << "an empty sprite for a missing image";

    auto* particles = dynamic_cast<ge::ParticleSystemQuad*>(loader()->loadNodeWithContent(
        tree(R"({"classname": "Particle", "options": {"plistFile": ")" + fire + R"("}})")));
    ASSERT_NE(nullptr, particles);
    // The plist asks for 50 particles, so the 0 is not the file's value: the loader hands the
    // system back with its total at zero.
    EXPECT_EQ(0, particles->getTotalParticles());
    EXPECT_EQ(nullptr, loader()->loadNodeWithContent(
                           tree(R"({"classname": "Particle", "options": {"plistFile": "missing.plist"}})")));

    // In a raw string the backslashes stay in the text. The map XML is placed inside a JSON
    // string, where each \" is then read as a plain quote; unescaped quotes would end that string
    // early.
    const std::string map = R"(<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" )"
                            R"(width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"></map>)";
    // The position and visibility are given values unlike a new node's, so that the checks can
    // tell ignored options from applied ones.
    ge::Node* tiles = loader()->loadNodeWithContent(tree(R"({"classname": "TMXTiledMap", "options": {"tmxString": ")" +
                                                         map + R"(", "resourcePath": ")" + dir.path() +
                                                         R"(", "x": 30, "y": 40, "visible": false}})"));
    ASSERT_NE(nullptr, dynamic_cast<ge::TMXTiledMap*>(tiles));
    EXPECT_TRUE(tiles->getPosition().equals(ge::Vec2(0, 0))) << "tile maps take no common options";
    EXPECT_TRUE(tiles->isVisible());
    EXPECT_EQ(nullptr, loader()->loadNodeWithContent(tree(R"({"classname": "TMXTiledMap", "options": {}})")));
}

TEST_F(StudioLoaderJsonTest, widgetChildrenMoveByTheAnchorUnlessTheEditorIsCurrent) {
    // The anchor (0.5, 0.5) on a size of 100 by 40 gives an offset of (50, 20). A child written at
    // (5, 6) is therefore expected at (5 + 50, 6 + 20) = (55, 26) when the shift applies.
    const std::string button = R"({"classname": "Button", "options": {"classname": "Button", "ignoreSize": false,
        "width": 100, "height": 40, "anchorPointX": 0.5, "anchorPointY": 0.5, "visible": true, "skewX": 3},
        "children": [{"classname": "Button", "options": {"classname": "Button", "name": "c", "x": 5, "y": 6}}]})";
    struct Case {
        const char* version;
        ge::Vec2 position;
    };
    // An empty version and 2.1 both count as older editors and shift the child. 3.x counts as
    // current although it is not a plain number, and leaves the child at (5, 6).
    for (const Case& c : {Case{"", ge::Vec2(55, 26)}, Case{"2.1", ge::Vec2(55, 26)}, Case{"3.x", ge::Vec2(5, 6)}}) {
        ge::Node* parent = loader()->loadNodeWithContent(tree(button, c.version));
        ASSERT_NE(nullptr, dynamic_cast<ge::ui::Button*>(parent)) << c.version;
        EXPECT_FLOAT_EQ(3, parent->getSkewX());
        ge::Node* child = parent->getChildByName("c");
        ASSERT_NE(nullptr, child);
        EXPECT_TRUE(child->getPosition().equals(c.position)) << c.version;
    }
    // The size and anchor match the button's and no version is given, so the same (50, 20) shift
    // would show here if layouts were not exempt from it.
    ge::Node* layout = loader()->loadNodeWithContent(tree(R"({"classname": "Panel", "options": {"classname": "Panel",
        "width": 100, "height": 40, "anchorPointX": 0.5, "anchorPointY": 0.5}, "children": [
        {"classname": "Button", "options": {"classname": "Button", "name": "c", "x": 5, "y": 6}}]})"));
    ASSERT_NE(nullptr, layout);
    EXPECT_TRUE(layout->getChildByName("c")->getPosition().equals(ge::Vec2(5, 6))) << "a layout places its own";
}

TEST_F(StudioLoaderJsonTest, pageAndListViewsDropChildrenOfTheWrongKind) {
    // The button is a widget but no layout, and the plain node is not even a widget. Both are
    // dropped and only the panel becomes a page.
    auto* pages = dynamic_cast<ge::ui::PageView*>(loader()->loadNodeWithContent(tree(R"({"classname": "PageView",
        "options": {"classname": "PageView"}, "children": [
            {"classname": "Button", "options": {"classname": "Button", "name": "b"}},
            {"classname": "Panel", "options": {"classname": "Panel", "name": "p"}},
            {"classname": "Node", "options": {"name": "n"}}]})")));
    ASSERT_NE(nullptr, pages);
    ASSERT_EQ(1u, pages->getPages().size());
    EXPECT_EQ("p", pages->getPages().at(0)->getName());
    // A list view is less strict than a page view: the label is kept as an item although it is no
    // layout, and only the plain node is dropped.
    auto* list = dynamic_cast<ge::ui::ListView*>(loader()->loadNodeWithContent(tree(R"({"classname": "ListView",
        "options": {"classname": "ListView"}, "children": [
            {"classname": "Node", "options": {"name": "n"}},
            {"classname": "Label", "options": {"classname": "Label", "name": "t"}}]})")));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1u, list->getItems().size());
    EXPECT_EQ("t", list->getItems().at(0)->getName());
}

TEST_F(StudioLoaderJsonTest, soundComponentsAndTheFilesTimelineAction) {
    // The second component gives only its type, so it falls back to the default name and is
    // disabled. The third has an unknown type and the fourth has none; neither may make the whole
    // load fail.
    ge::Node* node = load("sound.json", R"({"nodeTree": {"classname": "Node", "options": {"components": [
            {"componentType": "ComAudio", "componentName": "music", "componentEnabled": true,
             "comAudioFilePath": "a.ogg", "comAudioloop": true},
            {"componentType": "ComAudio"}, {"componentType": "ComUnknown"}, {"componentName": "x"}]}},
        "action": {"duration": 30, "speed": 1.0, "timelines": []}})");
    ASSERT_NE(nullptr, node);
    auto* music = dynamic_cast<studio::ComAudio*>(node->getComponent("music"));
    ASSERT_NE(nullptr, music);
    EXPECT_TRUE(music->isEnabled());
    EXPECT_STREQ("a.ogg", music->getFile());
    EXPECT_TRUE(music->isLoop());
    auto* plain = dynamic_cast<studio::ComAudio*>(node->getComponent("GEComAudio"));
    ASSERT_NE(nullptr, plain) << "the default name";
    EXPECT_FALSE(plain->isEnabled());
    // The action is not taken from the node: the timeline cache reads the same file again by its
    // path. With no timelines listed, the 30 comes straight from the duration member.
    studio::timeline::ActionTimeline* action =
        studio::timeline::ActionTimelineCache::getInstance()->loadAnimationActionWithFile(dir / "sound.json");
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(30, action->getDuration());
}

TEST_F(StudioLoaderJsonTest, badDocumentsUnknownClassesAndCyclesGiveNoNode) {
    // Each text fails at a later stage than the ones before: the first two do not parse, the third
    // has a number for its tree, the fourth has no class name and the fifth an unknown one.
    const std::string texts[] = {
        "", "{", R"({"nodeTree": 3})", tree(R"({"options": {}})"), tree(R"({"classname": "Mystery"})"),
        // Class names the factory knows, but as no widget: refused, not used.
        tree(R"({"classname": "Widget", "options": {"classname": "ButtonReader"}})"),
        tree(R"({"classname": "Button", "options": {}})"),
    };
    for (const std::string& text : texts) EXPECT_EQ(nullptr, loader()->loadNodeWithContent(text)) << text;

    // The path is worked out before the file exists, because the text written to the file has to
    // contain it.
    std::string self = dir / "self.json";
    put("self.json", tree(R"({"classname": "Node", "options": {"visible": true}, "children": [
        {"classname": "SubGraph", "options": {"fileName": ")" + self + R"(", "tag": 1}}]})"));
    // The root itself must load, and the embedding must be refused at its first occurrence: one
    // extra round would already leave a child with tag 1.
    ge::Node* outer = ge::StudioLoader::createNode(self);
    ASSERT_NE(nullptr, outer);
    EXPECT_EQ(nullptr, outer->getChildByTag(1)) << "the file embedding itself is cut off";

    // Builds 3000 nodes, each the only child of the one before, with an empty children array in
    // the innermost. The second loop closes what the first opened, so the JSON is well formed and
    // only its depth is unusual.
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += R"({"classname": "Node", "children": [)";
    for (int i = 0; i < 3000; ++i) deep += "]}";
    // Following every level by recursion could exhaust the stack. The loader must still return the
    // upper part of the tree instead of refusing the document.
    EXPECT_NE(nullptr, loader()->loadNodeWithContent(tree(deep))) << "nesting is cut off, not followed";
}
