// studio::LoadingBarReader: loading bars: image, insets, direction and percent.
#include "studio/LoadingBarReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UILoadingBar.h"

namespace studio {

// Fills a ge::ui::LoadingBar from old UI JSON, a 1.x binary node or a node file table, and turns
// editor XML into such a table. JSON and binary reading begin with the WidgetReader steps and end
// with the colour or pending ones, with the bar's texture, insets, direction and percent between.
// The table path is the other way round: the bar's own values first, then the common options.
// Nine-slice insets come only from JSON and binary, as the table written here has no field for
// them.
GE_STUDIO_READER_INSTANCE(LoadingBarReader)

void LoadingBarReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                          const std::string& filePrefix) {
    // Checked before the base step, so a widget of another class is not changed at all.
    auto* bar = dynamic_cast<ge::ui::LoadingBar*>(widget);
    if (!bar) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    Resource texture = jsonResource(options, "textureData", filePrefix);
    bar->loadTexture(texture.file, texture.type);
    bar->setScale9Enabled(j.getBoolValue(options, "scale9Enable"));
    ge::Rect insets(j.getFloatValue(options, "capInsetsX"), j.getFloatValue(options, "capInsetsY"),
                    j.getFloatValue(options, "capInsetsWidth", 1), j.getFloatValue(options, "capInsetsHeight", 1));
    // The bar itself is asked, not the file's key, so the insets follow the state the bar took on.
    // Missing width and height count as 1.
    if (bar->isScale9Enabled()) bar->setCapInsets(insets);
    // Again, whatever "adaptScreen" said: the bar's own size keys have the last word.
    bar->setContentSize(ge::Size(j.getFloatValue(options, "width"), j.getFloatValue(options, "height")));
    bar->setDirection(j.getIntValue(options, "direction"));
    // Each carrier has its own fallback: 100 here, the bar's present percent in the binary path
    // and 80 in editor XML.
    bar->setPercent(static_cast<float>(j.getIntValue(options, "percent", 100)));
    WidgetReader::readJsonColorProperties(widget, options);
}

void LoadingBarReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                            const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* bar = dynamic_cast<ge::ui::LoadingBar*>(widget);
    if (!bar) return;
    WidgetReader::readBinaryProperties(widget, loader, options, filePrefix);
    // The pending fields belong to the shared reader and outlive a call, so they are reset before
    // the walk starts to fill them.
    resetPendingProperties(widget);
    // Begins with the bar's present value, so a node without the percent key sets the same whole
    // number again; a fraction is cut off.
    int percent = static_cast<int>(bar->getPercent());
    ge::Rect insets;
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        // Common widget keys are taken here and go no further.
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        const char* value = member->getValue(loader);
        if (key == "scale9Enable") {
            bar->setScale9Enabled(textToBool(value));
        } else if (key == "textureData") {
            Resource r = binaryResource(loader, member, filePrefix);
            bar->loadTexture(r.file, r.type);
        } else if (key == "capInsetsX") {
            insets.origin.x = textToFloat(value);
        } else if (key == "capInsetsY") {
            insets.origin.y = textToFloat(value);
        } else if (key == "capInsetsWidth") {
            insets.size.width = textToFloat(value);
        } else if (key == "capInsetsHeight") {
            insets.size.height = textToFloat(value);
        } else if (key == "direction") {
            bar->setDirection(textToInt(value));
        } else if (key == "percent") {
            percent = textToInt(value);
        }
    });
    // Insets and percent wait until the walk is over, since their keys may be stored before
    // scale9Enable, textureData or direction.
    if (bar->isScale9Enabled()) bar->setCapInsets(insets);
    bar->setPercent(static_cast<float>(percent));
    // The collected common properties are applied last, over the bar's own.
    applyPendingProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> LoadingBarReader::createOptionsFromXml(
    const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) {
    auto widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    // These stand when the attributes are absent: 80 percent, direction 0.
    int percent = 80, direction = 0;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        // Only the exact text "Left_To_Right" gives 0; every other text gives 1.
        if (name == "ProgressType") direction = std::string(a->Value()) == "Left_To_Right" ? 0 : 1;
        else if (name == "ProgressInfo") percent = xmlInt(a->Value());
    }
    // The last ImageFileData child counts. Without one, the record is written from the empty
    // XmlImage.
    XmlImage texture;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        if (std::string(child->Name()) == "ImageFileData") texture = readXmlImage(child, builder);
    // The resource has to be written before the options record is begun, because FlatBuffers
    // tables cannot be nested while they are built.
    auto textureData = writeResource(builder, texture);
    return asTableOffset(CreateLoadingBarOptionsRecord(
        *builder, flatbuffers::Offset<NodeOptionsRecord>(widgetOptions.o), textureData, percent, direction));
}

void LoadingBarReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* bar = dynamic_cast<ge::ui::LoadingBar*>(node);
    const auto* options = tableAs<LoadingBarOptionsRecord>(table);
    // A node of another class or a null table ends the call with nothing changed.
    if (!bar || !options) return;
    Resource texture = resourceOf(options->textureData());
    bar->loadTexture(texture.file, texture.type);
    bar->setDirection(options->direction());
    bar->setPercent(static_cast<float>(options->percent()));
    // The common options come last, so a size stored in them is set after the texture is loaded.
    WidgetReader::getInstance()->applyFlatBuffersOptions(bar, asTable(options->widgetOptions()));
}

ge::Node* LoadingBarReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::LoadingBar* bar = ge::ui::LoadingBar::create();
    // If the options are null this does nothing, and a default bar is returned.
    applyFlatBuffersOptions(bar, options);
    return bar;
}

} // namespace studio
