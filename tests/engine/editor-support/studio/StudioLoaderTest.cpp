// The node-tree loader on node files the tests write: readers found by class name, widget
// callbacks bound to the first node built, embedded node files, sound holders, and damaged or
// incomplete files refused whole.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "engine/base/StdoutCapture.h"
#include "2d/node/Component.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/ThreadHeap.h"
#include "engine/platform/ImageTestSupport.h"
#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "studio/ComAudio.h"
#include "studio/NodeFileVerifier.h"
#include "studio/StudioLoader.h"
#include "ui/UIButton.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"

using gsb::NodeOptions;

namespace {

// Leaves every field but the name and tag at its NodeOptions default; a test gives a tag when it
// later finds the node with getChildByTag.
NodeOptions named(const std::string& name, int tag = 0) {
    NodeOptions o;
    o.name = name;
    o.tag = tag;
    return o;
}

// Type and callback name go into the options exactly as given, so a test can write a type in the
// wrong case, such as "click", and see how the loader takes it.
NodeOptions withCallback(const std::string& name, const std::string& type, const std::string& callback) {
    NodeOptions o = named(name);
    o.callBackType = type;
    o.callBackName = callback;
    return o;
}

// Makes a node that stands for another node file. The path is stored as given and is not checked
// here, so a test may name a file that is missing, empty or not written yet.
flatbuffers::Offset<studio::NodeTreeRecord> projectNode(flatbuffers::FlatBufferBuilder& fbb, const NodeOptions& o,
                                                        const std::string& file) {
    auto common = gsb::nodeOptions(fbb, o);
    // The path string is finished as an argument, before the options table is opened: FlatBuffers
    // does not let a string be built while a table is under construction.
    auto options = studio::CreateProjectNodeOptionsRecord(fbb, common, fbb.CreateString(file));
    return gsb::node(fbb, "ProjectNode", studio::asTableOffset(options));
}

// Gives the names in the order getChildren() holds them, so comparing against a list checks order
// and count as well as presence.
std::vector<std::string> childNames(ge::Node* node) {
    std::vector<std::string> names;
    for (ge::Node* child : node->getChildren()) names.push_back(child->getName());
    return names;
}

} // namespace

// Fixture for tests that write a node file into a temporary directory with put() and load it by
// path. The loader instance, its node limit and the counting reader outlive a single test, so
// SetUp and TearDown put them back to a known state around each one.
class StudioLoaderTest : public StudioTest {
protected:
    void SetUp() override {
        StudioTest::SetUp();
        gsb::registerTestReaders();
        // The counting reader is one shared object, so without this reset a test would also see
        // the nodes that earlier tests had built.
        gsb::CountingReader::get()->built = 0;
    }
    void TearDown() override {
        ge::StudioLoader::destroyInstance();
        // The limit is set through a static call and a test may end with its own still in force,
        // as aLoadPastTheNodeLimitGivesNoNode does; it must not carry over into the next test.
        ge::StudioLoader::setMaxLoadNodes(0);
        StudioTest::TearDown();
    }

    ge::Node* load(const std::string& path) { return ge::StudioLoader::createNode(path); }

    // root "root" with the children a, b.
    std::string simpleFile() {
        // Children come before their parent, because a FlatBuffers table can only refer to offsets
        // that are already finished.
        flatbuffers::FlatBufferBuilder fbb;
        auto a = gsb::plainNode(fbb, named("a", 1));
        auto b = gsb::plainNode(fbb, named("b", 2));
        return gsb::finish(fbb, gsb::plainNode(fbb, named("root"), {a, b}));
    }
};


TEST_F(StudioLoaderTest, picksTheNodeFileByItsExactExtension) {
    std::string bytes = simpleFile();
    ge::Node* node = load(put("scene.gsb", bytes));
    ASSERT_NE(nullptr, node);
    EXPECT_EQ("root", node->getName());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), childNames(node));
    EXPECT_EQ(2, node->getChildByTag(2)->getTag());
    // The same sound bytes under four near-miss names: wrong case, no dot, a dot on the wrong
    // side, and a further extension. Since the content loads under "scene.gsb", only the name can
    // be the cause of a refusal.
    for (const char* name : {"scene.GSB", "scenegsb", "gsb.", "scene.gsb.bak"}) {
        put(name, bytes);
        EXPECT_EQ(nullptr, load(dir / name)) << name;
    }
}

// Each damaged file must give a null node rather than a partly built tree, and the loader must
// still load a sound file afterwards.
TEST_F(StudioLoaderTest, refusesDamagedOrIncompleteFilesWholeAndStaysUsable) {
    std::string good = simpleFile();
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"root offset past the end", std::string("\xff\xff\xff\x7f", 4) + good.substr(4)},
    };
    {
        // A root table without its required node tree.
        flatbuffers::FlatBufferBuilder fbb;
        auto sheets = fbb.CreateVectorOfStrings(std::vector<std::string>());
        // The table is put together by hand because the generated builders assert that required
        // fields are set; StartTable and EndTable make no such check, so the tree can be left out.
        // The vector above has to exist before the table is opened.
        auto start = fbb.StartTable();
        fbb.AddOffset(studio::NodeFileRoot::VT_TEXTURES, sheets);
        fbb.AddOffset(studio::NodeFileRoot::VT_TEXTURESPNG, sheets);
        fbb.Finish(flatbuffers::Offset<studio::NodeFileRoot>(fbb.EndTable(start)));
        cases.push_back({"no node tree", std::string(reinterpret_cast<const char*>(fbb.GetBufferPointer()), fbb.GetSize())});
    }
    {
        // A sprite whose options lack the required image, under a sound root.
        flatbuffers::FlatBufferBuilder fbb;
        auto common = gsb::nodeOptions(fbb, named("s"));
        // Only the common node options are added, so the missing image lies one level below a
        // complete root and node. The check has to go down into the options of each node class to
        // find it.
        auto start = fbb.StartTable();
        fbb.AddOffset(studio::SpriteOptionsRecord::VT_NODEOPTIONS, common);
        auto sprite = gsb::node(fbb, "Sprite", flatbuffers::Offset<flatbuffers::Table>(fbb.EndTable(start)));
        cases.push_back({"sprite without its image", gsb::finish(fbb, gsb::plainNode(fbb, named("root"), {sprite}))});
    }
    {
        // A node options table without its required position.
        flatbuffers::FlatBufferBuilder fbb;
        auto name = fbb.CreateString("n");
        // Only the name is written. The table is typed as a plain flatbuffers::Table, the form in
        // which gsb::node takes options of any class.
        auto start = fbb.StartTable();
        fbb.AddOffset(studio::NodeOptionsRecord::VT_NAME, name);
        auto options = flatbuffers::Offset<flatbuffers::Table>(fbb.EndTable(start));
        cases.push_back({"node without its position", gsb::finish(fbb, gsb::node(fbb, "Node", options))});
    }
    // Flips bits in every seventh byte, so offsets, vtables, lengths, strings and floats can all
    // be hit. XOR with 0xa5 always changes the byte: 0x00 becomes 0xa5, for example.
    for (size_t i = 0; i < good.size(); i += 7) {
        std::string garbled = good;
        garbled[i] = char(garbled[i] ^ 0xa5);
        cases.push_back({"garbled at " + std::to_string(i), garbled});
    }
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ge::Node* node = nullptr;
        const std::string logged = getest::captureStderr([&] { node = load(put("bad.gsb", bytes)); });
        // A flipped byte in a name or a float still reads; anything else must be refused.
        const bool garbled = what.rfind("garbled", 0) == 0;
        // For a garbled file either outcome passes, a node or null; what the case really asks is
        // that verifying and building end without a crash. The four crafted files never take this
        // way out and must give null.
        if (node && garbled) continue;
        EXPECT_EQ(nullptr, node);
        if (!garbled) {
            EXPECT_NE(logged.find("bad.gsb"), std::string::npos) << "the refusal names the file: " << logged;
        }
    }
    // Runs after all the refusals on purpose: it shows that none of them left state behind in the
    // loader that spoils a later load.
    ASSERT_NE(nullptr, load(put("good.gsb", good)));
}

// A node that cannot be built does not stop the load. Its children are still read, but they have
// no parent to join, and siblings after it are built as usual.
TEST_F(StudioLoaderTest, findsReadersByCustomClassAndLeavesUnbuiltNodesChildrenUnattached) {
    flatbuffers::FlatBufferBuilder fbb;
    // The fifth argument is the custom class name. "TestCounting" leads to the counting reader, so
    // each node of this kind that is built shows up in its count.
    auto grandchild = gsb::plainNode(fbb, named("counted"), {}, "TestCounting");
    auto common = gsb::nodeOptions(fbb, named("fire"));
    auto particle = gsb::node(fbb, "Particle",
                              studio::asTableOffset(studio::CreateParticleOptionsRecord(
                                  fbb, common, gsb::resource(fbb, "fire_0.png", 1, "fx.plist"))),
                              {grandchild});
    auto unknownChild = gsb::plainNode(fbb, named("under unknown"), {}, "TestCounting");
    auto unknown = gsb::node(fbb, "Armature", studio::asTableOffset(gsb::nodeOptions(fbb, named("arm"))),
                             {unknownChild});
    // The class here is an ordinary one, but the custom class has no registered reader, so this
    // node is left out of the root.
    auto missingReader = gsb::plainNode(fbb, named("nobody"), {}, "NoSuch");
    auto kept = gsb::plainNode(fbb, named("kept"));
    ge::Node* root = load(put("tree.gsb", gsb::finish(fbb, gsb::plainNode(fbb, named("root"),
                                                                         {particle, unknown, missingReader, kept}))));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ((std::vector<std::string>{"kept"}), childNames(root));
    // One comes from below the particle node and one from below the armature node; neither parent
    // appears among the root's children.
    EXPECT_EQ(2, gsb::CountingReader::get()->built) << "children of unbuilt nodes are still built";
    EXPECT_EQ(nullptr, gsb::CountingReader::get()->last->getParent());

    // Pairs a class name as a file may hold it with the name whose reader is used for it.
    struct Legacy {
        const char* name;
        const char* reads;
    };
    // Names without a legacy form, such as "Sprite", map to themselves. Matching is
    // case-sensitive, so "panel" does not become "Layout"; it comes back unchanged and is the one
    // row that knowsClass must reject.
    const Legacy legacy[] = {{"Panel", "Layout"},         {"TextArea", "Text"},        {"TextButton", "Button"},
                             {"Label", "Text"},           {"LabelAtlas", "TextAtlas"}, {"LabelBMFont", "TextBMFont"},
                             {"Sprite", "Sprite"},        {"panel", "panel"}};
    for (const Legacy& l : legacy) {
        EXPECT_EQ(l.reads, studio::NodeFileVerifier::widgetClassNameFor(l.name));
        // "reads" is a char pointer; wrapping it in std::string compares the text and not the
        // addresses. The result is false for the "panel" row alone.
        EXPECT_EQ(std::string(l.reads) != "panel", studio::NodeFileVerifier::knowsClass(l.name)) << l.name;
    }
}

// The options table was written for the class name, so a custom class may pick the reader only if
// that reader expects the same kind of table. Otherwise the fields would be misread, and the class
// name has to decide.
TEST_F(StudioLoaderTest, customClassWhoseReaderReadsOtherOptionsIsReadByItsClassName) {
    // Each record's options are those of its class name; the custom class names a built-in reader
    // that would read them as another table (a node's action tag taken for an offset).
    NodeOptions o = named("n", 3);
    // Taken for an offset, this value points 2,147,418,112 bytes ahead, far outside the file, so a
    // reader given the wrong table would not go unnoticed.
    o.actionTag = 0x7fff0000;
    struct Case {
        const char* classname;
        const char* customClassName;
        // A plain function pointer is enough, since the lambdas below capture nothing and convert
        // to it.
        bool (*builtAs)(ge::Node*);
    };
    // A widget or a sprite is also a Node, so "plain" has to be shown by ruling out both derived
    // types.
    auto plain = [](ge::Node* n) { return !dynamic_cast<ge::ui::Widget*>(n) && !dynamic_cast<ge::Sprite*>(n); };
    auto sprite = [](ge::Node* n) { return dynamic_cast<ge::Sprite*>(n) != nullptr; };
    auto button = [](ge::Node* n) { return dynamic_cast<ge::ui::Button*>(n) != nullptr; };
    const Case cases[] = {
        {"Node", "Button", plain},   {"Node", "Sprite", plain},      {"Node", "LoadingBar", plain},
        {"Node", "TextButton", plain}, {"Sprite", "Node", sprite},   {"Button", "TextButton", button},
        // The widget reader reads a table no checked class has: never another class's options.
        {"Node", "Widget", plain},     {"Sprite", "Widget", sprite}, {"Button", "Widget", button},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classname) + " as " + c.customClassName);
        flatbuffers::FlatBufferBuilder fbb;
        flatbuffers::Offset<studio::NodeTreeRecord> record;
        // Builds the options table that belongs to the class name. The custom class is only a
        // label beside it and never changes what is written.
        if (std::string(c.classname) == "Node") {
            record = gsb::plainNode(fbb, o, {}, c.customClassName);
        } else if (std::string(c.classname) == "Sprite") {
            auto options = studio::CreateSpriteOptionsRecord(fbb, gsb::nodeOptions(fbb, o), gsb::resource(fbb, ""));
            record = gsb::node(fbb, "Sprite", studio::asTableOffset(options), {}, c.customClassName);
        } else {
            record = gsb::buttonNode(fbb, o, c.customClassName);
        }
        ge::Node* root = load(put("custom.gsb", gsb::finish(fbb, gsb::plainNode(fbb, named("root"), {record}))));
        ASSERT_NE(nullptr, root);
        // Tag and name come out of the options table, so finding the node by tag 3 with the name
        // "n" shows that the table was read with the right layout, not merely that some node was
        // made.
        ge::Node* node = root->getChildByTag(3);
        ASSERT_NE(nullptr, node);
        EXPECT_EQ("n", node->getName());
        EXPECT_TRUE(c.builtAs(node));
    }
}

// The root is built first and becomes the handler for "first", "lower" and "unknown". Building
// "project" loads another file and ends that role, so the next node, "second", becomes the handler
// that "after" is bound to.
TEST_F(StudioLoaderTest, bindsWidgetCallbacksToTheFirstNodeBuiltSinceTheLastEmbeddedFile) {
    flatbuffers::FlatBufferBuilder inner;
    std::string embedded = put("embedded.gsb", gsb::finish(inner, gsb::plainNode(inner, named("inside"))));

    flatbuffers::FlatBufferBuilder fbb;
    auto first = gsb::buttonNode(fbb, withCallback("first", "Click", "onClick"), "TestButton");
    auto lower = gsb::buttonNode(fbb, withCallback("lower", "click", "onClick"), "TestButton");
    auto unknown = gsb::buttonNode(fbb, withCallback("unknown", "Click", "onNothing"), "TestButton");
    auto project = projectNode(fbb, named("project"), embedded);
    auto second = gsb::plainNode(fbb, withCallback("second", "Click", "onClick"), {}, "TestHandler");
    auto after = gsb::buttonNode(fbb, withCallback("after", "Click", "onClick"), "TestButton");
    // The root and "second" carry callbacks of their own. A node that takes the handler role does
    // not look up its own callback, which is why those two add nothing to the lists of names asked
    // for.
    auto root = gsb::plainNode(fbb, withCallback("root", "Click", "onClick"),
                               {first, lower, unknown, project, second, after}, "TestHandler");
    ge::Node* tree = load(put("ui.gsb", gsb::finish(fbb, root)));
    ASSERT_NE(nullptr, tree);
    auto* rootHandler = dynamic_cast<gsb::HandlerWidget*>(tree);
    ASSERT_NE(nullptr, rootHandler);
    auto* secondHandler = dynamic_cast<gsb::HandlerWidget*>(tree->getChildByName("second"));
    ASSERT_NE(nullptr, secondHandler);
    // "first" asks for onClick and "unknown" for onNothing. "lower" is turned away by its type
    // before any name is looked up, so onClick appears once and not twice.
    EXPECT_EQ((std::vector<std::string>{"onClick", "onNothing"}), rootHandler->asked)
        << "the root's own callback and the lower-case type are never looked up";
    EXPECT_EQ((std::vector<std::string>{"onClick"}), secondHandler->asked);

    // All four buttons are clicked, but only the bound ones are heard. "first" reaches the root
    // and "after" reaches "second"; "lower" and "unknown" stay silent.
    for (const char* name : {"first", "lower", "unknown", "after"})
        static_cast<gsb::ClickableButton*>(tree->getChildByName(name))->click();
    EXPECT_EQ((std::vector<std::string>{"first"}), rootHandler->heard);
    EXPECT_EQ((std::vector<std::string>{"after"}), secondHandler->heard);

    ge::StudioLoader* loader = ge::StudioLoader::getInstance();
    auto* button = static_cast<gsb::ClickableButton*>(tree->getChildByName("lower"));
    // The direct calls try one condition at a time: the type must match exactly, the handler must
    // exist and implement the protocol, and it must know the callback name. Each refusal returns
    // false and does not throw.
    EXPECT_FALSE(loader->bindCallback("onClick", "click", button, rootHandler));
    EXPECT_FALSE(loader->bindCallback("onClick", "", button, rootHandler));
    EXPECT_FALSE(loader->bindCallback("onClick", "Click", button, nullptr));
    EXPECT_FALSE(loader->bindCallback("onClick", "Click", button, tree->getChildByName("project")))
        << "a handler that is no WidgetCallBackHandlerProtocol";
    EXPECT_FALSE(loader->bindCallback("onNothing", "Event", button, rootHandler));
    // The accepted call closes the list: with the same button and handler, a known type and name
    // do bind, so the refusals above come from their arguments.
    EXPECT_TRUE(loader->bindCallback("onTouch", "Touch", button, rootHandler));
}

// The root of the embedded file takes the place of the project node, with that node's name, tag
// and position but its own children. A project node whose file cannot be used leaves no child at
// all.
TEST_F(StudioLoaderTest, embedsNodeFilesWithTheEmbeddingNodesOptionsAndStopsAtCycles) {
    flatbuffers::FlatBufferBuilder inner;
    auto leaf = gsb::plainNode(inner, named("leaf"));
    std::string embedded = put("embedded.gsb", gsb::finish(inner, gsb::plainNode(inner, named("inside"), {leaf})));

    NodeOptions placed = named("placed", 8);
    placed.position = {40, 50};
    flatbuffers::FlatBufferBuilder fbb;
    auto present = projectNode(fbb, placed, embedded);
    auto missing = projectNode(fbb, named("missing"), dir / "none.gsb");
    auto empty = projectNode(fbb, named("empty"), "");
    // This path is the file the node itself is written to. It can be named before it exists
    // because only the string is stored here.
    auto self = projectNode(fbb, named("self"), dir / "outer.gsb");
    ge::Node* outer = load(put("outer.gsb", gsb::finish(fbb, gsb::plainNode(fbb, named("outer"),
                                                                           {present, missing, empty, self}))));
    ASSERT_NE(nullptr, outer);
    // Four project nodes go in and one child comes out. The name is "placed" and not "inside", so
    // the embedding node's options win over those of the embedded root.
    ASSERT_EQ((std::vector<std::string>{"placed"}), childNames(outer)) << "the embedded root takes the options";
    ge::Node* placedNode = outer->getChildByTag(8);
    EXPECT_TRUE(placedNode->getPosition().equals(ge::Vec2(40, 50)));
    EXPECT_EQ((std::vector<std::string>{"leaf"}), childNames(placedNode));

    // a embeds b embeds a: the inner a is cut off.
    flatbuffers::FlatBufferBuilder fa, fb;
    // Both paths are fixed before either file is written, since each file has to hold the other's
    // path.
    std::string a = dir / "a.gsb", b = dir / "b.gsb";
    put("a.gsb", gsb::finish(fa, gsb::plainNode(fa, named("a"), {projectNode(fa, named("to b"), b)})));
    put("b.gsb", gsb::finish(fb, gsb::plainNode(fb, named("b"), {projectNode(fb, named("to a"), a)})));
    ge::Node* cyclic = load(a);
    ASSERT_NE(nullptr, cyclic);
    // The load goes from a into b, whose root takes the name "to b". The project node inside it
    // leads back to a, which is still being built, so it is dropped and "to b" has no children.
    ASSERT_EQ(1u, cyclic->getChildren().size());
    EXPECT_EQ("to b", cyclic->getChildren().at(0)->getName());
    EXPECT_TRUE(cyclic->getChildren().at(0)->getChildren().empty());
}

// The cycle check has to compare the files that paths lead to and not their text. Compared as
// text, only the first spelling would match the path of the load.
TEST_F(StudioLoaderTest, anEmbeddedFileNamedByOtherSpellingsIsTheFileBeingBuilt) {
    const std::string d = dir.path();  // ends in "/"
    // The last spelling passes through "sub/..", which the file system resolves only if the
    // directory is really there.
    ASSERT_EQ(::mkdir((d + "sub").c_str(), 0755), 0);
    flatbuffers::FlatBufferBuilder fbb;
    std::vector<flatbuffers::Offset<studio::NodeTreeRecord>> spellings;
    // As d already ends in "/", the second spelling has a double slash; the others are the
    // straight path, one with "./" and one that goes through a subdirectory and back.
    for (const std::string& spelling : {d + "outer.gsb", d + "/outer.gsb", d + "./outer.gsb", d + "sub/../outer.gsb"})
        spellings.push_back(projectNode(fbb, named(spelling), spelling));
    ge::Node* outer = load(put("outer.gsb", gsb::finish(fbb, gsb::plainNode(fbb, named("outer"), spellings))));
    ASSERT_NE(nullptr, outer);
    EXPECT_TRUE(outer->getChildren().empty()) << "each spelling names the file being built";
}

// Embedding one file twice side by side is no cycle, so the cycle check lets it through while the
// tree doubles at each level. The node limit is what bounds it.
TEST_F(StudioLoaderTest, aLoadPastTheNodeLimitGivesNoNode) {
    // Each of six files embeds the next twice: the last one's root is built 64 times.
    flatbuffers::FlatBufferBuilder last;
    put("f6.gsb", gsb::finish(last, gsb::plainNode(last, named("leaf"))));
    for (int i = 5; i >= 0; --i) {
        flatbuffers::FlatBufferBuilder fbb;
        const std::string next = dir / ("f" + std::to_string(i + 1) + ".gsb");
        put("f" + std::to_string(i) + ".gsb",
            gsb::finish(fbb, gsb::plainNode(fbb, named("f"), {projectNode(fbb, named("a"), next),
                                                              projectNode(fbb, named("b"), next)})));
    }
    // The roots alone number 1 + 2 + 4 + ... + 64 = 127, or 253 with the 126 project nodes that
    // name them. A limit of 300 lies above both figures and 100 lies below both.
    ge::StudioLoader::setMaxLoadNodes(300);
    EXPECT_NE(nullptr, load(dir / "f0.gsb"));
    ge::StudioLoader::setMaxLoadNodes(100);
    ge::Node* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = load(dir / "f0.gsb"); });
    EXPECT_EQ(nullptr, refused);
    EXPECT_NE(logged.find(dir / "f0.gsb builds more than 100 nodes (GE_MAX_STUDIO_NODES)"), std::string::npos)
        << logged;
    // The count starts again with each load.
    ge::StudioLoader::setMaxLoadNodes(300);
    // A count kept from earlier would fail here: at least 127 nodes from the first load, 100 from
    // the refused one and 127 more come to 354, which is over 300.
    EXPECT_NE(nullptr, load(dir / "f0.gsb"));
    EXPECT_NE(nullptr, load(dir / "f0.gsb"));
}

// A file's tables may be reached by many offsets: one node named 20 times by each of 20 nodes
// named by the root is 421 nodes built from a few hundred bytes. They count against the load's
// budget as built, and past it the load gives no node, said naming the file.
TEST_F(StudioLoaderTest, sharedTablesCountAgainstTheLoadAsBuilt) {
    flatbuffers::FlatBufferBuilder fbb;
    const auto leaf = gsb::plainNode(fbb, named("leaf"));
    // The vector repeats one offset 20 times, so the file holds a single leaf table, yet the
    // loader builds a new node each time it is named.
    const auto middle = gsb::plainNode(fbb, named("middle"), std::vector<flatbuffers::Offset<studio::NodeTreeRecord>>(20, leaf));
    put("shared.gsb", gsb::finish(fbb, gsb::plainNode(fbb, named("root"), std::vector<flatbuffers::Offset<studio::NodeTreeRecord>>(20, middle))));
    // Restores the budget from a destructor because a failing ASSERT returns from the test at once
    // and would skip a plain call at the end.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxObjects(0); }
    } restore;
    // The tree is 1 + 20 + 400 = 421 objects. A budget of exactly that many still loads and one
    // less is refused, so the limit itself is allowed.
    ge::LoadBudget::setMaxObjects(421);
    ge::Node* built = load(dir / "shared.gsb");
    ASSERT_NE(nullptr, built);
    EXPECT_EQ(built->getChildrenCount(), 20);
    EXPECT_EQ(built->getChildren().at(19)->getChildrenCount(), 20);
    ge::LoadBudget::setMaxObjects(420);
    ge::Node* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = load(dir / "shared.gsb"); });
    EXPECT_EQ(nullptr, refused);
    EXPECT_NE(logged.find("the load of " + ge::canonicalFilePath(dir / "shared.gsb") +
                          " builds more than 420 objects in all (GE_MAX_LOAD_OBJECTS); it fails"),
              std::string::npos)
        << logged;
    // The load fails on the object budget alone; a second message blaming the node limit would
    // mislead.
    EXPECT_EQ(logged.find("GE_MAX_STUDIO_NODES"), std::string::npos) << "one line says why";
}

// Nodes are no estimate: 90,300 plain nodes from one table named 300 x 300 times take what
// they really take, and a budget of a third of it refuses the file with one line.
TEST_F(StudioLoaderTest, sharedTablesAreChargedTheBytesTheirNodesReallyTake) {
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    flatbuffers::FlatBufferBuilder fbb;
    const auto leaf = gsb::plainNode(fbb, named("leaf"));
    const auto middle = gsb::plainNode(fbb, named("middle"), std::vector<flatbuffers::Offset<studio::NodeTreeRecord>>(300, leaf));
    put("fan.gsb", gsb::finish(fbb, gsb::plainNode(fbb, named("root"), std::vector<flatbuffers::Offset<studio::NodeTreeRecord>>(300, middle))));
    struct Restore {
        ~Restore() {
            ge::LoadBudget::setMaxBytes(0);
            ge::StudioLoader::setMaxLoadNodes(0);
        }
    } restore;
    // The tree has 1 + 300 + 90,000 = 90,301 nodes. The node limit is raised above that so the
    // byte budget is what refuses the file.
    ge::StudioLoader::setMaxLoadNodes(100000);
    size_t whole = 0;
    {
        // An enclosing scope reads what the load inside it took. The block ends it before the
        // budget is set, so the load that is to be refused does not run within the probe.
        ge::LoadBudget::Scope probe("probe");
        ASSERT_NE(load(dir / "fan.gsb"), nullptr);
        whole = probe.bytes();
    }
    ASSERT_GT(whole, size_t(90300) * 100) << "a node is more than a hundred bytes";
    ge::LoadBudget::setMaxBytes(whole / 3);
    ge::Node* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = load(dir / "fan.gsb"); });
    EXPECT_EQ(nullptr, refused);
    // Compares the whole output and not a part of it, so a second line from any other check would
    // fail the test.
    EXPECT_EQ(logged, "warning: the load of " + ge::canonicalFilePath(dir / "fan.gsb") + " builds more than " +
                          std::to_string(whole / 3) + " bytes in all (GE_MAX_LOAD_BYTES); it fails\n");
}

// One map named by many nodes (one shared table) is built, and counted, once a node.
TEST_F(StudioLoaderTest, mapsNamedByManyNodesCountAgainstOneLoad) {
    getest::Bytes png = getest::makeRgbaPng(2, 2, getest::Bytes(2 * 2 * 4, 90));
    put("tiles.png", std::string(png.begin(), png.end()));
    std::string tiles;
    // Writes "1,1,...,1" with 400 entries, one for each cell of the 20 x 20 layer, all naming the
    // tileset's first tile.
    for (int i = 0; i < 400; ++i) tiles += i ? ",1" : "1";
    const std::string tmx = put("map.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="20" height="20" tilewidth="2" tileheight="2">
<tileset firstgid="1" name="t" tilewidth="2" tileheight="2"><image source="tiles.png" width="2" height="2"/></tileset>
<layer name="ground" width="20" height="20"><data encoding="csv">)" + tiles + "</data></layer></map>");
    // A root naming the map's one table n times.
    auto maps = [&](const std::string& name, int n) {
        flatbuffers::FlatBufferBuilder fbb;
        auto options = studio::CreateGameMapOptionsRecord(fbb, gsb::nodeOptions(fbb, named("map")), gsb::resource(fbb, tmx));
        const auto map = gsb::node(fbb, "GameMap", studio::asTableOffset(options));
        put(name, gsb::finish(fbb, gsb::plainNode(fbb, named("root"), std::vector<flatbuffers::Offset<studio::NodeTreeRecord>>(n, map))));
        return dir / name;
    };
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;
    // Returns the bytes charged while one file loads. It uses EXPECT and not ASSERT because
    // gtest's ASSERT macros return without a value, which a lambda returning a number cannot do.
    auto measured = [&](const std::string& file) {
        ge::LoadBudget::Scope probe("probe");
        EXPECT_NE(load(file), nullptr) << file;
        return probe.bytes();
    };
    const std::string eight = maps("maps.gsb", 8);
    ge::Node* built = load(eight);
    ASSERT_NE(nullptr, built);
    EXPECT_EQ(built->getChildrenCount(), 8);
    // Building eight maps needs no byte counting and is checked on any allocator; the rest relies
    // on measured sizes, so the skip stands here and not at the top.
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    // What one map more costs, measured, and a budget that holds three and a half of them.
    const size_t one = measured(maps("one.gsb", 1)), two = measured(maps("two.gsb", 2));
    // Guards the subtraction below: both sizes are unsigned, so if "two" were the smaller, the
    // difference would wrap round to a huge budget.
    ASSERT_GT(two, one);
    // "one" holds the root, the fixed costs and the first map; two - one is the price of a further
    // map. If one were 100 and two 140, the budget would be 100 + 40 * 7 / 2 = 240: four maps take
    // 220, a fifth makes 260, and the eight in the file need 380.
    ge::LoadBudget::setMaxBytes(one + (two - one) * 7 / 2);
    ge::Node* refused = nullptr;
    const std::string logged = getest::captureStderr([&] { refused = load(eight); });
    EXPECT_EQ(nullptr, refused);
    EXPECT_NE(logged.find("the load of " + ge::canonicalFilePath(eight) + " builds more than"), std::string::npos)
        << logged;
    EXPECT_NE(logged.find("(GE_MAX_LOAD_BYTES); it fails"), std::string::npos) << logged;
}

// A sound has no picture of its own, so it loads as a node with an audio component attached. The
// node takes its name and tag from the common options, and the component its name from the audio
// options.
TEST_F(StudioLoaderTest, soundHolderNodeCarriesItsAudioComponent) {
    flatbuffers::FlatBufferBuilder fbb;
    NodeOptions o = named("music", 4);
    auto common = gsb::nodeOptions(fbb, o);
    auto name = fbb.CreateString("theme");
    auto options = studio::CreateComAudioOptionsRecord(fbb, common, name, false, true, 0,
                                                       gsb::resource(fbb, "theme.mp3"));
    auto holder = gsb::node(fbb, "SimpleAudio", studio::asTableOffset(options));
    ge::Node* root = load(put("audio.gsb", gsb::finish(fbb, gsb::plainNode(fbb, named("root"), {holder}))));
    ASSERT_NE(nullptr, root);
    ge::Node* music = root->getChildByTag(4);
    ASSERT_NE(nullptr, music);
    EXPECT_EQ("music", music->getName());
    // Looked up by "theme", the component's name, and not by "music", the name of the node that
    // carries it.
    auto* audio = dynamic_cast<studio::ComAudio*>(music->getComponent("theme"));
    ASSERT_NE(nullptr, audio);
    // No theme.mp3 is written by this test; it checks that the path reaches the component, not
    // that the sound can be played.
    EXPECT_STREQ("theme.mp3", audio->getFile());
    EXPECT_TRUE(audio->isLoop());
}

TEST_F(StudioLoaderTest, loadsTheListedSpriteSheetsBeforeTheTree) {
    getest::Bytes png = getest::makeRgbaPng(4, 2, getest::Bytes(4 * 2 * 4, 200));
    put("sheet.png", std::string(png.begin(), png.end()));
    // The sheet holds one frame, the right-hand 2 x 2 half of the 4 x 2 image. Its texture is
    // named without a directory, so both files are put in the same place.
    std::string sheet = put("sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict><key>hero_0.png</key><dict>
<key>frame</key><string>{{2,0},{2,2}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string>
</dict></dict></plist>)");
    flatbuffers::FlatBufferBuilder fbb;
    auto common = gsb::nodeOptions(fbb, named("hero"));
    auto sprite = studio::CreateSpriteOptionsRecord(fbb, common, gsb::resource(fbb, "hero_0.png", 1, sheet));
    auto tree = gsb::node(fbb, "Sprite", studio::asTableOffset(sprite));
    // The sheet's path is given twice: in the file's own list, as the last argument of finish, and
    // in the sprite's image resource.
    auto* hero = dynamic_cast<ge::Sprite*>(load(put("hero.gsb", gsb::finish(fbb, tree, {sheet}))));
    ASSERT_NE(nullptr, hero);
    ge::SpriteFrame* frame = ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("hero_0.png");
    ASSERT_NE(nullptr, frame);
    // The sprite must show the very frame the cache holds under that name, so a sprite that was
    // built without finding its frame does not pass.
    EXPECT_TRUE(hero->isFrameDisplayed(frame));
}

namespace studioloader_test {

// Builds list views from a "ListView" options table.
class ListReader : public ge::Ref, public studio::NodeReaderProtocol {
public:
    static ge::Ref* instance() {
        static ListReader* reader = new ListReader();
        return reader;
    }
    // These tests only read binary node files, so the XML side of the protocol is met with a null
    // offset.
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement*,
                                                                 flatbuffers::FlatBufferBuilder*) override {
        return {};
    }
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override {
        // A list view's table wraps the common options instead of starting with them. NodeReader
        // expects the inner table; given the outer one it would read the wrong fields.
        const auto* o = studio::tableAs<studio::ListViewOptionsRecord>(options)->widgetOptions();
        studio::NodeReader::getInstance()->applyFlatBuffersOptions(node, studio::asTable(o));
    }
    // Matches the class name the test writes in its record, so the custom reader is accepted for
    // that table. With another name the loader would fall back to the reader for the class name.
    const char* getOptionsClassName() const override { return "ListView"; }
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override {
        ge::ui::ListView* list = ge::ui::ListView::create();
        applyFlatBuffersOptions(list, options);
        return list;
    }
};

} // namespace studioloader_test

TEST_F(StudioLoaderTest, listViewTakesOnlyWidgetsAsItems) {
    // The record says "TestList" and the factory entry "TestListReader": the loader finds a reader
    // by the class name with "Reader" added. Being static, the entry is registered once and lives
    // as long as the program.
    static ge::ObjectFactory::TypeInfo list("TestListReader", &studioloader_test::ListReader::instance);
    flatbuffers::FlatBufferBuilder fbb;
    auto item = gsb::buttonNode(fbb, named("item"), "TestButton");
    auto plain = gsb::plainNode(fbb, named("plain"));
    auto widgetOptions = gsb::nodeOptions(fbb, named("list"));
    auto options = studio::CreateListViewOptionsRecord(fbb, widgetOptions);
    auto tree = gsb::node(fbb, "ListView", studio::asTableOffset(options), {item, plain}, "TestList");
    auto* view = dynamic_cast<ge::ui::ListView*>(load(put("list.gsb", gsb::finish(fbb, tree))));
    ASSERT_NE(nullptr, view);
    // Both children are built from sound records, but only the button is a widget, so the plain
    // node does not become an item.
    ASSERT_EQ(1u, view->getItems().size());
    EXPECT_EQ("item", view->getItems().at(0)->getName());
}

// Being a widget is not enough for a page: the button is a widget too, yet it is left out because
// it is no layout. "Panel" is the older name that reads as "Layout".
TEST_F(StudioLoaderTest, pageViewTakesOnlyLayoutsAsPages) {
    flatbuffers::FlatBufferBuilder fbb;
    auto pageOptions = studio::CreateLayoutOptionsRecord(fbb, gsb::nodeOptions(fbb, named("page")));
    auto page = gsb::node(fbb, "Panel", studio::asTableOffset(pageOptions));
    auto button = gsb::buttonNode(fbb, named("button"), "");
    auto viewOptions = studio::CreatePageViewOptionsRecord(fbb, gsb::nodeOptions(fbb, named("pages")));
    // The button comes first on purpose: the page must still end up at index 0, so a rejected
    // child leaves no gap in the pages.
    auto tree = gsb::node(fbb, "PageView", studio::asTableOffset(viewOptions), {button, page});
    auto* view = dynamic_cast<ge::ui::PageView*>(load(put("pages.gsb", gsb::finish(fbb, tree))));
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1u, view->getPages().size());
    EXPECT_EQ("page", view->getPages().at(0)->getName());
}
