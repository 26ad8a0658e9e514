// studio::SpriteReader: sprites ("Sprite") from an image file or a sprite frame.
#include "studio/SpriteReader.h"

#include <cstring>

#include <tinyxml2.h>

#include "2d/sprites/Sprite.h"
#include "studio/NodeFileConverter.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/ReaderInstance.h"
#include "studio/ReaderXml.h"

namespace studio {

// Turns a sprite's XML element into an options table and applies such a table to a sprite. The
// common node options are delegated to NodeReader in both directions, while the image reference is
// kept beside them as path, sheet and resource type. Applying runs in a fixed order: image, node
// options, then colour, opacity and flips on top.
GE_STUDIO_READER_INSTANCE(SpriteReader)

flatbuffers::Offset<flatbuffers::Table> SpriteReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                           flatbuffers::FlatBufferBuilder* builder) {
    auto nodeOptions = NodeReader::getInstance()->createOptionsFromXml(element, builder);
    std::string path, plist;
    int32_t resourceType = 0;
    // With several FileData elements the last path and sheet win. With none, the path stays empty
    // and the type 0, and applying that sets no image.
    for (const tinyxml2::XMLElement* child = element->FirstChildElement("FileData"); child;
         child = child->NextSiblingElement("FileData")) {
        XmlResource resource = readXmlResource(child);
        path = resource.path;
        plist = resource.plist;
        // An element without a type keeps the type found so far.
        if (resource.hasType) resourceType = resourceTypeOf(resource.type);
        // The sheet of a frame goes into the file's list of sheets to load first.
        if (resourceType == 1) NodeFileConverter::getInstance()->addTexture(builder->CreateString(plist));
    }
    auto fileNameData = CreateResourceRecordDirect(*builder, path.c_str(), plist.c_str(), resourceType);
    return asTableOffset(
        CreateSpriteOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(nodeOptions.o), fileNameData));
}

void SpriteReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    const auto* options = tableAs<SpriteOptionsRecord>(table);
    auto* sprite = dynamic_cast<ge::Sprite*>(node);
    if (!options || !sprite) return;
    const ResourceRecord* file = options->fileNameData();
    const std::string& path = file->path()->str();
    // Type 0 takes the path as a texture file and type 1 as the name of a sprite frame, whose
    // sheet must be in the frame cache by then. Any other type sets no image.
    if (!path.empty() && file->resourceType() == 0) sprite->setTexture(path);
    else if (!path.empty() && file->resourceType() == 1) sprite->setSpriteFrame(path);

    const NodeOptionsRecord* nodeOptions = options->nodeOptions();
    NodeReader::getInstance()->applyFlatBuffersOptions(sprite, asTable(nodeOptions));
    // The colour's own opacity counts for sprites, whatever the alpha field says.
    const ColorStruct* color = nodeOptions->color();
    // 255 counts as not set and keeps the opacity that the node options gave; a value of 128
    // replaces it.
    if (color->a() != 255) sprite->setOpacity(color->a());
    // White is the neutral colour and is skipped, while 255, 0, 0 differs in two channels and
    // tints the sprite red.
    if (color->r() != 255 || color->g() != 255 || color->b() != 255)
        sprite->setColor(ge::Color3B(color->r(), color->g(), color->b()));
    // Flips are only switched on here; a false flag does not undo a flip the sprite already has.
    if (nodeOptions->flipX()) sprite->setFlippedX(true);
    if (nodeOptions->flipY()) sprite->setFlippedY(true);
}

ge::Node* SpriteReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::Sprite* sprite = ge::Sprite::create();
    applyFlatBuffersOptions(sprite, options);
    return sprite;
}

} // namespace studio
