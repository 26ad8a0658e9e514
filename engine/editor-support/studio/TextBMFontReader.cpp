// studio::TextBMFontReader: bitmap-font labels (ge::ui::TextBMFont).
#include "studio/TextBMFontReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UITextBMFont.h"

namespace studio {

namespace {

} // namespace

GE_STUDIO_READER_INSTANCE(TextBMFontReader)

void TextBMFontReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                          const std::string& filePrefix) {
    // A widget that is not a bitmap-font label is left as it is.
    auto* label = dynamic_cast<ge::ui::TextBMFont*>(widget);
    if (!label) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    Resource font = jsonResource(options, "fileNameData", filePrefix);
    // Font and text are independent here: a font that is not a local file is skipped, and the text
    // is still set, "Text Label" if the key is missing.
    if (font.type == ge::ui::Widget::TextureResType::LOCAL) label->setFntFile(font.file);
    label->setString(j.getStringValue(options, "text", "Text Label"));
    WidgetReader::readJsonColorProperties(widget, options);
}

void TextBMFontReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                            const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* label = dynamic_cast<ge::ui::TextBMFont*>(widget);
    if (!label) return;
    // Pending common values must be cleared before the loop fills them and applied after it;
    // otherwise values from an earlier widget could reach this one.
    resetPendingProperties(widget);
    // Font and text have separate setters, so each is applied as soon as its member is met, in the
    // order of the file, and nothing needs to be gathered first.
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        if (key == "fileNameData") {
            Resource font = binaryResource(loader, member, filePrefix);
            if (font.type == ge::ui::Widget::TextureResType::LOCAL) label->setFntFile(font.file);
        } else if (key == "text") {
            label->setString(member->getValue(loader));
        }
    });
    applyPendingProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> TextBMFontReader::createOptionsFromXml(
    const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) {
    // The common options, the font resource and the text are written before the record, since
    // FlatBuffers cannot nest their creation inside an open table.
    auto widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    // Attribute gives null for a missing attribute, which must not reach std::string. A present
    // but empty "LabelText" is kept as empty text; the default stands in just for a missing one.
    const char* label = element->Attribute("LabelText");
    std::string text = label ? label : "Fnt Text Label";
    XmlImage font = readXmlPlainFile(element, "LabelBMFontFile_CNB");
    auto fontData = writeResource(builder, font);
    auto textOffset = builder->CreateString(text);
    return asTableOffset(
        CreateTextBMFontOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(widgetOptions.o), fontData,
                                      textOffset));
}

void TextBMFontReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* label = dynamic_cast<ge::ui::TextBMFont*>(node);
    const auto* options = tableAs<TextBMFontOptionsRecord>(table);
    if (!label || !options) return;
    const ResourceRecord* font = options->fileNameData();
    // Type 0 is a plain file. Another type leaves the label's font alone, while the text and the
    // common options are still applied.
    if (font->resourceType() == 0) label->setFntFile(font->path()->str());
    label->setString(textOf(options->text()));
    WidgetReader::getInstance()->applyFlatBuffersOptions(label, asTable(options->widgetOptions()));
}

ge::Node* TextBMFontReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::TextBMFont* label = ge::ui::TextBMFont::create();
    // Shares the path used for existing nodes, so a new label gets its font, then its text, then
    // the common options.
    applyFlatBuffersOptions(label, options);
    return label;
}

} // namespace studio
