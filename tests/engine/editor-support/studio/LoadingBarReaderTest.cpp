// The loading bar and slider readers: each carrier's own default percent, the bar's direction
// from XML, nine-slice insets and the slider's track length by carrier, and the enabled look.
#include <gtest/gtest.h>

#include <string>

#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/WidgetReaderFixtures.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/LoadingBarReader.h"
#include "studio/SliderReader.h"
#include "ui/UILoadingBar.h"
#include "ui/UISlider.h"

using carriers::BinaryOptions;
using carriers::text;
using studio::LoadingBarReader;
using studio::SliderReader;

namespace {

// Runs the JSON path on a newly created bar, with an empty base path, so whatever the options
// leave out shows the reader's own default and not a value set earlier.
ge::ui::LoadingBar* barFromJson(const char* options) {
    rapidjson::Document doc = carriers::json(options);
    ge::ui::LoadingBar* bar = ge::ui::LoadingBar::create();
    LoadingBarReader::getInstance()->readJsonProperties(bar, doc, "");
    return bar;
}

// Takes the XML through both halves of a reader: it first writes an options table, then builds the
// widget from that table. The table is read here while options is still in scope. The cast gives
// null when the reader built some other kind of node.
template <class Widget, class Reader>
Widget* fromXml(Reader* reader, const std::string& xml) {
    carriers::XmlOptions options;
    const auto* table = options.write<flatbuffers::Table>(reader, xml.c_str());
    return dynamic_cast<Widget*>(reader->createNodeFromFlatBuffers(table));
}

} // namespace

using LoadingBarReaderTest = StudioTest;

// The percent used when a file gives none differs by carrier: 100 from JSON, 80 from a node table
// or XML, and the bar's present value from the binary form.
TEST_F(LoadingBarReaderTest, eachCarrierHasItsOwnDefaultPercent) {
    EXPECT_FLOAT_EQ(100, barFromJson(R"({})")->getPercent());
    EXPECT_FLOAT_EQ(30, barFromJson(R"({"percent": 30})")->getPercent());

    flatbuffers::FlatBufferBuilder fbb;
    // FlatBuffers forbids creating a table or string while another table is open, so both children
    // are finished before StartTable.
    auto widget = gsb::nodeOptions(fbb, {});
    auto texture = gsb::resource(fbb, "");
    // The table is put together field by field and percent is never added, so the 80 below is what
    // a bar gets when the field is absent.
    auto start = fbb.StartTable();
    fbb.AddOffset(studio::LoadingBarOptionsRecord::VT_WIDGETOPTIONS, widget);
    fbb.AddOffset(studio::LoadingBarOptionsRecord::VT_TEXTUREDATA, texture);
    const auto* bare = carriers::finishTable(fbb, flatbuffers::Offset<flatbuffers::Table>(fbb.EndTable(start)));
    auto* gsbBar = dynamic_cast<ge::ui::LoadingBar*>(LoadingBarReader::getInstance()->createNodeFromFlatBuffers(bare));
    ASSERT_NE(nullptr, gsbBar);
    EXPECT_FLOAT_EQ(80, gsbBar->getPercent());

    auto* xmlBar = fromXml<ge::ui::LoadingBar>(LoadingBarReader::getInstance(), "<AbstractNodeData/>");
    EXPECT_FLOAT_EQ(80, xmlBar->getPercent());
    // Only the leading number counts: "5x" gives 5, neither an error nor the default of 80.
    EXPECT_FLOAT_EQ(
        5, fromXml<ge::ui::LoadingBar>(LoadingBarReader::getInstance(), R"(<AbstractNodeData ProgressInfo="5x"/>)")
               ->getPercent());

    // This file has a direction but no percent. The bar is set to 42.7 beforehand, which matches
    // neither default, so a result of 42 can only come from the bar's own value losing its
    // fraction.
    BinaryOptions file({text("direction", "1")});
    ge::ui::LoadingBar* binary = ge::ui::LoadingBar::create();
    binary->setPercent(42.7f);
    LoadingBarReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), "");
    EXPECT_FLOAT_EQ(42, binary->getPercent()) << "kept, cut to a whole number";
    EXPECT_EQ(1, binary->getDirection());
}

// Direction 0 is left to right and 1 is right to left. The match is exact and case sensitive, so
// any other text that is present means 1.
TEST_F(LoadingBarReaderTest, xmlDirectionIsLeftToRightOnlyByThatName) {
    struct Case {
        const char* attribute;
        int direction;
    };
    // The first and last cases differ: with no attribute the direction stays 0, while an attribute
    // that is present but empty is not the expected name and gives 1.
    for (const Case& c :
         {Case{"", 0}, Case{R"(ProgressType="Left_To_Right")", 0}, Case{R"(ProgressType="Right_To_Left")", 1},
          Case{R"(ProgressType="left_to_right")", 1}, Case{R"(ProgressType="")", 1}}) {
        std::string xml = std::string("<AbstractNodeData ") + c.attribute + "/>";
        EXPECT_EQ(c.direction, fromXml<ge::ui::LoadingBar>(LoadingBarReader::getInstance(), xml)->getDirection())
            << xml;
    }
}

TEST_F(LoadingBarReaderTest, nineSliceInsetsAndSizeByCarrier) {
    // Nine-slice is on but no insets are given: JSON then falls back to a 1 by 1 rectangle at the
    // origin, while the binary form below gives an all-zero one.
    ge::ui::LoadingBar* json = barFromJson(R"({"scale9Enable": true, "adaptScreen": true, "width": 40,
                                              "height": 8})");
    EXPECT_TRUE(json->getCapInsets().equals(ge::Rect(0, 0, 1, 1)));
    EXPECT_TRUE(json->getContentSize().equals(ge::Size(40, 8))) << "the bar's own size wins over the screen";

    BinaryOptions file({text("scale9Enable", "1")});
    ge::ui::LoadingBar* binary = ge::ui::LoadingBar::create();
    LoadingBarReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), "");
    EXPECT_TRUE(binary->isScale9Enabled());
    EXPECT_TRUE(binary->getCapInsets().equals(ge::Rect(0, 0, 0, 0)));

    // The image is 4 by 2 pixels at four bytes each, so the pixel data must be exactly 32 bytes
    // long.
    getest::Bytes png = getest::makeRgbaPng(4, 2, getest::Bytes(4 * 2 * 4, 200));
    put("bar.png", std::string(png.begin(), png.end()));
    BinaryOptions withImage({carriers::resource("textureData", "bar.png", "0")});
    ge::ui::LoadingBar* loaded = ge::ui::LoadingBar::create();
    // The file stores only the bare name; the reader puts the directory passed here in front,
    // which is why the bar reports the full path.
    LoadingBarReader::getInstance()->readBinaryProperties(loaded, &withImage.loader, withImage.options(), dir.path());
    EXPECT_EQ(dir / "bar.png", loaded->getTextureFile());
}

using SliderReaderTest = StudioTest;

// With nine-slice on and no length stored, the track is 290 wide from JSON but 0 from the binary
// form.
TEST_F(SliderReaderTest, trackLengthAndPercentDefaultsByCarrier) {
    rapidjson::Document doc = carriers::json(R"({"scale9Enable": true, "percent": 20})");
    ge::ui::Slider* json = ge::ui::Slider::create();
    SliderReader::getInstance()->readJsonProperties(json, doc, "");
    EXPECT_FLOAT_EQ(290, json->getContentSize().width);
    EXPECT_EQ(20, json->getPercent());

    BinaryOptions file({text("scale9Enable", "1")});
    ge::ui::Slider* binary = ge::ui::Slider::create();
    // Set before reading so that a kept value can be told from a default one.
    binary->setPercent(33);
    SliderReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), "");
    EXPECT_FLOAT_EQ(0, binary->getContentSize().width);
    EXPECT_EQ(33, binary->getPercent()) << "kept without \"percent\"";

    carriers::XmlOptions xml;
    const auto* options = xml.write<studio::SliderOptionsRecord>(SliderReader::getInstance(),
                                                                 R"(<AbstractNodeData DisplayState="False"/>)");
    // An absent field would read as 50 here, so a 0 proves that the XML writer stored it.
    EXPECT_EQ(0, options->percent()) << "written although the table's default is 50";
    auto* xmlSlider =
        dynamic_cast<ge::ui::Slider*>(SliderReader::getInstance()->createNodeFromFlatBuffers(studio::asTable(options)));
    ASSERT_NE(nullptr, xmlSlider);
    EXPECT_EQ(0, xmlSlider->getPercent());
    // One attribute drives both states: DisplayState="False" clears the bright look and also
    // disables the slider.
    EXPECT_FALSE(xmlSlider->isBright());
    EXPECT_FALSE(xmlSlider->isEnabled());

    // The opposite of the XML case: percent is not passed at all, so the slider takes the table's
    // default of 50. One empty resource serves all five images, since a table refers to its
    // children by offset and may share them.
    flatbuffers::FlatBufferBuilder fbb;
    auto widget = gsb::nodeOptions(fbb, {});
    auto r = gsb::resource(fbb, "");
    const auto* bare = carriers::finishTable(fbb, studio::CreateSliderOptionsRecord(fbb, widget, r, r, r, r, r));
    auto* gsbSlider =
        dynamic_cast<ge::ui::Slider*>(SliderReader::getInstance()->createNodeFromFlatBuffers(studio::asTable(bare)));
    EXPECT_EQ(50, gsbSlider->getPercent());
    EXPECT_TRUE(gsbSlider->isEnabled());
}

// Loading is checked through the texture cache, whose key is the full path of the image.
TEST_F(SliderReaderTest, imagesLoadFromEveryCarrier) {
    getest::Bytes png = getest::makeRgbaPng(8, 2, getest::Bytes(8 * 2 * 4, 200));
    put("track.png", std::string(png.begin(), png.end()));
    ge::TextureCache* textures = ge::Director::getInstance()->getTextureCache();

    rapidjson::Document doc = carriers::json(R"({"barFileNameData": {"path": "track.png"}})");
    ge::ui::Slider* json = ge::ui::Slider::create();
    SliderReader::getInstance()->readJsonProperties(json, doc, dir.path());
    EXPECT_NE(nullptr, textures->getTextureForKey(dir / "track.png"));
    // All three carriers load the same path, so the cache is emptied between them; otherwise a
    // texture left by the previous carrier would satisfy the next check.
    textures->removeAllTextures();

    BinaryOptions file({carriers::resource("progressBarData", "track.png", "0")});
    ge::ui::Slider* binary = ge::ui::Slider::create();
    SliderReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), dir.path());
    EXPECT_NE(nullptr, textures->getTextureForKey(dir / "track.png"));
    textures->removeAllTextures();

    carriers::XmlOptions xml;
    // The full path goes into the XML because createNodeFromFlatBuffers takes no base directory,
    // unlike the two calls above.
    std::string element =
        "<AbstractNodeData><BallNormalData Path=\"" + (dir / "track.png") + "\" Type=\"Normal\"/></AbstractNodeData>";
    const auto* options = xml.write<studio::SliderOptionsRecord>(SliderReader::getInstance(), element.c_str());
    SliderReader::getInstance()->createNodeFromFlatBuffers(studio::asTable(options));
    EXPECT_NE(nullptr, textures->getTextureForKey(dir / "track.png"));
}
