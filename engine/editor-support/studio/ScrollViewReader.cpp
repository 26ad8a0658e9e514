// studio::ScrollViewReader: scroll views: the layout's properties, then the scrolling.
#include "studio/ScrollViewReader.h"

#include <rapidjson/document.h>

#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "ui/UIScrollView.h"

namespace studio {

// Fills scroll views from four carriers: old JSON, binary node trees, editor XML and flat buffer
// tables. The XML path only writes an options table, which applyFlatBuffersOptions later reads
// back onto a node. The JSON, binary and table paths cast the target first and leave a node that
// is not a ScrollView untouched. They run the shared layout code and add the inner container size,
// the direction and bouncing.
GE_STUDIO_READER_INSTANCE(ScrollViewReader)

void ScrollViewReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                          const std::string& filePrefix) {
    auto* scroll = dynamic_cast<ge::ui::ScrollView*>(widget);
    if (!scroll) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    LayoutReader::readJsonProperties(widget, options, filePrefix);
    // A missing width or height falls back to 200 on its own, so options with only innerWidth 640
    // give 640 by 200.
    scroll->setInnerContainerSize(
        ge::Size(j.getFloatValue(options, "innerWidth", 200), j.getFloatValue(options, "innerHeight", 200)));
    // The number is read as a float, cut to an int and then cast to the enum; without the key it
    // is 1.
    scroll->setDirection(
        static_cast<ge::ui::ScrollView::Direction>(static_cast<int>(j.getFloatValue(options, "direction", 1.0f))));
    scroll->setBounceEnabled(j.getBoolValue(options, "bounceEnable"));
    WidgetReader::readJsonColorProperties(widget, options);
}

void ScrollViewReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                            const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* scroll = dynamic_cast<ge::ui::ScrollView*>(widget);
    if (!scroll) return;
    LayoutReader::readBinaryProperties(widget, loader, options, filePrefix);
    // Width and height arrive as separate members in whatever order the file has them, so they are
    // collected here and set together after the walk. The start value matches the JSON default.
    ge::Size inner(200, 200);
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        const char* value = member->getValue(loader);
        if (key == "innerWidth") inner.width = textToFloat(value);
        else if (key == "innerHeight") inner.height = textToFloat(value);
        else if (key == "direction") scroll->setDirection(static_cast<ge::ui::ScrollView::Direction>(textToInt(value)));
        else if (key == "bounceEnable") scroll->setBounceEnabled(textToBool(value));
    });
    scroll->setInnerContainerSize(inner);
}

flatbuffers::Offset<flatbuffers::Table> ScrollViewReader::createOptionsFromXml(
    const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) {
    // One pass over the element yields the layout fields and the scroll fields. It must finish
    // before the table is begun, because a flat buffer builder cannot nest the creation of strings
    // or sub-tables inside an open table.
    XmlLayout x = readXmlLayout(element, builder);
    return asTableOffset(CreateScrollViewOptionsRecord(
        *builder, flatbuffers::Offset<NodeOptionsRecord>(x.widgetOptions.o), x.backGroundImageData, x.clipAble,
        &x.bgColor, &x.bgStartColor, &x.bgEndColor, x.colorType, x.bgColorOpacity, &x.colorVector, &x.capInsets,
        &x.scale9Size, x.scale9Enabled, &x.innerSize,
        x.scrollDirection, x.bounceEnabled));
}

void ScrollViewReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* scroll = dynamic_cast<ge::ui::ScrollView*>(node);
    const auto* options = tableAs<ScrollViewOptionsRecord>(table);
    if (!scroll || !options) return;
    // The same table is viewed a second time as layout options, which works only while both record
    // types keep the shared layout fields in the same slots.
    const auto* layoutView = tableAs<LayoutOptionsRecord>(table);
    applyLayoutHead(scroll, layoutView);
    // A table without an inner size leaves the view's current one in place.
    if (const SizeStruct* inner = options->innerSize())
        scroll->setInnerContainerSize(ge::Size(inner->width(), inner->height()));
    scroll->setDirection(static_cast<ge::ui::ScrollView::Direction>(options->direction()));
    scroll->setBounceEnabled(options->bounceEnable());
    applyLayoutTail(scroll, layoutView);
}

ge::Node* ScrollViewReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::ScrollView* scroll = ge::ui::ScrollView::create();
    applyFlatBuffersOptions(scroll, options);
    return scroll;
}

} // namespace studio
