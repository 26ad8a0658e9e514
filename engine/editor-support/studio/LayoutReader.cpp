// studio::LayoutReader: panels (ge::ui::Layout) from the four carriers.
#include "studio/LayoutReader.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "base/Director.h"
#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "ui/UIListView.h"
#include "ui/UIPageView.h"

namespace studio {

namespace {

// Fills a ge::ui::Layout from old UI JSON, a 1.x binary node or a node file table, and writes
// editor XML into such a table. The JSON and binary paths run the WidgetReader steps first and
// then set the panel's own properties. XML goes through readXmlLayout, which gathers every
// container's fields so that each writer can pick its own. Tables are applied in two halves, head
// and tail, so that a derived reader can put its own steps between them. The size is settled in
// the tail, after the common widget options.
struct ColourDefaults {
    ge::Color3B background, start, end;
};

// Old JSON fills absent colour components by the container's class.
ColourDefaults jsonColourDefaults(const ge::ui::Layout* layout) {
    // The first match wins, so where one of these classes derives from another the derived one has
    // to be tested before its base. Otherwise a list view could be taken for a plain scroll view
    // and get (255, 150, 100) instead of (150, 150, 255).
    if (dynamic_cast<const ge::ui::PageView*>(layout)) return {{150, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    if (dynamic_cast<const ge::ui::ListView*>(layout)) return {{150, 150, 255}, {255, 255, 255}, {150, 150, 255}};
    if (dynamic_cast<const ge::ui::ScrollView*>(layout)) return {{255, 150, 100}, {255, 255, 255}, {255, 150, 100}};
    return {{150, 200, 255}, {255, 255, 255}, {150, 200, 255}};
}

// Each component falls back by itself. In a plain panel whose options hold only bgColorR = 10, the
// background becomes (10, 200, 255).
ge::Color3B jsonColour(const rapidjson::Value& options, const char* r, const char* g, const char* b,
                       const ge::Color3B& def) {
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    // The casts keep the low eight bits, so 256 becomes 0 and does not saturate at 255.
    return ge::Color3B(static_cast<uint8_t>(j.getIntValue(options, r, def.r)),
                       static_cast<uint8_t>(j.getIntValue(options, g, def.g)),
                       static_cast<uint8_t>(j.getIntValue(options, b, def.b)));
}

// The first argument of ColorStruct is alpha, fixed at 255 here because the element gives only R,
// G and B. Opacity travels apart from the colour, in bgColorOpacity.
ColorStruct xmlColour(const tinyxml2::XMLElement* element) {
    return ColorStruct(255, static_cast<uint8_t>(xmlInt(element->Attribute("R"))),
                       static_cast<uint8_t>(xmlInt(element->Attribute("G"))),
                       static_cast<uint8_t>(xmlInt(element->Attribute("B"))));
}

// Writers always store the structs; a table from elsewhere that lacks one reads as zeros.
ge::Color3B colourOf(const ColorStruct* c) { return c ? ge::Color3B(c->r(), c->g(), c->b()) : ge::Color3B(0, 0, 0); }

} // namespace

GE_STUDIO_READER_INSTANCE(LayoutReader)

// [SECTION] Old UI JSON

void LayoutReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                      const std::string& filePrefix) {
    // The class is checked before the base step runs, so a widget that is not a Layout is left
    // wholly untouched.
    auto* layout = dynamic_cast<ge::ui::Layout*>(widget);
    if (!layout) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    WidgetReader::readJsonProperties(widget, options, filePrefix);
    // Set after the base step, so this size replaces whatever that step gave. With adaptScreen the
    // window size is used and the width and height keys are not read.
    layout->setContentSize(j.getBoolValue(options, "adaptScreen")
                               ? ge::Director::getInstance()->getWinSize()
                               : ge::Size(j.getFloatValue(options, "width"), j.getFloatValue(options, "height")));
    layout->setClippingEnabled(j.getBoolValue(options, "clipAble"));
    bool scale9 = j.getBoolValue(options, "backGroundScale9Enable");
    layout->setBackGroundImageScale9Enabled(scale9);

    // The defaults depend on the widget's real class, not on the reader, so derived readers that
    // call this method get their own container's colours.
    ColourDefaults defaults = jsonColourDefaults(layout);
    ge::Color3B background = jsonColour(options, "bgColorR", "bgColorG", "bgColorB", defaults.background);
    ge::Color3B start = jsonColour(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start);
    ge::Color3B end = jsonColour(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end);
    layout->setBackGroundColorVector(
        ge::Vec2(j.getFloatValue(options, "vectorX"), j.getFloatValue(options, "vectorY", -0.5f)));
    int opacity = j.getIntValue(options, "bgColorOpacity", 100);
    // The number in the file is taken as the enum's value, so the order of BackGroundColorType has
    // to stay in step with the stored data. The same holds for layoutType below.
    layout->setBackGroundColorType(
        static_cast<ge::ui::Layout::BackGroundColorType>(j.getIntValue(options, "colorType", 1)));
    // Two overloads: the first takes the gradient's ends, the second the solid colour. Both are
    // called whatever colorType says, so the panel holds all three colours.
    layout->setBackGroundColor(start, end);
    layout->setBackGroundColor(background);
    layout->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));

    Resource image = jsonResource(options, "backGroundImageData", filePrefix);
    layout->setBackGroundImage(image.file, image.type);
    // Insets are passed on only for a nine-slice background, and after the image is set. A missing
    // width or height counts as 1, a missing origin takes the helper's own default.
    if (scale9) {
        layout->setBackGroundImageCapInsets(
            ge::Rect(j.getFloatValue(options, "capInsetsX"), j.getFloatValue(options, "capInsetsY"),
                     j.getFloatValue(options, "capInsetsWidth", 1), j.getFloatValue(options, "capInsetsHeight", 1)));
    }
    layout->setLayoutType(static_cast<ge::ui::Layout::Type>(j.getIntValue(options, "layoutType")));
    // The widget's own colour keys tint the background image as well as the widget.
    layout->setBackGroundImageColor(jsonColour(options, "colorR", "colorG", "colorB", ge::Color3B(255, 255, 255)));
    // This is the widget's own opacity key, default 255. It is not bgColorOpacity, which applies
    // to the background colour and defaults to 100.
    layout->setBackGroundImageOpacity(static_cast<uint8_t>(j.getIntValue(options, "opacity", 255)));
    // The widget's colour properties are a separate step from WidgetReader::readJsonProperties, so
    // a reader has to call both. It comes last, when the panel's own values are in place.
    WidgetReader::readJsonColorProperties(widget, options);
}

// [SECTION] 1.x binary

void LayoutReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                        const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* layout = dynamic_cast<ge::ui::Layout*>(widget);
    if (!layout) return;
    WidgetReader::readBinaryProperties(widget, loader, options, filePrefix);
    // adaptScreen, color and opacity are fields of the one shared reader, not locals, so they
    // outlive a call. They are reset before the walk to keep one widget's values from reaching the
    // next.
    resetPendingProperties(widget);
    // The binary path starts from zeros and not from the class colours of the JSON path: a node
    // with only bgColorR = 10 gives (10, 0, 0).
    ge::Color3B background(0, 0, 0), start(0, 0, 0), end(0, 0, 0);
    ge::Vec2 vector(0, 0);
    ge::Rect insets(0, 0, 0, 0);
    int layoutType = 0;
    // Starts from the panel's present opacity, so a node without bgColorOpacity leaves it as it
    // was.
    int bgOpacity = layout->getBackGroundColorOpacity();
    // Members are handled in the order they are stored. Values made of several keys, such as
    // colours, vector and insets, are therefore collected in locals and applied once the walk is
    // over.
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        // A key that the common widget handling accepts ends here; the panel's own names are
        // compared only for the rest.
        if (readBinaryCommonKey(widget, loader, member, true)) return;
        const char* value = member->getValue(loader);
        if (key == "adaptScreen") adaptScreen = textToBool(value);
        else if (key == "clipAble") layout->setClippingEnabled(textToBool(value));
        else if (key == "backGroundScale9Enable") layout->setBackGroundImageScale9Enabled(textToBool(value));
        else if (key == "bgColorR") background.r = static_cast<uint8_t>(textToInt(value));
        else if (key == "bgColorG") background.g = static_cast<uint8_t>(textToInt(value));
        else if (key == "bgColorB") background.b = static_cast<uint8_t>(textToInt(value));
        else if (key == "bgStartColorR") start.r = static_cast<uint8_t>(textToInt(value));
        else if (key == "bgStartColorG") start.g = static_cast<uint8_t>(textToInt(value));
        else if (key == "bgStartColorB") start.b = static_cast<uint8_t>(textToInt(value));
        else if (key == "bgEndColorR") end.r = static_cast<uint8_t>(textToInt(value));
        else if (key == "bgEndColorG") end.g = static_cast<uint8_t>(textToInt(value));
        else if (key == "bgEndColorB") end.b = static_cast<uint8_t>(textToInt(value));
        else if (key == "vectorX") vector.x = textToFloat(value);
        else if (key == "vectorY") vector.y = textToFloat(value);
        else if (key == "bgColorOpacity") bgOpacity = textToInt(value);
        else if (key == "colorType")
            layout->setBackGroundColorType(static_cast<ge::ui::Layout::BackGroundColorType>(textToInt(value)));
        else if (key == "backGroundImageData") {
            // The image is a nested node and not a single text, so the member itself is passed on
            // instead of its value.
            Resource image = binaryResource(loader, member, filePrefix);
            layout->setBackGroundImage(image.file, image.type);
        } else if (key == "capInsetsX") insets.origin.x = textToFloat(value);
        else if (key == "capInsetsY") insets.origin.y = textToFloat(value);
        else if (key == "capInsetsWidth") insets.size.width = textToFloat(value);
        else if (key == "capInsetsHeight") insets.size.height = textToFloat(value);
        else if (key == "layoutType") layoutType = textToInt(value);
    });
    layout->setBackGroundColor(start, end);
    layout->setBackGroundColor(background);
    layout->setBackGroundColorVector(vector);
    layout->setBackGroundColorOpacity(static_cast<uint8_t>(bgOpacity));
    // color and opacity are the reader's pending fields, so the widget's own tint and opacity
    // reach the background image too, as in the JSON path.
    layout->setBackGroundImageColor(color);
    layout->setBackGroundImageOpacity(static_cast<uint8_t>(opacity));
    // Asked only after the walk, because the insets may be stored before the key that turns
    // nine-slice on.
    if (layout->isBackGroundImageScale9Enabled()) layout->setBackGroundImageCapInsets(insets);
    layout->setLayoutType(static_cast<ge::ui::Layout::Type>(layoutType));
    // Applies what the walk left in the pending fields. Without this call the common properties
    // that are only collected there would not reach the widget.
    applyPendingProperties(widget);
}

// [SECTION] Editor XML and the node file

LayoutReader::XmlLayout LayoutReader::readXmlLayout(const tinyxml2::XMLElement* element,
                                                    flatbuffers::FlatBufferBuilder* builder) {
    // Starts with the defaults of XmlLayout, so an attribute or child that is absent keeps them:
    // colour vector (0, -0.5), background opacity 255, inner size 200 by 300.
    XmlLayout x;
    // Called on the WidgetReader singleton, since this method is static and only the common
    // options are wanted, not a container's own record.
    x.widgetOptions = WidgetReader::getInstance()->createOptionsFromXml(element, builder);
    ge::Rect insets(0, 0, 0, 0);
    // The attributes have to be read before the children, because the Size child below is judged
    // by scale9Enabled.
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        const std::string name = a->Name();
        const char* value = a->Value();
        if (name == "ClipAble") x.clipAble = xmlBool(value);
        else if (name == "ComboBoxIndex") x.colorType = xmlInt(value);
        else if (name == "BackColorAlpha") x.bgColorOpacity = static_cast<uint8_t>(xmlInt(value));
        else if (name == "Scale9Enable") x.scale9Enabled = x.scale9Enabled || xmlBool(value);
        else if (name == "Scale9OriginX") insets.origin.x = xmlFloat(value);
        else if (name == "Scale9OriginY") insets.origin.y = xmlFloat(value);
        else if (name == "Scale9Width") insets.size.width = xmlFloat(value);
        else if (name == "Scale9Height") insets.size.height = xmlFloat(value);
        else if (name == "ScrollDirectionType") {
            // Vertical gives 1, Horizontal 2 and both together 3; with another text the direction
            // stays 0.
            const std::string text = value;
            if (text == "Vertical") x.scrollDirection = 1;
            else if (text == "Horizontal") x.scrollDirection = 2;
            else if (text == "Vertical_Horizontal") x.scrollDirection = 3;
        } else if (name == "IsBounceEnabled") x.bounceEnabled = xmlBool(value);
        else if (name == "DirectionType") x.directionType = value;
        else if (name == "HorizontalType") x.horizontalType = value;
        else if (name == "VerticalType") x.verticalType = value;
        else if (name == "ItemMargin") x.itemMargin = xmlInt(value);
    }
    x.capInsets = CapInsetsStruct(insets.origin.x, insets.origin.y, insets.size.width, insets.size.height);
    XmlImage image;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::string name = child->Name();
        // Size is kept here only for a nine-slice panel. Otherwise scale9Size stays 0 by 0, and
        // applyLayoutTail uses the size in the common options.
        if (name == "Size" && x.scale9Enabled)
            x.scale9Size = SizeStruct(xmlFloat(child->Attribute("X")), xmlFloat(child->Attribute("Y")));
        else if (name == "SingleColor") x.bgColor = xmlColour(child);
        else if (name == "FirstColor") x.bgStartColor = xmlColour(child);
        else if (name == "EndColor") x.bgEndColor = xmlColour(child);
        else if (name == "ColorVector")
            x.colorVector = PointStruct(xmlFloat(child->Attribute("ScaleX")), xmlFloat(child->Attribute("ScaleY")));
        else if (name == "FileData") image = readXmlImage(child, builder);
        else if (name == "InnerNodeSize")
            x.innerSize = SizeStruct(xmlFloat(child->Attribute("Width")), xmlFloat(child->Attribute("Height")));
    }
    // Written once after the loop, so the last FileData child counts, and a panel without one
    // still gets a resource record from the empty XmlImage. It has to be finished before the
    // caller starts its own table, as FlatBuffers does not allow tables to be built inside one
    // another.
    x.backGroundImageData = writeResource(builder, image);
    return x;
}

flatbuffers::Offset<flatbuffers::Table> LayoutReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                           flatbuffers::FlatBufferBuilder* builder) {
    XmlLayout x = readXmlLayout(element, builder);
    // The structs are passed by address and copied into the table during the call, so it does no
    // harm that x is a local. The scroll and list fields of x are not written for a plain panel.
    return asTableOffset(CreateLayoutOptionsRecord(
        *builder, flatbuffers::Offset<NodeOptionsRecord>(x.widgetOptions.o), x.backGroundImageData, x.clipAble,
        &x.bgColor, &x.bgStartColor, &x.bgEndColor, x.colorType, x.bgColorOpacity, &x.colorVector, &x.capInsets,
        &x.scale9Size, x.scale9Enabled));
}

void LayoutReader::applyLayoutHead(ge::ui::Layout* layout, const LayoutOptionsRecord* options) {
    layout->setClippingEnabled(options->clipAble());
    layout->setBackGroundImageScale9Enabled(options->backGroundScale9Enable());
    const PointStruct* vector = options->colorVector();
    layout->setBackGroundColorVector(vector ? ge::Vec2(vector->x(), vector->y()) : ge::Vec2(0, 0));
    layout->setBackGroundColorType(static_cast<ge::ui::Layout::BackGroundColorType>(options->colorType()));
    // Gradient ends first, then the solid colour, as in the JSON and binary paths.
    layout->setBackGroundColor(colourOf(options->bgStartColor()), colourOf(options->bgEndColor()));
    layout->setBackGroundColor(colourOf(options->bgColor()));
    layout->setBackGroundColorOpacity(options->bgColorOpacity());
    // The image is optional: without a record the panel keeps the background image it has.
    if (const ResourceRecord* image = options->backGroundImageData()) {
        Resource r = resourceOf(image);
        layout->setBackGroundImage(r.file, r.type);
    }
    const NodeOptionsRecord* widgetOptions = options->widgetOptions();
    const ColorStruct* c = widgetOptions->color();
    layout->setColor(ge::Color3B(c->r(), c->g(), c->b()));
    layout->setOpacity(widgetOptions->alpha());
}

void LayoutReader::applyLayoutTail(ge::ui::Layout* layout, const LayoutOptionsRecord* options) {
    const NodeOptionsRecord* widgetOptions = options->widgetOptions();
    // The common options go first because the size chosen below must replace any size they set,
    // and because the test of isIgnoreContentAdaptWithSize has to see the state they leave.
    WidgetReader::getInstance()->applyFlatBuffersOptions(layout, asTable(widgetOptions));
    if (options->backGroundScale9Enable()) {
        const CapInsetsStruct* insets = options->capInsets();
        if (insets)
            layout->setBackGroundImageCapInsets(ge::Rect(insets->x(), insets->y(), insets->width(), insets->height()));
        const SizeStruct* size = options->scale9Size();
        // For a nine-slice panel the stored scale9Size wins over the common size: with 300 by 80
        // here and 200 by 50 in the widget options, the panel ends as 300 by 80.
        layout->setContentSize(size ? ge::Size(size->width(), size->height()) : ge::Size(0, 0));
    } else if (!layout->isIgnoreContentAdaptWithSize()) {
        // The plain size is set only if the panel does not size itself by its content.
        layout->setContentSize(ge::Size(widgetOptions->size()->width(), widgetOptions->size()->height()));
    }
}

void LayoutReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* layout = dynamic_cast<ge::ui::Layout*>(node);
    const auto* options = tableAs<LayoutOptionsRecord>(table);
    // A node of another class, or a null table, leaves everything unchanged.
    if (!layout || !options) return;
    applyLayoutHead(layout, options);
    applyLayoutTail(layout, options);
}

ge::Node* LayoutReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::Layout* layout = ge::ui::Layout::create();
    // With null options this returns early, and the caller still gets a panel with its default
    // properties.
    applyFlatBuffersOptions(layout, options);
    return layout;
}

} // namespace studio
