// studio::SliderReader: sliders: track, thumb and progress images and the percent.
#include "studio/SliderReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UISlider.h"

namespace studio {

namespace {

// The five images in the order every carrier loads them.
using SliderLoad = void (*)(ge::ui::Slider*, const std::string&, ge::ui::Widget::TextureResType);
// Reads sliders from old JSON, binary node trees, editor XML and flat buffer tables, all driven by
// one table of five images. Each entry ties the key of the old formats and the element name of the
// editor XML to the call that loads the image. The JSON path loads the entries in sequence, the
// binary path looks them up by key, and the XML and flat buffer paths match them by index.
// Percent, nine-slice length and display state are handled beside the images, and the common
// widget properties go through WidgetReader.
struct SliderImage {
    const char* key;     // old JSON and 1.x
    const char* element; // editor XML
    SliderLoad load;
};
// The order is a contract. Entry 0 must stay the track, since the JSON path sizes the slider right
// after loading it, and the record lists in createOptionsFromXml and applyFlatBuffersOptions
// follow the same sequence: track, normal, pressed and disabled thumb, progress. Moving an entry
// without moving those would load pictures into the wrong parts.
const SliderImage kSliderImages[] = {
    {"barFileNameData", "BackGroundData",
     [](ge::ui::Slider* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadBarTexture(file, type);
     }},
    {"ballNormalData", "BallNormalData",
     [](ge::ui::Slider* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadSlidBallTextureNormal(file, type);
     }},
    {"ballPressedData", "BallPressedData",
     [](ge::ui::Slider* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadSlidBallTexturePressed(file, type);
     }},
    {"ballDisabledData", "BallDisabledData",
     [](ge::ui::Slider* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadSlidBallTextureDisabled(file, type);
     }},
    {"progressBarData", "ProgressBarData",
     [](ge::ui::Slider* w, const std::string& file, ge::ui::Widget::TextureResType type) {
         w->loadProgressBarTexture(file, type);
     }},
};

} // namespace

GE_STUDIO_READER_INSTANCE(SliderReader)

void SliderReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                      const std::string& filePrefix) {
    auto* slider = dynamic_cast<ge::ui::Slider*>(widget);
    if (!slider) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    // This has to be set before the image loop, which asks isScale9Enabled to decide whether the
    // length applies.
    slider->setScale9Enabled(j.getBoolValue(options, "scale9Enable"));
    slider->setPercent(j.getIntValue(options, "percent"));
    // The length counts only with nine-slice scaling on; without the key it is then 290.
    float length = j.getFloatValue(options, "length", 290);
    for (const SliderImage& image : kSliderImages) {
        Resource r = jsonResource(options, image.key, filePrefix);
        image.load(slider, r.file, r.type);
        // The track length follows the track image, before the thumbs.
        if (&image == &kSliderImages[0] && slider->isScale9Enabled())
            slider->setContentSize(ge::Size(length, slider->getContentSize().height));
    }
    WidgetReader::readJsonColorProperties(widget, options);
}

void SliderReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                        const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* slider = dynamic_cast<ge::ui::Slider*>(widget);
    if (!slider) return;
    resetPendingProperties(widget);
    // Starting from the slider's own value means that a file without the percent key leaves it as
    // it was.
    int percent = slider->getPercent();
    float length = 0;
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        // A key taken as a common widget property is finished here and is not compared with the
        // slider's own keys.
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        const char* value = member->getValue(loader);
        if (key == "scale9Enable") slider->setScale9Enabled(textToBool(value));
        else if (key == "percent") percent = textToInt(value);
        else if (key == "length") length = textToFloat(value);
        // Scalar keys such as percent also reach this loop, but match no image key, so nothing is
        // loaded for them.
        for (const SliderImage& image : kSliderImages) {
            if (key != image.key) continue;
            Resource r = binaryResource(loader, member, filePrefix);
            image.load(slider, r.file, r.type);
        }
    });
    // The size waits for the end of the walk because scale9Enable, length and the track image may
    // come in any order. Only the width is replaced; the height stays what the slider has by then.
    if (slider->isScale9Enabled()) slider->setContentSize(ge::Size(length, slider->getContentSize().height));
    slider->setPercent(percent);
    applyPendingProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> SliderReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                           flatbuffers::FlatBufferBuilder* builder) {
    auto widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    // These defaults hold when the attributes are absent: an empty slider, shown in its enabled
    // state.
    int percent = 0;
    bool displayState = true;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "PercentInfo") percent = xmlInt(a->Value());
        else if (name == "DisplayState") displayState = xmlBool(a->Value());
    }
    XmlImage images[5];
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // Elements may come in any order, as the name picks the slot. If one is repeated, the last
        // one wins.
        for (size_t i = 0; i < 5; ++i)
            if (std::string(child->Name()) == kSliderImages[i].element) images[i] = readXmlImage(child, builder);
    }
    // All five records are written, also for images the XML did not name, and before the slider
    // table is begun, since the builder cannot nest them.
    flatbuffers::Offset<ResourceRecord> records[5];
    for (size_t i = 0; i < 5; ++i) records[i] = writeResource(builder, images[i]);
    return asTableOffset(CreateSliderOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(widgetOptions.o),
                                                   records[0], records[1], records[2], records[3], records[4], percent,
                                                   displayState));
}

void SliderReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* slider = dynamic_cast<ge::ui::Slider*>(node);
    const auto* options = tableAs<SliderOptionsRecord>(table);
    if (!slider || !options) return;
    slider->setPercent(options->percent());
    // The position in this list selects the loader in kSliderImages, so records[1] goes to the
    // normal thumb.
    const ResourceRecord* records[] = {options->barFileNameData(), options->ballNormalData(),
                                       options->ballPressedData(), options->ballDisabledData(),
                                       options->progressBarData()};
    for (size_t i = 0; i < 5; ++i) {
        Resource r = resourceOf(records[i]);
        kSliderImages[i].load(slider, r.file, r.type);
    }
    // One flag drives both the look and the input: false shows the slider as disabled and also
    // stops it from reacting to touches.
    slider->setBright(options->displayState());
    slider->setEnabled(options->displayState());
    WidgetReader::getInstance()->applyFlatBuffersOptions(slider, asTable(options->widgetOptions()));
}

ge::Node* SliderReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::Slider* slider = ge::ui::Slider::create();
    applyFlatBuffersOptions(slider, options);
    return slider;
}

} // namespace studio
