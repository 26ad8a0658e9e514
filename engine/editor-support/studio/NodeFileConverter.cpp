// studio::NodeFileConverter: the editor's XML node file as a node file buffer.
#include "studio/NodeFileConverter.h"

#include <cstring>

#include <tinyxml2.h>

#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "studio/ComAudioReader.h"
#include "studio/NodeFileVerifier.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/ReaderXml.h"
#include "studio/StudioLoader.h"

namespace studio {

namespace {

using tinyxml2::XMLElement;

bool elementNamed(const XMLElement* element, const char* name) { return std::strcmp(element->Name(), name) == 0; }

// Keeps the low eight bits: 300 becomes 44 and -1 becomes 255.
uint8_t xmlColorByte(const char* text) { return static_cast<uint8_t>(xmlInt(text) & 0xff); }

// The first element named "Content" without attributes, going down through first children and
// on through next siblings; never back up to a parent's siblings.
const XMLElement* findContentElement(const XMLElement* root) {
    const XMLElement* element = root->FirstChildElement();
    while (element) {
        // An element called Content that has attributes does not match, so the walk goes on into
        // its children. In a Content with a ctype whose first child is a bare Content, the inner
        // one is returned.
        if (elementNamed(element, "Content") && !element->FirstAttribute()) return element;
        const XMLElement* firstChild = element->FirstChildElement();
        // Children come before siblings. If the first element A holds only B, and Content is A's
        // sibling, the walk goes from A to B and ends there with nullptr.
        element = firstChild ? firstChild : element->NextSiblingElement();
    }
    return nullptr;
}

struct XmlFrameBase {
    int frameIndex;
    bool tween;
};

// Tween is true unless the text is anything but "True".
XmlFrameBase xmlFrameBaseOf(const XMLElement* element) {
    const char* tween = element->Attribute("Tween");
    // A missing Tween attribute counts as true; a present one goes through xmlBool.
    return {xmlInt(element->Attribute("FrameIndex")), tween ? xmlBool(tween) : true};
}

} // namespace

NodeFileConverter* NodeFileConverter::getInstance() {
    // Created on first use and never deleted. The instance holds the state of the running
    // conversion in builder and textures, so only one conversion may run at a time.
    static NodeFileConverter* instance = new NodeFileConverter();
    return instance;
}

// The readers have to be registered before writeNodeOptions can ask the object factory for them by
// name.
NodeFileConverter::NodeFileConverter() { ge::StudioLoader::registerReaders(); }

std::string NodeFileConverter::readerTypeName(const std::string& className) {
    return NodeFileVerifier::widgetClassNameFor(className);
}

// Reads and parses the file, finds the bare Content element, and writes its Animation and
// ObjectData children into a new buffer. The write methods below all work on the builder field,
// which is set only for the length of this call. The caller owns the finished builder, or gets
// nullptr if the text is empty, does not parse or has no such element.
std::unique_ptr<NodeFileConverter::Builder> NodeFileConverter::convertXmlFile(const std::string& fileName) {
    ge::FileUtils* files = ge::FileUtils::getInstance();
    std::string text = files->getStringFromFile(files->fullPathForFilename(fileName));
    if (text.empty()) return nullptr;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS || !document.RootElement()) return nullptr;
    const XMLElement* content = findContentElement(document.RootElement());
    // The last early return. All of them come before builder is set, so a failed conversion leaves
    // no pointer behind.
    if (!content) return nullptr;

    auto result = std::make_unique<Builder>(1024);
    // Fields that equal their schema default are left out of the buffer, and readers get the
    // default back when they ask for them.
    result->ForceDefaults(false);
    builder = result.get();
    // Offsets left by a reader called outside a conversion belong to another builder.
    textures.clear();
    // Both start as null offsets. If Content holds several Animation or ObjectData children, the
    // last of each is the one the root refers to.
    flatbuffers::Offset<NodeTreeRecord> tree;
    flatbuffers::Offset<ActionRecord> action;
    for (const XMLElement* child = content->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (elementNamed(child, "Animation"))
            action = writeAction(child);
        else if (elementNamed(child, "ObjectData"))
            tree = writeNodeTree(child, "NodeObjectData");
    }
    // Made after the loop, when the frames have added their sheets, and before StartTable, because
    // a vector cannot be created inside an open table.
    auto sheets = builder->CreateVector(textures);
    // Nothing lists sheet images apart from their property lists.
    auto sheetImages = builder->CreateVector(std::vector<flatbuffers::Offset<flatbuffers::String>>());
    // Written by hand: a file with an animation and no tree still gives its action.
    flatbuffers::uoffset_t start = builder->StartTable();
    // AddOffset stores nothing for a null offset, so a missing tree or action simply becomes an
    // absent field.
    builder->AddOffset(NodeFileRoot::VT_TEXTURES, sheets);
    builder->AddOffset(NodeFileRoot::VT_TEXTURESPNG, sheetImages);
    builder->AddOffset(NodeFileRoot::VT_NODETREE, tree);
    builder->AddOffset(NodeFileRoot::VT_ACTION, action);
    builder->Finish(flatbuffers::Offset<NodeFileRoot>(builder->EndTable(start)));
    textures.clear();
    // The builder now belongs to the caller, so the field must not keep pointing to it.
    builder = nullptr;
    return result;
}

void NodeFileConverter::destroyBuilder(std::unique_ptr<Builder>& finished) {
    // An empty pointer is accepted. After the call the caller's pointer is empty, and pointers
    // into the buffer are no longer valid.
    if (!finished) return;
    finished->Clear();
    finished.reset();
}

flatbuffers::Offset<NodeTreeRecord> NodeFileConverter::writeNodeTree(const XMLElement* element,
                                                                     const std::string& classType) {
    // "SpriteObjectData" is class "Sprite".
    std::string className = classType.substr(0, classType.find("ObjectData"));
    // The tree is written from the bottom up: options and children are complete before this node's
    // own table begins, as FlatBuffers requires.
    flatbuffers::Offset<flatbuffers::Table> options = writeNodeOptions(element, className);
    std::vector<flatbuffers::Offset<NodeTreeRecord>> children;
    if (const XMLElement* list = element->FirstChildElement("Children")) {
        for (const XMLElement* child = list->FirstChildElement(); child; child = child->NextSiblingElement()) {
            const char* ctype = child->Attribute("ctype");
            // Recurses once for each child, in document order. A child without ctype is written as
            // a plain Node.
            children.push_back(writeNodeTree(child, ctype ? ctype : "NodeObjectData"));
        }
    }
    const char* customClassName = element->Attribute("CustomClassName");
    auto classNameOffset = builder->CreateString(className);
    auto childrenOffset = builder->CreateVector(children);
    // The options offset is only given another type here. The position in the buffer is the same,
    // and className tells a reader which table it really is.
    auto optionsOffset = CreateOptionsRecord(*builder, flatbuffers::Offset<OptionsData>(options.o));
    auto customOffset = builder->CreateString(customClassName ? customClassName : "");
    return CreateNodeTreeRecord(*builder, classNameOffset, childrenOffset, optionsOffset, customOffset);
}

flatbuffers::Offset<flatbuffers::Table> NodeFileConverter::writeNodeOptions(const XMLElement* element,
                                                                            const std::string& className) {
    // These two classes are dealt with before the factory is asked, as their options are not
    // written by a reader looked up by name.
    if (className == "ProjectNode") return asTableOffset(writeProjectNodeOptions(element));
    if (className == "SimpleAudio") return ComAudioReader::getInstance()->createOptionsFromXml(element, builder);
    // The class name is first mapped by readerTypeName, then "Reader" is added, which gives
    // factory names such as "ListViewReader". The factory hands out singletons, so the object is
    // not released here.
    ge::Ref* object = ge::ObjectFactory::getInstance()->createObject(readerTypeName(className) + "Reader");
    flatbuffers::Offset<flatbuffers::Table> options;
    if (auto* reader = dynamic_cast<NodeReaderProtocol*>(object))
        options = reader->createOptionsFromXml(element, builder);
    // Null when no object was made, when it is not a node reader, or when the reader itself wrote
    // nothing.
    if (options.IsNull()) {
        // The loader finds no reader for such a node either and leaves it out; the common
        // options keep the record whole.
        ge::logWarning("NodeFileConverter: no reader for the node class \"%s\"; only its common options are written",
                className.c_str());
        options = NodeReader::getInstance()->createOptionsFromXml(element, builder);
    }
    return options;
}

flatbuffers::Offset<ProjectNodeOptionsRecord> NodeFileConverter::writeProjectNodeOptions(const XMLElement* element) {
    auto nodeOptions = NodeReader::getInstance()->createOptionsFromXml(element, builder);
    // The path as stored, extension included: the simulator loads the editor's own file.
    const char* path = nullptr;
    for (const XMLElement* data = element->FirstChildElement("FileData"); data;
         data = data->NextSiblingElement("FileData"))
        path = data->Attribute("Path");
    auto fileName = builder->CreateString(path ? path : "");
    return CreateProjectNodeOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(nodeOptions.o), fileName);
}

flatbuffers::Offset<ActionRecord> NodeFileConverter::writeAction(const XMLElement* element) {
    std::vector<flatbuffers::Offset<TimelineRecord>> timelines;
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        timelines.push_back(writeTimeline(child));
    auto timelinesOffset = builder->CreateVector(timelines);
    return CreateActionRecord(*builder, xmlInt(element->Attribute("Duration")), xmlFloat(element->Attribute("Speed")),
                              timelinesOffset);
}

flatbuffers::Offset<TimelineRecord> NodeFileConverter::writeTimeline(const XMLElement* element) {
    const char* type = element->Attribute("FrameType");
    std::string frameType = type ? type : "";
    std::vector<flatbuffers::Offset<FrameRecord>> frames;
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        flatbuffers::Offset<FrameRecord> frame = writeFrame(child, frameType);
        // Frames of an unknown type come back as null offsets and are dropped. The timeline itself
        // is still written, with its type and an empty list if nothing is left.
        if (!frame.IsNull()) frames.push_back(frame);
    }
    auto frameTypeOffset = builder->CreateString(frameType);
    auto framesOffset = builder->CreateVector(frames);
    return CreateTimelineRecord(*builder, frameTypeOffset, xmlInt(element->Attribute("ActionTag")), framesOffset);
}

flatbuffers::Offset<FrameRecord> NodeFileConverter::writeFrame(const XMLElement* element, const std::string& type) {
    // Each record sets exactly the one field of its kind.
    if (type == "VisibleFrame") return CreateFrameRecord(*builder, writeBoolFrame(element));
    if (type == "ZOrderFrame") return CreateFrameRecord(*builder, 0, writeIntFrame(element));
    if (type == "RotationSkewFrame") return CreateFrameRecord(*builder, 0, 0, writePointFrame(element));
    if (type == "EventFrame") return CreateFrameRecord(*builder, 0, 0, 0, writeStringFrame(element));
    if (type == "AnchorPointFrame") return CreateFrameRecord(*builder, 0, 0, 0, 0, writePointFrame(element));
    if (type == "PositionFrame") return CreateFrameRecord(*builder, 0, 0, 0, 0, 0, writePointFrame(element));
    if (type == "ScaleFrame") return CreateFrameRecord(*builder, 0, 0, 0, 0, 0, 0, writePointFrame(element));
    if (type == "ColorFrame") return CreateFrameRecord(*builder, 0, 0, 0, 0, 0, 0, 0, writeColorFrame(element));
    if (type == "TextureFrame") return CreateFrameRecord(*builder, 0, 0, 0, 0, 0, 0, 0, 0, writeTextureFrame(element));
    // A null offset, which writeTimeline tests for, so an unknown type does not stop the
    // conversion.
    return 0;
}

flatbuffers::Offset<BoolFrameRecord> NodeFileConverter::writeBoolFrame(const XMLElement* element) {
    XmlFrameBase base = xmlFrameBaseOf(element);
    // Kept as the editor's player reads it: Tween as a number here, so its "True" is off.
    if (const char* tween = element->Attribute("Tween")) base.tween = xmlInt(tween) != 0;
    return CreateBoolFrameRecord(*builder, base.frameIndex, base.tween, xmlBool(element->Attribute("Value")));
}

flatbuffers::Offset<IntFrameRecord> NodeFileConverter::writeIntFrame(const XMLElement* element) {
    XmlFrameBase base = xmlFrameBaseOf(element);
    return CreateIntFrameRecord(*builder, base.frameIndex, base.tween, xmlInt(element->Attribute("Value")));
}

flatbuffers::Offset<PointFrameRecord> NodeFileConverter::writePointFrame(const XMLElement* element) {
    XmlFrameBase base = xmlFrameBaseOf(element);
    // A struct is stored inside its table, so it is passed by address and copied during the call,
    // with no offset of its own.
    PointStruct point(xmlFloat(element->Attribute("X")), xmlFloat(element->Attribute("Y")));
    return CreatePointFrameRecord(*builder, base.frameIndex, base.tween, &point);
}

flatbuffers::Offset<StringFrameRecord> NodeFileConverter::writeStringFrame(const XMLElement* element) {
    XmlFrameBase base = xmlFrameBaseOf(element);
    const char* value = element->Attribute("Value");
    // The string is written before the frame record that refers to it, and a missing Value becomes
    // an empty text.
    auto valueOffset = builder->CreateString(value ? value : "");
    return CreateStringFrameRecord(*builder, base.frameIndex, base.tween, valueOffset);
}

flatbuffers::Offset<ColorFrameRecord> NodeFileConverter::writeColorFrame(const XMLElement* element) {
    XmlFrameBase base = xmlFrameBaseOf(element);
    uint8_t r = 0, g = 0, b = 0;
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // The components are looked up in every child, so they may be spread over several; for
        // each one the last value found counts. Those never given stay 0.
        if (const char* text = child->Attribute("R")) r = xmlColorByte(text);
        if (const char* text = child->Attribute("G")) g = xmlColorByte(text);
        if (const char* text = child->Attribute("B")) b = xmlColorByte(text);
    }
    // Alpha comes from the frame element itself, not from the child that holds the colour, and is
    // the first argument.
    ColorStruct color(xmlColorByte(element->Attribute("Alpha")), r, g, b);
    return CreateColorFrameRecord(*builder, base.frameIndex, base.tween, &color);
}

flatbuffers::Offset<TextureFrameRecord> NodeFileConverter::writeTextureFrame(const XMLElement* element) {
    XmlFrameBase base = xmlFrameBaseOf(element);
    // Each child may change any of the three; the last value of each counts.
    std::string path, plist;
    int32_t resourceType = 0;
    for (const XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (const char* text = child->Attribute("Path")) path = text;
        if (const char* text = child->Attribute("Type")) resourceType = resourceTypeOf(text);
        if (const char* text = child->Attribute("Plist")) plist = text;
        // Sheets are gathered into textures for the root's list. The type carries over from
        // earlier children, so a child without a Type is judged by the last one read.
        if (resourceType == 1) addTexture(builder->CreateString(plist));
    }
    // The Direct form takes plain texts and writes the strings itself before it opens the record.
    auto texture = CreateResourceRecordDirect(*builder, path.c_str(), plist.c_str(), resourceType);
    return CreateTextureFrameRecord(*builder, base.frameIndex, base.tween, texture);
}

} // namespace studio
