// studio::NodeReader: the common node options every node and widget reader reads first.
#include "studio/NodeReader.h"

#include <cstring>

#include <tinyxml2.h>

#include "2d/node/Node.h"
#include "studio/NodeFile_generated.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"
#include "studio/timeline/ActionTimelineData.h"

namespace studio {

namespace {

// Turns an editor XML element into a NodeOptionsRecord and later copies such a record onto a live
// node. Writing starts from default values in locals, overlays the element's attributes and then
// its child elements, and serialises once at the end, so attribute order does not matter. Applying
// goes the other way, mostly skipping values a new node already has. Creating a node is just
// making an empty one and applying the record. No state is kept between calls.
bool named(const tinyxml2::XMLAttribute* a, const char* name) { return std::strcmp(a->Name(), name) == 0; }

// Starts out holding the default, so a missing element or a missing attribute leaves that default
// in place.
struct XY {
    float x, y;
};

// Attributes (x, y) of a point element; an absent one keeps its value.
void readXY(const tinyxml2::XMLElement* e, const char* x, const char* y, XY& point) {
    // Each axis is matched on its own: with scale at (1, 1), an element carrying only ScaleX="2"
    // gives (2, 1).
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next()) {
        if (named(a, x)) point.x = xmlFloat(a->Value());
        if (named(a, y)) point.y = xmlFloat(a->Value());
    }
}

} // namespace

GE_STUDIO_READER_INSTANCE(NodeReader)

flatbuffers::Offset<flatbuffers::Table> NodeReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                         flatbuffers::FlatBufferBuilder* builder) {
    // Plain nodes pass false, which leaves both callback fields out of the record even if the
    // element has those attributes.
    return writeOptionsFromXml(element, builder, false);
}

flatbuffers::Offset<flatbuffers::Table> NodeReader::writeOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                        flatbuffers::FlatBufferBuilder* builder,
                                                                        bool withCallbacks) {
    std::string name, frameEvent, callBackType, callBackName;
    int actionTag = 0, zOrder = 0, tag = 0;
    bool visible = true, touchEnabled = false, flipX = false, flipY = false;
    uint8_t alpha = 255;
    // Scale must default to 1, since a zero default would collapse every node whose element has no
    // Scale. An element without AnchorPoint is written as (0, 0); applyFlatBuffersOptions then
    // sees that this differs from 0.5 and sets it explicitly.
    XY rotationSkew{0, 0}, position{0, 0}, scale{1, 1}, anchorPoint{0, 0}, size{0, 0};
    uint8_t a = 255, r = 255, g = 255, b = 255;

    for (const tinyxml2::XMLAttribute* at = element->FirstAttribute(); at; at = at->Next()) {
        const char* value = at->Value();
        if (named(at, "Name")) name = value;
        else if (named(at, "ActionTag")) actionTag = xmlInt(value);
        else if (named(at, "RotationSkewX")) rotationSkew.x = xmlFloat(value);
        else if (named(at, "RotationSkewY")) rotationSkew.y = xmlFloat(value);
        else if (named(at, "FlipX")) flipX = xmlBool(value);
        else if (named(at, "FlipY")) flipY = xmlBool(value);
        else if (named(at, "ZOrder")) zOrder = xmlInt(value);
        // "Visible" is the editor's own eye toggle; the file's visibility is "VisibleForFrame".
        else if (named(at, "VisibleForFrame")) visible = xmlBool(value);
        else if (named(at, "Alpha")) alpha = static_cast<uint8_t>(xmlInt(value));
        else if (named(at, "Tag")) tag = xmlInt(value);
        else if (named(at, "TouchEnable")) touchEnabled = xmlBool(value);
        else if (named(at, "FrameEvent")) frameEvent = value;
        else if (named(at, "CallBackType")) callBackType = value;
        else if (named(at, "CallBackName")) callBackName = value;
    }
    // The node's own elements come before its "Children"; what follows belongs to no one here.
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* kind = child->Name();
        // Stopping here means an element such as Size placed after Children is not read and its
        // default is written instead.
        if (std::strcmp(kind, "Children") == 0) break;
        if (std::strcmp(kind, "Position") == 0) {
            readXY(child, "X", "Y", position);
        } else if (std::strcmp(kind, "Scale") == 0) {
            readXY(child, "ScaleX", "ScaleY", scale);
        } else if (std::strcmp(kind, "AnchorPoint") == 0) {
            // The anchor point uses the same attribute names as Scale, not X and Y like Position
            // and Size.
            readXY(child, "ScaleX", "ScaleY", anchorPoint);
        } else if (std::strcmp(kind, "CColor") == 0) {
            for (const tinyxml2::XMLAttribute* at = child->FirstAttribute(); at; at = at->Next()) {
                uint8_t v = static_cast<uint8_t>(xmlInt(at->Value()));
                if (named(at, "A")) a = v;
                else if (named(at, "R")) r = v;
                else if (named(at, "G")) g = v;
                else if (named(at, "B")) b = v;
            }
        } else if (std::strcmp(kind, "Size") == 0) {
            readXY(child, "X", "Y", size);
        }
    }

    // FlatBuffers does not allow a string to be created while a table is being built, so every
    // string is finished here and only its offset goes into the record below.
    auto nameOffset = builder->CreateString(name);
    auto frameEventOffset = builder->CreateString(frameEvent);
    auto customPropertyOffset = builder->CreateString("");
    // Default offsets are null, and the builder skips null offsets, so without callbacks these two
    // fields are absent rather than empty.
    flatbuffers::Offset<flatbuffers::String> callBackTypeOffset, callBackNameOffset;
    if (withCallbacks) {
        callBackTypeOffset = builder->CreateString(callBackType);
        callBackNameOffset = builder->CreateString(callBackName);
    }
    PointStruct skewStruct(rotationSkew.x, rotationSkew.y), positionStruct(position.x, position.y),
        scaleStruct(scale.x, scale.y), anchorStruct(anchorPoint.x, anchorPoint.y);
    // The constructor takes alpha first; all four arguments are bytes, so a swapped order would
    // still compile.
    ColorStruct colorStruct(a, r, g, b);
    SizeStruct sizeStruct(size.x, size.y);
    // The structs are passed by address but copied inline into the table, so these locals need not
    // outlive the call.
    return asTableOffset(CreateNodeOptionsRecord(*builder, nameOffset, actionTag, &skewStruct, zOrder, visible, alpha,
                                                 tag, &positionStruct, &scaleStruct, &anchorStruct, &colorStruct,
                                                 &sizeStruct, flipX, flipY, false, touchEnabled, frameEventOffset,
                                                 customPropertyOffset, callBackTypeOffset, callBackNameOffset));
}

// Meant for a freshly created node: values equal to the defaults are skipped, not reset. A node
// already scaled to 2 stays at 2 when the record says 1.
void NodeReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    const auto* options = tableAs<NodeOptionsRecord>(table);
    if (!node || !options) return;
    node->setName(options->name()->str());
    node->setPosition(options->position()->x(), options->position()->y());
    const PointStruct* scale = options->scale();
    if (scale->x() != 1.0f) node->setScaleX(scale->x());
    if (scale->y() != 1.0f) node->setScaleY(scale->y());
    const PointStruct* skew = options->rotationSkew();
    if (skew->x() != 0.0f) node->setRotationSkewX(skew->x());
    if (skew->y() != 0.0f) node->setRotationSkewY(skew->y());
    const PointStruct* anchor = options->anchorPoint();
    // A difference on either axis sets both, so (0.5, 0) is applied as a whole while (0.5, 0.5) is
    // left alone.
    if (anchor->x() != 0.5f || anchor->y() != 0.5f) node->setAnchorPoint(ge::Vec2(anchor->x(), anchor->y()));
    if (options->zOrder() != 0) node->setLocalZOrder(options->zOrder());
    if (!options->visible()) node->setVisible(false);
    node->setContentSize(ge::Size(options->size()->width(), options->size()->height()));
    if (options->alpha() != 255) node->setOpacity(options->alpha());
    const ColorStruct* color = options->color();
    // Only red, green and blue are taken; the colour's own alpha is ignored, as opacity comes from
    // the separate alpha field.
    node->setColor(ge::Color3B(color->r(), color->g(), color->b()));
    node->setTag(options->tag());
    // The action tag is kept apart from the ordinary tag, in the node's user object, so setting
    // another user object later would drop it.
    node->setUserObject(timeline::ActionTimelineData::create(options->actionTag()));
    // Both cascade flags are switched on unconditionally; the record has no say in them here.
    node->setCascadeColorEnabled(true);
    node->setCascadeOpacityEnabled(true);
}

// A null table still yields a plain node with its defaults, because applying returns early; a
// failed creation is passed on as null.
ge::Node* NodeReader::createNodeFromFlatBuffers(const flatbuffers::Table* nodeOptions) {
    ge::Node* node = ge::Node::create();
    applyFlatBuffersOptions(node, nodeOptions);
    return node;
}

} // namespace studio
