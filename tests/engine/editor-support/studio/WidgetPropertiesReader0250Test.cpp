// The property reader of legacy UI files older than 0.2.5.0: its class table, clipping left to
// scroll views, cell sizes at the content scale, panels' zero colour defaults, merged textures
// as sprite frames, and the defaults of names, fonts and title colours.
#include <gtest/gtest.h>

#include <string>

#include "2d/sprites/SpriteFrameCache.h"
#include "base/Director.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/WidgetReaderFixtures.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/WidgetPropertiesReader0250.h"
#include "ui/UIButton.h"
#include "ui/UIImageView.h"
#include "ui/UIScrollView.h"
#include "ui/UIText.h"
#include "ui/UITextAtlas.h"
#include "ui/UITextField.h"

// Each test gives JSON text to build, which parses it, points the reader at the fixture's folder
// and returns the widget made from the root object. The document and reader are members, so both
// outlive the call; a second build replaces the document but reuses the reader, which must
// therefore cope with several files in a row.
class WidgetPropertiesReader0250Test : public StudioTest {
protected:
    // The scale factor lives in the shared director, so the 2.0 set by the atlas test would
    // otherwise halve the cell sizes read by later tests in the same process.
    void TearDown() override {
        ge::Director::getInstance()->setContentScaleFactor(1.0f);
        StudioTest::TearDown();
    }
    // Returns null when the root has no class name or one outside the table, so callers that go on
    // to use the widget assert on it first. A parse error is reported by the JSON helper but does
    // not stop the build.
    ge::ui::Widget* build(const std::string& text) {
        document = carriers::json(text.c_str());
        reader.setFilePrefix(dir.path());
        return reader.widgetFromJsonNode(document);
    }
    rapidjson::Document document;
    studio::WidgetPropertiesReader0250 reader;
};

TEST_F(WidgetPropertiesReader0250Test, classTableAndCommonDefaults) {
    struct Case {
        const char* className;
        const char* description;  // of the widget made, empty for none
    };
    // "Panel" is the file's word for a layout, while "Layout" itself makes nothing, so the table
    // goes by the old names and not by the widgets' own descriptions.
    const Case cases[] = {
        {"Label", "Label"},           {"TextArea", "Label"},       {"Button", "Button"},
        {"TextButton", "Button"},     {"ScrollView", "ScrollView"}, {"DragPanel", "ScrollView"},
        {"Panel", "Layout"},          {"LabelAtlas", "TextAtlas"}, {"Layout", ""},
        {"ListView", ""},             {"", ""},
    };
    for (const Case& c : cases) {
        ge::ui::Widget* widget = build(std::string(R"({"classname": ")") + c.className + R"(", "options": {}})");
        // A null widget is turned into an empty string, so rows that expect no widget go through
        // the same comparison as the rest.
        EXPECT_EQ(c.description, widget ? widget->getDescription() : "") << c.className;
    }
    EXPECT_EQ(nullptr, build(R"({"options": {}})"));

    auto* label = dynamic_cast<ge::ui::Text*>(build(R"({"classname": "Label", "options": {"text": "t"}})"));
    ASSERT_NE(nullptr, label);
    // Compared with a new text rather than a fixed number: without a font size key the widget must
    // keep the size it was made with.
    EXPECT_EQ(ge::ui::Text::create()->getFontSize(), label->getFontSize());
    EXPECT_EQ("default", label->getName());
    // The empty "children" inside the options is a decoy: the child widgets come from the list
    // beside "options", or the count below would not grow.
    auto* button = dynamic_cast<ge::ui::Button*>(build(R"({"classname": "TextButton",
        "options": {"textColorG": 7, "name": "ok", "children": []},
        "children": [{"classname": "Label"}, {"classname": "Unknown"}, {"classname": "TextField"}]})"));
    ASSERT_NE(nullptr, button);
    // A missing title channel counts as 255, so giving only green as 7 leaves red full.
    EXPECT_EQ(255, button->getTitleColor().r);
    EXPECT_EQ(7, button->getTitleColor().g);
    EXPECT_EQ("ok", button->getName());
    // A button may hold children of its own, so a new button's count is subtracted. Of the three
    // entries "Unknown" makes nothing, which leaves 2.
    EXPECT_EQ(2, button->getChildrenCount() - ge::ui::Button::create()->getChildrenCount())
        << "children outside the table are skipped";
}

TEST_F(WidgetPropertiesReader0250Test, clippingIsForPanelsOnly) {
    struct Case {
        const char* className;
        bool clipped;
    };
    for (const Case& c : {Case{"Panel", true}, Case{"ScrollView", false}, Case{"DragPanel", false}}) {
        auto* layout = dynamic_cast<ge::ui::Layout*>(
            build(std::string(R"({"classname": ")") + c.className + R"(", "options": {"clipAble": true}})"));
        ASSERT_NE(nullptr, layout) << c.className;
        // A scroll view is also a layout, so the cast to layout succeeds for each row and the
        // second cast picks a new widget of the matching kind to compare with.
        ge::ui::Layout* fresh = dynamic_cast<ge::ui::ScrollView*>(layout) ? ge::ui::ScrollView::create()
                                                                           : ge::ui::Layout::create();
        // A panel must take the key's true; the scroll views must stay as a new scroll view is,
        // whatever that default may be.
        EXPECT_EQ(c.clipped ? true : fresh->isClippingEnabled(), layout->isClippingEnabled()) << c.className;
    }
    auto* scroll = dynamic_cast<ge::ui::ScrollView*>(build(R"({"classname": "ScrollView", "options": {
        "width": 10, "height": 10, "innerWidth": 50, "innerHeight": 60, "direction": 2.7, "bounceEnable": true}})"));
    ASSERT_NE(nullptr, scroll);
    EXPECT_TRUE(scroll->getInnerContainerSize().equals(ge::Size(50, 60)));
    // The file gives 2.7, so a number with a fraction must still select a direction.
    EXPECT_EQ(ge::ui::ScrollView::Direction::HORIZONTAL, scroll->getDirection());
    EXPECT_TRUE(scroll->isBounceEnabled());
}

TEST_F(WidgetPropertiesReader0250Test, panelColourKeysDefaultToZero) {
    auto* panel = dynamic_cast<ge::ui::Layout*>(build(R"({"classname": "Panel", "options": {"colorType": 2}})"));
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(ge::ui::Layout::BackGroundColorType::GRADIENT, panel->getBackGroundColorType());
    for (const ge::Color3B& c :
         {panel->getBackGroundColor(), panel->getBackGroundStartColor(), panel->getBackGroundEndColor()}) {
        // The channels are bytes widened to int before they are added, so the sum cannot wrap
        // round and is 0 only when each channel is 0.
        EXPECT_EQ(0, c.r + c.g + c.b);
    }
    // Opacity follows the same zero default, so a panel that gives a colour type but no colour
    // keys has a fully transparent background colour.
    EXPECT_EQ(0, panel->getBackGroundColorOpacity());
    EXPECT_EQ(ge::Vec2(0, 0), panel->getBackGroundColorVector());
}

TEST_F(WidgetPropertiesReader0250Test, labelAtlasCellsAtTheContentScaleAndIncompleteKeys) {
    getest::Bytes png = getest::makeRgbaPng(80, 8, getest::Bytes(80 * 8 * 4, 255));
    put("map.png", std::string(png.begin(), png.end()));
    // Set before the build because the cell sizes are divided while the options are read: 24 / 2
    // gives 12.
    ge::Director::getInstance()->setContentScaleFactor(2.0f);
    auto* atlas = dynamic_cast<ge::ui::TextAtlas*>(build(R"({"classname": "LabelAtlas", "options": {
        "stringValue": "12", "charMapFile": "map.png", "itemWidth": 24, "itemHeight": 17, "startCharMap": "0"}})"));
    ASSERT_NE(nullptr, atlas);
    EXPECT_EQ(12, atlas->getItemWidth());
    EXPECT_EQ(8, atlas->getItemHeight()) << "17 / 2 cut toward zero";
    EXPECT_EQ(dir / "map.png", atlas->getCharMapFile());

    // The same options without the first character. The atlas keys are applied together or not at
    // all, so even the file and width that are present stay unset.
    auto* partial = dynamic_cast<ge::ui::TextAtlas*>(build(R"({"classname": "LabelAtlas", "options": {
        "stringValue": "12", "charMapFile": "map.png", "itemWidth": 24, "itemHeight": 17}})"));
    ASSERT_NE(nullptr, partial);
    EXPECT_EQ("", partial->getCharMapFile()) << "no startCharMap: left as made";
    EXPECT_EQ(0, partial->getItemWidth());
}

TEST_F(WidgetPropertiesReader0250Test, mergedTexturesAreSpriteFramesAndOthersFilesUnderTheFolder) {
    getest::Bytes png = getest::makeRgbaPng(4, 2, getest::Bytes(4 * 2 * 4, 200));
    put("sheet.png", std::string(png.begin(), png.end()));
    put("file.png", std::string(png.begin(), png.end()));
    // The sheet is 4 by 2 and its one frame covers the right half, 2 by 2 from x = 2. The frame
    // must be in the shared cache before the first row looks it up by name.
    ge::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(put("sheet.plist", R"(<?xml version="1.0"?>
<plist version="1.0"><dict><key>frames</key><dict><key>hero_0.png</key><dict>
<key>frame</key><string>{{2,0},{2,2}}</string><key>offset</key><string>{0,0}</string>
<key>rotated</key><false/><key>sourceSize</key><string>{2,2}</string></dict></dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string>
</dict></dict></plist>)"));
    struct Case {
        const char* options;
        std::string file;
        ge::Size size;
    };
    // The sizes show which route was taken: 2 by 2 is the frame, 4 by 2 a whole image. A frame
    // name stays as written, while a plain file gets the folder in front; with no file name
    // nothing is loaded.
    const Case cases[] = {
        {R"({"fileName": "hero_0.png", "useMergedTexture": true})", "hero_0.png", ge::Size(2, 2)},
        {R"({"fileName": "file.png"})", dir / "file.png", ge::Size(4, 2)},
        {R"({"useMergedTexture": false})", "", ge::Size(0, 0)},
    };
    for (const Case& c : cases) {
        auto* image = dynamic_cast<ge::ui::ImageView*>(
            build(std::string(R"({"classname": "ImageView", "options": )") + c.options + "}"));
        ASSERT_NE(nullptr, image) << c.options;
        EXPECT_EQ(c.file, image->getTextureFile()) << c.options;
        EXPECT_TRUE(image->getContentSize().equals(c.size)) << c.options;
    }
}

TEST_F(WidgetPropertiesReader0250Test, textFieldKeysReadOnlyWhenPresent) {
    auto* field = dynamic_cast<ge::ui::TextField*>(build(R"({"classname": "TextField", "options": {
        "text": "abc", "maxLengthEnable": true, "maxLength": 2, "touchSizeWidth": 9,
        "passwordEnable": true, "passwordStyleText": "#"}})"));
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(2, field->getMaxLength());
    EXPECT_TRUE(field->isPasswordEnabled());
    EXPECT_STREQ("#", field->getPasswordStyleText());
    // Only the width is given, so the touch size must equal a new field's and not become 9 by 0.
    EXPECT_TRUE(field->getTouchSize().equals(ge::ui::TextField::create()->getTouchSize())) << "needs both keys";
    EXPECT_EQ(ge::ui::TextField::create()->getPlaceHolder(), field->getPlaceHolder());
}
