// The button reader in the four carriers: images with their resource types, nine-slice size and
// insets, the title's font size, font file and colour, and the enabled look.
#include <gtest/gtest.h>

#include <string>

#include "2d/labels/Label.h"
#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/WidgetReaderFixtures.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/ButtonReader.h"
#include "studio/NodeFileConverter.h"
#include "ui/UIButton.h"

using carriers::BinaryOptions;
using carriers::text;
using studio::ButtonReader;

namespace {

using carriers::kFontFile;

// A button table as another writer may store it: only the fields given.
struct ButtonTable {
    // `insets` and `scale9Size` are plain FlatBuffers structs, stored inline in the table, while
    // the two strings must become separate objects in the buffer before the table is built.
    std::string fontFile, fontName = "Arial";
    int fontSize = 0;
    bool scale9 = false, display = true, writeFontSize = true;
    studio::SizeStruct scale9Size{0, 0};
    studio::CapInsetsStruct insets{0, 0, 0, 0};

    // The children come first because FlatBuffers does not allow a string or table to be created
    // while another table is open. One empty resource offset serves all three image slots, which
    // is legal since offsets may be shared. The record is read in place from the builder's buffer,
    // so `fbb` has to outlive the returned pointer.
    const studio::ButtonOptionsRecord* finish(flatbuffers::FlatBufferBuilder& fbb) const {
        auto widget = gsb::nodeOptions(fbb, {});
        auto empty = gsb::resource(fbb, ""), font = gsb::resource(fbb, fontFile);
        auto title = fbb.CreateString("go"), name = fbb.CreateString(fontName);
        // Alpha comes first in this struct, so the title colour here is red 1, green 2, blue 3, as
        // the first test checks.
        studio::ColorStruct color(255, 1, 2, 3);
        return carriers::finishTable(
            fbb, studio::CreateButtonOptionsRecord(fbb, widget, empty, empty, empty, font, title, name, fontSize,
                                                   &color, &insets, &scale9Size, scale9, display));
    }
};

// Goes through the same entry point as a loaded node file. The cast yields null if the reader
// makes anything but a button.
ge::ui::Button* build(const studio::ButtonOptionsRecord* options) {
    return dynamic_cast<ge::ui::Button*>(
        ButtonReader::getInstance()->createNodeFromFlatBuffers(studio::asTable(options)));
}

} // namespace

using ButtonReaderTest = StudioTest;

// Two defaults meet here. The XML side fills in 14 when the element names no font size, and the
// table side falls back to 0, so a button's size depends on who wrote the record.
TEST_F(ButtonReaderTest, xmlWritesTheEditorsFontSizeWhereTheTableDefaultIsZero) {
    carriers::XmlOptions xml;
    const auto* options =
        xml.write<studio::ButtonOptionsRecord>(ButtonReader::getInstance(), R"(<AbstractNodeData ButtonText="ok"/>)");
    EXPECT_EQ(14, options->fontSize());
    EXPECT_TRUE(options->displayState());
    // Without a `TextColor` child the XML side still stores a colour, so `textColor()` can be
    // dereferenced.
    EXPECT_EQ(255, options->textColor()->r());
    ge::ui::Button* fromXml = build(options);
    ASSERT_NE(nullptr, fromXml);
    EXPECT_FLOAT_EQ(14, fromXml->getTitleFontSize());
    EXPECT_EQ("ok", fromXml->getTitleText());

    // `finish` passes font size 0, which equals the field's default. FlatBuffers leaves such a
    // scalar out of the table, so reading it gives 0 and the button must not replace that with 14.
    flatbuffers::FlatBufferBuilder fbb;
    ge::ui::Button* other = build(ButtonTable().finish(fbb));
    EXPECT_FLOAT_EQ(0, other->getTitleFontSize()) << "another writer's table without a font size";
    EXPECT_EQ(ge::Color3B(1, 2, 3), other->getTitleColor());
}

TEST_F(ButtonReaderTest, nineSliceSizeComesFromTheSizeElementOnlyWhenEnabled) {
    carriers::XmlOptions on;
    // `Scale9Width` is the width of the cap insets, not of the button; the button's size stands in
    // the `Size` child. The alpha of 9 and the absent blue of the text colour are deliberate
    // probes for the checks below.
    const auto* options = on.write<studio::ButtonOptionsRecord>(ButtonReader::getInstance(), R"(
        <AbstractNodeData Scale9Enable="True" Scale9OriginX="2" Scale9Width="5">
          <Size X="120" Y="40"/>
          <TextColor A="9" R="10" G="20"/>
        </AbstractNodeData>)");
    EXPECT_TRUE(options->scale9Enabled());
    // 120 comes from `Size`, while the 5 of `Scale9Width` ends up in the insets two lines further
    // down.
    EXPECT_EQ(120, options->scale9Size()->width());
    EXPECT_EQ(2, options->capInsets()->x());
    EXPECT_EQ(5, options->capInsets()->width());
    // Alpha is stored as 255 although the element says 9, and a channel that is left out also
    // becomes 255. The title colour is therefore 10, 20, 255.
    EXPECT_EQ(255, options->textColor()->a());
    EXPECT_EQ(255, options->textColor()->b());
    ge::ui::Button* button = build(options);
    EXPECT_TRUE(button->getContentSize().equals(ge::Size(120, 40)));
    // A widget that ignored its custom size would take the size of its content instead of 120 by
    // 40, so this flag has to be off for nine-slice buttons.
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    EXPECT_FALSE(button->isUnifySizeEnabled());
    EXPECT_EQ(ge::Color3B(10, 20, 255), button->getTitleColor());

    // The same `Size` with nine-slice switched off: the record keeps 0 by 0 rather than 120 by 40.
    carriers::XmlOptions off;
    const auto* plain = off.write<studio::ButtonOptionsRecord>(ButtonReader::getInstance(), R"(
        <AbstractNodeData Scale9Enable="False"><Size X="120" Y="40"/></AbstractNodeData>)");
    EXPECT_EQ(0, plain->scale9Size()->width());
    EXPECT_EQ(0, plain->scale9Size()->height());
}

// The first table names both a font file and "Arial", so reading back the file proves which one
// wins. The second names only the font and leaves `display` true, which checks the opposite branch
// of both choices.
TEST_F(ButtonReaderTest, fontFileWinsOverFontNameAndDisplayStateGreysTheButton) {
    ButtonTable withFile;
    withFile.fontFile = kFontFile;
    withFile.display = false;
    flatbuffers::FlatBufferBuilder fbb;
    ge::ui::Button* button = build(withFile.finish(fbb));
    EXPECT_EQ(kFontFile, button->getTitleFontName());
    // One stored flag drives two widget states: `displayState` false makes the button neither
    // bright nor enabled.
    EXPECT_FALSE(button->isBright());
    EXPECT_FALSE(button->isEnabled());

    // A fresh builder is needed because a finished one cannot take another buffer without being
    // cleared, and clearing would invalidate the first record.
    flatbuffers::FlatBufferBuilder fbb2;
    ge::ui::Button* named = build(ButtonTable().finish(fbb2));
    EXPECT_EQ("Arial", named->getTitleFontName());
    EXPECT_TRUE(named->isBright());
    EXPECT_TRUE(named->isEnabled());
}

TEST_F(ButtonReaderTest, imageTypesFromXmlAndTheSheetsTheyList) {
    studio::NodeFileConverter* converter = studio::NodeFileConverter::getInstance();
    struct Case {
        const char* type;
        bool forSimulator;
        int resourceType;
    };
    // Only "MarkedSubImage" is tried with both simulator settings: it is a sheet frame (1)
    // normally and a plain file (0) for the simulator. "PlistSubImage" is a sheet frame here, and
    // the other two types are plain files.
    for (const Case& c : {Case{"Normal", false, 0}, Case{"Default", false, 0}, Case{"MarkedSubImage", false, 1},
                          Case{"MarkedSubImage", true, 0}, Case{"PlistSubImage", false, 1}}) {
        SCOPED_TRACE(std::string(c.type) + (c.forSimulator ? " for the simulator" : ""));
        // The converter is a singleton whose texture list grows across conversions. Without
        // clearing it, the count checked at the end of a round would include sheets from earlier
        // rounds.
        converter->clearTextures();
        converter->setForSimulator(c.forSimulator);
        carriers::XmlOptions xml;
        std::string element = std::string(R"(<AbstractNodeData><NormalFileData Path="n.png" Plist="s.plist" Type=")") +
                              c.type + R"("/><FontResource Path="f.ttf" Type=")" + c.type +
                              R"(" Plist="x.plist"/></AbstractNodeData>)";
        const auto* options = xml.write<studio::ButtonOptionsRecord>(ButtonReader::getInstance(), element.c_str());
        // The flag lives in the shared converter, so it is put back right after the write, before
        // it can affect another conversion.
        converter->setForSimulator(false);
        EXPECT_EQ(c.resourceType, options->normalData()->resourceType());
        EXPECT_STREQ("n.png", options->normalData()->path()->c_str());
        // The element has no pressed image, yet the record still holds a resource with an empty
        // path.
        EXPECT_STREQ("", options->pressedData()->path()->c_str());
        EXPECT_EQ(c.resourceType, options->fontResource()->resourceType());
        // Image and font carry the same type and each names a sheet. For type 1 the expected count
        // is 1, not 2, because only the image's "s.plist" is listed.
        EXPECT_EQ(c.resourceType == 1 ? 1u : 0u, converter->getTextures().size()) << "the font lists no sheet";
    }
    converter->clearTextures();
}

// JSON and binary files set properties on an existing button instead of creating one. Their images
// are found by putting the prefix in front of the stored path, so the test writes a real 6 by 4
// PNG (four bytes per pixel) into its own directory.
TEST_F(ButtonReaderTest, oldCarriersLoadImagesUnderThePrefixAndSizeTheTitle) {
    getest::Bytes png = getest::makeRgbaPng(6, 4, getest::Bytes(6 * 4 * 4, 200));
    put("n.png", std::string(png.begin(), png.end()));
    std::string prefix = dir.path();

    // Several members are left out on purpose: the y and height of the insets, which must read as
    // 0, and red and blue of the text colour, which must read as 255. `colorB` tints the widget,
    // not the title.
    rapidjson::Document doc = carriers::json(R"({"normalData": {"path": "n.png", "resourceType": 0},
        "scale9Enable": true, "capInsetsX": 1, "capInsetsWidth": 2, "scale9Width": 50, "scale9Height": 20,
        "text": "hi", "textColorG": 0, "fontSize": 18.5, "fontName": "Arial", "colorB": 9})");
    ge::ui::Button* json = ge::ui::Button::create();
    ButtonReader::getInstance()->readJsonProperties(json, doc, prefix);
    EXPECT_NE(nullptr, ge::Director::getInstance()->getTextureCache()->getTextureForKey(prefix + "n.png"));
    EXPECT_TRUE(json->isScale9Enabled());
    EXPECT_TRUE(json->getCapInsetsNormalRenderer().equals(ge::Rect(1, 0, 2, 0)));
    EXPECT_TRUE(json->getContentSize().equals(ge::Size(50, 20)));
    EXPECT_EQ("hi", json->getTitleText());
    EXPECT_EQ(ge::Color3B(255, 0, 255), json->getTitleColor());
    EXPECT_FLOAT_EQ(18, json->getTitleRenderer()->getSystemFontSize()) << "old JSON reads the size as an int";
    EXPECT_EQ(ge::Color3B(255, 255, 9), json->getColor());

    // Binary files store each value as text. The widget's own 10 by 10 is pending when the
    // nine-slice size arrives, and the absent `scale9Height` reads as 0 rather than as the pending
    // 10, hence 200 by 0.
    BinaryOptions file({text("ignoreSize", "0"), text("scale9Enable", "1"), text("scale9Width", "200"),
                        text("width", "10"), text("height", "10"), text("fontSize", "18.5"), text("textColorR", "5"),
                        carriers::resource("normalData", "n.png", "0")});
    ge::ui::Button* binary = ge::ui::Button::create();
    ButtonReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), prefix);
    EXPECT_TRUE(binary->getContentSize().equals(ge::Size(200, 0))) << "the nine-slice size wins over the pending one";
    // Unlike the JSON form, which cuts 18.5 to 18, this form keeps the fraction.
    EXPECT_FLOAT_EQ(18.5f, binary->getTitleRenderer()->getSystemFontSize());
    EXPECT_EQ(ge::Color3B(5, 255, 255), binary->getTitleColor());

    // With no nine-slice keys the pending width and height are applied as they are.
    BinaryOptions plainFile({text("ignoreSize", "0"), text("width", "10"), text("height", "12")});
    ge::ui::Button* plain = ge::ui::Button::create();
    ButtonReader::getInstance()->readBinaryProperties(plain, &plainFile.loader, plainFile.options(), prefix);
    EXPECT_TRUE(plain->getContentSize().equals(ge::Size(10, 12)));
}
