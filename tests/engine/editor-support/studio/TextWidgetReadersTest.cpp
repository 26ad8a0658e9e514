// The text atlas, bitmap-font text and text field readers: defaults of each carrier, maps and
// fonts from sprite sheets never loaded, whole-number cells from 1.x text, touch areas, length
// and password switches, and the node file's font file and content size. Real files: a
// character map PNG, a bitmap font and a TrueType font.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/WidgetReaderFixtures.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/TextAtlasReader.h"
#include "studio/TextBMFontReader.h"
#include "studio/TextFieldReader.h"
#include "ui/UITextAtlas.h"
#include "ui/UITextBMFont.h"
#include "ui/UITextField.h"

using carriers::BinaryOptions;
using carriers::text;

namespace {

using carriers::kFontFile;

} // namespace

// The fixture writes small real images and fonts into the temporary folder, and the tests let the
// three readers load them into newly created widgets. JSON and binary options name files relative
// to that folder, which is passed along with them. XML yields only a record, so its defaults are
// checked there, and a second record built by hand is applied to a widget to cover the rest of
// that path. Many widgets get marker values before the read, which tells a value the reader set
// from one it left alone.
class TextWidgetReadersTest : public StudioTest {
protected:
    // Ten 8 x 8 cells in a row.
    void putCharMap(const std::string& name) {
        // 80 x 8 pixels with four bytes each make 2560 bytes, all 255, which is opaque white.
        const getest::Bytes png = getest::makeRgbaPng(80, 8, getest::Bytes(80 * 8 * 4, 255));
        put(name, std::string(png.begin(), png.end()));
    }
    // The letters a to c, 8 wide, on an image next to the font.
    std::string putFont(const std::string& name) {
        // The three glyphs take 24 of the 32 pixels in width. The image size has to agree with
        // scaleW and scaleH in the font text below.
        const getest::Bytes png = getest::makeRgbaPng(32, 32, getest::Bytes(32 * 32 * 4, 255));
        put(name + ".png", std::string(png.begin(), png.end()));
        // The page line names the image without a folder, so it is looked up beside the font;
        // putFont("f.fnt") therefore writes "f.fnt.png" and "f.fnt" into the same place. The chars
        // count must match the number of lines the loop adds.
        std::string fnt = "info face=\"t\" size=8\ncommon lineHeight=10 base=8 scaleW=32 scaleH=32 pages=1\n"
                          "page id=0 file=\"" + name + ".png\"\nchars count=3\n";
        // 'a' + i is an int, so to_string writes the character codes 97, 98 and 99, at x 0, 8 and
        // 16.
        for (int i = 0; i < 3; ++i)
            fnt += "char id=" + std::to_string('a' + i) + " x=" + std::to_string(i * 8) +
                   " y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n";
        return put(name, fnt);
    }
};

TEST_F(TextWidgetReadersTest, textAtlasOldJsonDefaultsAndSpriteSheetMaps) {
    putCharMap("digits.png");
    // Without a resourceType the path counts as a plain file. The string and the 24 x 32 cell
    // checked below are the defaults for absent keys.
    rapidjson::Document bare = carriers::json(R"({"charMapFileData": {"path": "digits.png"}})");
    ge::ui::TextAtlas* atlas = ge::ui::TextAtlas::create();
    studio::TextAtlasReader::getInstance()->readJsonProperties(atlas, bare, dir.path());
    EXPECT_EQ("12345678", atlas->getString());
    EXPECT_EQ(dir / "digits.png", atlas->getCharMapFile());
    EXPECT_EQ(24, atlas->getItemWidth());
    EXPECT_EQ(32, atlas->getItemHeight());

    // In JSON the string is applied together with the map, so even the given "9" does not arrive.
    // Binary options without a map, in the next test, do set their string.
    rapidjson::Document sheet = carriers::json(
        R"({"stringValue": "9", "charMapFileData": {"path": "digits.png", "resourceType": 1}})");
    ge::ui::TextAtlas* untouched = ge::ui::TextAtlas::create();
    studio::TextAtlasReader::getInstance()->readJsonProperties(untouched, sheet, dir.path());
    EXPECT_EQ("", untouched->getString()) << "no setProperty for a sprite-sheet map";
    EXPECT_EQ("", untouched->getCharMapFile());
}

TEST_F(TextWidgetReadersTest, textAtlasBinaryAndXml) {
    putCharMap("digits.png");
    // The width "12.9" is cut to 12, and the missing height falls back to 32.
    BinaryOptions file({text("itemWidth", "12.9"), text("stringValue", "0123"), text("startCharMap", "0"),
                        carriers::resource("charMapFileData", "digits.png", "0")});
    ge::ui::TextAtlas* atlas = ge::ui::TextAtlas::create();
    studio::TextAtlasReader::getInstance()->readBinaryProperties(atlas, &file.loader, file.options(), dir.path());
    EXPECT_EQ(12, atlas->getItemWidth());
    EXPECT_EQ(32, atlas->getItemHeight());
    EXPECT_EQ("0123", atlas->getString());
    EXPECT_EQ("0", atlas->getStartCharMap());
    EXPECT_EQ(dir / "digits.png", atlas->getCharMapFile());

    BinaryOptions noMap({text("stringValue", "7")});
    ge::ui::TextAtlas* mapless = ge::ui::TextAtlas::create();
    studio::TextAtlasReader::getInstance()->readBinaryProperties(mapless, &noMap.loader, noMap.options(), "");
    EXPECT_EQ("7", mapless->getString()) << "set, with an empty map";
    EXPECT_EQ("", mapless->getCharMapFile());
    EXPECT_EQ(24, mapless->getItemWidth());

    // The defaults differ from the other carriers: the string is "0123456789" and a missing cell
    // height is stored as 0, not 32. The plist name is kept although the resource type stays 0.
    carriers::XmlOptions xml;
    const auto* options = xml.write<studio::TextAtlasOptionsRecord>(
        studio::TextAtlasReader::getInstance(),
        R"(<AbstractNodeData CharWidth="8" StartChar="0"><LabelAtlasFileImage_CNB Path="d.png" Type="PlistSubImage"
             Plist="s.plist"/></AbstractNodeData>)");
    EXPECT_STREQ("0123456789", options->stringValue()->c_str());
    EXPECT_EQ(8, options->itemWidth());
    EXPECT_EQ(0, options->itemHeight());
    EXPECT_EQ(0, options->charMapFileData()->resourceType()) << "the image's Type is not read";
    EXPECT_STREQ("s.plist", options->charMapFileData()->plistFile()->c_str());

    flatbuffers::FlatBufferBuilder fbb;
    auto widget = gsb::nodeOptions(fbb, gsb::NodeOptions());
    // Applying a record takes no folder argument, so the resource has to hold the full path.
    auto map = gsb::resource(fbb, dir / "digits.png");
    const auto* table = carriers::finishTable(
        fbb, studio::CreateTextAtlasOptionsRecordDirect(fbb, widget, map, "42", "0", 8, 8));
    ge::ui::TextAtlas* applied = ge::ui::TextAtlas::create();
    studio::TextAtlasReader::getInstance()->applyFlatBuffersOptions(applied, studio::asTable(table));
    EXPECT_EQ("42", applied->getString());
    EXPECT_EQ(8, applied->getItemHeight());
    // Two characters in cells of 8 x 8 give 16 x 8.
    EXPECT_TRUE(applied->getContentSize().equals(ge::Size(16, 8)));
}

TEST_F(TextWidgetReadersTest, bitmapFontTextLoadsPlainFontFilesOnly) {
    putFont("f.fnt");
    rapidjson::Document doc = carriers::json(R"({"fileNameData": {"path": "f.fnt"}})");
    ge::ui::TextBMFont* json = ge::ui::TextBMFont::create();
    studio::TextBMFontReader::getInstance()->readJsonProperties(json, doc, dir.path());
    EXPECT_EQ(dir / "f.fnt", json->getFntFile());
    EXPECT_EQ("Text Label", json->getString());

    // Resource type 1 stops only the font file from being loaded; the text is set all the same,
    // unlike the text atlas read from JSON.
    BinaryOptions sheet({carriers::resource("fileNameData", "f.fnt", "1"), text("text", "abc")});
    ge::ui::TextBMFont* binary = ge::ui::TextBMFont::create();
    studio::TextBMFontReader::getInstance()->readBinaryProperties(binary, &sheet.loader, sheet.options(), dir.path());
    EXPECT_EQ("", binary->getFntFile());
    EXPECT_EQ("abc", binary->getString());

    carriers::XmlOptions xml;
    const auto* options = xml.write<studio::TextBMFontOptionsRecord>(
        studio::TextBMFontReader::getInstance(),
        R"(<AbstractNodeData><LabelBMFontFile_CNB Path="f.fnt" Plist=""/></AbstractNodeData>)");
    // XML has its own default text, different from the "Text Label" that JSON gives above.
    EXPECT_STREQ("Fnt Text Label", options->text()->c_str());
    EXPECT_STREQ("f.fnt", options->fileNameData()->path()->c_str());

    flatbuffers::FlatBufferBuilder fbb;
    auto widget = gsb::nodeOptions(fbb, gsb::NodeOptions());
    auto font = gsb::resource(fbb, dir / "f.fnt");
    const auto* table =
        carriers::finishTable(fbb, studio::CreateTextBMFontOptionsRecordDirect(fbb, widget, font, "abc"));
    ge::ui::TextBMFont* applied = ge::ui::TextBMFont::create();
    studio::TextBMFontReader::getInstance()->applyFlatBuffersOptions(applied, studio::asTable(table));
    EXPECT_EQ(dir / "f.fnt", applied->getFntFile());
    EXPECT_EQ("abc", applied->getString());
    // Each letter advances by 8, so "abc" measures 3 x 8 = 24. A width of 24 therefore also shows
    // that the font was really loaded.
    EXPECT_FLOAT_EQ(24, applied->getContentSize().width) << "three letters of the real font";
}

TEST_F(TextWidgetReadersTest, textFieldOldJson) {
    struct Case {
        const char* options;
        std::string string, placeHolder;
        bool maxLengthEnabled;
        int maxLength;
        ge::Size touch;
    };
    // The second row shows three separate rules. A placeHolder key that is present but null gives
    // the default instead of leaving "keep". A maxLength without its switch is ignored, so 7
    // stays. A touch width without a height changes nothing. In the third row the switch is on but
    // no length is given, and the limit becomes 10.
    const Case cases[] = {
        {R"({})", "Text Tield", "keep", false, 7, ge::Size(10, 20)},
        {R"({"placeHolder": null, "maxLength": 3, "touchSizeWidth": 80})", "Text Tield", "input words here", false,
         7, ge::Size(10, 20)},
        {R"({"text": "t", "placeHolder": "p", "maxLengthEnable": true, "touchSizeWidth": 5, "touchSizeHeight": 6})",
         "t", "p", true, 10, ge::Size(5, 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        rapidjson::Document doc = carriers::json(c.options);
        ge::ui::TextField* field = ge::ui::TextField::create();
        // The marker values "keep", 7 and 10 x 20 are the ones the table expects wherever the
        // reader must not touch the field.
        field->setPlaceHolder("keep");
        field->setMaxLength(7);
        field->setTouchSize(ge::Size(10, 20));
        studio::TextFieldReader::getInstance()->readJsonProperties(field, doc, "");
        EXPECT_EQ(c.string, field->getString());
        EXPECT_EQ(c.placeHolder, field->getPlaceHolder());
        EXPECT_EQ(c.maxLengthEnabled, field->isMaxLengthEnabled());
        EXPECT_EQ(c.maxLength, field->getMaxLength());
        EXPECT_TRUE(field->getTouchSize().equals(c.touch));
        EXPECT_EQ(20, field->getFontSize());
    }
    // Only the switch is given, so the star is the default password character.
    rapidjson::Document password = carriers::json(R"({"passwordEnable": true})");
    ge::ui::TextField* secret = ge::ui::TextField::create();
    studio::TextFieldReader::getInstance()->readJsonProperties(secret, password, "");
    EXPECT_TRUE(secret->isPasswordEnabled());
    EXPECT_STREQ("*", secret->getPasswordStyleText());
}

TEST_F(TextWidgetReadersTest, textFieldBinaryAndXml) {
    BinaryOptions file({text("touchSizeWidth", "80"), text("maxLengthEnable", "1"), text("maxLength", "4"),
                        text("passwordEnable", "1"), text("passwordStyleText", "#"), text("placeHolder", "ph"),
                        text("fontSize", "15")});
    ge::ui::TextField* field = ge::ui::TextField::create();
    // Binary options set each touch side on its own: the width becomes 80 and the height of 20 set
    // here survives. JSON needs both sides.
    field->setTouchSize(ge::Size(10, 20));
    studio::TextFieldReader::getInstance()->readBinaryProperties(field, &file.loader, file.options(), "");
    EXPECT_TRUE(field->getTouchSize().equals(ge::Size(80, 20)));
    EXPECT_TRUE(field->isMaxLengthEnabled());
    EXPECT_EQ(4, field->getMaxLength());
    EXPECT_TRUE(field->isPasswordEnabled());
    EXPECT_STREQ("#", field->getPasswordStyleText());
    EXPECT_EQ("ph", field->getPlaceHolder());
    EXPECT_EQ(15, field->getFontSize());

    // An element without attributes shows what XML stores by default: both switches are off, yet
    // the length 10 and the star are written anyway.
    carriers::XmlOptions xml;
    const auto* options =
        xml.write<studio::TextFieldOptionsRecord>(studio::TextFieldReader::getInstance(), "<AbstractNodeData/>");
    EXPECT_STREQ("Text Field", options->placeHolder()->c_str());
    EXPECT_STREQ("", options->text()->c_str());
    EXPECT_EQ(20, options->fontSize());
    EXPECT_EQ(10, options->maxLength());
    EXPECT_STREQ("*", options->passwordStyleText()->c_str());
    EXPECT_FALSE(options->maxLengthEnable());
    EXPECT_FALSE(options->passwordEnable());
}

TEST_F(TextWidgetReadersTest, textFieldNodeFileFontFileWinsAndSizeIsAlwaysTheWidgets) {
    flatbuffers::FlatBufferBuilder fbb;
    gsb::NodeOptions o;
    // The text field record gets no custom-size switch like the one of the text record, so this
    // size has to be applied unconditionally.
    o.size = {150, 40};
    auto widget = gsb::nodeOptions(fbb, o);
    auto font = gsb::resource(fbb, kFontFile);
    // The record holds both a font file and the name "Sans", and a password character with the
    // password switch off, so the checks can tell which of them takes effect.
    const auto* table = carriers::finishTable(
        fbb, studio::CreateTextFieldOptionsRecordDirect(fbb, widget, font, "Sans", 18, "hello", "type here", false,
                                                        "?", true, 3));
    ge::ui::TextField* field = ge::ui::TextField::create();
    // Starts as the opposite of what is expected, so the reader itself must turn it off for the
    // 150 x 40 to hold.
    field->ignoreContentAdaptWithSize(true);
    studio::TextFieldReader::getInstance()->applyFlatBuffersOptions(field, studio::asTable(table));
    EXPECT_EQ(kFontFile, field->getFontName());
    // "hello" is cut to its first three characters, which needs the limit to act on text that is
    // already set.
    EXPECT_EQ("hel", field->getString()) << "the limit comes after the text";
    EXPECT_EQ("type here", field->getPlaceHolder());
    EXPECT_EQ(18, field->getFontSize());
    EXPECT_TRUE(field->isMaxLengthEnabled());
    EXPECT_EQ(3, field->getMaxLength());
    EXPECT_FALSE(field->isPasswordEnabled());
    EXPECT_FALSE(field->isIgnoreContentAdaptWithSize());
    EXPECT_FALSE(field->isUnifySizeEnabled());
    EXPECT_TRUE(field->getContentSize().equals(ge::Size(150, 40)));
    // The label is reached through the widget's renderer. The assertion ends the test on a failed
    // cast, because the next line uses the pointer.
    auto* label = dynamic_cast<ge::Label*>(field->getVirtualRenderer());
    ASSERT_NE(nullptr, label);
    // With this on, text without spaces can still wrap inside the fixed width.
    EXPECT_TRUE(label->isLineBreakWithoutSpace());
}
