// The widget reader base: the common widget properties in old UI JSON, the 1.x binary file,
// editor XML and the node file; the 1.x text converters and resource paths; the readers'
// registration by name; widget tables the verifier must refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/WidgetReaderFixtures.h"
#include "studio/ButtonReader.h"
#include "studio/CheckBoxReader.h"
#include "studio/ImageViewReader.h"
#include "studio/LoadingBarReader.h"
#include "studio/NodeFileConverter.h"
#include "studio/SliderReader.h"
#include "studio/TextReader.h"
#include "studio/NodeFileVerifier.h"
#include "studio/StudioLoader.h"
#include "studio/WidgetReader.h"
#include "studio/timeline/ActionTimelineData.h"
#include "ui/UIButton.h"
#include "ui/UICheckBox.h"
#include "ui/UIImageView.h"
#include "ui/UILayoutParameter.h"
#include "ui/UILoadingBar.h"
#include "ui/UISlider.h"
#include "ui/UIText.h"

using carriers::BinaryOptions;
using carriers::text;
using studio::WidgetReader;

namespace {

// This is one shared instance, so anything it keeps from one widget's pass could reach the next;
// the pending values test below checks for that.
WidgetReader* base() { return WidgetReader::getInstance(); }

// The default argument is evaluated at each call, so calls without a widget do not share one. A
// widget passed in is changed in place and returned, which lets a test set values beforehand and
// see which of them survive. The parsed document is gone once this returns, so the checks run on
// what the widget itself holds.
ge::ui::Widget* fromJson(const char* options, ge::ui::Widget* widget = ge::ui::Widget::create()) {
    rapidjson::Document doc = carriers::json(options);
    base()->readJsonProperties(widget, doc, "");
    return widget;
}

// The file owns both the loader and the node tree, so it has to stay alive for the whole pass. The
// loader goes along with the node because a node's members are looked up through it.
ge::ui::Widget* fromBinary(const BinaryOptions& file, ge::ui::Widget* widget = ge::ui::Widget::create()) {
    base()->readBinaryProperties(widget, &file.loader, file.options(), "");
    return widget;
}

} // namespace

using WidgetReaderTest = StudioTest;

TEST_F(WidgetReaderTest, oldJsonCommonPropertiesTakeTheirDefaults) {
    ge::ui::Widget* plain = fromJson(R"({})");
    EXPECT_FLOAT_EQ(1, plain->getScaleX());
    EXPECT_FLOAT_EQ(1, plain->getScaleY());
    EXPECT_EQ("default", plain->getName());
    EXPECT_EQ(nullptr, plain->getLayoutParameter());
    // Only a missing name becomes "default"; one that is present but empty is kept. The binary
    // pass treats an empty name differently.
    EXPECT_EQ("", fromJson(R"({"name": ""})")->getName());

    ge::ui::Widget* screen = fromJson(R"({"adaptScreen": true, "width": 100, "height": 7})");
    // The screen flag wins over the written size, so the 100 by 7 is ignored in favour of the
    // window size. The next line reads the same size without the flag.
    EXPECT_TRUE(screen->getContentSize().equals(ge::Director::getInstance()->getWinSize()));
    EXPECT_TRUE(fromJson(R"({"width": 100, "height": 7})")->getContentSize().equals(ge::Size(100, 7)));

    // Hidden beforehand, because a new widget is visible and could not show whether a missing key
    // leaves the state alone or sets it to true.
    ge::ui::Widget* hidden = ge::ui::Widget::create();
    hidden->setVisible(false);
    EXPECT_FALSE(fromJson(R"({})", hidden)->isVisible()) << "no \"visible\" leaves it";
    EXPECT_FALSE(fromJson(R"({"visible": false})")->isVisible());

    ge::ui::Widget* full = fromJson(R"({"tag": 3, "actiontag": 9, "touchAble": true, "x": 4, "y": 5,
        "scaleX": 2, "rotation": 30, "ZOrder": 6, "sizePercentX": 0.5, "positionPercentY": 0.25,
        "sizeType": 1, "positionType": 1})");
    EXPECT_EQ(3, full->getTag());
    EXPECT_EQ(9, full->getActionTag());
    EXPECT_TRUE(full->isTouchEnabled());
    EXPECT_TRUE(full->getPosition().equals(ge::Vec2(4, 5)));
    EXPECT_FLOAT_EQ(2, full->getScaleX());
    EXPECT_FLOAT_EQ(30, full->getRotation());
    EXPECT_EQ(6, full->getLocalZOrder());
    // Each percent pair is given only one axis, and the missing one counts as 0: x of 0.5 alone
    // gives (0.5, 0), and y of 0.25 alone gives (0, 0.25).
    EXPECT_TRUE(full->getSizePercent().equals(ge::Vec2(0.5f, 0)));
    EXPECT_TRUE(full->getPositionPercent().equals(ge::Vec2(0, 0.25f)));
    EXPECT_EQ(ge::ui::Widget::SizeType::PERCENT, full->getSizeType());
    EXPECT_EQ(ge::ui::Widget::PositionType::PERCENT, full->getPositionType());
}

TEST_F(WidgetReaderTest, oldJsonColourAnchorAndFlipsComeOnlyThroughTheSubclasses) {
    ge::ui::Widget* plain = ge::ui::Widget::create();
    plain->setColor(ge::Color3B(1, 2, 3));
    // The three keys belong to the part that subclasses add, so the base reader must pass over
    // them. The opacity stays at the 255 of a new widget and not the 100 in the text.
    fromJson(R"({"colorR": 10, "opacity": 100, "flipX": true})", plain);
    EXPECT_EQ(ge::Color3B(1, 2, 3), plain->getColor()) << "the base reader leaves the colour";
    EXPECT_EQ(255, plain->getOpacity());

    struct Case {
        const char* options;
        ge::Color3B color;
        int opacity;
        ge::Vec2 anchor;
        bool flipX;
    };
    // Missing colour channels become 255, while a written 0 is kept as 0. Opacity ends up in eight
    // bits, so 300 wraps to 300 - 256 = 44. An anchor with one axis takes the other from the
    // widget: x of 0.2 joins the y of 0.7 set beforehand.
    const Case cases[] = {
        {R"({})", {255, 255, 255}, 50, {0.5f, 0.7f}, false},
        {R"({"colorR": 10})", {10, 255, 255}, 50, {0.5f, 0.7f}, false},
        {R"({"opacity": 300, "colorG": 0, "colorB": 7})", {255, 0, 7}, 44, {0.5f, 0.7f}, false},
        {R"({"anchorPointX": 0.2})", {255, 255, 255}, 50, {0.2f, 0.7f}, false},
        {R"({"anchorPointY": 0, "flipX": true})", {255, 255, 255}, 50, {0.5f, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ge::ui::ImageView* image = ge::ui::ImageView::create();
        // The starting values differ from the defaults on purpose. With empty options the colour
        // still turns white, so it is reset, while opacity 50 and the anchor survive, so those
        // change only when their keys are present.
        image->setColor(ge::Color3B(1, 2, 3));
        image->setOpacity(50);
        image->setAnchorPoint(ge::Vec2(0.5f, 0.7f));
        rapidjson::Document doc = carriers::json(c.options);
        studio::ImageViewReader::getInstance()->readJsonProperties(image, doc, "");
        EXPECT_EQ(c.color, image->getColor());
        EXPECT_EQ(c.opacity, image->getOpacity());
        EXPECT_TRUE(image->getAnchorPoint().equals(c.anchor)) << image->getAnchorPoint().x;
        EXPECT_EQ(c.flipX, image->isFlippedX());
    }
}

TEST_F(WidgetReaderTest, oldJsonLayoutParameterByItsType) {
    ge::ui::Widget* relative = fromJson(R"({"layoutParameter": {"type": 2, "relativeName": "me",
        "relativeToName": "you", "align": 9, "marginLeft": 4, "marginDown": 2}})");
    auto* r = dynamic_cast<ge::ui::RelativeLayoutParameter*>(relative->getLayoutParameter());
    ASSERT_NE(nullptr, r);
    EXPECT_EQ("me", r->getRelativeName());
    EXPECT_EQ("you", r->getRelativeToWidgetName());
    // The number in the file is the enum's value itself, so 9 is compared through a cast and needs
    // no name here.
    EXPECT_EQ(ge::ui::RelativeLayoutParameter::RelativeAlign(9), r->getAlign());
    // The margin's order is left, top, right, bottom: left 4 and down 2 land in the first and last
    // places, and the sides not given are 0.
    EXPECT_TRUE(r->getMargin().equals(ge::ui::Margin(4, 0, 0, 2)));

    ge::ui::Widget* linear = fromJson(R"({"layoutParameter": {"type": 1, "gravity": 2, "marginTop": 3}})");
    auto* l = dynamic_cast<ge::ui::LinearLayoutParameter*>(linear->getLayoutParameter());
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(ge::ui::LinearLayoutParameter::LinearGravity(2), l->getGravity());
    EXPECT_TRUE(l->getMargin().equals(ge::ui::Margin(0, 3, 0, 0)));

    // An unknown type, an object without a type and a value that is no object at all must each
    // leave the widget without a parameter; the last must also not be read as if it had members.
    for (const char* none :
         {R"({"layoutParameter": {"type": 3}})", R"({"layoutParameter": {}})", R"({"layoutParameter": 5})"})
        EXPECT_EQ(nullptr, fromJson(none)->getLayoutParameter()) << none;
}

TEST_F(WidgetReaderTest, binaryTextDecodesAsTheOldConvertersDid) {
    struct Case {
        const char* visible;
        bool shown;
    };
    // The text is read as an integer and only 1 means true. Thus " +01" passes, with its blank,
    // sign and leading zero, while the words "true" and "True" read as 0 and 2 is simply not 1.
    for (const Case& c : {Case{"1", true}, Case{" +01", true}, Case{"true", false}, Case{"True", false},
                          Case{"2", false}, Case{"", false}}) {
        BinaryOptions file({text("visible", c.visible)});
        EXPECT_EQ(c.shown, fromBinary(file)->isVisible()) << '"' << c.visible << '"';
    }
    // Numbers are taken from the front of the text up to the first character that does not fit:
    // "12abc" gives 12, while "x7" and "no" have no leading digits and give 0.
    BinaryOptions numbers({text("tag", "12abc"), text("actiontag", "x7"), text("scaleX", "1.25"),
                           text("rotation", "no"), text("name", ""), text("ZOrder", "-3")});
    ge::ui::Widget* widget = fromBinary(numbers);
    EXPECT_EQ(12, widget->getTag());
    EXPECT_EQ(0, widget->getActionTag()) << "non-numeric text is 0";
    EXPECT_FLOAT_EQ(1.25f, widget->getScaleX());
    EXPECT_FLOAT_EQ(0, widget->getRotation());
    // An empty name becomes "default" here, whereas the JSON pass keeps it empty.
    EXPECT_EQ("default", widget->getName());
    EXPECT_EQ(-3, widget->getLocalZOrder());
}

TEST_F(WidgetReaderTest, binaryBasePassLeavesTheSubclassKeysAndScreenFit) {
    ge::ui::Widget* widget = ge::ui::Widget::create();
    // Values that differ from both a new widget's and the file's, so the checks can tell a
    // property left alone from one reset or one read.
    widget->setOpacity(90);
    widget->setColor(ge::Color3B(1, 2, 3));
    widget->setAnchorPoint(ge::Vec2(0.25f, 0.75f));
    // One file serves both passes below. It mixes common keys with those only a subclass reads, so
    // the two results differ by the reader used and by nothing in the data.
    BinaryOptions file({text("ignoreSize", "0"), text("opacity", "10"), text("colorR", "7"), text("flipX", "1"),
                        text("anchorPointX", "1"), text("adaptScreen", "1"), text("width", "30"), text("height", "20"),
                        text("x", "5")});
    fromBinary(file, widget);
    EXPECT_EQ(90, widget->getOpacity());
    // The file's red of 7 is not applied, yet the earlier colour is lost too: the pass ends by
    // setting its own colour, which starts from white.
    EXPECT_EQ(ge::Color3B(255, 255, 255), widget->getColor()) << "a pass starts from white";
    EXPECT_FALSE(widget->isFlippedX());
    EXPECT_TRUE(widget->getAnchorPoint().equals(ge::Vec2(0.25f, 0.75f)));
    // With the flag set to 1 a layout would take the screen size; the base pass must apply the 30
    // by 20 instead.
    EXPECT_TRUE(widget->getContentSize().equals(ge::Size(30, 20))) << "\"adaptScreen\" is the layouts' key";
    EXPECT_TRUE(widget->getPosition().equals(ge::Vec2(5, 0)));

    // The same keys in a subclass's pass.
    ge::ui::ImageView* image = ge::ui::ImageView::create();
    // The subclass starts its pass from white as well, so red 7 alone gives (7, 255, 255).
    studio::ImageViewReader::getInstance()->readBinaryProperties(image, &file.loader, file.options(), "");
    EXPECT_EQ(10, image->getOpacity());
    EXPECT_EQ(ge::Color3B(7, 255, 255), image->getColor());
    EXPECT_TRUE(image->isFlippedX());
    EXPECT_FLOAT_EQ(1, image->getAnchorPoint().x);
}

TEST_F(WidgetReaderTest, binaryLayoutParameterByItsType) {
    using binfile::object;
    using binfile::str;
    // Members are text even for numbers, as in the rest of the 1.x format, so the type and the
    // margin go through the same conversion as the common keys.
    BinaryOptions relative(
        {{"layoutParameter",
          object("LayoutParameter",
                 {{"type", str("2")}, {"align", str("9")}, {"marginLeft", str("4")}, {"relativeName", str("me")}})}});
    auto* r = dynamic_cast<ge::ui::RelativeLayoutParameter*>(fromBinary(relative)->getLayoutParameter());
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(ge::ui::RelativeLayoutParameter::RelativeAlign(9), r->getAlign());
    EXPECT_TRUE(r->getMargin().equals(ge::ui::Margin(4, 0, 0, 0)));
    EXPECT_EQ("me", r->getRelativeName());

    // Here the gravity stands before the type, while the relative case has the type first. The
    // type decides which kind of parameter to make, so it has to be found wherever it stands
    // before the other members can be applied.
    BinaryOptions linear({{"layoutParameter", object("LayoutParameter", {{"gravity", str("1")}, {"type", str("1")}})}});
    auto* l = dynamic_cast<ge::ui::LinearLayoutParameter*>(fromBinary(linear)->getLayoutParameter());
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(ge::ui::LinearLayoutParameter::LinearGravity(1), l->getGravity());

    // An align value alone does not imply a relative parameter: without a type nothing is
    // attached.
    BinaryOptions untyped({{"layoutParameter", object("LayoutParameter", {{"align", str("9")}})}});
    EXPECT_EQ(nullptr, fromBinary(untyped)->getLayoutParameter());
}

TEST_F(WidgetReaderTest, binaryPendingValuesDoNotLeakIntoTheNextWidget) {
    // Size and percent values are collected during a pass and applied at its end, so this file
    // fills those that could be left over in the shared reader.
    BinaryOptions first({text("ignoreSize", "0"), text("width", "40"), text("height", "30"),
                         text("sizePercentX", "0.5"), text("positionPercentY", "0.25")});
    fromBinary(first);
    // The second widget has its own size and percents, and its file holds only a tag. A leftover
    // from the first pass would show as 40 by 30, as a size percent of 0.5, or as a position
    // percent of 0.25.
    ge::ui::Widget* second = ge::ui::Widget::create();
    second->ignoreContentAdaptWithSize(false);
    second->setContentSize(ge::Size(12, 8));
    second->setSizePercent(ge::Vec2(0.1f, 0.2f));
    BinaryOptions own({text("tag", "2")});
    fromBinary(own, second);
    EXPECT_TRUE(second->getContentSize().equals(ge::Size(12, 8)));
    EXPECT_TRUE(second->getSizePercent().equals(ge::Vec2(0.1f, 0.2f)));
    EXPECT_TRUE(second->getPositionPercent().equals(ge::Vec2(0, 0)));
    EXPECT_EQ(2, second->getTag());
}

TEST_F(WidgetReaderTest, resourcePathsByCarrierAndType) {
    struct Case {
        const char* path;
        const char* type;
        std::string file;
    };
    // Type 0 is a file and gets the prefix, type 1 is a sprite frame and keeps its name, and type
    // 2 gives nothing. A path as short as "ab" is refused, and a type that is not a number counts
    // as 0.
    const Case cases[] = {
        {"ab", "0", ""},      {"abc.png", "0", "ui/abc.png"}, {"abc.png", "1", "abc.png"},
        {"abc.png", "2", ""}, {"abc.png", "x", "ui/abc.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.type);
        BinaryOptions file({carriers::resource("image", c.path, c.type)});
        // The options hold a single member, so the first child is the resource itself.
        const studio::stExpBinaryNode* node = file.options()->getChildren(&file.loader);
        // The type goes in as a number, so it is this conversion that turns "x" into 0 and makes
        // that row behave like a plain file.
        EXPECT_EQ(c.file, WidgetReader::resolveBinaryResourcePath(&file.loader, node, std::atoi(c.type), "ui/"));
    }
    // A resource written as plain text has no members to read.
    BinaryOptions flat({text("image", "abc.png")});
    EXPECT_EQ(
        "", WidgetReader::resolveBinaryResourcePath(&flat.loader, flat.options()->getChildren(&flat.loader), 0, "ui/"));
    // The same malformed resource through a whole reader pass: the image must end up with no
    // texture, not with the bare text as its file.
    ge::ui::ImageView* image = ge::ui::ImageView::create();
    BinaryOptions flatImage({text("fileNameData", "abc.png")});
    studio::ImageViewReader::getInstance()->readBinaryProperties(image, &flatImage.loader, flatImage.options(), "ui/");
    EXPECT_EQ("", image->getTextureFile());

    // The two-letter path that the binary form refuses is accepted here. Types 0 and 1 act as they
    // do there, while an unknown type or a missing key gives an empty path.
    rapidjson::Document doc = carriers::json(R"({"path": "ab"})");
    EXPECT_EQ("ui/ab", WidgetReader::resolveJsonResourcePath(doc, "path", 0, "ui/")) << "no length limit in JSON";
    EXPECT_EQ("ab", WidgetReader::resolveJsonResourcePath(doc, "path", 1, "ui/"));
    EXPECT_EQ("", WidgetReader::resolveJsonResourcePath(doc, "path", 3, "ui/"));
    EXPECT_EQ("", WidgetReader::resolveJsonResourcePath(doc, "file", 0, "ui/"));
}

TEST_F(WidgetReaderTest, xmlWritesEveryCommonFieldWithTheEditorsDefaults) {
    carriers::XmlOptions xml;
    // Neither attribute reaches the record: visibility is written from "VisibleForFrame", as the
    // second element shows, and the rotation from the two skew attributes, so both fields keep
    // their defaults.
    const auto* bare =
        xml.write<studio::NodeOptionsRecord>(base(), R"(<AbstractNodeData Visible="False" Rotation="30"/>)");
    EXPECT_TRUE(bare->visible()) << "\"Visible\" is the editor's own toggle";
    EXPECT_EQ(0, bare->anchorPoint()->x());
    EXPECT_EQ(0, bare->anchorPoint()->y());
    EXPECT_EQ(1, bare->scale()->x());
    EXPECT_EQ(1, bare->scale()->y());
    EXPECT_EQ(0, bare->rotationSkew()->x());
    EXPECT_EQ(255, bare->alpha());
    EXPECT_FALSE(bare->ignoreSize());
    // The text must be present and empty rather than absent, so code that reads the record can use
    // the pointer without a null check.
    ASSERT_NE(nullptr, bare->callBackType());
    EXPECT_STREQ("", bare->callBackType()->c_str());
    ASSERT_NE(nullptr, bare->customProperty());
    EXPECT_STREQ("", bare->name()->c_str());

    // A second holder is needed because each one owns the builder whose buffer backs the table it
    // returned; the first table still points into the first holder.
    carriers::XmlOptions xml2;
    // The colour's A and the Alpha attribute differ, 100 and 200, so a mix-up of the two would
    // show. The second Position stands after the children to show where reading stops.
    const auto* full = xml2.write<studio::NodeOptionsRecord>(base(), R"(
        <AbstractNodeData Name="w" ActionTag="7" Tag="3" VisibleForFrame="False" Alpha="200" TouchEnable="True"
            FlipX="True" ZOrder="4" RotationSkewX="10" RotationSkewY="20" FrameEvent="ev"
            CallBackType="Click" CallBackName="onClick">
          <Size X="30" Y="40"/>
          <Position X="1.5" Y="2"/>
          <CColor A="100" R="10" G="20" B="30"/>
          <Children><AbstractNodeData Name="kid"/></Children>
          <Position X="99" Y="99"/>
        </AbstractNodeData>)");
    EXPECT_STREQ("w", full->name()->c_str());
    EXPECT_EQ(7, full->actionTag());
    EXPECT_EQ(3, full->tag());
    EXPECT_FALSE(full->visible());
    EXPECT_EQ(200, full->alpha());
    EXPECT_TRUE(full->touchEnabled());
    EXPECT_TRUE(full->flipX());
    EXPECT_EQ(4, full->zOrder());
    EXPECT_EQ(20, full->rotationSkew()->y());
    EXPECT_STREQ("ev", full->frameEvent()->c_str());
    EXPECT_STREQ("Click", full->callBackType()->c_str());
    EXPECT_STREQ("onClick", full->callBackName()->c_str());
    EXPECT_EQ(30, full->size()->width());
    EXPECT_EQ(1.5f, full->position()->x()) << "elements after \"Children\" are not read";
    EXPECT_EQ(100, full->color()->a());
    EXPECT_EQ(10, full->color()->r());

    // The table just written goes straight back through the reader, so the XML names, the record's
    // fields and the widget's setters are checked as one chain.
    ge::Node* node = base()->createNodeFromFlatBuffers(studio::asTable(full));
    auto* widget = dynamic_cast<ge::ui::Widget*>(node);
    ASSERT_NE(nullptr, widget);
    EXPECT_EQ(200, widget->getOpacity()) << "the opacity is \"Alpha\", not the colour's A";
    EXPECT_EQ(ge::Color3B(10, 20, 30), widget->getColor());
    EXPECT_FALSE(widget->isVisible());
    EXPECT_TRUE(widget->isFlippedX());
    EXPECT_EQ("Click", widget->getCallbackType());
    EXPECT_EQ("onClick", widget->getCallbackName());
    // The record does hold 30 by 40; applying it is left to the subclass readers, so the plain
    // widget keeps its empty size.
    EXPECT_TRUE(widget->getContentSize().equals(ge::Size(0, 0))) << "the base applies no size";
}

TEST_F(WidgetReaderTest, appliesEveryFieldWhateverItsValue) {
    // Apart from the action tag, the record is filled with ordinary defaults. Such values must
    // still be applied, since a table reader could easily take a field equal to its default for
    // one not given.
    gsb::NodeOptions o;
    o.actionTag = 7;
    o.anchorPoint = {0, 0};
    o.scale = {1, 1};
    flatbuffers::FlatBufferBuilder fbb;
    const studio::NodeOptionsRecord* options = gsb::finishOptions(fbb, gsb::nodeOptions(fbb, o));
    ge::ui::Widget* widget = ge::ui::Widget::create();
    // Each property is moved off the value in the record, so a skipped setter would leave 0.5, 3,
    // 10 or "old" behind.
    widget->setAnchorPoint(ge::Vec2(0.5f, 0.5f));
    widget->setScaleX(3);
    widget->setOpacity(10);
    widget->setCallbackName("old");
    base()->applyFlatBuffersOptions(widget, studio::asTable(options));
    EXPECT_EQ(7, widget->getActionTag());
    // The action tag is kept twice, on the widget and in the timeline data attached as its user
    // object, and the two must agree.
    auto* data = dynamic_cast<studio::timeline::ActionTimelineData*>(widget->getUserObject());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(7, data->getActionTag());
    EXPECT_TRUE(widget->getAnchorPoint().equals(ge::Vec2(0, 0)));
    EXPECT_FLOAT_EQ(1, widget->getScaleX());
    EXPECT_EQ(255, widget->getOpacity());
    EXPECT_EQ("", widget->getCallbackName()) << "absent callbacks are empty";
    EXPECT_TRUE(widget->isCascadeColorEnabled());
    EXPECT_TRUE(widget->isUnifySizeEnabled());
}

TEST_F(WidgetReaderTest, readersAreSingletonsFoundByName) {
    ge::StudioLoader loader;
    struct Case {
        const char* name;
        ge::Ref* reader;
    };
    const Case cases[] = {
        {"WidgetReader", WidgetReader::getInstance()},
        {"ButtonReader", studio::ButtonReader::getInstance()},
        {"CheckBoxReader", studio::CheckBoxReader::getInstance()},
        {"ImageViewReader", studio::ImageViewReader::getInstance()},
        {"LoadingBarReader", studio::LoadingBarReader::getInstance()},
        {"SliderReader", studio::SliderReader::getInstance()},
        {"TextReader", studio::TextReader::getInstance()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reader, ge::ObjectFactory::getInstance()->createObject(c.name)) << c.name;
        // Asked for twice, because the factory must hand out the shared reader at every call; a
        // new object would fail the pointer comparison.
        EXPECT_EQ(c.reader, ge::ObjectFactory::getInstance()->createObject(c.name)) << c.name;
    }
}

TEST_F(WidgetReaderTest, verifierRefusesWidgetTablesWithoutARequiredStringOrStruct) {
    using flatbuffers::FlatBufferBuilder;
    using flatbuffers::Offset;
    // Each case writes the class's table by hand and leaves out one required field.
    struct Case {
        const char* classname;
        // Builds the table with every required field when the flag is true, and without one of
        // them when it is false. The result is a plain table offset, so classes with different
        // record types fit one list.
        std::function<Offset<flatbuffers::Table>(FlatBufferBuilder&, bool)> table;
    };
    // Ending the table on the builder itself makes no check for required fields, which is what
    // lets an incomplete table be written at all.
    auto finishRaw = [](FlatBufferBuilder& fbb, flatbuffers::uoffset_t start) {
        return Offset<flatbuffers::Table>(fbb.EndTable(start));
    };
    const std::vector<Case> cases = {
        {"Button",
         [&](FlatBufferBuilder& fbb, bool complete) {
             // Nested tables and strings have to be written before the outer table is started, as
             // FlatBuffers does not allow one object to be built inside another. Structs are
             // stored inline, so they are only prepared here and added between the start and the
             // end.
             auto w = gsb::nodeOptions(fbb, {});
             auto r = gsb::resource(fbb, "");
             auto text = fbb.CreateString("t");
             studio::ColorStruct color(255, 1, 2, 3);
             studio::CapInsetsStruct insets(0, 0, 0, 0);
             studio::SizeStruct size(0, 0);
             auto start = fbb.StartTable();
             fbb.AddOffset(studio::ButtonOptionsRecord::VT_WIDGETOPTIONS, w);
             // One resource offset fills all four fields; a FlatBuffer may refer to the same
             // object more than once.
             for (auto field :
                  {studio::ButtonOptionsRecord::VT_NORMALDATA, studio::ButtonOptionsRecord::VT_PRESSEDDATA,
                   studio::ButtonOptionsRecord::VT_DISABLEDDATA, studio::ButtonOptionsRecord::VT_FONTRESOURCE})
                 fbb.AddOffset(field, r);
             // The string stays in the buffer either way, since the font name uses it too. Only
             // the reference from the text field is missing.
             if (complete) fbb.AddOffset(studio::ButtonOptionsRecord::VT_TEXT, text);
             fbb.AddOffset(studio::ButtonOptionsRecord::VT_FONTNAME, text);
             fbb.AddStruct(studio::ButtonOptionsRecord::VT_TEXTCOLOR, &color);
             fbb.AddStruct(studio::ButtonOptionsRecord::VT_CAPINSETS, &insets);
             fbb.AddStruct(studio::ButtonOptionsRecord::VT_SCALE9SIZE, &size);
             return finishRaw(fbb, start);
         }},
        {"ImageView",
         [&](FlatBufferBuilder& fbb, bool complete) {
             auto w = gsb::nodeOptions(fbb, {});
             auto r = gsb::resource(fbb, "");
             studio::CapInsetsStruct insets(0, 0, 0, 0);
             studio::SizeStruct size(0, 0);
             auto start = fbb.StartTable();
             fbb.AddOffset(studio::ImageViewOptionsRecord::VT_WIDGETOPTIONS, w);
             fbb.AddOffset(studio::ImageViewOptionsRecord::VT_FILENAMEDATA, r);
             // This case omits a struct, where the button omits a string. A struct has no offset
             // to follow, so its presence can be told only from the table's own field list.
             if (complete) fbb.AddStruct(studio::ImageViewOptionsRecord::VT_CAPINSETS, &insets);
             fbb.AddStruct(studio::ImageViewOptionsRecord::VT_SCALE9SIZE, &size);
             return finishRaw(fbb, start);
         }},
        {"CheckBox",
         [&](FlatBufferBuilder& fbb, bool complete) {
             // The widget options themselves lack their scale.
             auto name = fbb.CreateString("n");
             studio::PointStruct p(0, 0), s(1, 1);
             studio::ColorStruct c(255, 255, 255, 255);
             studio::SizeStruct z(0, 0);
             // The inner table must be ended before the outer one starts, so it keeps a start
             // position of its own.
             auto wStart = fbb.StartTable();
             fbb.AddOffset(studio::NodeOptionsRecord::VT_NAME, name);
             fbb.AddStruct(studio::NodeOptionsRecord::VT_ROTATIONSKEW, &p);
             fbb.AddStruct(studio::NodeOptionsRecord::VT_POSITION, &p);
             // The gap lies one level down: the check box's own fields are complete in both runs,
             // so the verifier has to descend into the widget options to find it.
             if (complete) fbb.AddStruct(studio::NodeOptionsRecord::VT_SCALE, &s);
             fbb.AddStruct(studio::NodeOptionsRecord::VT_ANCHORPOINT, &p);
             fbb.AddStruct(studio::NodeOptionsRecord::VT_COLOR, &c);
             fbb.AddStruct(studio::NodeOptionsRecord::VT_SIZE, &z);
             auto w = finishRaw(fbb, wStart);
             auto r = gsb::resource(fbb, "");
             auto start = fbb.StartTable();
             fbb.AddOffset(studio::CheckBoxOptionsRecord::VT_WIDGETOPTIONS, w);
             for (auto field : {studio::CheckBoxOptionsRecord::VT_BACKGROUNDBOXDATA,
                                studio::CheckBoxOptionsRecord::VT_BACKGROUNDBOXSELECTEDDATA,
                                studio::CheckBoxOptionsRecord::VT_FRONTCROSSDATA,
                                studio::CheckBoxOptionsRecord::VT_BACKGROUNDBOXDISABLEDDATA,
                                studio::CheckBoxOptionsRecord::VT_FRONTCROSSDISABLEDDATA})
                 fbb.AddOffset(field, r);
             return finishRaw(fbb, start);
         }},
    };
    for (const Case& c : cases) {
        // The complete run shows that the verifier accepts the handmade table, so the refusal in
        // the other run can come only from the omitted field.
        for (bool complete : {true, false}) {
            SCOPED_TRACE(std::string(c.classname) + (complete ? " complete" : " lacking a field"));
            FlatBufferBuilder fbb;
            auto options = c.table(fbb, complete);
            // The options are wrapped in a node carrying the class name, because the options are
            // an untyped table and the verifier needs the name to know which fields to require.
            std::string bytes = gsb::finish(fbb, gsb::node(fbb, c.classname, options));
            EXPECT_EQ(complete,
                      studio::NodeFileVerifier::verify(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        }
    }
}

TEST_F(WidgetReaderTest, nodeFilesBuildWidgetsThroughTheirReaders) {
    flatbuffers::FlatBufferBuilder fbb;
    // One empty resource stands in for every texture and font of the widgets below, so the test
    // needs no image files beside the node file.
    auto r = gsb::resource(fbb, "");
    gsb::NodeOptions boxOptions;
    boxOptions.name = "box";
    // The last argument is the selected state. It is false here, and the editor file test below
    // covers true.
    auto box = gsb::node(fbb, "CheckBox",
                         studio::asTableOffset(studio::CreateCheckBoxOptionsRecord(
                             fbb, gsb::nodeOptions(fbb, boxOptions), r, r, r, r, r, false)));
    gsb::NodeOptions imageOptions;
    imageOptions.name = "image";
    studio::CapInsetsStruct insets(0, 0, 0, 0);
    studio::SizeStruct size(0, 0);
    auto image = gsb::node(fbb, "ImageView",
                           studio::asTableOffset(studio::CreateImageViewOptionsRecord(
                               fbb, gsb::nodeOptions(fbb, imageOptions), r, &insets, &size)));
    gsb::NodeOptions buttonOptions;
    buttonOptions.name = "button";
    auto button = gsb::buttonNode(fbb, buttonOptions, "");
    gsb::NodeOptions barOptions;
    barOptions.name = "bar";
    auto bar = gsb::node(
        fbb, "LoadingBar",
        studio::asTableOffset(studio::CreateLoadingBarOptionsRecord(fbb, gsb::nodeOptions(fbb, barOptions), r, 25)));
    gsb::NodeOptions sliderOptions;
    sliderOptions.name = "slider";
    auto slider = gsb::node(fbb, "Slider",
                            studio::asTableOffset(studio::CreateSliderOptionsRecord(
                                fbb, gsb::nodeOptions(fbb, sliderOptions), r, r, r, r, r, 60)));
    gsb::NodeOptions labelOptions;
    labelOptions.name = "label";
    // The node is called "Label" but carries text options, so the old class name must lead to the
    // same reader as the present one.
    auto label =
        gsb::node(fbb, "Label",
                  studio::asTableOffset(studio::CreateTextOptionsRecord(
                      fbb, gsb::nodeOptions(fbb, labelOptions), r, fbb.CreateString(""), 10, fbb.CreateString("hi"))));
    gsb::NodeOptions root;
    root.name = "root";
    // The children are listed in a different order from the one they were built in. That is
    // harmless, as the list holds offsets and the checks find each widget by its name.
    std::string bytes = gsb::finish(fbb, gsb::plainNode(fbb, root, {button, box, image, bar, slider, label}));

    // The bytes go through a real file, so this covers the whole path from opening it to choosing
    // a reader by each node's class name.
    ge::Node* tree = ge::StudioLoader::createNode(put("widgets.gsb", bytes));
    ASSERT_NE(nullptr, tree);
    // The casts matter as much as the names: a class whose reader was not found could not yield a
    // widget of the right type.
    EXPECT_NE(nullptr, dynamic_cast<ge::ui::Button*>(tree->getChildByName("button")));
    auto* boxWidget = dynamic_cast<ge::ui::CheckBox*>(tree->getChildByName("box"));
    ASSERT_NE(nullptr, boxWidget);
    EXPECT_FALSE(boxWidget->isSelected());
    EXPECT_NE(nullptr, dynamic_cast<ge::ui::ImageView*>(tree->getChildByName("image")));
    auto* barWidget = dynamic_cast<ge::ui::LoadingBar*>(tree->getChildByName("bar"));
    ASSERT_NE(nullptr, barWidget);
    EXPECT_FLOAT_EQ(25, barWidget->getPercent());
    auto* sliderWidget = dynamic_cast<ge::ui::Slider*>(tree->getChildByName("slider"));
    ASSERT_NE(nullptr, sliderWidget);
    EXPECT_EQ(60, sliderWidget->getPercent());
    auto* text = dynamic_cast<ge::ui::Text*>(tree->getChildByName("label"));
    ASSERT_NE(nullptr, text) << "the older name of a text";
    EXPECT_EQ("hi", text->getString());
    // Drops the shared loader so that the next test starts with a new one.
    ge::StudioLoader::destroyInstance();
}

TEST_F(WidgetReaderTest, editorXmlFilesLoadTheirWidgetsThroughTheConverter) {
    // The ctype of each element selects its reader, while the root has none and serves only as the
    // parent. Several attributes are left out on purpose, so the widgets also show the defaults
    // the readers write.
    std::string file = put("layout.csd", R"(<GameFile><Content ctype="GameProjectContent"><Content>
        <ObjectData Name="root"><Children>
          <AbstractNodeData Name="ok" ctype="ButtonObjectData" ButtonText="OK" DisplayState="False"
              CallBackType="Click" CallBackName="onOk"><Size X="60" Y="20"/></AbstractNodeData>
          <AbstractNodeData Name="tick" ctype="CheckBoxObjectData" CheckedState="True"/>
          <AbstractNodeData Name="pic" ctype="ImageViewObjectData" Scale9Enable="True">
            <Size X="9" Y="7"/>
          </AbstractNodeData>
          <AbstractNodeData Name="bar" ctype="LoadingBarObjectData" ProgressType="Right_To_Left"/>
          <AbstractNodeData Name="slide" ctype="SliderObjectData" PercentInfo="35"/>
          <AbstractNodeData Name="words" ctype="TextObjectData" LabelText="hello" FontSize="16"/>
        </Children></ObjectData></Content></Content></GameFile>)");
    // Takes the editor's XML directly: the converter turns it into node file tables, and widgets
    // are then built from those, so one call runs both halves of each reader.
    ge::Node* tree = ge::StudioLoader::getInstance()->createNodeWithFlatBuffersForSimulator(file);
    ASSERT_NE(nullptr, tree);
    auto* ok = dynamic_cast<ge::ui::Button*>(tree->getChildByName("ok"));
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ("OK", ok->getTitleText());
    // The display state is the button's enabled flag in the editor's words, so "False" must arrive
    // as a disabled button.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ("onOk", ok->getCallbackName());
    auto* tick = dynamic_cast<ge::ui::CheckBox*>(tree->getChildByName("tick"));
    ASSERT_NE(nullptr, tick);
    EXPECT_TRUE(tick->isSelected());
    auto* pic = dynamic_cast<ge::ui::ImageView*>(tree->getChildByName("pic"));
    ASSERT_NE(nullptr, pic);
    // Unlike the base reader, the image's reader applies the size from the file, here for an image
    // with nine-part scaling switched on.
    EXPECT_TRUE(pic->getContentSize().equals(ge::Size(9, 7)));
    auto* bar = dynamic_cast<ge::ui::LoadingBar*>(tree->getChildByName("bar"));
    ASSERT_NE(nullptr, bar);
    // The direction's name becomes the number 1 on the way through the record.
    EXPECT_EQ(1, bar->getDirection());
    // The element gives no percent, so this is the default written during conversion, not a value
    // from the file.
    EXPECT_FLOAT_EQ(80, bar->getPercent());
    auto* slide = dynamic_cast<ge::ui::Slider*>(tree->getChildByName("slide"));
    ASSERT_NE(nullptr, slide);
    EXPECT_EQ(35, slide->getPercent());
    auto* words = dynamic_cast<ge::ui::Text*>(tree->getChildByName("words"));
    ASSERT_NE(nullptr, words);
    EXPECT_EQ("hello", words->getString());
    EXPECT_EQ(16, words->getFontSize());
    ge::StudioLoader::destroyInstance();
    // The converter is a separate shared object and is not reset with the loader, so its simulator
    // mode has to be switched off by hand or later conversions would run in it.
    studio::NodeFileConverter::getInstance()->setForSimulator(false);
}
