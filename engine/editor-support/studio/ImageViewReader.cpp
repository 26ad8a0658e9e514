// studio::ImageViewReader: image views with their nine-slice size and insets.
#include "studio/ImageViewReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UIImageView.h"

namespace studio {

// Fills image views from old UI JSON, from binary nodes and from FlatBuffers records, and writes
// editor XML into those records. Each route leaves the shared widget properties to WidgetReader
// and adds the texture, the nine-slice flag, the size and the cap insets. The routes differ in
// order and in defaults, so a change to one doesn't carry over to the others.
GE_STUDIO_READER_INSTANCE(ImageViewReader)

void ImageViewReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                         const std::string& filePrefix) {
    auto* image = dynamic_cast<ge::ui::ImageView*>(widget);
    if (!image) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    // The qualified name runs the base version; a plain call would come back to this override
    // without end.
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    const rapidjson::Value& file = j.getSubValue(options, "fileNameData");
    const char* path = j.getStringValue(file, "path");
    // A missing file object, a missing path and an empty path all skip the load, so the view keeps
    // the texture it had.
    if (path && path[0]) {
        Resource r = jsonResource(options, "fileNameData", filePrefix);
        image->loadTexture(r.file, r.type);
    }
    image->setScale9Enabled(j.getBoolValue(options, "scale9Enable"));
    // Size and insets count only with nine-slice on. With no values in the file the view gets 80 x
    // 80 and insets (0, 0, 1, 1).
    if (image->isScale9Enabled()) {
        image->setContentSize(
            ge::Size(j.getFloatValue(options, "scale9Width", 80), j.getFloatValue(options, "scale9Height", 80)));
        image->setCapInsets(ge::Rect(j.getFloatValue(options, "capInsetsX"), j.getFloatValue(options, "capInsetsY"),
                                     j.getFloatValue(options, "capInsetsWidth", 1),
                                     j.getFloatValue(options, "capInsetsHeight", 1)));
    }
    WidgetReader::readJsonColorProperties(widget, options);
}

void ImageViewReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                           const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* image = dynamic_cast<ge::ui::ImageView*>(widget);
    if (!image) return;
    WidgetReader::readBinaryProperties(widget, loader, options, filePrefix);
    // Shared keys met during the walk are collected as pending values, so the reset has to come
    // before the walk and the apply after it.
    resetPendingProperties(widget);
    ge::Rect insets;
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        // A key taken as a common one is finished here and never reaches the image keys below.
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        const char* value = member->getValue(loader);
        if (key == "scale9Enable") {
            image->setScale9Enabled(textToBool(value));
        } else if (key == "fileNameData") {
            Resource r = binaryResource(loader, member, filePrefix);
            image->loadTexture(r.file, r.type);
        } else if (key == "scale9Width") {
            // Width and height are separate members, so each one keeps the other side of the
            // current size: from 50 x 40, a scale9Width of 120 asks for 120 x 40, and a
            // scale9Height of 60 then asks for 120 x 60. Unlike the JSON route, this doesn't
            // depend on scale9Enable.
            image->setContentSize(ge::Size(textToFloat(value), image->getContentSize().height));
        } else if (key == "scale9Height") {
            image->setContentSize(ge::Size(image->getContentSize().width, textToFloat(value)));
        } else if (key == "capInsetsX") {
            insets.origin.x = textToFloat(value);
        } else if (key == "capInsetsY") {
            insets.origin.y = textToFloat(value);
        } else if (key == "capInsetsWidth") {
            insets.size.width = textToFloat(value);
        } else if (key == "capInsetsHeight") {
            insets.size.height = textToFloat(value);
        }
    });
    // Set only after the walk, because the four inset parts and the scale9Enable flag are separate
    // members and all must have been seen, whatever their order.
    if (image->isScale9Enabled()) image->setCapInsets(insets);
    applyPendingProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> ImageViewReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    auto widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    bool scale9Enabled = false;
    float insetX = 0, insetY = 0, insetWidth = 0, insetHeight = 0;
    // The attributes are read before the children because the Size child below is used only when
    // Scale9Enable was true.
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const char* value = a->Value();
        if (name == "Scale9Enable") scale9Enabled = scale9Enabled || xmlBool(value);
        else if (name == "Scale9OriginX") insetX = xmlFloat(value);
        else if (name == "Scale9OriginY") insetY = xmlFloat(value);
        else if (name == "Scale9Width") insetWidth = xmlFloat(value);
        else if (name == "Scale9Height") insetHeight = xmlFloat(value);
    }
    // Stays 0 x 0 with nine-slice off; applyFlatBuffersOptions then doesn't read it. The
    // Scale9Width and Scale9Height attributes are the insets' extent, while this size comes from
    // the Size child.
    SizeStruct scale9Size(0, 0);
    XmlImage file;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        if (name == "Size" && scale9Enabled)
            scale9Size = SizeStruct(xmlFloat(child->Attribute("X")), xmlFloat(child->Attribute("Y")));
        else if (name == "FileData") file = readXmlImage(child, builder);
    }
    CapInsetsStruct capInsets(insetX, insetY, insetWidth, insetHeight);
    // Written even without a FileData child, from a default XmlImage, and before the record is
    // started. The two structs need no such step, as FlatBuffers stores them inline in the record.
    auto fileNameData = writeResource(builder, file);
    return asTableOffset(CreateImageViewOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(widgetOptions.o),
                                                      fileNameData, &capInsets, &scale9Size, scale9Enabled));
}

void ImageViewReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* image = dynamic_cast<ge::ui::ImageView*>(node);
    const auto* options = tableAs<ImageViewOptionsRecord>(table);
    if (!image || !options) return;
    Resource file = resourceOf(options->fileNameData());
    image->loadTexture(file.file, file.type);
    image->setScale9Enabled(options->scale9Enabled());
    WidgetReader::getInstance()->applyFlatBuffersOptions(image, asTable(options->widgetOptions()));
    // Runs after the shared widget options, so a stored nine-slice size of 200 x 60 replaces the
    // size they gave. With the flag off, their size stands.
    if (options->scale9Enabled()) {
        image->setUnifySizeEnabled(false);
        image->ignoreContentAdaptWithSize(false);
        // Size before insets, unlike the button.
        image->setContentSize(ge::Size(options->scale9Size()->width(), options->scale9Size()->height()));
        const CapInsetsStruct* insets = options->capInsets();
        image->setCapInsets(ge::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
    }
}

ge::Node* ImageViewReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::ImageView* image = ge::ui::ImageView::create();
    // Without a usable record this changes nothing, and the plain view is still returned.
    applyFlatBuffersOptions(image, options);
    return image;
}

} // namespace studio
