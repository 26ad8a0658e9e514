// studio::TextReader: texts: string, font, size, area, alignments and effects.
#include "studio/TextReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "base/FileUtils.h"
#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UIText.h"

namespace studio {

namespace {

// The old carriers name a font that may be a file next to the document, else a system font.
// No name is no file: the folder alone must not become the font.
void setTextFont(ge::ui::Text* text, const std::string& fontName, const std::string& filePrefix) {
    // With the prefix "ui/" and the name "a.ttf", "ui/a.ttf" is used if that file exists;
    // otherwise "a.ttf" is passed on as it stands, for a system font or a path that needs no
    // prefix.
    std::string candidate = filePrefix + fontName;
    bool nextToDocument = !fontName.empty() && ge::FileUtils::getInstance()->isFileExist(candidate);
    text->setFontName(nextToDocument ? candidate : fontName);
}

// A plain cast, so the stored numbers must follow the enum's order. The XML reader below writes 0
// for left, 1 for center and 2 for right; reordering the enum would change the meaning of existing
// data.
ge::TextHAlignment horizontalAlignment(int value) { return static_cast<ge::TextHAlignment>(value); }
// The same rule for the vertical axis: 0 is written for top, 1 for center and 2 for bottom.
ge::TextVAlignment verticalAlignment(int value) { return static_cast<ge::TextVAlignment>(value); }

} // namespace

GE_STUDIO_READER_INSTANCE(TextReader)

void TextReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                    const std::string& filePrefix) {
    auto* text = dynamic_cast<ge::ui::Text*>(widget);
    if (!text) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    // The base runs before the text's own values, so whatever both of them set ends as the text's
    // value.
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    text->setTouchScaleChangeEnabled(j.getBoolValue(options, "touchScaleEnable"));
    text->setString(j.getStringValue(options, "text", "Text Label"));
    text->setFontSize(j.getIntValue(options, "fontSize", 20));
    // The prefix matters only here: the font may lie next to the document, so the name alone is
    // not enough to find it.
    setTextFont(text, j.getStringValue(options, "fontName", ""), filePrefix);
    // The area is set only when both sides are given; one side alone is ignored, unlike in the
    // binary form, where each side is set by itself.
    if (j.hasMember(options, "areaWidth") && j.hasMember(options, "areaHeight"))
        text->setTextAreaSize(ge::Size(j.getFloatValue(options, "areaWidth"), j.getFloatValue(options, "areaHeight")));
    // Without a key the widget keeps its present alignment; no default is forced on it, as is done
    // for string and font size.
    if (j.hasMember(options, "hAlignment"))
        text->setTextHorizontalAlignment(horizontalAlignment(j.getIntValue(options, "hAlignment")));
    if (j.hasMember(options, "vAlignment"))
        text->setTextVerticalAlignment(verticalAlignment(j.getIntValue(options, "vAlignment")));
    WidgetReader::readJsonColorProperties(widget, options);
}

// Works key by key in record order and supplies no defaults, so "Text Label" and size 20 from the
// JSON form do not appear here: a missing key leaves the widget's value alone.
void TextReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                      const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* text = dynamic_cast<ge::ui::Text*>(widget);
    if (!text) return;
    // Opens the collecting of common properties that applyPendingProperties closes after the loop;
    // keys read earlier would not belong to this round.
    resetPendingProperties(widget);
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        // Keys common to widgets are taken here and skip the chain, so a text key must not share a
        // name with one of them.
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        const char* value = member->getValue(loader);
        // The area arrives as two keys, each keeping the side it does not carry: with 120 and then
        // 40 the area is first 120 by the old height, then 120 by 40.
        if (key == "touchScaleEnable") text->setTouchScaleChangeEnabled(textToBool(value));
        else if (key == "text") text->setString(value);
        else if (key == "fontSize") text->setFontSize(textToInt(value));
        else if (key == "fontName") setTextFont(text, value, filePrefix);
        else if (key == "areaWidth")
            text->setTextAreaSize(ge::Size(textToFloat(value), text->getTextAreaSize().height));
        else if (key == "areaHeight")
            text->setTextAreaSize(ge::Size(text->getTextAreaSize().width, textToFloat(value)));
        else if (key == "hAlignment") text->setTextHorizontalAlignment(horizontalAlignment(textToInt(value)));
        else if (key == "vAlignment") text->setTextVerticalAlignment(verticalAlignment(textToInt(value)));
    });
    // Only after the last key, because the common properties may depend on several keys and those
    // come in any order.
    applyPendingProperties(widget);
}

// Turns the element into a record for applyFlatBuffersOptions. No widget exists yet, so every
// value an attribute may leave out needs a default here.
flatbuffers::Offset<flatbuffers::Table> TextReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                         flatbuffers::FlatBufferBuilder* builder) {
    // Has to be finished before the text's record is started, as FlatBuffers tables cannot be
    // built nested.
    auto widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    bool touchScaleEnable = false, isCustomSize = false;
    std::string label = "Text Label", fontName;
    // An area of 0 by 0 means that none was given, and applyFlatBuffersOptions then leaves the
    // widget's area alone.
    int fontSize = 20, areaWidth = 0, areaHeight = 0, hAlignment = 0, vAlignment = 0;
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name(), value = a->Value();
        if (name == "TouchScaleChangeAble") touchScaleEnable = xmlBool(a->Value());
        else if (name == "LabelText") label = value;
        else if (name == "FontSize") fontSize = xmlInt(a->Value());
        else if (name == "FontName") fontName = value;
        // Whole numbers: a fractional area loses its fraction.
        else if (name == "AreaWidth") areaWidth = xmlInt(a->Value());
        else if (name == "AreaHeight") areaHeight = xmlInt(a->Value());
        else if (name == "IsCustomSize") isCustomSize = xmlBool(a->Value());
        else if (name == "HorizontalAlignmentType") {
            // The names become the numbers that horizontalAlignment casts back. An unknown name
            // matches no branch and keeps 0, which is left.
            if (value == "HT_Left") hAlignment = 0;
            else if (value == "HT_Center") hAlignment = 1;
            else if (value == "HT_Right") hAlignment = 2;
        } else if (name == "VerticalAlignmentType") {
            // The vertical names work the same way; an unknown one stays 0, which is top.
            if (value == "VT_Top") vAlignment = 0;
            else if (value == "VT_Center") vAlignment = 1;
            else if (value == "VT_Bottom") vAlignment = 2;
        }
    }
    // Stays as constructed when the element has no "FontResource" child; a resource is written to
    // the record in either case.
    XmlImage font;
    // The loop does not stop at the first match, so with several "FontResource" children the last
    // one counts.
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (std::string(child->Name()) != "FontResource") continue;
        // A font file: always a plain file, and no sprite sheet to load.
        XmlResource r = readXmlResource(child);
        font = XmlImage{r.path, r.plist, 0};
    }
    auto fontResource = writeResource(builder, font);
    // Both strings go into the buffer before the record that points to them is begun.
    auto fontNameOffset = builder->CreateString(fontName), textOffset = builder->CreateString(label);
    return asTableOffset(CreateTextOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(widgetOptions.o),
                                                 fontResource, fontNameOffset, fontSize, textOffset, areaWidth,
                                                 areaHeight, hAlignment, vAlignment, touchScaleEnable, isCustomSize));
}

void TextReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* text = dynamic_cast<ge::ui::Text*>(node);
    const auto* options = tableAs<TextOptionsRecord>(table);
    if (!text || !options) return;
    text->setTouchScaleChangeEnabled(options->touchScaleEnable());
    text->setString(options->text()->str());
    text->setFontSize(options->fontSize());
    text->setFontName(options->fontName()->str());
    // The record holds whole numbers, while the widget takes floats.
    ge::Size area(static_cast<float>(options->areaWidth()), static_cast<float>(options->areaHeight()));
    // Only 0 by 0 is skipped. An area of 200 by 0 differs from it and is set, so a width can be
    // given without a height.
    if (!area.equals(ge::Size(0, 0))) text->setTextAreaSize(area);
    text->setTextHorizontalAlignment(horizontalAlignment(options->hAlignment()));
    text->setTextVerticalAlignment(verticalAlignment(options->vAlignment()));
    // The path comes as a temporary string, whose life the const reference extends to the end of
    // the function. When it is not empty it replaces the font name set above.
    const std::string& fontFile = options->fontResource()->path()->str();
    if (!fontFile.empty()) text->setFontName(fontFile);
    const NodeOptionsRecord* widgetOptions = options->widgetOptions();
    // Handed the nested widget options, as the base reads that table's layout and not the text's.
    WidgetReader::getInstance()->applyFlatBuffersOptions(text, asTable(widgetOptions));
    // The base switched unify-size on, which would keep the ignore flag as it was.
    text->setUnifySizeEnabled(false);
    // Without a custom size the text sizes itself to its content and the stored size is not used;
    // with one, the flag is cleared first, so that the size set next holds.
    text->ignoreContentAdaptWithSize(!options->isCustomSize());
    if (!text->isIgnoreContentAdaptWithSize())
        text->setContentSize(ge::Size(widgetOptions->size()->width(), widgetOptions->size()->height()));
}

// A null from create passes through: applyFlatBuffersOptions returns at its cast, and the caller
// gets null.
ge::Node* TextReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::Text* text = ge::ui::Text::create();
    applyFlatBuffersOptions(text, options);
    return text;
}

} // namespace studio
