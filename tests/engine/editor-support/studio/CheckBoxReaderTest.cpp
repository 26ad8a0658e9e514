// The check box and image view readers: the selected state's two defaults, the check box's own
// resource types, and the image view's nine-slice size and insets in every carrier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor-support/studio/NodeFileFixtures.h"
#include "engine/editor-support/studio/StudioTestFixture.h"
#include "engine/editor-support/studio/WidgetReaderFixtures.h"
#include "engine/platform/ImageTestSupport.h"
#include "studio/CheckBoxReader.h"
#include "studio/ImageViewReader.h"
#include "studio/NodeFileConverter.h"
#include "ui/UICheckBox.h"
#include "ui/UIImageView.h"

using carriers::BinaryOptions;
using carriers::text;
using studio::CheckBoxReader;
using studio::ImageViewReader;

namespace {

// Records every content size set on it.
class SizeRecordingImageView : public ge::ui::ImageView {
public:
    // A factory of its own is needed because the inherited one would make a plain image view that
    // records nothing. `init` runs after construction, so any size it sets already reaches the
    // override, and `autorelease` hands the only reference to the pool.
    static SizeRecordingImageView* create() {
        auto* image = new SizeRecordingImageView();
        image->init();
        image->autorelease();
        return image;
    }
    // Notes the size before passing it on, so the view still behaves like a normal image view
    // while the list also keeps sizes that a later call replaces.
    void setContentSize(const ge::Size& size) override {
        sizes.push_back(size);
        ge::ui::ImageView::setContentSize(size);
    }
    std::vector<ge::Size> sizes;
};

// Looks for the size anywhere in the list, since tests care that a size was set at some point and
// not at which call. An empty list gives false.
bool contains(const std::vector<ge::Size>& sizes, const ge::Size& size) {
    for (const ge::Size& s : sizes)
        if (s.equals(size)) return true;
    return false;
}

} // namespace

using CheckBoxReaderTest = StudioTest;

// The field's default in the table is true, but an XML element without `CheckedState` means
// unselected. The writer must therefore store the false explicitly, or the reader would take the
// default and show a ticked box.
TEST_F(CheckBoxReaderTest, selectedStateIsFalseFromXmlButTrueInATableWithoutIt) {
    carriers::XmlOptions xml;
    const auto* options = xml.write<studio::CheckBoxOptionsRecord>(CheckBoxReader::getInstance(),
                                                                   R"(<AbstractNodeData DisplayState="False"/>)");
    // The generated accessor returns the same value for a stored field and a defaulted one.
    // `CheckField` looks in the table's vtable and so tells whether the field is really there.
    EXPECT_TRUE(reinterpret_cast<const flatbuffers::Table*>(options)->CheckField(
        studio::CheckBoxOptionsRecord::VT_SELECTEDSTATE))
        << "false differs from the field's default, so it is stored";
    auto* fromXml = dynamic_cast<ge::ui::CheckBox*>(
        CheckBoxReader::getInstance()->createNodeFromFlatBuffers(studio::asTable(options)));
    ASSERT_NE(nullptr, fromXml);
    EXPECT_FALSE(fromXml->isSelected());
    // `DisplayState` false switches off both the enabled and the bright state, as it does for the
    // button.
    EXPECT_FALSE(fromXml->isEnabled());
    EXPECT_FALSE(fromXml->isBright());

    flatbuffers::FlatBufferBuilder fbb;
    auto widget = gsb::nodeOptions(fbb, {});
    auto r = gsb::resource(fbb, "");
    // The call stops after the five image resources, so the selected and display states keep their
    // defaults, both true in the checks below. All five slots share one empty resource.
    const auto* bare = carriers::finishTable(fbb, studio::CreateCheckBoxOptionsRecord(fbb, widget, r, r, r, r, r));
    auto* other = dynamic_cast<ge::ui::CheckBox*>(
        CheckBoxReader::getInstance()->createNodeFromFlatBuffers(studio::asTable(bare)));
    EXPECT_TRUE(other->isSelected());
    EXPECT_TRUE(other->isEnabled());
}

TEST_F(CheckBoxReaderTest, markedSubImageIsAlwaysAPlainFileForTheCheckBox) {
    studio::NodeFileConverter* converter = studio::NodeFileConverter::getInstance();
    // The sheet list is shared by all conversions, so it must start empty for the count at the end
    // to mean anything.
    converter->clearTextures();
    carriers::XmlOptions xml;
    // Each of the five images has a different way of giving its type, including none at all. Two
    // of them name a sheet, but only the "PlistSubImage" one may be treated as a frame of it.
    const auto* options = xml.write<studio::CheckBoxOptionsRecord>(CheckBoxReader::getInstance(), R"(
        <AbstractNodeData CheckedState="True">
          <NormalBackFileData Path="a.png" Type="MarkedSubImage" Plist="m.plist"/>
          <PressedBackFileData Path="b.png" Type="Normal"/>
          <NodeNormalFileData Path="c" Type="PlistSubImage" Plist="s.plist"/>
          <DisableBackFileData Path="d.png" Type="Default"/>
          <NodeDisableFileData Path="e.png"/>
        </AbstractNodeData>)");
    EXPECT_TRUE(options->selectedState());
    // For a button the same type gives 1 outside the simulator; the check box stores 0, so "a.png"
    // is loaded as a file of its own.
    EXPECT_EQ(0, options->backGroundBoxData()->resourceType());
    EXPECT_STREQ("a.png", options->backGroundBoxData()->path()->c_str());
    EXPECT_EQ(0, options->backGroundBoxSelectedData()->resourceType());
    EXPECT_EQ(1, options->frontCrossData()->resourceType());
    EXPECT_STREQ("s.plist", options->frontCrossData()->plistFile()->c_str());
    EXPECT_EQ(0, options->backGroundBoxDisabledData()->resourceType());
    EXPECT_EQ(0, options->frontCrossDisabledData()->resourceType()) << "no \"Type\" is a plain file";
    // "m.plist" is named in the element too but must not appear, because its image is a plain
    // file. That leaves "s.plist" as the single entry.
    ASSERT_EQ(1u, converter->getTextures().size()) << "only the sprite frame's sheet is listed";
    converter->clearTextures();
}

// Each form loads a different picture. The texture cache is shared, so with a single picture the
// second lookup could succeed on the texture that the first form loaded.
TEST_F(CheckBoxReaderTest, oldCarriersLoadTheImagesUnderThePrefix) {
    getest::Bytes png = getest::makeRgbaPng(5, 5, getest::Bytes(5 * 5 * 4, 200));
    put("box.png", std::string(png.begin(), png.end()));
    put("cross.png", std::string(png.begin(), png.end()));
    ge::TextureCache* textures = ge::Director::getInstance()->getTextureCache();

    // The image object has no `resourceType`, and the image must still load as a plain file. Green
    // alone is given, so red and blue of the tint stay 255.
    rapidjson::Document doc = carriers::json(R"({"backGroundBoxData": {"path": "box.png"}, "colorG": 1})");
    ge::ui::CheckBox* json = ge::ui::CheckBox::create();
    CheckBoxReader::getInstance()->readJsonProperties(json, doc, dir.path());
    EXPECT_NE(nullptr, textures->getTextureForKey(dir / "box.png"));
    EXPECT_EQ(ge::Color3B(255, 1, 255), json->getColor());

    // The opacity is stored as the text "7" and has to arrive as the number 7.
    BinaryOptions file({carriers::resource("frontCrossData", "cross.png", "0"), text("opacity", "7")});
    ge::ui::CheckBox* binary = ge::ui::CheckBox::create();
    CheckBoxReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), dir.path());
    EXPECT_NE(nullptr, textures->getTextureForKey(dir / "cross.png"));
    EXPECT_EQ(7, binary->getOpacity());
}

using ImageViewReaderTest = StudioTest;

// The forms fill in absent values differently. JSON falls back to 80 by 80 and insets of 1 by 1;
// binary keeps the view's current size and uses 0 for the insets; XML takes the size from the
// `Size` child.
TEST_F(ImageViewReaderTest, nineSliceSizeAndInsetsByCarrier) {
    rapidjson::Document defaults = carriers::json(R"({"scale9Enable": true})");
    ge::ui::ImageView* json = ge::ui::ImageView::create();
    ImageViewReader::getInstance()->readJsonProperties(json, defaults, "");
    EXPECT_TRUE(json->getContentSize().equals(ge::Size(80, 80)));
    EXPECT_TRUE(json->getCapInsets().equals(ge::Rect(0, 0, 1, 1)));

    BinaryOptions file({text("scale9Enable", "1"), text("scale9Height", "50"), text("capInsetsY", "3")});
    SizeRecordingImageView* binary = SizeRecordingImageView::create();
    // Makes the view use the size set on the next line instead of the size of its content, giving
    // the reader a known current size to fall back on.
    binary->ignoreContentAdaptWithSize(false);
    binary->setContentSize(ge::Size(33, 10));
    ImageViewReader::getInstance()->readBinaryProperties(binary, &file.loader, file.options(), "");
    // The nine-slice step combines the current width 33 with the stored height 50. That size is
    // replaced before the reader returns, so only the recording subclass can show that it was set.
    EXPECT_TRUE(contains(binary->sizes, ge::Size(33, 50))) << "keeps the current width";
    EXPECT_TRUE(binary->getContentSize().equals(ge::Size(33, 10)))
        << "a file without \"width\" and \"height\" ends with the size the pass began with";
    // Only `capInsetsY` is in the file; the width and height become 0 here, where JSON would give
    // 1.
    EXPECT_TRUE(binary->getCapInsets().equals(ge::Rect(0, 3, 0, 0)));

    carriers::XmlOptions xml;
    // `Scale9OriginY` is missing and must read as 0. The 4 by 2 of the `Scale9` attributes belongs
    // to the insets, while the view itself becomes 64 by 32.
    const auto* options = xml.write<studio::ImageViewOptionsRecord>(ImageViewReader::getInstance(), R"(
        <AbstractNodeData Scale9Enable="True" Scale9OriginX="1" Scale9Width="4" Scale9Height="2">
          <Size X="64" Y="32"/>
          <FileData Path="i.png" Type="Normal"/>
        </AbstractNodeData>)");
    EXPECT_STREQ("i.png", options->fileNameData()->path()->c_str());
    auto* gsb = dynamic_cast<ge::ui::ImageView*>(
        ImageViewReader::getInstance()->createNodeFromFlatBuffers(studio::asTable(options)));
    ASSERT_NE(nullptr, gsb);
    EXPECT_TRUE(gsb->isScale9Enabled());
    EXPECT_FALSE(gsb->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(gsb->getContentSize().equals(ge::Size(64, 32)));
    EXPECT_TRUE(gsb->getCapInsets().equals(ge::Rect(1, 0, 4, 2)));

    // Here the nine-slice attribute is absent rather than "False". That counts as off, and the
    // `Size` child does not reach the nine-slice size.
    carriers::XmlOptions off;
    const auto* plain = off.write<studio::ImageViewOptionsRecord>(
        ImageViewReader::getInstance(), R"(<AbstractNodeData><Size X="64" Y="32"/></AbstractNodeData>)");
    EXPECT_EQ(0, plain->scale9Size()->width());
    EXPECT_FALSE(plain->scale9Enabled());
}

TEST_F(ImageViewReaderTest, oldJsonLoadsOnlyANamedImage) {
    getest::Bytes png = getest::makeRgbaPng(3, 2, getest::Bytes(3 * 2 * 4, 200));
    put("pic.png", std::string(png.begin(), png.end()));
    rapidjson::Document doc = carriers::json(R"({"fileNameData": {"path": "pic.png", "resourceType": 0}})");
    ge::ui::ImageView* image = ge::ui::ImageView::create();
    ImageViewReader::getInstance()->readJsonProperties(image, doc, dir.path());
    EXPECT_EQ(dir / "pic.png", image->getTextureFile());
    // Without a stored size the view takes the 3 by 2 of the picture.
    EXPECT_TRUE(image->getContentSize().equals(ge::Size(3, 2)));

    // Three ways to name no image: no object, an empty path, and an object without a path. Joining
    // the prefix with an empty path would ask for the directory itself.
    for (const char* none : {R"({})", R"({"fileNameData": {"path": ""}})", R"({"fileNameData": {}})"}) {
        rapidjson::Document d = carriers::json(none);
        ge::ui::ImageView* kept = ge::ui::ImageView::create();
        // A texture is loaded beforehand so that a reader which cleared or replaced it would be
        // noticed.
        kept->loadTexture(dir / "pic.png");
        ImageViewReader::getInstance()->readJsonProperties(kept, d, dir.path());
        EXPECT_EQ(dir / "pic.png", kept->getTextureFile()) << none;
    }
}
