// The node-tree loader's editor XML entry (files converted in memory, embedded files converted
// in turn) and embedded files of both forms playing their own timeline action from the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/sprites/Sprite.h"
#include "engine/base/StdoutCapture.h"
#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/platform/ImageTestSupport.h"
#include "renderer/Texture2D.h"
#include "studio/NodeFileConverter.h"
#include "studio/StudioLoader.h"
#include "studio/timeline/ActionTimeline.h"
#include "ui/UILayout.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"
#include "ui/UIText.h"

namespace loader_simulator_test {

using flatbuffers::FlatBufferBuilder;
using flatbuffers::Offset;

// Fills in only what these tests look nodes up by. The tag serves getChildByTag, while the action
// tag is what a timeline uses to find the node it moves; the remaining options keep their
// defaults.
gsb::NodeOptions named(const std::string& name, int tag = 0, int actionTag = 0) {
    gsb::NodeOptions o;
    o.name = name;
    o.tag = tag;
    o.actionTag = actionTag;
    return o;
}

// An embedded file: root "inside" with the child "leaf" (action tag 4) that its action moves
// from (7, 8) at frame 0 to (17, 8) at frame 10.
std::string animatedFile(bool withAction) {
    // A flatbuffer is built from the inside out, since a table can only refer to offsets that
    // already exist: leaf before its parent, frames before the timeline, timeline before the
    // action, and the root last.
    FlatBufferBuilder fbb;
    auto leaf = gsb::plainNode(fbb, named("leaf", 0, 4));
    auto tree = gsb::plainNode(fbb, named("inside"), {leaf});
    studio::PointStruct from(7, 8), to(17, 8);
    // Of the frame value slots only the sixth is filled, with the point frame; the zeros leave the
    // other kinds absent.
    std::vector<Offset<studio::FrameRecord>> frames = {
        studio::CreateFrameRecord(fbb, 0, 0, 0, 0, 0, studio::CreatePointFrameRecord(fbb, 0, true, &from)),
        studio::CreateFrameRecord(fbb, 0, 0, 0, 0, 0, studio::CreatePointFrameRecord(fbb, 10, true, &to)),
    };
    // The 4 must equal the leaf's action tag above, because that number is the only link between
    // the timeline and the node it moves.
    std::vector<Offset<studio::TimelineRecord>> timelines = {
        studio::CreateTimelineRecordDirect(fbb, "PositionFrame", 4, &frames)};
    // A zero offset leaves the action field out of the root table, so the two variants of the file
    // differ in nothing but their action.
    auto action = withAction ? studio::CreateActionRecordDirect(fbb, 10, 1.0f, &timelines) : 0;
    auto sheets = fbb.CreateVectorOfStrings(std::vector<std::string>());
    fbb.Finish(studio::CreateNodeFileRoot(fbb, sheets, sheets, tree, action));
    // The length is passed explicitly because the binary buffer may contain zero bytes, at which a
    // string built from the pointer alone would stop.
    return std::string(reinterpret_cast<const char*>(fbb.GetBufferPointer()), fbb.GetSize());
}

// Builds a node that embeds another file. Only the path goes into the buffer, not the contents, so
// the named file has to be on disk by the time the tree is loaded.
Offset<studio::NodeTreeRecord> projectNode(FlatBufferBuilder& fbb, const gsb::NodeOptions& o, const std::string& file) {
    auto common = gsb::nodeOptions(fbb, o);
    auto options = studio::CreateProjectNodeOptionsRecord(fbb, common, fbb.CreateString(file));
    return gsb::node(fbb, "ProjectNode", studio::asTableOffset(options));
}

// The timeline action running on node, if any.
studio::timeline::ActionTimeline* runningOn(ge::Node* node) {
    // Relies on the loader giving an embedded file's action the same tag as the node it runs on.
    // With no such action the lookup yields null, and the cast passes that on.
    return dynamic_cast<studio::timeline::ActionTimeline*>(node->getActionByTag(node->getTag()));
}

// An editor file: the given node elements under a root named "root".
std::string editorFile(const std::string& children, const std::string& animation = "") {
    // The document nests one Content element in another, and the animation goes in the inner one,
    // ahead of the object data. Both arguments are inserted as raw XML, so they must be well
    // formed; an empty animation leaves no element behind.
    return "<GameFile><Content ctype=\"GameProjectContent\"><Content>" + animation +
           "<ObjectData Name=\"root\"><Children>" + children +
           "</Children></ObjectData></Content></Content></GameFile>";
}

// Fixture for trees loaded from flatbuffer files and from editor XML that is converted on the way.
class StudioLoaderSimulatorTest : public StudioTest {
protected:
    // Loading through the simulator entry leaves the converter's simulator flag on. The converter
    // is not destroyed here as the loader is, so the flag is switched off by hand to keep it from
    // later tests.
    void TearDown() override {
        ge::StudioLoader::destroyInstance();
        studio::NodeFileConverter::getInstance()->setForSimulator(false);
        StudioTest::TearDown();
    }
    static ge::StudioLoader* loader() { return ge::StudioLoader::getInstance(); }
};

TEST_F(StudioLoaderSimulatorTest, embeddedNodeFilePlaysItsOwnActionFromTheStart) {
    // Two files with the same tree, one with and one without an action, so that any difference in
    // what runs on the embedded nodes comes from the action alone.
    std::string animated = put("animated.gsb", animatedFile(true));
    std::string still = put("still.gsb", animatedFile(false));
    FlatBufferBuilder fbb;
    auto moving = projectNode(fbb, named("moving", 8), animated);
    auto standing = projectNode(fbb, named("standing", 9), still);
    ge::Node* root = loader()->createNodeWithFlatBuffersFile(
        put("outer.gsb", gsb::finish(fbb, gsb::plainNode(fbb, named("outer"), {moving, standing}))));
    ASSERT_NE(nullptr, root);

    ge::Node* embedded = root->getChildByTag(8);
    ASSERT_NE(nullptr, embedded);
    studio::timeline::ActionTimeline* action = runningOn(embedded);
    ASSERT_NE(nullptr, action);
    EXPECT_TRUE(action->isPlaying());
    EXPECT_EQ(0, action->getStartFrame());
    EXPECT_EQ(10, action->getEndFrame());
    ge::Node* leaf = embedded->getChildByName("leaf");
    ASSERT_NE(nullptr, leaf);
    // The file gives the leaf no position of its own and nothing has been stepped yet, so (7, 8)
    // can only come from the first frame being applied on loading.
    EXPECT_TRUE(leaf->getPosition().equals(ge::Vec2(7, 8))) << "frame 0 shown at once";
    // At 60 frames a second this is five frames, half of the way from 7 to 17, so x should be 7 +
    // 10 * 5 / 10 = 12. One frame moves the leaf by 1, and the tolerance allows for being one
    // frame off.
    action->step(5.0f / 60.0f);
    EXPECT_NEAR(12.0f, leaf->getPositionX(), 1.01f);

    ge::Node* standingNode = root->getChildByTag(9);
    ASSERT_NE(nullptr, standingNode);
    // Without an action in its file the embedded node must have nothing running at all, not an
    // empty timeline.
    EXPECT_EQ(0, standingNode->getNumberOfRunningActions());
}

TEST_F(StudioLoaderSimulatorTest, editorFileBuildsThroughItsReadersAndEmbedsEditorFiles) {
    getest::Bytes png = getest::makeRgbaPng(4, 2, getest::Bytes(4 * 2 * 4, 200));
    std::string image = put("hero.png", std::string(png.begin(), png.end()));
    // The same motion as in the binary fixture, written as editor XML. Action tag 4 again ties the
    // timeline to the leaf.
    std::string inner =
        put("inner.csd",
            editorFile(R"(<AbstractNodeData Name="leaf" ActionTag="4"/>)",
                       R"(<Animation Duration="10" Speed="1.0"><Timeline ActionTag="4" FrameType="PositionFrame">
                                          <PointFrame FrameIndex="0" X="7" Y="8"/><PointFrame FrameIndex="10" X="17" Y="8"/>
                                          </Timeline></Animation>)"));
    // Needed before the file is written, since the outer file names itself in one of its nodes.
    std::string self = dir / "outer.csd";
    // The node that embeds this very file stands in the middle, with siblings after it, so that
    // the test also shows whether dropping it stops the nodes that follow.
    std::string outer = put(
        "outer.csd",
        editorFile(R"(<AbstractNodeData Name="hero" Tag="1" ctype="SpriteObjectData"><FileData Type="Normal" Path=")" +
                   image +
                   R"("/></AbstractNodeData>
        <AbstractNodeData Name="nested" Tag="2" ctype="ProjectNodeObjectData"><FileData Type="Normal" Path=")" +
                   inner +
                   R"("/></AbstractNodeData>
        <AbstractNodeData Name="again" Tag="3" ctype="ProjectNodeObjectData"><FileData Type="Normal" Path=")" +
                   self +
                   R"("/></AbstractNodeData>
        <AbstractNodeData Name="caption" Tag="5" ctype="LabelObjectData" LabelText="hi"/>
        <AbstractNodeData Name="after" Tag="4"/>)"));

    ge::Node* root = loader()->createNodeWithFlatBuffersForSimulator(outer);
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(studio::NodeFileConverter::getInstance()->isForSimulator());
    EXPECT_EQ("root", root->getName());
    // Comparing the whole list in order checks three things at once: the self-embedding node is
    // gone, its later siblings are still built, and the order of the file is kept.
    std::vector<std::string> names;
    for (ge::Node* child : root->getChildren()) names.push_back(child->getName());
    EXPECT_EQ((std::vector<std::string>{"hero", "nested", "caption", "after"}), names)
        << "the file embedding itself is cut off";
    EXPECT_NE(nullptr, dynamic_cast<ge::ui::Text*>(root->getChildByTag(5))) << "an older editor's label is a text";
    auto* hero = dynamic_cast<ge::Sprite*>(root->getChildByTag(1));
    ASSERT_NE(nullptr, hero);
    ASSERT_NE(nullptr, hero->getTexture()) << "the sprite reader loaded its image";
    // The width of 4 matches the generated image, which rules out a placeholder texture of some
    // other size.
    EXPECT_EQ(4, hero->getTexture()->getPixelsWide());

    ge::Node* nested = root->getChildByTag(2);
    ASSERT_NE(nullptr, nested);
    // The inner file was converted as part of loading the outer one, so an action here means that
    // its animation survived the conversion and was started as well.
    studio::timeline::ActionTimeline* action = runningOn(nested);
    ASSERT_NE(nullptr, action) << "the embedded editor file's own animation";
    EXPECT_TRUE(action->isPlaying());
    ge::Node* leaf = nested->getChildByName("leaf");
    ASSERT_NE(nullptr, leaf);
    EXPECT_TRUE(leaf->getPosition().equals(ge::Vec2(7, 8)));

    // Files the converter cannot take give no tree.
    std::string noContent = put("plain.csd", "<GameFile><Other/></GameFile>");
    std::string broken = put("broken.csd", "<GameFile><Content>");
    // The first file has no content element, the second is cut off before its closing tags, and
    // the third was never written.
    for (const std::string& file : {noContent, broken, dir / "missing.csd"})
        EXPECT_EQ(nullptr, loader()->createNodeWithFlatBuffersForSimulator(file)) << file;
    // Content that holds an animation but no object data leaves nothing to build a tree from, so
    // the result is null here too.
    std::string animationOnly = put("anim.csd", R"(<GameFile><Content><Animation Duration="3"/></Content></GameFile>)");
    EXPECT_EQ(nullptr, loader()->createNodeWithFlatBuffersForSimulator(animationOnly));
}

TEST_F(StudioLoaderSimulatorTest, editorNodeWithTheCustomClassOfAnotherKindIsReadAsItsOwnKind) {
    // A plain node of the editor whose custom class names the button reader: the converted
    // options are a node's, so it is built as a node.
    std::string file = put("custom.csd", editorFile(R"(
        <AbstractNodeData Name="fake" Tag="1" ActionTag="2147418112" CustomClassName="Button"/>
        <AbstractNodeData Name="sprite" Tag="2" ctype="SpriteObjectData" CustomClassName="LoadingBar"/>)"));
    ge::Node* root = loader()->createNodeWithFlatBuffersForSimulator(file);
    ASSERT_NE(nullptr, root);
    ge::Node* fake = root->getChildByTag(1);
    // This check must come before the cast below, which would also give null for a node that was
    // dropped instead of built as a plain one.
    ASSERT_NE(nullptr, fake);
    EXPECT_EQ(nullptr, dynamic_cast<ge::ui::Widget*>(fake));
    // The same rule with a known sprite type: the custom class names a loading bar, yet the node's
    // own type decides what is built.
    EXPECT_NE(nullptr, dynamic_cast<ge::Sprite*>(root->getChildByTag(2)));
}

TEST_F(StudioLoaderSimulatorTest, editorNodesWhoseCustomClassIsWidgetAreReadAsTheirOwnKind) {
    std::string file = put("widget.csd", editorFile(R"(
        <AbstractNodeData Name="sprite" Tag="1" ctype="SpriteObjectData" CustomClassName="Widget"/>
        <AbstractNodeData Name="text" Tag="2" ctype="TextObjectData" LabelText="t" CustomClassName="Widget"/>
        <AbstractNodeData Name="panel" Tag="3" ctype="PanelObjectData" CustomClassName="Widget"/>
        <AbstractNodeData Name="node" Tag="4" CustomClassName="Widget"/>)"));
    // Declared outside the lambda, which captures it by reference, so the loaded tree is still at
    // hand after the capture ends.
    ge::Node* root = nullptr;
    // The capture keeps whatever the load prints out of the test's own output. The captured text
    // itself is not examined.
    getest::captureStdout([&] { root = loader()->createNodeWithFlatBuffersForSimulator(file); });
    ASSERT_NE(nullptr, root);
    EXPECT_NE(nullptr, dynamic_cast<ge::Sprite*>(root->getChildByTag(1)));
    EXPECT_NE(nullptr, dynamic_cast<ge::ui::Text*>(root->getChildByTag(2)));
    EXPECT_NE(nullptr, dynamic_cast<ge::ui::Layout*>(root->getChildByTag(3)));
    // Asserted first because the check after it expects a null cast, which a missing child would
    // satisfy as well.
    ASSERT_NE(nullptr, root->getChildByTag(4));
    EXPECT_EQ(nullptr, dynamic_cast<ge::ui::Widget*>(root->getChildByTag(4)));
}

TEST_F(StudioLoaderSimulatorTest, editorContainersKeepOnlyTheirKindOfChildren) {
    // Each container gets one child it accepts and one it does not. The stray text field is a
    // widget but no layout, which a page view refuses; the list takes the bitmap font text and
    // refuses the plain node.
    std::string file = put("containers.csd", editorFile(R"(
        <AbstractNodeData Name="pages" Tag="1" ctype="PageViewObjectData" ComboBoxIndex="1">
          <Size X="100" Y="50"/><SingleColor R="9" G="8" B="7"/>
          <Children>
            <AbstractNodeData Name="page" ctype="PanelObjectData"/>
            <AbstractNodeData Name="stray" ctype="TextFieldObjectData" PlaceHolderText="p"/>
          </Children>
        </AbstractNodeData>
        <AbstractNodeData Name="list" Tag="2" ctype="ListViewObjectData" DirectionType="Vertical">
          <Children>
            <AbstractNodeData Name="item" ctype="TextBMFontObjectData"/>
            <AbstractNodeData Name="plain"/>
          </Children>
        </AbstractNodeData>)"));
    ge::Node* root = loader()->createNodeWithFlatBuffersForSimulator(file);
    ASSERT_NE(nullptr, root);
    auto* pages = dynamic_cast<ge::ui::PageView*>(root->getChildByTag(1));
    ASSERT_NE(nullptr, pages);
    // The count is asserted, not just expected, so that at(0) below is not reached with an empty
    // list.
    ASSERT_EQ(1u, pages->getPages().size());
    EXPECT_EQ("page", pages->getPages().at(0)->getName());
    // The three colour components differ from one another, so a red of 9 also shows that the
    // channels were not swapped.
    EXPECT_EQ(9, pages->getBackGroundColor().r);
    EXPECT_TRUE(pages->getContentSize().equals(ge::Size(100, 50)));
    auto* list = dynamic_cast<ge::ui::ListView*>(root->getChildByTag(2));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1u, list->getItems().size());
    EXPECT_EQ("item", list->getItems().at(0)->getName());
    EXPECT_EQ(ge::ui::ScrollView::Direction::VERTICAL, list->getDirection());
}

} // namespace loader_simulator_test
