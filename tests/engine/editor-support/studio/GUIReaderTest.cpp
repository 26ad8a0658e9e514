// The legacy UI file reader: the version picks the property reader, design sizes and zero-size
// roots, sprite sheets with and without the folder prefix, children placed under non-layout
// widgets, page and list views keeping their kind of children, custom widget parsers, who
// takes the file's actions, and files that are damaged, unparsable or nested without end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Create.h"
#include "base/Director.h"
#include "base/FileUtils.h"
#include "base/LoadBudget.h"
#include "base/ThreadHeap.h"
#include "base/ObjectFactory.h"
#include "engine/editor-support/studio/BinaryFileWriter.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/base/StdoutCapture.h"
#include "engine/platform/ImageTestSupport.h"
#include "renderer/TextureCache.h"
#include "studio/ActionManagerEx.h"
#include "studio/BinaryLoader.h"
#include "studio/GUIActionsLoaderProtocol.h"
#include "studio/GUIReader.h"
#include "ui/UIButton.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"

using studio::GUIReader;

namespace guireader_test {

// Remembers what the reader handed over.
class RecordingActions : public studio::GUIActionsLoaderProtocol {
public:
    // Each call becomes one short text, so a test can check the count, order and file names with
    // plain string compares. A file "a.json" whose animation has an action list is noted as "json
    // a.json list".
    void loadActionsFromJson(const std::string& fileName, const rapidjson::Value& animation, ge::Ref* root) override {
        // IsObject has to come first, because rapidjson's HasMember asserts on a value that is no
        // object.
        bool listed = animation.IsObject() && animation.HasMember("actionlist");
        calls.push_back("json " + fileName + (listed ? " list" : ""));
        lastRoot = root;
    }
    void loadActionsFromBinary(const std::string& fileName, ge::Ref* root, studio::BinaryLoader* loader,
                               const studio::stExpBinaryNode* animation) override {
        // The child count stands in for the content: an animation record holding just an
        // "actionlist" member is noted with a trailing 1.
        calls.push_back("binary " + fileName + " " + std::to_string(animation->getChildCount()));
        lastRoot = root;
        (void)loader;
    }
    std::vector<std::string> calls;
    ge::Ref* lastRoot = nullptr;
};

// A custom widget class and the script-side object that parses its custom properties.
class CustomButton : public ge::ui::Button {
public:
    static ge::Ref* createInstance() { return ge::createAutoreleased(new CustomButton()); }
};
// Deriving from ge::Ref is what lets parse be cast to the reader's callback type, a member
// function pointer on that base.
class CustomParser : public ge::Ref {
public:
    // Notes the class, the widget's name and the "speed" property, or "none" when the custom value
    // is no object or lacks that member. The name in the text also proves that the widget's own
    // options were read before the parser ran.
    void parse(const std::string& className, ge::ui::Widget* widget, const rapidjson::Value& custom) {
        seen.push_back(className + " " + widget->getName() + " " +
                       (custom.IsObject() && custom.HasMember("speed") ? std::to_string(custom["speed"].GetInt())
                                                                        : "none"));
    }
    std::vector<std::string> seen;
};

// Builds one widget record for the binary tests. The members are written in the order classname,
// options, children, and the children array is there even when it is empty, so a leaf has the same
// shape as a parent.
binfile::Node widgetNode(const std::string& className, std::vector<std::pair<std::string, binfile::Node>> options,
                         std::vector<binfile::Node> children = {}) {
    std::vector<std::pair<std::string, binfile::Node>> members = {
        {"classname", binfile::str(className)},
        {"options", binfile::object("WidgetOptions", std::move(options))}};
    members.push_back({"children", binfile::array(std::move(children))});
    return binfile::object("WidgetNode", std::move(members));
}

class GUIReaderTest : public StudioTest {
protected:
    // The reader is a singleton while the fixture is new for each test, so the recorder has to be
    // set again each time. The reader gets the address of a fixture member, which must not be used
    // once the test is over.
    void SetUp() override {
        StudioTest::SetUp();
        GUIReader::getInstance()->setActionsLoader(&actions);
    }
    // The reader goes while the recorder it points to still exists. The action manager goes too,
    // so that actions loaded by one test are not found by the next, and the scale factor returns
    // to 1 before the base fixture cleans up.
    void TearDown() override {
        GUIReader::destroyInstance();
        studio::ActionManagerEx::destroyInstance();
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        StudioTest::TearDown();
    }
    ge::ui::Widget* json(const std::string& name, const std::string& text) {
        return GUIReader::getInstance()->widgetFromJsonFile(put(name, text));
    }
    ge::ui::Widget* binary(const std::string& name, const binfile::Node& root) {
        return GUIReader::getInstance()->widgetFromBinaryFile(put(name, binfile::write(root).bytes));
    }
    // A sheet with one frame, "hero_0.png", in a folder of its own.
    std::string putSheet(const std::string& folder, const std::string& name) {
        // The folder lies below the test's own directory and must exist before the picture and the
        // sheet are written into it.
        std::filesystem::create_directories(dir / folder);
        getest::Bytes png = getest::makeRgbaPng(4, 2, getest::Bytes(4 * 2 * 4, 200));
        put(folder + "/" + name + ".png", std::string(png.begin(), png.end()));
        // The frame is the right half of the 4 x 2 picture. The texture name is the sheet's full
        // name plus ".png", so "ui.plist" goes with "ui.plist.png", the picture written just
        // above.
        return put(folder + "/" + name, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict><key>hero_0.png</key><dict>
<key>frame</key><string>{{2,0},{2,2}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>)" +
                             name + R"(.png</string></dict></dict></plist>)");
    }

    RecordingActions actions;
};

// Checks the number first and the reader second, since the choice rests on the number: 250 is the
// first value here that builds a "Layout", and 249 does not.
TEST_F(GUIReaderTest, versionNumbersAndTheReaderTheyPick) {
    struct Case {
        const char* text;
        int number;
    };
    // The parts weigh 1000, 100, 10 and 1: "10.20.3" gives 10 * 1000 + 20 * 100 + 3 * 10 = 12030.
    // A part may exceed 9, a missing last part counts as 0, and a number too large stops at
    // 2147483647. The short "1.0" gives 0, not 1000.
    const Case cases[] = {
        {"0.2.5.0", 250}, {"0.2.4.9", 249}, {"1.0", 0},         {"1.0.0.0", 1000}, {"0.3.0.0", 300},
        {"10.20.3", 12030}, {"1234567", 1234567000}, {"99999999999.9", 2147483647}, {"abcdefg", 0}, {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.number, GUIReader::getVersionInteger(c.text)) << c.text;
    EXPECT_EQ(0, GUIReader::getVersionInteger(nullptr));

    // "Layout" is a class name only the newer reader knows, "Panel" only the older one.
    struct File {
        // Holds the whole member with its trailing comma, so an empty string leaves the version
        // out and the text is still valid JSON.
        const char* version;
        const char* className;
        bool builds;
    };
    // "1.0" counts as 0 and so gets the older reader, which does not build "Layout". "Panel"
    // builds at 300 as well as at 249, which leaves the "Layout" rows to tell the two readers
    // apart.
    const File files[] = {
        {R"("version": "0.2.5.0",)", "Layout", true}, {R"("version": "0.2.4.9",)", "Layout", false},
        {R"("version": "0.2.4.9",)", "Panel", true},  {"", "Panel", true},
        {R"("version": "1.0",)", "Layout", false},    {R"("version": "0.3.0.0",)", "Panel", true},
    };
    for (const File& f : files) {
        std::string text = std::string("{") + f.version + R"("widgetTree": {"classname": ")" + f.className +
                           R"(", "options": {"width": 5, "height": 5}}})";
        EXPECT_EQ(f.builds, json("v.json", text) != nullptr) << text;
    }
}

// A UI file is one load with the pictures its widgets name: eight 512 x 512 image views do
// not fit a budget of three pictures, and the file gives no widget, said once naming it.
TEST_F(GUIReaderTest, aUiFileIsOneLoadWithEveryPictureItsWidgetsName) {
    // The budget is measured by counted heap bytes, so without counting there is nothing to refuse
    // the load.
    if (!ge::ThreadHeap::counts()) GTEST_SKIP() << "a sanitizer's allocator is not counted";
    std::string views;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "big" + std::to_string(i) + ".png";
        // Each picture decodes to 512 * 512 * 4 = 1048576 bytes, so the eight together need
        // 8388608. All of them have a file of their own, as one shared name could be answered from
        // the texture cache.
        getest::Bytes png = getest::makeRgbaPng(512, 512, getest::Bytes(512 * 512 * 4, 90));
        put(name, std::string(png.begin(), png.end()));
        views += std::string(i ? "," : "") + R"({"classname": "ImageView", "options": {"name": "v)" + std::to_string(i) +
                 R"(", "fileNameData": {"path": ")" + name + R"(", "resourceType": 0}}})";
    }
    const std::string text = R"({"version": "1.6.0.0", "widgetTree": {"classname": "Panel", "options": {}, "children": [)" +
                             views + "]}}";
    // The budget is global, so it is reset on every way out, including a failed ASSERT that
    // returns early. After the reset to 0 the same file loads whole, so 0 does not mean that
    // nothing may be built.
    struct Restore {
        ~Restore() { ge::LoadBudget::setMaxBytes(0); }
    } restore;
    // Three pictures' worth is 3145728 bytes, the number the logged line must repeat.
    ge::LoadBudget::setMaxBytes(3 * 512 * 512 * 4);
    ge::ui::Widget* refused = nullptr;
    // The load runs inside the capture, so its result is carried out through a variable declared
    // before it.
    const std::string logged = getest::captureStderr([&] { refused = json("views.json", text); });
    EXPECT_EQ(nullptr, refused);
    const std::string line = "the load of " + ge::FileUtils::getInstance()->fullPathForFilename(dir / "views.json") +
                             " builds more than 3145728 bytes";
    // Position 9 leaves room for a nine-character prefix. A missing message fails here as well,
    // because find then returns npos.
    EXPECT_EQ(logged.find(line), 9u) << "the first line, and the only one: " << logged;
    // The first line break must be the last character, which means one line in all. Empty output
    // would pass this check alone, npos being equal to 0 - 1, but the check before it rules that
    // out.
    EXPECT_EQ(logged.find('\n'), logged.size() - 1) << logged;
    ge::LoadBudget::setMaxBytes(0);
    // Drops what the refused load may have left in the cache, so the second load has to build the
    // pictures itself.
    ge::Director::getInstance()->getTextureCache()->removeAllTextures();
    ge::ui::Widget* whole = json("views.json", text);
    ASSERT_NE(nullptr, whole);
    EXPECT_EQ(8u, whole->getChildren().size());
}

// A file's design size has two uses, checked side by side: it is remembered under the file's path,
// and it sizes a root that has no size of its own. They differ when a side is missing or 0: the
// remembered size then falls back to the window, while the root takes the raw numbers.
TEST_F(GUIReaderTest, designSizeAndZeroSizeRoots) {
    std::string file = put("main.json", R"({"version": "0.3.0.0", "designWidth": 480, "designHeight": 320,
        "widgetTree": {"classname": "Panel", "options": {}}})");
    ge::ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile(file);
    ASSERT_NE(nullptr, root);
    EXPECT_TRUE(root->getContentSize().equals(ge::Size(480, 320)));
    EXPECT_TRUE(GUIReader::getInstance()->getFileDesignSize(file).equals(ge::Size(480, 320)));

    const ge::Size window = ge::Director::getInstance()->getWinSize();
    // With a width of 0 the file has no usable design size, so the window's size is reported, yet
    // the button still becomes 0 x 320.
    std::string unsized = put("unsized.json", R"({"designWidth": 0, "designHeight": 320,
        "widgetTree": {"classname": "Button", "options": {"ignoreSize": false}}})");
    ge::ui::Widget* button = GUIReader::getInstance()->widgetFromJsonFile(unsized);
    ASSERT_NE(nullptr, dynamic_cast<ge::ui::Button*>(button));
    EXPECT_TRUE(GUIReader::getInstance()->getFileDesignSize(unsized).equals(window));
    EXPECT_TRUE(button->getContentSize().equals(ge::Size(0, 320))) << "a root that is no layout is sized too";

    // Puts the version in front of the members it is given, so the cases below differ just in
    // where the design size stands relative to the tree.
    auto document = [](std::vector<std::pair<std::string, binfile::Node>> members) {
        members.insert(members.begin(), {"version", binfile::str("0.2.5.0")});
        return binfile::object("UIDocument", std::move(members));
    };
    std::string before = put("before.gsb", binfile::write(document({{"designWidth", binfile::num("400")},
                                                                     {"designHeight", binfile::num("300")},
                                                                     {"widgetTree", widgetNode("Layout", {})}}))
                                               .bytes);
    ge::ui::Widget* early = GUIReader::getInstance()->widgetFromBinaryFile(before);
    ASSERT_NE(nullptr, early);
    EXPECT_TRUE(early->getContentSize().equals(ge::Size(400, 300)));
    EXPECT_TRUE(GUIReader::getInstance()->getFileDesignSize(before).equals(ge::Size(400, 300)));

    // The height stands before the tree and the width behind it. When the root is sized the width
    // is still 0, which gives 0 x 300, and the design size counts as missing.
    std::string after = put("after.gsb", binfile::write(document({{"designHeight", binfile::num("300")},
                                                                   {"widgetTree", widgetNode("Layout", {})},
                                                                   {"designWidth", binfile::num("400")}}))
                                             .bytes);
    ge::ui::Widget* late = GUIReader::getInstance()->widgetFromBinaryFile(after);
    ASSERT_NE(nullptr, late);
    EXPECT_TRUE(GUIReader::getInstance()->getFileDesignSize(after).equals(window));
    EXPECT_TRUE(late->getContentSize().equals(ge::Size(0, 300))) << "members after the tree come too late";
}

// The same entry "ui.plist" is tried in both formats from the same folder. JSON joins it to the
// folder of the UI file; binary takes it as it stands.
TEST_F(GUIReaderTest, spriteSheetsUnderTheFolderInJsonAsWrittenInBinary) {
    putSheet("ui", "ui.plist");
    // The null entry must be passed over without spoiling the load or the sheet listed before it.
    ASSERT_NE(nullptr, json("ui/main.json", R"({"textures": ["ui.plist", null],
        "widgetTree": {"classname": "Panel", "options": {}}})"));
    EXPECT_NE(nullptr, ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("hero_0.png"));
    // The folder is kept with its closing slash, so a name can be appended directly.
    EXPECT_EQ(dir / "ui/", GUIReader::getInstance()->getFilePath());
    // Without this the frame loaded through JSON would still be cached, and the binary checks
    // would find it whatever the binary reader did.
    ge::SpriteFrameCache::destroyInstance();

    const std::string sheet = dir / "ui/ui.plist";
    auto withSheet = [&](const std::string& entry) {
        return binfile::object("UIDocument", {{"version", binfile::str("1.0.0.0")},
                                              {"textures", binfile::array({binfile::str(entry)})},
                                              {"widgetTree", widgetNode("Layout", {})}});
    };
    // A sheet that cannot be found does not fail the load: the widget is still built, just without
    // the frame.
    ASSERT_NE(nullptr, binary("ui/prefixed.gsb", withSheet("ui.plist")));
    EXPECT_EQ(nullptr, ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("hero_0.png"))
        << "no folder prefix in binary files";
    ASSERT_NE(nullptr, binary("ui/written.gsb", withSheet(sheet)));
    EXPECT_NE(nullptr, ge::SpriteFrameCache::getInstance()->getSpriteFrameByName("hero_0.png"));
}

TEST_F(GUIReaderTest, childrenUnderWidgetsThatAreNoLayoutMoveByTheAnchor) {
    // One child is placed by percent and one by plain coordinates, since the two take different
    // paths when the parent's anchor is added.
    const char* children = R"([
        {"classname": "Button", "options": {"name": "percent", "positionType": 1, "positionPercentX": 0.1,
                                             "positionPercentY": 0.2}},
        {"classname": "Button", "options": {"name": "absolute", "x": 5, "y": 6}}])";
    // The two files differ in the parent's class name alone; size, anchor and children are the
    // same, so a different position can come just from the kind of parent.
    auto parent = [&](const char* className) {
        return std::string(R"({"version": "0.3.0.0", "widgetTree": {"classname": ")") + className +
               R"(", "options": {"ignoreSize": false, "width": 100, "height": 40, "anchorPointX": 0.5,
               "anchorPointY": 0.5}, "children": )" + children + "}}";
    };
    ge::ui::Widget* button = json("button.json", parent("Button"));
    ASSERT_NE(nullptr, button);
    auto* percent = dynamic_cast<ge::ui::Widget*>(button->getChildByName("percent"));
    auto* absolute = dynamic_cast<ge::ui::Widget*>(button->getChildByName("absolute"));
    ASSERT_NE(nullptr, percent);
    ASSERT_NE(nullptr, absolute);
    // The anchor is added as a fraction: 0.1 + 0.5 = 0.6 and 0.2 + 0.5 = 0.7.
    EXPECT_NEAR(0.6f, percent->getPositionPercent().x, 1e-5);
    EXPECT_NEAR(0.7f, percent->getPositionPercent().y, 1e-5);
    // Here the anchor is first scaled by the parent's size: 5 + 0.5 * 100 = 55 and 6 + 0.5 * 40 =
    // 26.
    EXPECT_TRUE(absolute->getPosition().equals(ge::Vec2(55, 26)));

    // A layout's children keep the numbers from the file, 0.1 and (5, 6), although its anchor is
    // also 0.5.
    ge::ui::Widget* layout = json("layout.json", parent("Layout"));
    ASSERT_NE(nullptr, layout);
    auto* kept = dynamic_cast<ge::ui::Widget*>(layout->getChildByName("percent"));
    ASSERT_NE(nullptr, kept);
    EXPECT_NEAR(0.1f, kept->getPositionPercent().x, 1e-5);
    EXPECT_TRUE(layout->getChildByName("absolute")->getPosition().equals(ge::Vec2(5, 6)));
}

// A page view takes layouts as pages, while a list view takes other widgets such as a button too.
// A child that does not fit or cannot be built is left out, and the rest of the file still loads.
TEST_F(GUIReaderTest, pageAndListViewsKeepOnlyTheirKindOfChildren) {
    ge::ui::Widget* pages = json("pages.json", R"({"version": "0.3.0.0", "widgetTree": {"classname": "PageView",
        "options": {}, "children": [{"classname": "Button", "options": {"name": "b"}},
                                    {"classname": "Panel", "options": {"name": "p"}},
                                    {"classname": "NoSuchWidget", "options": {}}]}})");
    auto* view = dynamic_cast<ge::ui::PageView*>(pages);
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1u, view->getPages().size());
    EXPECT_EQ("p", view->getPages().at(0)->getName());

    // The second child has an empty class name, which builds nothing, so one item is left.
    ge::ui::Widget* list = binary("list.gsb", binfile::object("UIDocument", {
        {"version", binfile::str("0.2.5.0")},
        {"widgetTree", widgetNode("ListView", {}, {widgetNode("Button", {{"name", binfile::str("item")}}),
                                                   widgetNode("", {})})}}));
    auto* items = dynamic_cast<ge::ui::ListView*>(list);
    ASSERT_NE(nullptr, items);
    ASSERT_EQ(1u, items->getItems().size());
    EXPECT_EQ("item", items->getItems().at(0)->getName());

    // The binary path applies the same filter: of a text button and a panel, a single page
    // remains.
    ge::ui::Widget* binaryPages = binary("pages.gsb", binfile::object("UIDocument", {
        {"version", binfile::str("0.2.5.0")},
        {"widgetTree", widgetNode("PageView", {}, {widgetNode("TextButton", {}), widgetNode("Panel", {})})}}));
    auto* binaryView = dynamic_cast<ge::ui::PageView*>(binaryPages);
    ASSERT_NE(nullptr, binaryView);
    EXPECT_EQ(1u, binaryView->getPages().size());
}

TEST_F(GUIReaderTest, customWidgetsGetTheirBaseReaderAndTheirParser) {
    // Registers the class under the name the file uses. Being static, it is built once and lasts
    // until the program ends, even if the test is repeated in one run.
    static ge::ObjectFactory::TypeInfo custom("TestCustomButton", &CustomButton::createInstance);
    CustomParser parser;
    // The callback is kept with the object it is called on, under the class name. The cast turns a
    // member of CustomParser into a member of its base, so the object passed beside it must really
    // be a CustomParser.
    GUIReader::getInstance()->registerCustomWidgetParser(
        "TestCustomButton", &parser, static_cast<GUIReader::CustomParseCallback>(&CustomParser::parse));
    // "customProperty" holds JSON inside a string, hence the escaped quotes. The reader parses
    // that text and hands over the result, so the parser sees an object with speed 3. The second
    // child has no such property and its parser is called all the same.
    ge::ui::Widget* root = json("custom.json", R"({"version": "0.3.0.0", "widgetTree": {"classname": "Panel",
        "options": {}, "children": [
            {"classname": "TestCustomButton", "options": {"name": "fast", "customProperty": "{\"speed\": 3}"}},
            {"classname": "TestCustomButton", "options": {"name": "plain"}}]}})");
    ASSERT_NE(nullptr, root);
    EXPECT_NE(nullptr, dynamic_cast<CustomButton*>(root->getChildByName("fast")));
    // The order matters: children are parsed as they stand in the file. The extra parentheses keep
    // the macro from splitting the list at its commas.
    EXPECT_EQ((std::vector<std::string>{"TestCustomButton fast 3", "TestCustomButton plain none"}), parser.seen);
    // The parser lives on the stack, so the reader that was given its address goes first. TearDown
    // destroys the instance again, which therefore has to work when there is none.
    GUIReader::destroyInstance();
}

TEST_F(GUIReaderTest, actionsGoToTheHookWithTheRoot) {
    ge::ui::Widget* root = json("anim.json", R"({"widgetTree": {"classname": "Panel", "options": {}},
        "animation": {"actionlist": []}})");
    ASSERT_NE(nullptr, root);
    // The animation stands before the tree, yet the hook must get the finished root, so it can be
    // called only after the tree is built. The version stands last and still picks the reader,
    // unlike a design size, which must come before the tree.
    ge::ui::Widget* binaryRoot = binary("anim.gsb", binfile::object("UIDocument", {
        {"animation", binfile::object("Animation", {{"actionlist", binfile::array({})}})},
        {"widgetTree", widgetNode("Layout", {})},
        {"version", binfile::str("0.2.5.0")}}));
    ASSERT_NE(nullptr, binaryRoot);
    ASSERT_EQ(2u, actions.calls.size());
    EXPECT_EQ("json " + (dir / "anim.json") + " list", actions.calls[0]);
    EXPECT_EQ("binary " + (dir / "anim.gsb") + " 1", actions.calls[1]);
    EXPECT_EQ(binaryRoot, actions.lastRoot);

    // By default the legacy UI action manager takes them.
    GUIReader::getInstance()->setActionsLoader(nullptr);
    // The action finds its widget by number: "ActionTag" 5 in the node list matches "actiontag" 5
    // in the root's options.
    std::string file = put("anim2.json", R"({"widgetTree": {"classname": "Panel", "options": {"actiontag": 5}},
        "animation": {"actionlist": [{"name": "wave", "actionnodelist": [{"ActionTag": 5, "actionframelist": [
            {"frameid": 0, "positionx": 1, "positiony": 2}]}]}]}})");
    ASSERT_NE(nullptr, GUIReader::getInstance()->widgetFromJsonFile(file));
    // Still the two earlier calls, so the recorder was really replaced.
    EXPECT_EQ(2u, actions.calls.size());
    // Actions are filed under the path given to the reader, so the lookup needs that same path,
    // not the bare file name.
    EXPECT_NE(nullptr, studio::ActionManagerEx::getInstance()->getActionByName(file, "wave"));
}

TEST_F(GUIReaderTest, badFilesGiveNoWidget) {
    // In order: no text, a cut-off object, a root that is no object, a tree that is no object, and
    // a class name nobody knows.
    const char* texts[] = {"", "{", "[1, 2]", R"({"widgetTree": 5})", R"({"widgetTree": {"classname": "Unknown"}})"};
    for (const char* text : texts) EXPECT_EQ(nullptr, json("bad.json", text)) << text;
    EXPECT_EQ(nullptr, GUIReader::getInstance()->widgetFromJsonFile(dir / "missing.json"));

    // Nested far deeper than any editor file: cut off, not a stack overflow.
    std::string deep = R"({"widgetTree": )";
    // Every round opens an array and an object, so the JSON nests about 10000 deep, and both the
    // parsing and the building of widgets have to cope with it.
    for (int i = 0; i < 5000; ++i) deep += R"({"classname": "Panel", "children": [)";
    for (int i = 0; i < 5000; ++i) deep += "]}";
    deep += "}";
    ge::ui::Widget* cut = json("deep.json", deep);
    // The levels past the limit are dropped, but the root is still returned.
    ASSERT_NE(nullptr, cut);

    auto tree = binfile::object("UIDocument", {{"version", binfile::str("0.2.5.0")},
                                               {"widgetTree", widgetNode("Layout", {})}});
    binfile::File damaged = binfile::write(tree);
    // Overwrites four bytes at offset 84 with 1073741824, far more than the size of this small
    // file. The offset depends on the exact bytes written for this tree, so a change to the tree
    // or the writer can move it.
    binfile::patchU32(damaged, 84, 1u << 30);
    EXPECT_EQ(nullptr, GUIReader::getInstance()->widgetFromBinaryFile(put("damaged.gsb", damaged.bytes)));
    EXPECT_EQ(nullptr, GUIReader::getInstance()->widgetFromBinaryFile(put("empty.gsb", "")));
    // Below 250 a binary file gives nothing, even with a class name the newer reader knows; a JSON
    // file could still go to the older reader. A missing version ends the same way.
    EXPECT_EQ(nullptr, binary("old.gsb", binfile::object("UIDocument", {{"version", binfile::str("0.2.4.9")},
                                                                       {"widgetTree", widgetNode("Layout", {})}})));
    EXPECT_EQ(nullptr, binary("unversioned.gsb",
                              binfile::object("UIDocument", {{"widgetTree", widgetNode("Layout", {})}})));
    EXPECT_EQ(nullptr, binary("scalar.gsb", binfile::str("0.2.5.0")));
    // The undamaged tree loads, so the patch alone made the first one fail, and the failures in
    // between left the reader usable.
    EXPECT_NE(nullptr, GUIReader::getInstance()->widgetFromBinaryFile(put("sound.gsb", binfile::write(tree).bytes)));
}

} // namespace guireader_test
