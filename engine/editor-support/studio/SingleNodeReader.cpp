// studio::SingleNodeReader: plain nodes from a "SingleNode" options table.
#include "studio/SingleNodeReader.h"

#include "2d/node/Node.h"
#include "studio/NodeFile_generated.h"
#include "studio/NodeReader.h"
#include "studio/ReaderInstance.h"

namespace studio {

// Builds plain nodes by handing the work to NodeReader: the XML path wraps the node options in a
// table of their own, and the apply path unwraps them again.
GE_STUDIO_READER_INSTANCE(SingleNodeReader)

flatbuffers::Offset<flatbuffers::Table> SingleNodeReader::createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                               flatbuffers::FlatBufferBuilder* builder) {
    auto nodeOptions = NodeReader::getInstance()->createOptionsFromXml(element, builder);
    // The finished options come back as an untyped table offset, so the raw position is wrapped
    // again in the type that the field expects.
    return asTableOffset(CreateSingleNodeOptionsRecord(*builder, flatbuffers::Offset<NodeOptionsRecord>(nodeOptions.o)));
}

void SingleNodeReader::applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* table) {
    const auto* options = tableAs<SingleNodeOptionsRecord>(table);
    // Without a table the node keeps its defaults, so createNodeFromFlatBuffers still returns a
    // node.
    if (options) NodeReader::getInstance()->applyFlatBuffersOptions(node, asTable(options->nodeOptions()));
}

ge::Node* SingleNodeReader::createNodeFromFlatBuffers(const flatbuffers::Table* options) {
    ge::Node* node = ge::Node::create();
    applyFlatBuffersOptions(node, options);
    return node;
}

} // namespace studio
