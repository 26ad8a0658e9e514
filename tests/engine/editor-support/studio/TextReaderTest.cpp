// The text reader: default string, font files next to the document, whole-number text areas,
// area calls only for a real area, the custom size of the node file, and alignment names.
#include <gtest/gtest.h>

#include <string>

#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/WidgetReaderFixtures.h"
#include "studio/NodeFileConverter.h"
#include "studio/TextReader.h"
#include "ui/UIText.h"

using carriers::BinaryOptions;
using carriers::text;
using studio::TextReader;

namespace {

using carriers::kFontFile;

// Each test drives one reader entry point with small made-up options and compares the widget or
// record that comes out. JSON and binary options go straight onto a Text, with a folder that file
// names are resolved against. XML takes two steps in the engine, so here it is checked only as far
// as the record it writes. The second step, from record to Text, starts from a TextTable, whose
// fields a test changes before finish builds the record and apply hands it to the reader. The
// record is read in place from the builder's memory, so the builder has to outlive it.
struct TextTable {
    std::string fontFile, fontName = "Arial", label = "hello";
    int areaWidth = 0, areaHeight = 0;
    bool customSize = false;
    studio::SizeStruct size{0, 0};

    // The widget options, font resource and strings are finished before the record, because
    // FlatBuffers cannot build a child while its parent table is open; the record only stores
    // their offsets.
    const studio::TextOptionsRecord* finish(flatbuffers::FlatBufferBuilder& fbb) const {
        gsb::NodeOptions o;
        // The size travels in the shared widget options but the customSize switch in the text
        // record, so a table can carry a size that the reader has to leave alone.
        o.size = size;
        auto widget = gsb::nodeOptions(fbb, o);
        auto font = gsb::resource(fbb, fontFile);
        auto name = fbb.CreateString(fontName), string = fbb.CreateString(label);
        return carriers::finishTable(
            fbb, studio::CreateTextOptionsRecord(fbb, widget, font, name, 12, string, areaWidth, areaHeight, 0, 0,
                                                 false, customSize));
    }
};

void apply(ge::ui::Text* text, const studio::TextOptionsRecord* options) {
    TextReader::getInstance()->applyFlatBuffersOptions(text, studio::asTable(options));
}

} // namespace

using TextReaderTest = StudioTest;

TEST_F(TextReaderTest, oldCarriersTakeAFontFileNextToTheDocument) {
    // A copy of the real font under a short relative name lets the path lookup succeed against the
    // temporary folder.
    put("f.ttf", ge_test::readFile(kFontFile));
    struct Case {
        const char* options;
        std::string string;
        std::string font;
    };
    // A missing text gives the default while an explicit empty one stays empty. "f.ttf" exists in
    // the folder and comes back as a full path; "Arial" does not and is passed on as a plain font
    // name.
    const Case cases[] = {
        {R"({})", "Text Label", ""},
        {R"({"text": "", "fontName": "f.ttf"})", "", dir / "f.ttf"},
        {R"({"text": "hi", "fontName": "Arial"})", "hi", "Arial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        rapidjson::Document doc = carriers::json(c.options);
        ge::ui::Text* json = ge::ui::Text::create();
        TextReader::getInstance()->readJsonProperties(json, doc, dir.path());
        EXPECT_EQ(c.string, json->getString());
        EXPECT_EQ(c.font, json->getFontName());
        // No row names a font size, so 20 is the default in each of them.
        EXPECT_EQ(20, json->getFontSize());
    }
    // Binary options hold their values as text, so "31" also checks the conversion to a number.
    BinaryOptions file({text("fontName", "f.ttf"), text("fontSize", "31"), text("text", "bin")});
    ge::ui::Text* binary = ge::ui::Text::create();
    TextReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), dir.path());
    EXPECT_EQ(dir / "f.ttf", binary->getFontName());
    EXPECT_EQ(31, binary->getFontSize());
    EXPECT_EQ("bin", binary->getString());
}

TEST_F(TextReaderTest, textAreaByCarrier) {
    rapidjson::Document onlyWidth = carriers::json(R"({"areaWidth": 50})");
    ge::ui::Text* json = ge::ui::Text::create();
    TextReader::getInstance()->readJsonProperties(json, onlyWidth, "");
    EXPECT_TRUE(json->getTextAreaSize().equals(ge::Size(0, 0))) << "JSON needs both keys";

    // The height comes before the width here, and both still end up in one area of 50 x 30.
    BinaryOptions file({text("areaHeight", "30"), text("areaWidth", "50"), text("hAlignment", "2")});
    ge::ui::Text* binary = ge::ui::Text::create();
    TextReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), "");
    EXPECT_TRUE(binary->getTextAreaSize().equals(ge::Size(50, 30)));
    EXPECT_EQ(ge::TextHAlignment::RIGHT, binary->getTextHorizontalAlignment());

    // The fraction is cut off, not rounded: 100.7 becomes 100. The attributes left out show the
    // defaults that XML writes into the record.
    carriers::XmlOptions xml;
    const auto* options = xml.write<studio::TextOptionsRecord>(
        TextReader::getInstance(), R"(<AbstractNodeData AreaWidth="100.7" AreaHeight="9"/>)");
    EXPECT_EQ(100, options->areaWidth());
    EXPECT_STREQ("Text Label", options->text()->c_str());
    EXPECT_EQ(20, options->fontSize());

    struct Case {
        int width, height;
        ge::Size area;
    };
    // The widget starts with an area of 5 x 5, so a skipped call is visible. 0 x 0 leaves the 5 x
    // 5 in place, while one side above zero is enough to replace it: 0 x 30 gives (0, 30). JSON,
    // by contrast, goes by the presence of both keys.
    for (const Case& c : {Case{0, 0, ge::Size(5, 5)}, Case{0, 30, ge::Size(0, 30)}, Case{7, 0, ge::Size(7, 0)}}) {
        TextTable table;
        table.areaWidth = c.width;
        table.areaHeight = c.height;
        flatbuffers::FlatBufferBuilder fbb;
        ge::ui::Text* gsb = ge::ui::Text::create();
        gsb->setTextAreaSize(ge::Size(5, 5));
        apply(gsb, table.finish(fbb));
        EXPECT_TRUE(gsb->getTextAreaSize().equals(c.area)) << c.width << " x " << c.height;
    }
}

TEST_F(TextReaderTest, nodeFileCustomSizeAndFontFile) {
    // The table still has its default fontName "Arial", so font file and font name compete here.
    TextTable custom;
    custom.customSize = true;
    custom.size = {200, 50};
    custom.fontFile = kFontFile;
    flatbuffers::FlatBufferBuilder fbb;
    ge::ui::Text* sized = ge::ui::Text::create();
    apply(sized, custom.finish(fbb));
    EXPECT_FALSE(sized->isIgnoreContentAdaptWithSize());
    EXPECT_FALSE(sized->isUnifySizeEnabled());
    EXPECT_TRUE(sized->getContentSize().equals(ge::Size(200, 50)));
    EXPECT_EQ(kFontFile, sized->getFontName()) << "the font file wins";
    EXPECT_EQ("hello", sized->getString());

    TextTable fitted;
    fitted.size = {200, 50};
    flatbuffers::FlatBufferBuilder fbb2;
    ge::ui::Text* fits = ge::ui::Text::create();
    // Set to the opposite of the expected result, so the check below can pass only if the reader
    // switches it back. The 200 x 50 in the record must not reach the widget, as customSize stays
    // false.
    fits->ignoreContentAdaptWithSize(false);
    apply(fits, fitted.finish(fbb2));
    EXPECT_TRUE(fits->isIgnoreContentAdaptWithSize());
    EXPECT_FALSE(fits->getContentSize().equals(ge::Size(200, 50)));
    EXPECT_EQ("Arial", fits->getFontName());
}

TEST_F(TextReaderTest, xmlAlignmentNamesAndUnknownOnesKeepTheValue) {
    struct Case {
        const char* attributes;
        int h, v;
    };
    // The numbers are those stored in the record. "center" lacks the HT_ prefix and matches no
    // name, so the horizontal value stays 0.
    const Case cases[] = {
        {R"(HorizontalAlignmentType="HT_Center" VerticalAlignmentType="VT_Bottom")", 1, 2},
        {R"(HorizontalAlignmentType="HT_Right" VerticalAlignmentType="VT_Center")", 2, 1},
        {R"(HorizontalAlignmentType="center" VerticalAlignmentType="VT_Top")", 0, 0},
    };
    // The converter is a singleton that collects textures across reads. Emptying it first makes
    // the last check of this test speak for these three elements only.
    studio::NodeFileConverter::getInstance()->clearTextures();
    for (const Case& c : cases) {
        carriers::XmlOptions xml;
        // The font resource claims to be a sprite-sheet image with a plist. The reader must still
        // store type 0 and must not add the sheet to the converter's texture list.
        std::string element = std::string("<AbstractNodeData ") + c.attributes +
                              R"( TouchScaleChangeAble="True" IsCustomSize="True" FontName="Sans" LabelText="">)" +
                              R"(<FontResource Path="x.ttf" Type="PlistSubImage" Plist="p"/></AbstractNodeData>)";
        const auto* options = xml.write<studio::TextOptionsRecord>(TextReader::getInstance(), element.c_str());
        EXPECT_EQ(c.h, options->hAlignment()) << c.attributes;
        EXPECT_EQ(c.v, options->vAlignment()) << c.attributes;
        EXPECT_TRUE(options->touchScaleEnable());
        EXPECT_TRUE(options->isCustomSize());
        EXPECT_STREQ("Sans", options->fontName()->c_str());
        EXPECT_STREQ("", options->text()->c_str());
        EXPECT_STREQ("x.ttf", options->fontResource()->path()->c_str());
        EXPECT_EQ(0, options->fontResource()->resourceType()) << "a font file is always a plain file";
    }
    EXPECT_TRUE(studio::NodeFileConverter::getInstance()->getTextures().empty());
}
