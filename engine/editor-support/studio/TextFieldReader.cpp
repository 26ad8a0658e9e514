// studio::TextFieldReader: editable texts (ge::ui::TextField).
#include "studio/TextFieldReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "2d/labels/Label.h"
#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UITextField.h"

namespace studio {

// Fills an editable text field from four carriers: JSON options, binary records, XML elements and
// FlatBuffers tables. The JSON and binary readers set the widget directly, while the XML reader
// only packs attributes and defaults into an options record, which applyFlatBuffersOptions puts on
// a field later. WidgetReader handles the properties common to widgets in each path, but at a
// different point: before the field's own values for JSON, key by key for binary, and after texts
// and font for FlatBuffers. A widget of another type is left untouched by the functions that take
// one.
GE_STUDIO_READER_INSTANCE(TextFieldReader)

void TextFieldReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                         const std::string& filePrefix) {
    auto* field = dynamic_cast<ge::ui::TextField*>(widget);
    if (!field) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    // The base properties go in first, so the field's own values below are set on top of them.
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    // No key, no call: without "placeHolder" the field keeps the placeholder it already has,
    // whereas text, font size and font name below are set even when their keys are missing.
    if (j.hasMember(options, "placeHolder"))
        field->setPlaceHolder(j.getStringValue(options, "placeHolder", "input words here"));
    // The misspelt default is what files without a text have always shown.
    field->setString(j.getStringValue(options, "text", "Text Tield"));
    field->setFontSize(j.getIntValue(options, "fontSize", 20));
    field->setFontName(j.getStringValue(options, "fontName", ""));
    // A touch size needs both halves; a width without a height, or the reverse, changes nothing.
    if (j.hasMember(options, "touchSizeWidth") && j.hasMember(options, "touchSizeHeight")) {
        field->setTouchSize(
            ge::Size(j.getFloatValue(options, "touchSizeWidth"), j.getFloatValue(options, "touchSizeHeight")));
    }
    // The switch is set either way, but the limit only when it is on, so a "maxLength" stored next
    // to a switched-off flag never reaches the field. Switched on without a number, the limit is
    // 10.
    bool maxLengthEnabled = j.getBoolValue(options, "maxLengthEnable");
    field->setMaxLengthEnabled(maxLengthEnabled);
    if (maxLengthEnabled) field->setMaxLength(j.getIntValue(options, "maxLength", 10));
    bool passwordEnabled = j.getBoolValue(options, "passwordEnable");
    field->setPasswordEnabled(passwordEnabled);
    if (passwordEnabled) field->setPasswordStyleText(j.getStringValue(options, "passwordStyleText", "*"));
    WidgetReader::readJsonColorProperties(widget, options);
}

// Applies keys in the order the record lists them and fills in no defaults: a key the record lacks
// leaves the field as it was.
void TextFieldReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                           const stExpBinaryNode* options, const std::string&) {
    auto* field = dynamic_cast<ge::ui::TextField*>(widget);
    if (!field) return;
    // Must come before the first key: the common keys are collected between this reset and
    // applyPendingProperties after the loop.
    resetPendingProperties(widget);
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        // The base sees each key first, and one it takes never reaches the chain below.
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        const char* value = member->getValue(loader);
        // Width and height come as separate keys, so each keeps the other half: 200 and then 50
        // gives 200 by the old height, then 200 by 50. Maximum length and password mark are set
        // whatever their switches say, so switch and value may come in either order.
        if (key == "placeHolder") field->setPlaceHolder(value);
        else if (key == "text") field->setString(value);
        else if (key == "fontSize") field->setFontSize(textToInt(value));
        else if (key == "fontName") field->setFontName(value);
        else if (key == "touchSizeWidth")
            field->setTouchSize(ge::Size(textToFloat(value), field->getTouchSize().height));
        else if (key == "touchSizeHeight")
            field->setTouchSize(ge::Size(field->getTouchSize().width, textToFloat(value)));
        else if (key == "maxLengthEnable") field->setMaxLengthEnabled(textToBool(value));
        else if (key == "maxLength") field->setMaxLength(textToInt(value));
        else if (key == "passwordEnable") field->setPasswordEnabled(textToBool(value));
        else if (key == "passwordStyleText") field->setPasswordStyleText(value);
    });
    applyPendingProperties(widget);
}

// Touches no widget: it returns the offset of a finished record inside the builder's buffer, which
// has a meaning only together with that builder.
flatbuffers::Offset<flatbuffers::Table> TextFieldReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                              flatbuffers::FlatBufferBuilder* builder) {
    // Built before the field's own record is begun, since FlatBuffers does not let one table be
    // built inside another.
    auto widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    // These defaults stand for absent attributes and differ from the JSON ones: here the text is
    // empty and the placeholder is "Text Field".
    std::string placeHolder = "Text Field", text, fontName, passwordStyle = "*";
    int fontSize = 20, maxLength = 10;
    bool maxLengthEnabled = false, passwordEnabled = false, isCustomSize = false;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const char* value = a->Value();
        if (name == "PlaceHolderText") placeHolder = value;
        else if (name == "LabelText") text = value;
        else if (name == "FontSize") fontSize = xmlInt(value);
        else if (name == "FontName") fontName = value;
        else if (name == "MaxLengthEnable") maxLengthEnabled = xmlBool(value);
        else if (name == "MaxLengthText") maxLength = xmlInt(value);
        else if (name == "PasswordEnable") passwordEnabled = xmlBool(value);
        else if (name == "PasswordStyleText") passwordStyle = value;
        else if (name == "IsCustomSize") isCustomSize = xmlBool(value);
    }
    XmlImage font = readXmlPlainFile(element, "FontResource");
    auto fontResource = writeResource(builder, font);
    // Strings, like nested tables, have to be in the buffer before the table that refers to them
    // is started.
    auto fontNameOffset = builder->CreateString(fontName), textOffset = builder->CreateString(text),
         placeHolderOffset = builder->CreateString(placeHolder), styleOffset = builder->CreateString(passwordStyle);
    // The base returns an untyped table offset; wrapping its number again changes only the type,
    // not the place it points to.
    return asTableOffset(CreateTextFieldOptionsRecord(
        *builder, flatbuffers::Offset<NodeOptionsRecord>(widgetOptions.o), fontResource, fontNameOffset, fontSize,
        textOffset, placeHolderOffset, passwordEnabled, styleOffset, maxLengthEnabled, maxLength, 0, 0, isCustomSize));
}

void TextFieldReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* field = dynamic_cast<ge::ui::TextField*>(node);
    const auto* options = tableAs<TextFieldOptionsRecord>(table);
    if (!field || !options) return;
    field->setPlaceHolder(textOf(options->placeHolder()));
    field->setString(textOf(options->text()));
    field->setFontSize(options->fontSize());
    field->setFontName(textOf(options->fontName()));
    field->setMaxLengthEnabled(options->maxLengthEnable());
    if (options->maxLengthEnable()) field->setMaxLength(options->maxLength());
    field->setPasswordEnabled(options->passwordEnable());
    if (options->passwordEnable()) field->setPasswordStyleText(textOf(options->passwordStyleText()).c_str());
    // A font file wins over the font name set above; with an empty path that name stays.
    const std::string fontFile = options->fontResource()->path()->str();
    if (!fontFile.empty()) field->setFontName(fontFile);
    const NodeOptionsRecord* widgetOptions = options->widgetOptions();
    // The base gets the nested widget options, not the whole text field table, whose layout it
    // would misread.
    WidgetReader::getInstance()->applyFlatBuffersOptions(field, asTable(widgetOptions));
    // The base switched unify-size on, which would keep the ignore flag as it was.
    field->setUnifySizeEnabled(false);
    // Done for every field, without asking isCustomSize: the field has to stop sizing itself to
    // its content for the stored size set below to hold.
    field->ignoreContentAdaptWithSize(false);
    if (auto* label = dynamic_cast<ge::Label*>(field->getVirtualRenderer())) label->setLineBreakWithoutSpace(true);
    field->setContentSize(ge::Size(widgetOptions->size()->width(), widgetOptions->size()->height()));
}

// If create gives null, the cast in applyFlatBuffersOptions fails, nothing is applied and null is
// returned.
ge::Node* TextFieldReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::TextField* field = ge::ui::TextField::create();
    applyFlatBuffersOptions(field, options);
    return field;
}

} // namespace studio
