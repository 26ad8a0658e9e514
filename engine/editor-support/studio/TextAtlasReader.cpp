// studio::TextAtlasReader: character-map labels (ge::ui::TextAtlas).
#include "studio/TextAtlasReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UITextAtlas.h"

namespace studio {

namespace {

} // namespace

GE_STUDIO_READER_INSTANCE(TextAtlasReader)

void TextAtlasReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                         const std::string& filePrefix) {
    // A widget of another type is left untouched, common properties included.
    auto* atlas = dynamic_cast<ge::ui::TextAtlas*>(widget);
    if (!atlas) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    Resource map = jsonResource(options, "charMapFileData", filePrefix);
    // Text, map, cell size and first character go in through one call, so with a map that is not a
    // local file the text is not set either. Missing keys fall back to "12345678" and cells of 24
    // by 32.
    if (map.type == ge::ui::Widget::TextureResType::LOCAL) {
        atlas->setProperty(j.getStringValue(options, "stringValue", "12345678"), map.file,
                           j.getIntValue(options, "itemWidth", 24), j.getIntValue(options, "itemHeight", 32),
                           j.getStringValue(options, "startCharMap", ""));
    }
    // The colour properties are applied last, once the map and text are in place.
    WidgetReader::readJsonColorProperties(widget, options);
}

void TextAtlasReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                           const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* atlas = dynamic_cast<ge::ui::TextAtlas*>(widget);
    if (!atlas) return;
    // Clears what an earlier widget may have left pending. The common keys read in the loop are
    // then applied together at the end by applyPendingProperties, so the two calls belong around
    // the loop.
    resetPendingProperties(widget);
    // The members are gathered in locals because they may come in any order and setProperty needs
    // them all at once.
    std::string text, startChar;
    Resource map;
    float cellWidth = 24, cellHeight = 32;
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        // True means that the key was a common one and is dealt with, so the label's own keys need
        // not be tried.
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        const char* value = member->getValue(loader);
        if (key == "stringValue") text = value;
        else if (key == "charMapFileData") map = binaryResource(loader, member, filePrefix);
        else if (key == "itemWidth") cellWidth = textToFloat(value);
        else if (key == "itemHeight") cellHeight = textToFloat(value);
        else if (key == "startCharMap") startChar = value;
    });
    // The cast drops the fraction, so a width of 24.9 becomes 24.
    if (map.type == ge::ui::Widget::TextureResType::LOCAL)
        atlas->setProperty(text, map.file, static_cast<int>(cellWidth), static_cast<int>(cellHeight), startChar);
    applyPendingProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table> TextAtlasReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    // FlatBuffers does not allow a string or table to be created while another table is being
    // built. The common options, the map resource and both strings are therefore finished before
    // the record that refers to them.
    auto widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    // These defaults differ from the JSON ones: ten digits as the text, and a cell size of 0 by 0
    // if the element gives none.
    std::string text = "0123456789", startChar;
    int cellWidth = 0, cellHeight = 0;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        if (name == "LabelText") text = a->Value();
        else if (name == "CharWidth") cellWidth = xmlInt(a->Value());
        else if (name == "CharHeight") cellHeight = xmlInt(a->Value());
        else if (name == "StartChar") startChar = a->Value();
    }
    XmlImage map = readXmlPlainFile(element, "LabelAtlasFileImage_CNB");
    auto mapData = writeResource(builder, map);
    auto textOffset = builder->CreateString(text), startOffset = builder->CreateString(startChar);
    // The base reader returns an untyped table offset; its raw position is wrapped again in the
    // record type that this field expects.
    return asTableOffset(CreateTextAtlasOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(widgetOptions.o),
                                                      mapData, textOffset, startOffset, cellWidth, cellHeight));
}

void TextAtlasReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* atlas = dynamic_cast<ge::ui::TextAtlas*>(node);
    const auto* options = tableAs<TextAtlasOptionsRecord>(table);
    if (!atlas || !options) return;
    const ResourceRecord* map = options->charMapFileData();
    // Type 0 is a plain file. For another type setProperty is skipped, so the text stays unset as
    // well, but the common options below still apply.
    if (map->resourceType() == 0) {
        atlas->setProperty(textOf(options->stringValue()), map->path()->str(), options->itemWidth(),
                           options->itemHeight(), textOf(options->startCharMap()));
    }
    WidgetReader::getInstance()->applyFlatBuffersOptions(atlas, asTable(options->widgetOptions()));
}

ge::Node* TextAtlasReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    // The new label goes through the same path as an existing node, so both end up with the same
    // options.
    ge::ui::TextAtlas* atlas = ge::ui::TextAtlas::create();
    applyFlatBuffersOptions(atlas, options);
    return atlas;
}

} // namespace studio
