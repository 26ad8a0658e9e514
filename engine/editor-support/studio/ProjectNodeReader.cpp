// studio::ProjectNodeReader: a node that embeds another node file ("ProjectNode").
#include "studio/ProjectNodeReader.h"

#include <tinyxml2.h>

#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/ReaderXml.h"

namespace studio {

// Converts an embedding node's XML into a record of the shared node options and the embedded
// file's name. On loading it applies the node options alone, through NodeReader, and does not use
// the stored name itself. No state is kept between calls.
ProjectNodeReader* ProjectNodeReader::getInstance() {
    static ProjectNodeReader* instance = new ProjectNodeReader();
    return instance;
}

flatbuffers::Offset<flatbuffers::Table> ProjectNodeReader::createOptionsFromXml(
    const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) {
    auto nodeOptions = NodeReader::getInstance()->createOptionsFromXml(element, builder);
    std::string fileName;
    // The last FileData child that has a Path wins; one without a Path leaves the earlier name
    // standing, and with none the stored name is empty. A Path of "ui/Menu.abc" is stored as
    // "ui/Menu.gsb".
    for (const tinyxml2::XMLElement* child = element->FirstChildElement("FileData"); child;
         child = child->NextSiblingElement("FileData")) {
        // The editor names its own project file; the player reads the node file beside it.
        if (child->Attribute("Path")) fileName = withNodeFileExtension(child->Attribute("Path"));
    }
    return asTableOffset(CreateProjectNodeOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(nodeOptions.o),
                                                        builder->CreateString(fileName)));
}

void ProjectNodeReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    const auto* options = tableAs<ProjectNodeOptionsRecord>(table);
    if (options) NodeReader::getInstance()->applyFlatBuffersOptions(node, asTable(options->nodeOptions()));
}

ge::Node* ProjectNodeReader::createNodeFromFlatBuffers(const flatbuffers::Table*) { return nullptr; }

} // namespace studio
