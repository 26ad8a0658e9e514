// The editor XML to node file converter: where it finds the content, the node tree with each
// node's reader, the animation with the defaults the node file leaves unstored, the sprite sheets
// the tree and its texture frames list, and files it cannot convert.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "base/ObjectFactory.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "studio/NodeFileConverter.h"
#include "studio/NodeFileVerifier.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"

namespace converter_test {

// Writes the common options and remembers which elements it was given.
class ProbeReader : public ge::Ref, public studio::NodeReaderProtocol {
public:
    // One instance for the whole process, never deleted, so the pointer stays good for every test
    // that asks for it.
    static ProbeReader* get() {
        static ProbeReader* reader = new ProbeReader();
        return reader;
    }
    // The form the object factory's registration takes. It hands out the same object as get(), so
    // what the converter passes to the reader can be looked up in names by the test.
    static ge::Ref* instance() { return get(); }
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override {
        // The element must have a Name, because Attribute returns null without one and a string
        // cannot be made from null. The real work is then left to NodeReader, so the stored
        // options are ordinary node options.
        names.push_back(element->Attribute("Name"));
        return studio::NodeReader::getInstance()->createOptionsFromXml(element, builder);
    }
    // The converter only writes options, so the two building methods have nothing to do.
    void applyFlatBuffersOptions(ge::Node*, const flatbuffers::Table*) override {}
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table*) override { return nullptr; }
    std::vector<std::string> names;
};

// A converted file: the builder kept alive with the root read from it.
struct Converted {
    // The root points into this builder's buffer, so the two travel together. Moving the struct is
    // fine, since the buffer itself stays where it is.
    std::unique_ptr<flatbuffers::FlatBufferBuilder> builder;
    // Stays null when the conversion gave no builder, which is what the bool conversion reports.
    const studio::NodeFileRoot* root = nullptr;
    explicit operator bool() const { return root != nullptr; }
};

// The index must be below the number of children; check the size first.
const studio::NodeTreeRecord* childOf(const studio::NodeTreeRecord* node, size_t i) { return node->children()->Get(i); }

// Views the stored options as table type T. A FlatBuffers table does not record its own type, so
// the caller must pick the T that fits the node's class; a wrong one would read unrelated fields
// without any error.
template <class T>
const T* optionsOf(const studio::NodeTreeRecord* node) {
    return reinterpret_cast<const T*>(node->options()->data());
}

// Tells whether a field is really in the buffer. The generated accessor cannot show this, because
// it returns the default for an absent field just as it would for a stored value equal to it.
template <class T>
bool stores(const T* table, flatbuffers::voffset_t field) {
    return reinterpret_cast<const flatbuffers::Table*>(table)->CheckField(field);
}

// Copies the list out so that it can be compared with a plain vector, order and duplicates
// included. The list must not be null.
std::vector<std::string> strings(const flatbuffers::Vector<flatbuffers::Offset<flatbuffers::String>>* list) {
    std::vector<std::string> out;
    for (const flatbuffers::String* s : *list) out.push_back(s->str());
    return out;
}

// The editor's file around a content element.
std::string gameFile(const std::string& content) {
    // The outer Content carries an attribute, and the converter passes over such elements. The
    // content given here must therefore bring its own Content element without attributes, as the
    // tests below do.
    return R"(<GameFile><PropertyGroup Name="scene" Type="Scene" Version="3.10.0.0"/>)"
           R"(<Content ctype="GameProjectContent">)" +
           content + "</Content></GameFile>";
}

class NodeFileConverterTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        // Static, because SetUp runs before each test while the name needs registering only once.
        // A ctype of "ConverterProbeObjectData" gives the class "ConverterProbe", whose reader is
        // looked up as "ConverterProbeReader".
        static ge::ObjectFactory::TypeInfo probe("ConverterProbeReader", &ProbeReader::instance);
        // The probe outlives each test, so names noted by an earlier one must go.
        ProbeReader::get()->names.clear();
        // The converter is a single shared object and keeps this flag between conversions. It is
        // reset here and again in TearDown, so a test that switches it on cannot affect another.
        converter()->setForSimulator(false);
    }
    void TearDown() override {
        converter()->setForSimulator(false);
        StudioTest::TearDown();
    }

    static studio::NodeFileConverter* converter() { return studio::NodeFileConverter::getInstance(); }

    // Writes the XML into the test's directory and converts it from there, since the converter
    // takes a path and not text. A second call in the same test reuses the file name.
    Converted convert(const std::string& xml) {
        Converted c;
        c.builder = converter()->convertXmlFile(put("scene.csd", xml));
        if (c.builder) c.root = studio::GetNodeFileRoot(c.builder->GetBufferPointer());
        return c;
    }
};

// FlatBuffers leaves out a value equal to the field's default. The checks therefore look at both
// the value read and whether it was stored.
TEST_F(NodeFileConverterTest, writesTheAnimationLeavingDefaultsUnstored) {
    Converted c = convert(gameFile(R"(<Content><Animation Duration="40">
      <Timeline ActionTag="5" FrameType="VisibleFrame">
        <BoolFrame FrameIndex="0" Tween="True" Value="True"/>
        <BoolFrame FrameIndex="4" Tween="1"/>
        <BoolFrame FrameIndex="8"/>
      </Timeline>
      <Timeline ActionTag="6" FrameType="PositionFrame">
        <PointFrame FrameIndex="3" Tween="True" X="1.5" Y="-2"/>
        <PointFrame FrameIndex="9" Tween="False" X="4"/>
      </Timeline>
      <Timeline FrameType="ColorFrame">
        <ColorFrame/>
        <ColorFrame FrameIndex="2" Alpha="300"><Color R="10" G="20" B="30"/><Color B="40"/></ColorFrame>
      </Timeline>
      <Timeline FrameType="EventFrame"><StringFrame FrameIndex="4" Value="boom"/><StringFrame/></Timeline>
      <Timeline FrameType="ZOrderFrame"><IntFrame FrameIndex="1" Value="7"/></Timeline>
      <Timeline FrameType="RotationFrame"><ScaleValue FrameIndex="1" Rotation="9"/></Timeline>
    </Animation></Content>)"));
    ASSERT_TRUE(c);
    EXPECT_EQ(nullptr, c.root->nodeTree()) << "no ObjectData";
    const studio::ActionRecord* action = c.root->action();
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(40, action->duration());
    // The XML gives no Speed: it reads as 0 and takes no room in the buffer.
    EXPECT_EQ(0.0f, action->speed());
    EXPECT_FALSE(stores(action, studio::ActionRecord::VT_SPEED));
    ASSERT_EQ(6u, action->timelines()->size());

    const studio::TimelineRecord* visible = action->timelines()->Get(0);
    EXPECT_STREQ("VisibleFrame", visible->frameType()->c_str());
    EXPECT_EQ(5, visible->actionTag());
    ASSERT_EQ(3u, visible->frames()->size());
    // The default of tween is true, so only false is stored. Frame 0 has "True", which read as a
    // number is 0, so false is stored; frame 1 has "1", which is true and left out; frame 2 has no
    // Tween and also ends up true and left out.
    struct Stored {
        bool tween;
        bool tweenStored;
    };
    // Visibility reads its Tween as a number: the editor's "True" is off.
    const Stored visibleTweens[] = {{false, true}, {true, false}, {true, false}};
    for (size_t i = 0; i < 3; ++i) {
        const studio::FrameRecord* frame = visible->frames()->Get(i);
        // A frame record has one field for each kind of frame, and only the field matching the
        // timeline's type is filled; the others read as null.
        ASSERT_NE(nullptr, frame->visibleFrame());
        EXPECT_EQ(nullptr, frame->positionFrame()) << "one field per frame";
        EXPECT_EQ(visibleTweens[i].tween, frame->visibleFrame()->tween()) << i;
        EXPECT_EQ(visibleTweens[i].tweenStored, stores(frame->visibleFrame(), studio::BoolFrameRecord::VT_TWEEN)) << i;
    }
    EXPECT_TRUE(visible->frames()->Get(0)->visibleFrame()->value());
    EXPECT_EQ(4, visible->frames()->Get(1)->visibleFrame()->frameIndex());

    const auto* positions = action->timelines()->Get(1)->frames();
    const studio::PointFrameRecord* first = positions->Get(0)->positionFrame();
    const studio::PointFrameRecord* second = positions->Get(1)->positionFrame();
    // Unlike visibility, a position frame reads Tween as a word, so here "True" really is true
    // and, being the default, is not stored.
    EXPECT_TRUE(first->tween());
    EXPECT_FALSE(stores(first, studio::PointFrameRecord::VT_TWEEN));
    EXPECT_FALSE(second->tween());
    EXPECT_FLOAT_EQ(1.5f, first->point()->x());
    EXPECT_FLOAT_EQ(-2.0f, first->point()->y());
    // The second point has no Y, which becomes 0.
    EXPECT_FLOAT_EQ(0.0f, second->point()->y());

    const auto* colors = action->timelines()->Get(2)->frames();
    // A color frame with no Color child still gets a color, with all four parts 0, alpha included.
    const studio::ColorStruct* blank = colors->Get(0)->colorFrame()->color();
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), (std::vector<int>{blank->a(), blank->r(), blank->g(), blank->b()}));
    // Alpha is cut to one byte: 300 - 256 = 44. The two Color children are applied in turn onto
    // the same values, so the second, which has only B, replaces 30 with 40 and leaves 10 and 20
    // from the first.
    const studio::ColorStruct* set = colors->Get(1)->colorFrame()->color();
    EXPECT_EQ((std::vector<int>{44, 10, 20, 40}), (std::vector<int>{set->a(), set->r(), set->g(), set->b()}));

    const auto* events = action->timelines()->Get(3)->frames();
    EXPECT_STREQ("boom", events->Get(0)->eventFrame()->value()->c_str());
    // A missing Value is written as an empty string, so the accessor does not return null.
    EXPECT_STREQ("", events->Get(1)->eventFrame()->value()->c_str());
    EXPECT_EQ(7, action->timelines()->Get(4)->frames()->Get(0)->zOrderFrame()->value());
    // The timeline itself is kept and only its frames are dropped, which is why six timelines are
    // counted above.
    EXPECT_EQ(0u, action->timelines()->Get(5)->frames()->size()) << "a kind the node file cannot carry";
}

// The class name is the ctype without its "ObjectData" ending, and it selects the reader that
// writes the options. Each child below shows a different outcome of that lookup.
TEST_F(NodeFileConverterTest, writesEachNodeWithTheReaderOfItsClass) {
    Converted c = convert(gameFile(R"(<Content><ObjectData Name="Scene" Tag="1" ctype="GameNodeObjectData">
      <Size X="960" Y="640"/>
      <Children>
        <AbstractNodeData Name="plain" ActionTag="5" Tag="2" CustomClassName="Hero"/>
        <AbstractNodeData Name="hero" ctype="SpriteObjectData">
          <FileData Type="Normal" Path="hero.png" Plist=""/>
          <Children><AbstractNodeData Name="probe" ctype="ConverterProbeObjectData"/></Children>
          <Children><AbstractNodeData Name="ignored"/></Children>
        </AbstractNodeData>
        <AbstractNodeData Name="stranger" ctype="NoSuchWidgetObjectData"/>
        <AbstractNodeData Name="nested" ctype="ProjectNodeObjectData">
          <FileData Type="Normal" Path="ui/first.csd"/><FileData Type="Normal" Path="ui/inner.csd"/>
        </AbstractNodeData>
        <AbstractNodeData Name="music" ctype="SimpleAudioObjectData" Loop="True">
          <FileData Type="Normal" Path="theme.mp3"/>
        </AbstractNodeData>
      </Children>
    </ObjectData></Content>)"));
    ASSERT_TRUE(c);
    EXPECT_EQ(nullptr, c.root->action());
    const studio::NodeTreeRecord* scene = c.root->nodeTree();
    ASSERT_NE(nullptr, scene);
    EXPECT_STREQ("Node", scene->classname()->c_str()) << "the root is always a plain node";
    EXPECT_STREQ("Scene", optionsOf<studio::NodeOptionsRecord>(scene)->name()->c_str());
    EXPECT_FLOAT_EQ(960.0f, optionsOf<studio::NodeOptionsRecord>(scene)->size()->width());
    ASSERT_EQ(5u, scene->children()->size());

    const studio::NodeTreeRecord* plain = childOf(scene, 0);
    EXPECT_STREQ("Node", plain->classname()->c_str()) << "no ctype";
    EXPECT_STREQ("Hero", plain->customClassName()->c_str());
    EXPECT_EQ(5, optionsOf<studio::NodeOptionsRecord>(plain)->actionTag());

    const studio::NodeTreeRecord* hero = childOf(scene, 1);
    EXPECT_STREQ("Sprite", hero->classname()->c_str());
    EXPECT_STREQ("", hero->customClassName()->c_str()) << "written even when empty";
    EXPECT_STREQ("hero.png", optionsOf<studio::SpriteOptionsRecord>(hero)->fileNameData()->path()->c_str());
    ASSERT_EQ(1u, hero->children()->size()) << "only the first Children element counts";
    EXPECT_STREQ("ConverterProbe", childOf(hero, 0)->classname()->c_str());
    // The probe was given exactly one element, the child nested under the sprite, so nested nodes
    // get a reader by their own ctype too.
    EXPECT_EQ((std::vector<std::string>{"probe"}), ProbeReader::get()->names);

    // No reader: the common options, which the loader never reads for it.
    const studio::NodeTreeRecord* stranger = childOf(scene, 2);
    // The unknown class name is kept in the file although no reader answers to it; the conversion
    // does not fail.
    EXPECT_STREQ("NoSuchWidget", stranger->classname()->c_str());
    EXPECT_STREQ("stranger", optionsOf<studio::NodeOptionsRecord>(stranger)->name()->c_str());

    // A nested project has its own table, holding the file name beside the common options, so the
    // name is one level deeper than in a plain node. The path keeps its .csd ending.
    const auto* nested = optionsOf<studio::ProjectNodeOptionsRecord>(childOf(scene, 3));
    EXPECT_STREQ("ui/inner.csd", nested->fileName()->c_str()) << "the last FileData, as stored";
    EXPECT_STREQ("nested", nested->nodeOptions()->name()->c_str());

    const auto* music = optionsOf<studio::ComAudioOptionsRecord>(childOf(scene, 4));
    EXPECT_STREQ("SimpleAudio", childOf(scene, 4)->classname()->c_str());
    EXPECT_TRUE(music->loop());
    EXPECT_STREQ("theme.mp3", music->fileNameData()->path()->c_str());

    // Legacy class names pick today's readers ("Label" + "ObjectData" is read by "TextReader").
    const std::pair<const char*, const char*> legacy[] = {
        {"Label", "Text"},           {"Panel", "Layout"},           {"TextArea", "Text"}, {"TextButton", "Button"},
        {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"}, {"Sprite", "Sprite"}};
    // "Sprite" is in the list to show that a name with no newer counterpart comes back unchanged.
    for (const auto& [name, reader] : legacy) EXPECT_EQ(reader, studio::NodeFileConverter::readerTypeName(name));
}

// Only resources written with type 1 add their sheet to the list. A marked sub-image counts as
// type 1 normally but as type 0 for the simulator, so marked.plist is listed in the first case
// only.
TEST_F(NodeFileConverterTest, listsTheSheetsOfSpriteFramesAndLeavesTheImageListEmpty) {
    const std::string content = R"(<Content><Animation Duration="10">
      <Timeline ActionTag="1" FrameType="TextureFrame">
        <TextureFrame FrameIndex="0"><TextureFile Path="a.png" Type="MarkedSubImage" Plist="marked.plist"/></TextureFrame>
        <TextureFrame FrameIndex="1"><TextureFile Path="b.png" Type="PlistSubImage" Plist="frames.plist"/></TextureFrame>
        <TextureFrame FrameIndex="2"><TextureFile Path="c.png" Type="Default"/><More Plist="later.plist"/></TextureFrame>
      </Timeline>
    </Animation>
    <ObjectData Name="root"><Children>
      <AbstractNodeData Name="one" ctype="SpriteObjectData"><FileData Type="PlistSubImage" Path="x.png" Plist="shared.plist"/></AbstractNodeData>
      <AbstractNodeData Name="two" ctype="SpriteObjectData"><FileData Type="PlistSubImage" Path="y.png" Plist="shared.plist"/></AbstractNodeData>
    </Children></ObjectData></Content>)";
    struct Case {
        bool simulator;
        int markedType;
        std::vector<std::string> sheets;
    };
    // The sheets appear in the order they are met, and shared.plist appears twice because two
    // sprites use it: the converter does not remove duplicates.
    const Case cases[] = {
        {false, 1, {"marked.plist", "frames.plist", "shared.plist", "shared.plist"}},
        {true, 0, {"frames.plist", "shared.plist", "shared.plist"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.simulator ? "simulator" : "plain");
        converter()->setForSimulator(k.simulator);
        Converted c = convert(gameFile(content));
        ASSERT_TRUE(c);
        // The whole buffer must pass the verifier before the records inside it are followed below.
        EXPECT_TRUE(studio::NodeFileVerifier::verify(c.builder->GetBufferPointer(), c.builder->GetSize()));
        const auto* frames = c.root->action()->timelines()->Get(0)->frames();
        EXPECT_EQ(k.markedType, frames->Get(0)->textureFrame()->texture()->resourceType());
        EXPECT_EQ(1, frames->Get(1)->textureFrame()->texture()->resourceType());
        // The third frame has two children. The first sets the path and a type of Default, the
        // second only a Plist; the values build up across both, giving "c.png" with "later.plist".
        // The type is still 0, so that sheet is missing from the expected lists.
        const studio::ResourceRecord* last = frames->Get(2)->textureFrame()->texture();
        EXPECT_EQ(0, last->resourceType());
        EXPECT_FALSE(stores(last, studio::ResourceRecord::VT_RESOURCETYPE));
        EXPECT_STREQ("c.png", last->path()->c_str()) << "values carry over from child to child";
        EXPECT_STREQ("later.plist", last->plistFile()->c_str());
        EXPECT_EQ(k.sheets, strings(c.root->textures()));
        // The list of images is written but empty, so it can be asked for its size without a null
        // check.
        EXPECT_EQ(0u, c.root->texturesPng()->size());
        // The converter gathers sheets in a list of its own that outlives one call. Anything left
        // there would show up in the next case's sheets.
        EXPECT_TRUE(converter()->getTextures().empty()) << "emptied for the next conversion";
    }
}

// The search takes a Content element without attributes. From anything else it goes down to the
// first child if there is one, and only otherwise on to the next sibling.
TEST_F(NodeFileConverterTest, findsTheFirstPlainContentDownTheFirstChildren) {
    const std::string tree = R"(<ObjectData Name="found"/>)";
    struct Case {
        const char* what;
        std::string xml;
        bool converts;
    };
    // In the second case Info has no child, so the search moves on to its sibling and finds the
    // content. In the third Info has the child Deep, so the search goes down, ends there and
    // misses the same content.
    const Case cases[] = {
        {"content with an attribute is passed over",
         "<F><Content ctype=\"x\"><Content>" + tree + "</Content></Content></F>", true},
        {"a later sibling when the first child has none", "<F><Info/><Content>" + tree + "</Content></F>", true},
        {"never back up to a parent's siblings", "<F><Info><Deep/></Info><Content>" + tree + "</Content></F>", false},
        {"only contents with attributes", "<F><Content a=\"1\">" + tree + "</Content></F>", false},
        {"no content", "<F><ObjectData Name=\"x\"/></F>", false},
        {"malformed", "<F><Content>" + tree + "</F>", false},
        {"empty", "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Converted c = convert(k.xml);
        // A failed conversion must give a null builder and not an empty file, as the null root
        // shows.
        ASSERT_EQ(k.converts, bool(c));
        if (c) {
            EXPECT_STREQ("found", optionsOf<studio::NodeOptionsRecord>(c.root->nodeTree())->name()->c_str());
        }
    }
    EXPECT_EQ(nullptr, converter()->convertXmlFile(dir / "missing.csd").get());
    std::unique_ptr<flatbuffers::FlatBufferBuilder> none;
    // Destroying a builder that is already null must be accepted, since a failed conversion gives
    // one.
    converter()->destroyBuilder(none);
}

} // namespace converter_test
