// The container readers (layout, scroll view, list view, page view): old JSON colour defaults by
// class, nine-slice insets only with nine-slice on, the widget's colour on the background
// image too, the 1.x opacity and screen fit, inner sizes and directions in every carrier, and
// list direction and gravity from the node file's texts.
#include <gtest/gtest.h>

#include <string>

#include "base/Director.h"
#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/WidgetReaderFixtures.h"
#include "studio/LayoutReader.h"
#include "studio/ListViewReader.h"
#include "studio/NodeFileConverter.h"
#include "studio/PageViewReader.h"
#include "studio/ScrollViewReader.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"

using carriers::BinaryOptions;
using carriers::text;
using ge::Color3B;

namespace {

bool same(const Color3B& a, const Color3B& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Gives failure messages readable colours; to_string prints the channels as numbers, where
// streaming a byte would print a character.
std::string show(const Color3B& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// A list table with every struct written, as the writers write it.
const studio::ListViewOptionsRecord* listTable(flatbuffers::FlatBufferBuilder& fbb, const char* direction,
                                               const char* horizontal, const char* vertical) {
    gsb::NodeOptions o;
    o.size = {120, 80};
    // FlatBuffers does not allow a table to be started inside another, so the nested widget
    // options, the resource and the strings are finished before the list's own table.
    auto widget = gsb::nodeOptions(fbb, o);
    auto image = gsb::resource(fbb, "");
    auto d = fbb.CreateString(direction), h = fbb.CreateString(horizontal), v = fbb.CreateString(vertical);
    // The first value is alpha, followed by red, green and blue.
    studio::ColorStruct black(255, 0, 0, 0);
    studio::PointStruct vector(0, -0.5f);
    studio::CapInsetsStruct insets(0, 0, 0, 0);
    // The inner size of 300 by 400 differs from the widget's 120 by 80, so a reader that mixed up
    // the two would be noticed.
    studio::SizeStruct scale9(0, 0), inner(300, 400);
    // The arguments go by position. The 200, the true and the 7 are what the list test expects
    // back as background opacity, bounce and item margin.
    return carriers::finishTable(
        fbb, studio::CreateListViewOptionsRecord(fbb, widget, image, false, &black, &black, &black, 1, 200, &vector,
                                                 &insets, &scale9, false, &inner, 0, true, 7, d, h, v));
}

} // namespace

using ContainerReadersTest = StudioTest;

// One reader is used for four kinds of container, so the differing colours can only depend on the
// class of the widget passed in.
TEST_F(ContainerReadersTest, oldJsonColourDefaultsFollowTheContainersClass) {
    struct Case {
        const char* name;
        ge::ui::Layout* widget;
        Color3B background, start, end;
    };
    // The start colour is white throughout. For three of the classes the end colour equals the
    // plain background; only the page view has two different ones, (150, 150, 100) and (255, 150,
    // 100).
    const Case cases[] = {
        {"page view", ge::ui::PageView::create(), {150, 150, 100}, {255, 255, 255}, {255, 150, 100}},
        {"list view", ge::ui::ListView::create(), {150, 150, 255}, {255, 255, 255}, {150, 150, 255}},
        {"scroll view", ge::ui::ScrollView::create(), {255, 150, 100}, {255, 255, 255}, {255, 150, 100}},
        {"layout", ge::ui::Layout::create(), {150, 200, 255}, {255, 255, 255}, {150, 200, 255}},
    };
    // With no keys present, each value read back is a default.
    rapidjson::Document empty = carriers::json("{}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every reader of the family reads the layout's keys the same way.
        studio::LayoutReader::getInstance()->readJsonProperties(c.widget, empty, "");
        EXPECT_TRUE(same(c.background, c.widget->getBackGroundColor())) << show(c.widget->getBackGroundColor());
        EXPECT_TRUE(same(c.start, c.widget->getBackGroundStartColor())) << show(c.widget->getBackGroundStartColor());
        EXPECT_TRUE(same(c.end, c.widget->getBackGroundEndColor())) << show(c.widget->getBackGroundEndColor());
        // The gradient vector, the opacity and the solid colour type are the same for the four
        // classes.
        EXPECT_EQ(ge::Vec2(0, -0.5f), c.widget->getBackGroundColorVector());
        EXPECT_EQ(100, c.widget->getBackGroundColorOpacity());
        EXPECT_EQ(ge::ui::Layout::BackGroundColorType::SOLID, c.widget->getBackGroundColorType());
    }
}

TEST_F(ContainerReadersTest, oldJsonInsetsNeedNineSliceAndWidgetColourTintsTheImage) {
    struct Case {
        const char* options;
        ge::Rect insets;
    };
    // The first row stores an inset that must be ignored because nine-slice is off. The second
    // switches it on and gives only x, so the rest are defaults: y 0, width 1, height 1.
    const Case cases[] = {
        {R"({"capInsetsX": 5})", ge::Rect(0, 0, 0, 0)},
        {R"({"capInsetsX": 5, "backGroundScale9Enable": true})", ge::Rect(5, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        rapidjson::Document doc = carriers::json(c.options);
        ge::ui::Layout* layout = ge::ui::Layout::create();
        studio::LayoutReader::getInstance()->readJsonProperties(layout, doc, "");
        EXPECT_TRUE(layout->getBackGroundImageCapInsets().equals(c.insets)) << c.options;
    }
    // Only the red channel is given, so the widget's colour becomes (10, 255, 255), the missing
    // channels being full.
    rapidjson::Document doc = carriers::json(R"({"colorR": 10, "opacity": 90, "layoutType": 1, "clipAble": true,
        "width": 30, "height": 40, "bgColorOpacity": 300, "colorType": 2})");
    ge::ui::Layout* layout = ge::ui::Layout::create();
    studio::LayoutReader::getInstance()->readJsonProperties(layout, doc, "");
    // Colour and opacity have to arrive twice, on the widget and on its background image; setting
    // only one of them would leave the other unchanged.
    EXPECT_TRUE(same(Color3B(10, 255, 255), layout->getBackGroundImageColor()));
    EXPECT_TRUE(same(Color3B(10, 255, 255), layout->getColor()));
    EXPECT_EQ(90, layout->getBackGroundImageOpacity());
    EXPECT_EQ(90, layout->getOpacity());
    // 300 - 256 = 44, so a value over 255 wraps around instead of stopping at 255.
    EXPECT_EQ(44, layout->getBackGroundColorOpacity()) << "the low byte of 300";
    // The numbers in the file select enum values: colorType 2 is the gradient and layoutType 1 the
    // vertical layout.
    EXPECT_EQ(ge::ui::Layout::BackGroundColorType::GRADIENT, layout->getBackGroundColorType());
    EXPECT_EQ(ge::ui::Layout::Type::VERTICAL, layout->getLayoutType());
    EXPECT_TRUE(layout->isClippingEnabled());
    EXPECT_TRUE(layout->getContentSize().equals(ge::Size(30, 40)));
}

// The binary form treats missing keys differently from the JSON form, so the options here leave
// out the opacity, most colour channels and the sizes.
TEST_F(ContainerReadersTest, binaryLayoutKeepsItsOpacityWithoutTheKeyAndFitsTheScreen) {
    BinaryOptions file({text("adaptScreen", "1"), text("bgColorR", "7"), text("colorType", "1"),
                        text("backGroundScale9Enable", "1"), text("capInsetsWidth", "3"), text("colorG", "20")});
    ge::ui::Layout* layout = ge::ui::Layout::create();
    // Set beforehand so that its survival shows the reader writes no default opacity. The JSON
    // form would have put 100 here.
    layout->setBackGroundColorOpacity(77);
    studio::LayoutReader::getInstance()->readBinaryProperties(layout, &file.loader, file.options(), "");
    EXPECT_EQ(77, layout->getBackGroundColorOpacity());
    // No width or height is given; adaptScreen alone makes the layout as large as the window.
    EXPECT_TRUE(layout->getContentSize().equals(ge::Director::getInstance()->getWinSize()));
    // Missing channels are filled in two ways: the background colour takes 0, giving (7, 0, 0),
    // while the widget's colour takes 255, giving (255, 20, 255).
    EXPECT_TRUE(same(Color3B(7, 0, 0), layout->getBackGroundColor()));
    EXPECT_TRUE(same(Color3B(255, 20, 255), layout->getBackGroundImageColor()));
    // The missing inset height is 0 here, where the JSON form gives 1.
    EXPECT_TRUE(layout->getBackGroundImageCapInsets().equals(ge::Rect(0, 0, 3, 0)));

    // The opposite case: the opacity key is present and is applied, and adaptScreen is absent.
    BinaryOptions opaque({text("bgColorOpacity", "12")});
    ge::ui::Layout* other = ge::ui::Layout::create();
    studio::LayoutReader::getInstance()->readBinaryProperties(other, &opaque.loader, opaque.options(), "");
    EXPECT_EQ(12, other->getBackGroundColorOpacity());
    EXPECT_TRUE(other->getContentSize().equals(ge::Size(0, 0))) << "no screen fit without the key";
}

// Compares what the scroll view and the list view assume when the old files leave out the inner
// size, the direction or the gravity.
TEST_F(ContainerReadersTest, scrollAndListDefaultsInTheOldCarriers) {
    // The widget's own 50 by 60 differs from the default inner size of 200 by 200, which shows
    // that the inner size is not taken from the widget.
    rapidjson::Document small = carriers::json(R"({"width": 50, "height": 60})");
    ge::ui::ScrollView* json = ge::ui::ScrollView::create();
    studio::ScrollViewReader::getInstance()->readJsonProperties(json, small, "");
    EXPECT_TRUE(json->getInnerContainerSize().equals(ge::Size(200, 200)));
    EXPECT_EQ(ge::ui::ScrollView::Direction::VERTICAL, json->getDirection());

    // Direction 3 stands for both axes. The inner size keys are absent here too, and give the same
    // 200 by 200 as in JSON.
    BinaryOptions file({text("width", "50"), text("height", "60"), text("direction", "3")});
    ge::ui::ScrollView* binary = ge::ui::ScrollView::create();
    studio::ScrollViewReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), "");
    EXPECT_TRUE(binary->getInnerContainerSize().equals(ge::Size(200, 200)));
    EXPECT_EQ(ge::ui::ScrollView::Direction::BOTH, binary->getDirection());

    // The same JSON that made the scroll view vertical makes the list horizontal, so the list
    // needs its own default direction.
    ge::ui::ListView* list = ge::ui::ListView::create();
    studio::ListViewReader::getInstance()->readJsonProperties(list, small, "");
    EXPECT_EQ(ge::ui::ScrollView::Direction::HORIZONTAL, list->getDirection());
    EXPECT_EQ(ge::ui::ListView::Gravity::TOP, list->getGravity());

    // Gravity 2 is the horizontal centre, which suits a vertical list. The margin of 4.5 checks
    // that the fraction is kept.
    BinaryOptions items({text("direction", "1"), text("gravity", "2"), text("itemMargin", "4.5")});
    ge::ui::ListView* binaryList = ge::ui::ListView::create();
    studio::ListViewReader::getInstance()->readBinaryProperties(binaryList, &items.loader, items.options(), "");
    EXPECT_EQ(ge::ui::ScrollView::Direction::VERTICAL, binaryList->getDirection());
    EXPECT_EQ(ge::ui::ListView::Gravity::CENTER_HORIZONTAL, binaryList->getGravity());
    EXPECT_FLOAT_EQ(4.5f, binaryList->getItemsMargin());
}

// Here the readers work the other way: they turn editor XML into tables, and the stored fields are
// checked without building a widget.
TEST_F(ContainerReadersTest, editorXmlOfContainers) {
    // The converter is shared by the whole process, so its texture list is emptied first; the
    // single entry counted below then belongs to this XML.
    studio::NodeFileConverter::getInstance()->clearTextures();
    carriers::XmlOptions scrollXml;
    const auto* scroll = scrollXml.write<studio::ScrollViewOptionsRecord>(
        studio::ScrollViewReader::getInstance(),
        R"(<AbstractNodeData ScrollDirectionType="Vertical_Horizontal" IsBounceEnabled="True" BackColorAlpha="258">
             <FileData Type="PlistSubImage" Path="bg.png" Plist="sheet.plist"/><SingleColor R="1" G="2" B="3"/>
           </AbstractNodeData>)");
    // There is no InnerNodeSize in the XML, so these are the defaults. In this form they are 200
    // by 300, not the 200 by 200 of the old files.
    EXPECT_EQ(200, scroll->innerSize()->width());
    EXPECT_EQ(300, scroll->innerSize()->height());
    // "Vertical_Horizontal" becomes 3, the same number that means both axes in the binary form.
    EXPECT_EQ(3, scroll->direction());
    EXPECT_TRUE(scroll->bounceEnable());
    // 258 does not fit a byte, and 258 - 256 = 2 is what remains.
    EXPECT_EQ(2, scroll->bgColorOpacity());
    EXPECT_EQ(2, scroll->bgColor()->g());
    EXPECT_EQ(-0.5f, scroll->colorVector()->y());
    // An image inside a sheet is stored as resource type 1; the "Normal" file further down is
    // stored as 0.
    EXPECT_EQ(1, scroll->backGroundImageData()->resourceType());
    ASSERT_EQ(1u, studio::NodeFileConverter::getInstance()->getTextures().size()) << "the sheet joins the list";

    carriers::XmlOptions layoutXml;
    const auto* layout = layoutXml.write<studio::LayoutOptionsRecord>(
        studio::LayoutReader::getInstance(),
        R"(<AbstractNodeData Scale9OriginX="4"><Size X="10" Y="20"/><FileData Type="Normal" Path="a.png"/>
           </AbstractNodeData>)");
    EXPECT_EQ(0, layout->scale9Size()->width()) << "the size is nine-slice only";
    // The inset is written although nine-slice is not enabled, unlike the size next to it.
    EXPECT_EQ(4, layout->capInsets()->x());
    EXPECT_EQ(0, layout->backGroundImageData()->resourceType());
    // Without BackColorAlpha the background is fully opaque.
    EXPECT_EQ(255, layout->bgColorOpacity());

    carriers::XmlOptions listXml;
    const auto* list = listXml.write<studio::ListViewOptionsRecord>(
        studio::ListViewReader::getInstance(),
        R"(<AbstractNodeData ScrollDirectionType="Vertical" DirectionType="Vertical" HorizontalType="Align_Right"
             ItemMargin="6"><InnerNodeSize Width="7" Height="8"/></AbstractNodeData>)");
    // The XML asks for a vertical list in both attributes, yet the number stays 0. Code reading
    // such a table has to use the text.
    EXPECT_EQ(0, list->direction()) << "a list's direction travels as text";
    EXPECT_STREQ("Vertical", list->directionType()->c_str());
    EXPECT_STREQ("Align_Right", list->horizontalType()->c_str());
    // An absent attribute is stored as an empty string, not left null, so c_str can be called on
    // it.
    EXPECT_STREQ("", list->verticalType()->c_str());
    EXPECT_EQ(6, list->itemMargin());
    // Width 7 comes from InnerNodeSize, in place of the default seen with the scroll view.
    EXPECT_EQ(7, list->innerSize()->width());
}

// The direction text decides which alignment text counts: a vertical list uses the horizontal one
// and a horizontal list the vertical one.
TEST_F(ContainerReadersTest, nodeFileListTakesDirectionAndGravityFromTexts) {
    struct Case {
        const char *direction, *horizontal, *vertical;
        ge::ui::ScrollView::Direction expectDirection;
        ge::ui::ListView::Gravity expectGravity;
    };
    using D = ge::ui::ScrollView::Direction;
    using G = ge::ui::ListView::Gravity;
    // An empty direction means horizontal, and an empty alignment gives LEFT or TOP. Texts that
    // are not recognised change nothing: "Align_Nowhere" leaves the preset BOTTOM, and "Diagonal"
    // leaves the preset VERTICAL without applying Align_Right. In the fifth row Align_Right is
    // ignored because the list is horizontal.
    const Case cases[] = {
        {"Vertical", "Align_HorizontalCenter", "", D::VERTICAL, G::CENTER_HORIZONTAL},
        {"Vertical", "", "Align_Bottom", D::VERTICAL, G::LEFT},
        {"Vertical", "Align_Nowhere", "", D::VERTICAL, G::BOTTOM},
        {"", "", "Align_Bottom", D::HORIZONTAL, G::BOTTOM},
        {"", "Align_Right", "", D::HORIZONTAL, G::TOP},
        {"", "", "Align_VerticalCenter", D::HORIZONTAL, G::CENTER_VERTICAL},
        {"Diagonal", "Align_Right", "Align_Bottom", D::VERTICAL, G::BOTTOM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + "/" + c.horizontal + "/" + c.vertical);
        // A fresh builder for each row; it owns the bytes the table points into, so it has to
        // outlive the reading below.
        flatbuffers::FlatBufferBuilder fbb;
        const auto* table = listTable(fbb, c.direction, c.horizontal, c.vertical);
        // A list that starts vertical with bottom gravity shows which calls were left out.
        ge::ui::ListView* list = ge::ui::ListView::create();
        list->setDirection(D::VERTICAL);
        list->setGravity(G::BOTTOM);
        studio::ListViewReader::getInstance()->applyFlatBuffersOptions(list, studio::asTable(table));
        EXPECT_EQ(c.expectDirection, list->getDirection());
        EXPECT_EQ(c.expectGravity, list->getGravity());
        // These values are the same in every row and have to arrive whatever the texts say, even
        // when the direction is not recognised.
        EXPECT_FLOAT_EQ(7, list->getItemsMargin());
        EXPECT_TRUE(list->isBounceEnabled());
        EXPECT_EQ(200, list->getBackGroundColorOpacity());
        EXPECT_TRUE(list->getContentSize().equals(ge::Size(120, 80)));
        // The inner size comes from the list's own struct, while the content size above comes from
        // the widget options.
        EXPECT_TRUE(list->getInnerContainerSize().equals(ge::Size(300, 400)));
    }
}

// Covers both sources of the size, nine-slice and widget options, with tables that lack some or
// all of the optional structs.
TEST_F(ContainerReadersTest, nodeFileLayoutSizesByNineSliceAndReadsTablesMissingStructs) {
    flatbuffers::FlatBufferBuilder fbb;
    gsb::NodeOptions o;
    o.size = {64, 32};
    // Alpha comes first, so the colour is (10, 20, 30). The 255 is not the widget's opacity; that
    // is the separate alpha of 128.
    o.color = {255, 10, 20, 30};
    o.alpha = 128;
    auto widget = gsb::nodeOptions(fbb, o);
    studio::CapInsetsStruct insets(1, 2, 3, 4);
    studio::SizeStruct scale9(90, 45);
    // The builder writes only the fields added to it, which leaves the colours and the gradient
    // vector out of the table. The widget options had to be finished before it was opened.
    studio::LayoutOptionsRecordBuilder b(fbb);
    b.add_widgetOptions(widget);
    b.add_backGroundScale9Enable(true);
    b.add_capInsets(&insets);
    b.add_scale9Size(&scale9);
    b.add_colorType(2);
    const auto* nine = carriers::finishTable(fbb, b.Finish());
    ge::ui::Layout* sliced = ge::ui::Layout::create();
    studio::LayoutReader::getInstance()->applyFlatBuffersOptions(sliced, studio::asTable(nine));
    // With nine-slice on, the nine-slice size of 90 by 45 replaces the 64 by 32 of the widget
    // options.
    EXPECT_TRUE(sliced->getContentSize().equals(ge::Size(90, 45)));
    EXPECT_TRUE(sliced->getBackGroundImageCapInsets().equals(ge::Rect(1, 2, 3, 4)));
    EXPECT_TRUE(same(Color3B(10, 20, 30), sliced->getColor()));
    EXPECT_EQ(128, sliced->getOpacity());
    EXPECT_EQ(ge::ui::Layout::BackGroundColorType::GRADIENT, sliced->getBackGroundColorType());
    EXPECT_TRUE(same(Color3B(0, 0, 0), sliced->getBackGroundStartColor())) << "absent colours read as black";

    flatbuffers::FlatBufferBuilder fbb2;
    auto plainWidget = gsb::nodeOptions(fbb2, o);
    // Only the widget options are passed, so a page view has to be read with none of the
    // background structs present.
    const auto* plain = carriers::finishTable(fbb2, studio::CreatePageViewOptionsRecord(fbb2, plainWidget));
    ge::ui::PageView* page = ge::ui::PageView::create();
    studio::PageViewReader::getInstance()->applyFlatBuffersOptions(page, studio::asTable(plain));
    // Nine-slice is off here, so the same widget options now do determine the size.
    EXPECT_TRUE(page->getContentSize().equals(ge::Size(64, 32)));
    // No opacity was given, and the page comes out fully opaque.
    EXPECT_EQ(255, page->getBackGroundColorOpacity());
}
