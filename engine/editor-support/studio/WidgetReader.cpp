// studio::WidgetReader: the properties every widget has, from the four carriers.
#include "studio/WidgetReader.h"

#include <cstdlib>

#include <rapidjson/document.h>
#include <tinyxml2.h>

#include "base/Director.h"
#include "base/NumberUtils.h"
#include "studio/JsonValueHelper.h"
#include "studio/NodeFileConverter.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "studio/timeline/ActionTimelineData.h"
#include "ui/UILayoutParameter.h"

namespace studio {

namespace {

// Fills a widget with the properties common to all widgets from four forms of document. The old
// JSON path sets values straight on the widget, with colour, anchor and flips in a separate call.
// The 1.x binary path sets single values at once but gathers paired ones in fields of the shared
// reader, so a pass must run reset, members, apply without another pass in between. Editor XML is
// turned into an options record, and the node file path applies such a record to a widget. Helpers
// resolve resource paths for each form by the same type numbers.
const JsonValueHelper& json() { return *JsonValueHelper::getInstance(); }

// Keeps the low eight bits, so out-of-range values wrap and are not clamped: 300 becomes 44, 256
// becomes 0 and -1 becomes 255.
uint8_t lowByte(int value) { return static_cast<uint8_t>(value & 0xff); }

// An old-JSON layout parameter: "type" 2 relative, 1 linear, anything else none.
ge::ui::LayoutParameter* jsonLayoutParameter(const rapidjson::Value& layout) {
    // Stays null until a case makes a parameter; the two cases differ only in their own fields,
    // and the margin they share is set once after the switch.
    ge::ui::LayoutParameter* parameter = nullptr;
    switch (json().getIntValue(layout, "type")) {
        case 2: {
            auto* relative = ge::ui::RelativeLayoutParameter::create();
            relative->setRelativeName(json().getStringValue(layout, "relativeName", ""));
            relative->setRelativeToWidgetName(json().getStringValue(layout, "relativeToName", ""));
            relative->setAlign(
                static_cast<ge::ui::RelativeLayoutParameter::RelativeAlign>(json().getIntValue(layout, "align")));
            parameter = relative;
            break;
        }
        case 1: {
            auto* linear = ge::ui::LinearLayoutParameter::create();
            linear->setGravity(
                static_cast<ge::ui::LinearLayoutParameter::LinearGravity>(json().getIntValue(layout, "gravity")));
            parameter = linear;
            break;
        }
        // Leaves before the margin is written, because there is no parameter to write it to. The
        // caller takes null as "keep what the widget has".
        default:
            return nullptr;
    }
    // "marginDown" goes in the last slot, the margin's bottom, as in the 1.x form.
    parameter->setMargin(
        ge::ui::Margin(json().getFloatValue(layout, "marginLeft"), json().getFloatValue(layout, "marginTop"),
                       json().getFloatValue(layout, "marginRight"), json().getFloatValue(layout, "marginDown")));
    return parameter;
}

} // namespace

GE_STUDIO_READER_INSTANCE(WidgetReader)

WidgetReader::WidgetReader()
    : textToInt([](const char* text) { return text ? std::atoi(text) : 0; }),
      textToBool([this](const char* text) { return textToInt(text) == 1; }),
      textToFloat([](const char* text) { return text ? static_cast<float>(ge::utils::atof(text)) : 0.0f; }) {}

// [SECTION] Old UI JSON

void WidgetReader::readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options, const std::string&) {
    if (!widget) return;
    const JsonValueHelper& j = json();
    // Only set when the key is present, so a widget class that starts with its own setting keeps
    // it; "visible" below is treated the same way.
    if (j.hasMember(options, "ignoreSize")) widget->ignoreContentAdaptWithSize(j.getBoolValue(options, "ignoreSize"));
    widget->setSizeType(static_cast<ge::ui::Widget::SizeType>(j.getIntValue(options, "sizeType")));
    widget->setPositionType(static_cast<ge::ui::Widget::PositionType>(j.getIntValue(options, "positionType")));
    widget->setSizePercent(
        ge::Vec2(j.getFloatValue(options, "sizePercentX"), j.getFloatValue(options, "sizePercentY")));
    widget->setPositionPercent(
        ge::Vec2(j.getFloatValue(options, "positionPercentX"), j.getFloatValue(options, "positionPercentY")));
    // With "adaptScreen" the window size replaces the document's size altogether, and "width" and
    // "height" are not read.
    ge::Size size = j.getBoolValue(options, "adaptScreen")
                        ? ge::Director::getInstance()->getWinSize()
                        : ge::Size(j.getFloatValue(options, "width"), j.getFloatValue(options, "height"));
    widget->setContentSize(size);
    widget->setTag(j.getIntValue(options, "tag"));
    widget->setActionTag(j.getIntValue(options, "actiontag"));
    widget->setTouchEnabled(j.getBoolValue(options, "touchAble"));
    widget->setName(j.getStringValue(options, "name", "default"));
    widget->setPosition(ge::Vec2(j.getFloatValue(options, "x"), j.getFloatValue(options, "y")));
    // An absent scale must count as 1, since 0 would shrink the widget to nothing.
    widget->setScaleX(j.getFloatValue(options, "scaleX", 1.0f));
    widget->setScaleY(j.getFloatValue(options, "scaleY", 1.0f));
    widget->setRotation(j.getFloatValue(options, "rotation"));
    if (j.hasMember(options, "visible")) widget->setVisible(j.getBoolValue(options, "visible"));
    widget->setLocalZOrder(j.getIntValue(options, "ZOrder"));
    const rapidjson::Value& layout = j.getSubValue(options, "layoutParameter");
    // A missing layout object, or one of an unknown type, leaves the widget's present layout
    // parameter in place.
    if (j.isValid(layout)) {
        if (ge::ui::LayoutParameter* parameter = jsonLayoutParameter(layout)) widget->setLayoutParameter(parameter);
    }
}

void WidgetReader::readJsonColorProperties(ge::ui::Widget* widget, const rapidjson::Value& options) {
    if (!widget) return;
    const JsonValueHelper& j = json();
    // Absent opacity keeps the widget's own value, whereas colour is written on every call: a
    // document with only "colorR" 10 gives (10, 255, 255).
    if (j.hasMember(options, "opacity")) widget->setOpacity(lowByte(j.getIntValue(options, "opacity")));
    widget->setColor(ge::Color3B(lowByte(j.getIntValue(options, "colorR", 255)),
                                 lowByte(j.getIntValue(options, "colorG", 255)),
                                 lowByte(j.getIntValue(options, "colorB", 255))));
    readJsonAnchorPoint(widget, options);
    widget->setFlippedX(j.getBoolValue(options, "flipX"));
    widget->setFlippedY(j.getBoolValue(options, "flipY"));
}

// Expects a non-null widget; readJsonColorProperties has checked its own before calling.
void WidgetReader::readJsonAnchorPoint(ge::ui::Widget* widget, const rapidjson::Value& options) {
    const JsonValueHelper& j = json();
    bool hasX = j.hasMember(options, "anchorPointX"), hasY = j.hasMember(options, "anchorPointY");
    if (!hasX && !hasY) return;
    // Starts from the current anchor because the setter takes both components. A widget at (0.5,
    // 0.5) whose document holds only "anchorPointX" 0 ends at (0, 0.5).
    ge::Vec2 anchor = widget->getAnchorPoint();
    if (hasX) anchor.x = j.getFloatValue(options, "anchorPointX");
    if (hasY) anchor.y = j.getFloatValue(options, "anchorPointY");
    widget->setAnchorPoint(anchor);
}

std::string WidgetReader::resolveJsonResourcePath(const rapidjson::Value& resource, const char* key, int type,
                                                  const std::string& filePrefix) {
    const char* name = json().getStringValue(resource, key);
    // Must come before the name is joined to the prefix or turned into a string, as neither works
    // on a null pointer.
    if (!name) return "";
    if (type == 0) return filePrefix + name;
    if (type == 1) return name;
    return "";
}

WidgetReader::Resource WidgetReader::jsonResource(const rapidjson::Value& options, const char* member,
                                                  const std::string& filePrefix) {
    const rapidjson::Value& resource = json().getSubValue(options, member);
    int type = json().getIntValue(resource, "resourceType");
    // The type is returned as read even when the path comes out empty, so a caller that needs a
    // usable resource should test the file, not the type. A path "a.png" with type 2, for
    // instance, gives an empty file and type 2.
    return {resolveJsonResourcePath(resource, "path", type, filePrefix),
            static_cast<ge::ui::Widget::TextureResType>(type)};
}

// [SECTION] 1.x binary

std::string WidgetReader::resolveBinaryResourcePath(const BinaryLoader* loader, const stExpBinaryNode* resource,
                                                    int type, const std::string& filePrefix) {
    // The child count is tested first because the next line reads child 0 directly.
    if (!loader || !resource || resource->getChildCount() < 1) return "";
    std::string text = resource->getChildren(loader)[0].getValue(loader);
    // The length is that of the bare text, before the prefix is added, so a long prefix cannot
    // make a short name count: "ab" is dropped, "a.b" passes.
    if (text.size() <= 2) return "";
    if (type == 0) return filePrefix + text;
    if (type == 1) return text;
    return "";
}

WidgetReader::Resource WidgetReader::binaryResource(const BinaryLoader* loader, const stExpBinaryNode* resource,
                                                    const std::string& filePrefix) const {
    // Members in order: path, sprite sheet (not read), type; a short node has type 0.
    int type = resource->getChildCount() >= 3 ? textToInt(resource->getChildren(loader)[2].getValue(loader)) : 0;
    return {resolveBinaryResourcePath(loader, resource, type, filePrefix),
            static_cast<ge::ui::Widget::TextureResType>(type)};
}

// First step of a 1.x pass. Values the document leaves out are later written back unchanged,
// because they were copied from the widget here.
void WidgetReader::resetPendingProperties(ge::ui::Widget* widget) {
    position = widget->getPosition();
    // Colour is the exception to starting from the widget: it begins as white, so components
    // missing from the document end as 255, as in the JSON form. A plain pass, which reads no
    // colour keys, therefore leaves the widget white.
    color = ge::Color3B(255, 255, 255);
    widget->setColor(color);
    opacity = widget->getOpacity();
    anchorPoint = widget->getAnchorPoint();
    // The reader is shared: percents, size and screen fit start from this widget, not from
    // whatever widget the previous pass read.
    sizePercentX = widget->getSizePercent().x;
    sizePercentY = widget->getSizePercent().y;
    positionPercentX = widget->getPositionPercent().x;
    positionPercentY = widget->getPositionPercent().y;
    width = widget->getContentSize().width;
    height = widget->getContentSize().height;
    adaptScreen = false;
}

// Last step of a 1.x pass, run once all members have been seen, since they may come in any order.
// Percent values are written first, so the plain size and position are the later writes.
void WidgetReader::applyPendingProperties(ge::ui::Widget* widget) {
    widget->setPositionPercent(ge::Vec2(positionPercentX, positionPercentY));
    widget->setSizePercent(ge::Vec2(sizePercentX, sizePercentY));
    if (adaptScreen) {
        ge::Size screen = ge::Director::getInstance()->getWinSize();
        width = screen.width;
        height = screen.height;
    }
    widget->setColor(color);
    // The pending opacity is a full integer and is narrowed only here, wrapping like the JSON
    // value.
    widget->setOpacity(lowByte(opacity));
    // Asked at the end so that an "ignoreSize" member counts wherever it stands in the document. A
    // widget that ignores the given size keeps its own, and the pending width and height are not
    // used.
    if (!widget->isIgnoreContentAdaptWithSize()) widget->setContentSize(ge::Size(width, height));
    widget->setPosition(position);
    widget->setAnchorPoint(anchorPoint);
}

// Handles one member and reports whether the key was consumed, so a caller can go on to try its
// own keys on false. Needs a pass opened by resetPendingProperties, because some keys only change
// pending fields.
bool WidgetReader::readBinaryCommonKey(ge::ui::Widget* widget, const BinaryLoader* loader,
                                       const stExpBinaryNode* member, bool withSubclassKeys) {
    const std::string key = member->getName(loader);
    const char* value = member->getValue(loader);
    // Keys whose setter takes a single value act on the widget at once. Halves of a pair, such as
    // "x" and "y" or the two size percents, wait in the reader because their setters need both. An
    // empty "name" becomes "default", and the value pointer must not be null for that test.
    if (key == "ignoreSize") widget->ignoreContentAdaptWithSize(textToBool(value));
    else if (key == "sizeType") widget->setSizeType(static_cast<ge::ui::Widget::SizeType>(textToInt(value)));
    else if (key == "positionType")
        widget->setPositionType(static_cast<ge::ui::Widget::PositionType>(textToInt(value)));
    else if (key == "sizePercentX") sizePercentX = textToFloat(value);
    else if (key == "sizePercentY") sizePercentY = textToFloat(value);
    else if (key == "positionPercentX") positionPercentX = textToFloat(value);
    else if (key == "positionPercentY") positionPercentY = textToFloat(value);
    else if (key == "width") width = textToFloat(value);
    else if (key == "height") height = textToFloat(value);
    else if (key == "tag") widget->setTag(textToInt(value));
    else if (key == "actiontag") widget->setActionTag(textToInt(value));
    else if (key == "touchAble") widget->setTouchEnabled(textToBool(value));
    else if (key == "name") widget->setName(value[0] ? value : "default");
    else if (key == "x") position.x = textToFloat(value);
    else if (key == "y") position.y = textToFloat(value);
    else if (key == "scaleX") widget->setScaleX(textToFloat(value));
    else if (key == "scaleY") widget->setScaleY(textToFloat(value));
    else if (key == "rotation") widget->setRotation(textToFloat(value));
    else if (key == "visible") widget->setVisible(textToBool(value));
    else if (key == "ZOrder") widget->setLocalZOrder(textToInt(value));
    else if (key == "layoutParameter") {
        // Both kinds are made and filled side by side, because "type" may come after "gravity" or
        // "align" and the right kind is not known until all items are read.
        auto* linear = ge::ui::LinearLayoutParameter::create();
        auto* relative = ge::ui::RelativeLayoutParameter::create();
        ge::ui::Margin margin;
        // Matches neither kind, so a layout node without a "type" attaches nothing.
        int type = -1;
        forEachMember(loader, member, [&](const std::string& name, const stExpBinaryNode* item) {
            const char* text = item->getValue(loader);
            if (name == "type") type = textToInt(text);
            else if (name == "gravity")
                linear->setGravity(static_cast<ge::ui::LinearLayoutParameter::LinearGravity>(textToInt(text)));
            else if (name == "relativeName") relative->setRelativeName(text);
            else if (name == "relativeToName") relative->setRelativeToWidgetName(text);
            else if (name == "align")
                relative->setAlign(static_cast<ge::ui::RelativeLayoutParameter::RelativeAlign>(textToInt(text)));
            else if (name == "marginLeft") margin.left = textToFloat(text);
            else if (name == "marginTop") margin.top = textToFloat(text);
            else if (name == "marginRight") margin.right = textToFloat(text);
            else if (name == "marginDown") margin.bottom = textToFloat(text);
        });
        // The margin is collected item by item and copied only after the loop, when all four sides
        // have had their chance to be read.
        linear->setMargin(margin);
        relative->setMargin(margin);
        // Only the parameter matching the type is attached. For another type the widget keeps what
        // it had, yet the key still counts as consumed.
        if (type == 2) widget->setLayoutParameter(relative);
        else if (type == 1) widget->setLayoutParameter(linear);
    } else if (!withSubclassKeys) {
        // Without subclass keys, opacity, colour, flips and anchor are reported as unknown and
        // leave both widget and pending values untouched.
        return false;
    } else if (key == "opacity") opacity = textToInt(value);
    else if (key == "colorR") color.r = lowByte(textToInt(value));
    else if (key == "colorG") color.g = lowByte(textToInt(value));
    else if (key == "colorB") color.b = lowByte(textToInt(value));
    else if (key == "flipX") widget->setFlippedX(textToBool(value));
    else if (key == "flipY") widget->setFlippedY(textToBool(value));
    else if (key == "anchorPointX") anchorPoint.x = textToFloat(value);
    else if (key == "anchorPointY") anchorPoint.y = textToFloat(value);
    else return false;
    return true;
}

// The whole pass for a plain widget: reset, one visit per member, apply. Unknown keys are skipped,
// as the result of readBinaryCommonKey is ignored. With a null loader or options no member is
// visited, but the apply step still runs and writes back the starting values.
void WidgetReader::readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader,
                                        const stExpBinaryNode* options, const std::string&) {
    if (!widget) return;
    resetPendingProperties(widget);
    forEachMember(loader, options, [&](const std::string&, const stExpBinaryNode* member) {
        readBinaryCommonKey(widget, loader, member, false);
    });
    applyPendingProperties(widget);
}

// [SECTION] Editor XML and the node file

flatbuffers::Offset<flatbuffers::Table> WidgetReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                           flatbuffers::FlatBufferBuilder* builder) {
    // NodeReader writes the record that applyFlatBuffersOptions later reads. That method follows
    // the name and struct fields without null checks, so the two must stay in step on which fields
    // are written.
    return NodeReader::writeOptionsFromXml(element, builder, true);
}

// The path must be present in the record, as it is followed without a check; writeResource writes
// one even when it is empty.
WidgetReader::Resource WidgetReader::resourceOf(const ResourceRecord* record) {
    return {record->path()->str(), static_cast<ge::ui::Widget::TextureResType>(record->resourceType())};
}

WidgetReader::XmlImage WidgetReader::readXmlImage(const tinyxml2::XMLElement* element,
                                                  flatbuffers::FlatBufferBuilder* builder,
                                                  const std::function<int32_t(const std::string&)>& typeOf) {
    XmlResource resource = readXmlResource(element);
    // typeOf is asked only when the element names a type, so it need not handle a missing one;
    // otherwise the type is 0.
    XmlImage image{resource.path, resource.plist, resource.hasType ? typeOf(resource.type) : 0};
    // Creates a string in the builder, which FlatBuffers forbids while a table is being built.
    // Read images before starting the options table.
    if (image.type == 1) NodeFileConverter::getInstance()->addTexture(builder->CreateString(image.plist));
    return image;
}

WidgetReader::XmlImage WidgetReader::readXmlImage(const tinyxml2::XMLElement* element,
                                                  flatbuffers::FlatBufferBuilder* builder) {
    return readXmlImage(element, builder, &resourceTypeOf);
}

WidgetReader::XmlImage WidgetReader::readXmlPlainFile(const tinyxml2::XMLElement* element, const char* childName) {
    XmlImage file;
    // Each match overwrites the one before, so with two children of that name the second is
    // returned, and with none an empty path of type 0.
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(childName); child;
         child = child->NextSiblingElement(childName)) {
        XmlResource r = readXmlResource(child);
        file = XmlImage{r.path, r.plist, 0};
    }
    return file;
}

flatbuffers::Offset<ResourceRecord> WidgetReader::writeResource(flatbuffers::FlatBufferBuilder* builder,
                                                                const XmlImage& image) {
    // Builds both strings and then the table, so it too must run before another table is started.
    // An empty path or sheet is still written as an empty string, not left out.
    return CreateResourceRecordDirect(*builder, image.path.c_str(), image.plist.c_str(), image.type);
}

// FlatBuffers gives a null pointer for a string field that is absent from the table.
std::string WidgetReader::textOf(const flatbuffers::String* text) { return text ? text->str() : std::string(); }

void WidgetReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    auto* widget = dynamic_cast<ge::ui::Widget*>(node);
    const auto* options = tableAs<NodeOptionsRecord>(table);
    // A node that is not a widget, or a table that yields no options, is left entirely unchanged.
    if (!widget || !options) return;
    widget->setCascadeColorEnabled(true);
    widget->setCascadeOpacityEnabled(true);
    widget->setAnchorPoint(ge::Vec2(0, 0));
    widget->setUnifySizeEnabled(true);
    widget->ignoreContentAdaptWithSize(options->ignoreSize());
    widget->setTag(options->tag());
    widget->setActionTag(options->actionTag());
    // The action tag is kept in two places, on the widget and in the data object attached to it,
    // both from the same field.
    widget->setUserObject(timeline::ActionTimelineData::create(options->actionTag()));
    widget->setTouchEnabled(options->touchEnabled());
    widget->setName(options->name()->str());
    widget->setPosition(ge::Vec2(options->position()->x(), options->position()->y()));
    widget->setScaleX(options->scale()->x());
    widget->setScaleY(options->scale()->y());
    // The node file holds a separate angle for each axis, where the older forms have a single
    // rotation.
    widget->setRotationSkewX(options->rotationSkew()->x());
    widget->setRotationSkewY(options->rotationSkew()->y());
    widget->setVisible(options->visible());
    widget->setLocalZOrder(options->zOrder());
    const ColorStruct* c = options->color();
    widget->setColor(ge::Color3B(c->r(), c->g(), c->b()));
    // Opacity comes from its own field and not from the colour struct; it needs no narrowing,
    // unlike the integers of the older forms.
    widget->setOpacity(options->alpha());
    widget->setAnchorPoint(ge::Vec2(options->anchorPoint()->x(), options->anchorPoint()->y()));
    widget->setFlippedX(options->flipX());
    widget->setFlippedY(options->flipY());
    // Other writers may leave the callbacks out: they are optional in the file.
    widget->setCallbackType(textOf(options->callBackType()));
    widget->setCallbackName(textOf(options->callBackName()));
}

// The options are applied through a virtual call, so a subclass that overrides only
// applyFlatBuffersOptions would have it run on a plain widget; one that needs its own widget class
// must override this method as well. Without options the widget is returned as created.
ge::Node* WidgetReader::createNodeFromFlatBuffers(const flatbuffers::Table* nodeOptions) {
    ge::ui::Widget* widget = ge::ui::Widget::create();
    applyFlatBuffersOptions(widget, nodeOptions);
    return widget;
}

} // namespace studio
