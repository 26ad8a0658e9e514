// studio::ListViewReader: list views: the scroll view's properties, then the list's.
#include "studio/ListViewReader.h"

#include <rapidjson/document.h>

#include "studio/JsonValueHelper.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "ui/UIListView.h"

namespace studio {

namespace {

using Direction = ge::ui::ScrollView::Direction;
using Gravity = ge::ui::ListView::Gravity;

// The node file names the direction and, across it, the item gravity; texts it does not know
// leave the list as it is.
void applyDirectionTexts(ge::ui::ListView* list, const std::string& direction, const std::string& horizontal,
                         const std::string& vertical) {
    // An empty text stands for horizontal: readXmlLayout leaves directionType empty when the
    // attribute is absent, and the record stores it like that.
    if (direction.empty()) {
        list->setDirection(Direction::HORIZONTAL);
        // Only the gravity across the list's direction is looked at. With an empty direction,
        // vertical "Align_Bottom" and horizontal "Align_Right", the list becomes horizontal with
        // gravity BOTTOM, and "Align_Right" is ignored.
        const std::string& gravity = vertical;
        if (gravity.empty()) list->setGravity(Gravity::TOP);
        else if (gravity == "Align_Bottom") list->setGravity(Gravity::BOTTOM);
        else if (gravity == "Align_VerticalCenter") list->setGravity(Gravity::CENTER_VERTICAL);
    } else if (direction == "Vertical") {
        list->setDirection(Direction::VERTICAL);
        // The mirrored case: a vertical list takes its gravity from the horizontal text, and an
        // empty one means LEFT.
        const std::string& gravity = horizontal;
        if (gravity.empty()) list->setGravity(Gravity::LEFT);
        else if (gravity == "Align_Right") list->setGravity(Gravity::RIGHT);
        else if (gravity == "Align_HorizontalCenter") list->setGravity(Gravity::CENTER_HORIZONTAL);
    }
}

} // namespace

GE_STUDIO_READER_INSTANCE(ListViewReader)

void ListViewReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                                        const std::string& filePrefix) {
    auto* list = dynamic_cast<ge::ui::ListView*>(widget);
    if (!list) return;
    const JsonValueHelper& j = *JsonValueHelper::getInstance();
    // The scroll view's step runs first, so the direction set below has the last word over any
    // that step sets.
    ScrollViewReader::readJsonProperties(widget, options, filePrefix);
    // Read as a float and cut to an integer before it becomes the enum, so a file may hold 2 or
    // 2.0. A missing key gives 2.
    list->setDirection(static_cast<Direction>(static_cast<int>(j.getFloatValue(options, "direction", 2.0f))));
    list->setGravity(static_cast<Gravity>(j.getIntValue(options, "gravity", 3)));
    list->setItemsMargin(j.getFloatValue(options, "itemMargin"));
}

void ListViewReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                          const stExpBinaryNode* options, const std::string& filePrefix) {
    auto* list = dynamic_cast<ge::ui::ListView*>(widget);
    if (!list) return;
    ScrollViewReader::readBinaryProperties(widget, loader, options, filePrefix);
    // A second walk over the members that the scroll view's reader has already been given. Keys
    // other than these three are passed over, and a key that is absent leaves the list's present
    // value.
    forEachMember(loader, options, [&](const std::string& key, const stExpBinaryNode* member) {
        const char* value = member->getValue(loader);
        if (key == "direction") list->setDirection(static_cast<Direction>(textToInt(value)));
        else if (key == "gravity") list->setGravity(static_cast<Gravity>(textToInt(value)));
        else if (key == "itemMargin") list->setItemsMargin(textToFloat(value));
    });
}

flatbuffers::Offset<flatbuffers::Table> ListViewReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                             flatbuffers::FlatBufferBuilder* builder) {
    XmlLayout x = readXmlLayout(element, builder);
    // FlatBuffers strings cannot be created while a table is being built, so all three are written
    // before the record. An absent attribute becomes an empty string, which applyDirectionTexts
    // reads as the default.
    auto directionType = builder->CreateString(x.directionType);
    auto horizontalType = builder->CreateString(x.horizontalType);
    auto verticalType = builder->CreateString(x.verticalType);
    // The list's direction travels as a text; its numeric field stays 0.
    return asTableOffset(CreateListViewOptionsRecord(
        *builder, flatbuffers::Offset<NodeOptionsRecord>(x.widgetOptions.o), x.backGroundImageData, x.clipAble,
        &x.bgColor, &x.bgStartColor, &x.bgEndColor, x.colorType, x.bgColorOpacity, &x.colorVector, &x.capInsets,
        &x.scale9Size, x.scale9Enabled, &x.innerSize,
        0, x.bounceEnabled, x.itemMargin, directionType, horizontalType, verticalType));
}

void ListViewReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* list = dynamic_cast<ge::ui::ListView*>(node);
    const auto* options = tableAs<ListViewOptionsRecord>(table);
    if (!list || !options) return;
    // The same table seen as a layout record. This works only while both tables keep the same
    // leading fields; the list's own fields are read through options.
    const auto* layoutView = tableAs<LayoutOptionsRecord>(table);
    // The list's own steps stand between head and tail, so the tail's common options and final
    // content size come after the inner size and direction are set.
    applyLayoutHead(list, layoutView);
    // A table without an inner size leaves the list's inner container as it is.
    if (const SizeStruct* inner = options->innerSize())
        list->setInnerContainerSize(ge::Size(inner->width(), inner->height()));
    list->setBounceEnabled(options->bounceEnable());
    applyDirectionTexts(list, textOf(options->directionType()), textOf(options->horizontalType()),
                        textOf(options->verticalType()));
    // The node file keeps the margin as an integer, so fractions are possible only through the
    // JSON and binary paths, which read a float.
    list->setItemsMargin(static_cast<float>(options->itemMargin()));
    applyLayoutTail(list, layoutView);
}

ge::Node* ListViewReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::ui::ListView* list = ge::ui::ListView::create();
    // Null options make this return early; the new list is then handed back with its defaults.
    applyFlatBuffersOptions(list, options);
    return list;
}

} // namespace studio
