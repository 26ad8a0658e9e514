// studio::ButtonReader: button images, insets, title and enabled look from the four carriers.
#include "studio/ButtonReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UIButton.h"

namespace studio {

// Fills a button from old JSON, from 1.x binary records or from a FlatBuffers table, and turns
// editor XML into that same table. The XML route takes two steps: createOptionsFromXml writes the
// record, and applyFlatBuffersOptions later reads it back onto a node. Properties shared with
// other widgets go through WidgetReader, and the nine-slice insets and size are set after them, so
// that the button's own size follows the shared one. The binary route also relies on the inherited
// pending properties, which are reset before the members are walked and applied afterwards.
GE_STUDIO_READER_INSTANCE(ButtonReader)

void ButtonReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                      const std::string& filePrefix) {
    auto* button = dynamic_cast<ge::ui::Button*>(widget);
    // A widget of another type is left untouched: the cast yields null and not even the shared
    // properties are read.
    if (!button) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    button->setScale9Enabled(j.getBoolValue(options, "scale9Enable"));
    Resource normal = jsonResource(options, "normalData", filePrefix);
    button->loadTextureNormal(normal.file, normal.type);
    Resource pressed = jsonResource(options, "pressedData", filePrefix);
    button->loadTexturePressed(pressed.file, pressed.type);
    Resource disabled = jsonResource(options, "disabledData", filePrefix);
    button->loadTextureDisabled(disabled.file, disabled.type);
    // Reads back the flag set above, so setScale9Enabled has to come before this test.
    if (button->isScale9Enabled()) {
        button->setCapInsets(ge::Rect(j.getFloatValue(options, "capInsetsX"), j.getFloatValue(options, "capInsetsY"),
                                      j.getFloatValue(options, "capInsetsWidth"),
                                      j.getFloatValue(options, "capInsetsHeight")));
        // Both sides are needed: with only scale9Width in the document, the size left by the
        // shared properties stays.
        if (j.hasMember(options, "scale9Width") && j.hasMember(options, "scale9Height"))
            button->setContentSize(
                ge::Size(j.getFloatValue(options, "scale9Width"), j.getFloatValue(options, "scale9Height")));
    }
    // A null result leaves the title as it was, while a missing fontName below is set as an empty
    // name.
    if (const char* text = j.getStringValue(options, "text")) button->setTitleText(text);
    // A missing channel counts as 255, so a document without a colour gives white. The cast keeps
    // the low eight bits: 300 becomes 44.
    button->setTitleColor(ge::Color3B(static_cast<uint8_t>(j.getIntValue(options, "textColorR", 255)),
                                      static_cast<uint8_t>(j.getIntValue(options, "textColorG", 255)),
                                      static_cast<uint8_t>(j.getIntValue(options, "textColorB", 255))));
    // Whole points in this form; the 1.x form keeps a fraction.
    button->setTitleFontSize(static_cast<float>(j.getIntValue(options, "fontSize", 14)));
    button->setTitleFontName(j.getStringValue(options, "fontName", ""));
    WidgetReader::readJsonColorProperties(widget, options);
}

void ButtonReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                        const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* button = dynamic_cast<ge::ui::Button*>(widget);
    if (!button) return;
    WidgetReader::readBinaryProperties(widget, loader, options, filePrefix);
    // Opens the pending phase that applyPendingProperties closes below; the walk over the members
    // has to lie between the two.
    resetPendingProperties(widget);
    // Members arrive one by one in the document's order, and an inset, a size or a colour is
    // spread over several of them. The parts are gathered here and applied after the walk, so
    // capInsetsX may come before scale9Enable.
    ge::Rect insets;
    ge::Size scale9Size;
    ge::Color3B textColor(255, 255, 255);
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        // The return leaves only the lambda, so the walk goes on with the next member. A key taken
        // by the shared reader does not reach the chain below.
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        const char* value = member->getValue(loader);
        if (key == "scale9Enable") {
            button->setScale9Enabled(textToBool(value));
        } else if (key == "normalData") {
            // An image is read from the member record itself, not from its value text, so value is
            // unused in the three image branches.
            Resource r = binaryResource(loader, member, filePrefix);
            button->loadTextureNormal(r.file, r.type);
        } else if (key == "pressedData") {
            Resource r = binaryResource(loader, member, filePrefix);
            button->loadTexturePressed(r.file, r.type);
        } else if (key == "disabledData") {
            Resource r = binaryResource(loader, member, filePrefix);
            button->loadTextureDisabled(r.file, r.type);
        } else if (key == "text") {
            button->setTitleText(value);
        } else if (key == "capInsetsX") {
            insets.origin.x = textToFloat(value);
        } else if (key == "capInsetsY") {
            insets.origin.y = textToFloat(value);
        } else if (key == "capInsetsWidth") {
            insets.size.width = textToFloat(value);
        } else if (key == "capInsetsHeight") {
            insets.size.height = textToFloat(value);
        } else if (key == "scale9Width") {
            scale9Size.width = textToFloat(value);
        } else if (key == "scale9Height") {
            scale9Size.height = textToFloat(value);
        } else if (key == "textColorR") {
            textColor.r = static_cast<uint8_t>(textToInt(value));
        } else if (key == "textColorG") {
            textColor.g = static_cast<uint8_t>(textToInt(value));
        } else if (key == "textColorB") {
            textColor.b = static_cast<uint8_t>(textToInt(value));
        } else if (key == "fontSize") {
            button->setTitleFontSize(textToFloat(value));
        } else if (key == "fontName") {
            button->setTitleFontName(value);
        }
    });
    applyPendingProperties(widget);
    // After the pending size, which a nine-slice button overrides.
    if (button->isScale9Enabled()) {
        button->setCapInsets(insets);
        button->setContentSize(scale9Size);
    }
    // Set even when the document names no channel, which gives white. With textColorR 10 alone the
    // title becomes (10, 255, 255).
    button->setTitleColor(textColor);
}

flatbuffers::Offset<flatbuffers::Table> ButtonReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                           flatbuffers::FlatBufferBuilder* builder) {
    // The widget's table must be finished before the button's is begun, since FlatBuffers does not
    // allow one table to be built inside another.
    auto widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    bool scale9Enabled = false, displayState = true;
    float insetX = 0, insetY = 0, insetWidth = 0, insetHeight = 0;
    std::string text, fontName;
    int fontSize = 14;
    // The attributes are read in full before the children, because the Size child counts only if
    // scale9Enabled is already known to be true.
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const char* value = a->Value();
        // The "or" keeps the flag on once it has been true.
        if (name == "Scale9Enable") scale9Enabled = scale9Enabled || xmlBool(value);
        else if (name == "Scale9OriginX") insetX = xmlFloat(value);
        else if (name == "Scale9OriginY") insetY = xmlFloat(value);
        else if (name == "Scale9Width") insetWidth = xmlFloat(value);
        else if (name == "Scale9Height") insetHeight = xmlFloat(value);
        else if (name == "ButtonText") text = value;
        else if (name == "FontSize") fontSize = xmlInt(value);
        else if (name == "FontName") fontName = value;
        else if (name == "DisplayState") displayState = xmlBool(value);
    }
    SizeStruct scale9Size(0, 0);
    ColorStruct textColor(255, 255, 255, 255);
    XmlImage normal, pressed, disabled, font;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        // Without nine-slice the stored size stays 0 by 0, and applyFlatBuffersOptions does not
        // read it.
        if (name == "Size" && scale9Enabled) {
            scale9Size = SizeStruct(xmlFloat(child->Attribute("X")), xmlFloat(child->Attribute("Y")));
        } else if (name == "TextColor") {
            auto channel = [child](const char* key) {
                // tinyxml2 returns null for an absent attribute, which stands for a full channel
                // here.
                const char* v = child->Attribute(key);
                return static_cast<uint8_t>(v ? xmlInt(v) : 255);
            };
            // The leading 255 is fixed and not taken from the element. A TextColor with only
            // R="10" gives 255, 10, 255, 255.
            textColor = ColorStruct(255, channel("R"), channel("G"), channel("B"));
        } else if (name == "NormalFileData") {
            normal = readXmlImage(child, builder);
        } else if (name == "PressedFileData") {
            pressed = readXmlImage(child, builder);
        } else if (name == "DisabledFileData") {
            disabled = readXmlImage(child, builder);
        } else if (name == "FontResource") {
            // A font file: its sheet, if any, is no sprite sheet to load.
            XmlResource r = readXmlResource(child);
            font = XmlImage{r.path, r.plist, r.hasType ? resourceTypeOf(r.type) : 0};
        }
    }
    CapInsetsStruct capInsets(insetX, insetY, insetWidth, insetHeight);
    // The resource records and the strings below are written before CreateButtonOptionsRecord
    // starts its table, for the same nesting rule as above. An image without a child element still
    // goes through writeResource in its default state.
    auto normalData = writeResource(builder, normal), pressedData = writeResource(builder, pressed),
         disabledData = writeResource(builder, disabled), fontResource = writeResource(builder, font);
    // Both strings are written even when empty, because applyFlatBuffersOptions reads them without
    // testing for absence.
    auto textOffset = builder->CreateString(text), fontNameOffset = builder->CreateString(fontName);
    // The three structs are copied inline into the table, so passing the addresses of locals is
    // enough. The widget offset only changes its type; its number stays the same.
    return asTableOffset(CreateButtonOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(widgetOptions.o),
                                                   normalData, pressedData, disabledData, fontResource, textOffset,
                                                   fontNameOffset, fontSize, &textColor, &capInsets, &scale9Size,
                                                   scale9Enabled, displayState));
}

void ButtonReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* button = dynamic_cast<ge::ui::Button*>(node);
    const auto* options = tableAs<ButtonOptionsRecord>(table);
    // A node of another type, or a null table entry, ends the call before anything is changed.
    if (!button || !options) return;
    button->setScale9Enabled(options->scale9Enabled());
    Resource normal = resourceOf(options->normalData()), pressed = resourceOf(options->pressedData()),
             disabled = resourceOf(options->disabledData());
    button->loadTextureNormal(normal.file, normal.type);
    button->loadTexturePressed(pressed.file, pressed.type);
    button->loadTextureDisabled(disabled.file, disabled.type);
    button->setTitleText(options->text()->str());
    const ColorStruct* textColor = options->textColor();
    button->setTitleColor(ge::Color3B(textColor->r(), textColor->g(), textColor->b()));
    button->setTitleFontSize(static_cast<float>(options->fontSize()));
    button->setTitleFontName(options->fontName()->str());
    const std::string& fontFile = options->fontResource()->path()->str();
    // A font file takes the place of the font name set just above, so this call has to come
    // second.
    if (!fontFile.empty()) button->setTitleFontName(fontFile);
    // One stored flag drives both the look and whether the button is enabled.
    button->setBright(options->displayState());
    button->setEnabled(options->displayState());
    WidgetReader::getInstance()->applyFlatBuffersOptions(button, asTable(options->widgetOptions()));
    // Comes after the shared widget options so that this size is the last one set here. Both
    // sizing switches are turned off before the size is given.
    if (options->scale9Enabled()) {
        button->setUnifySizeEnabled(false);
        button->ignoreContentAdaptWithSize(false);
        const CapInsetsStruct* insets = options->capInsets();
        button->setCapInsets(ge::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
        button->setContentSize(ge::Size(options->scale9Size()->width(), options->scale9Size()->height()));
    }
}

ge::Node* ButtonReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::Button* button = ge::ui::Button::create();
    // If create gave null, the cast inside this call yields null too, nothing is applied, and null
    // is returned.
    applyFlatBuffersOptions(button, options);
    return button;
}

} // namespace studio
