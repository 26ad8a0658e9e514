// studio::ProjectNodeReader: the options of a node that embeds another node file ("ProjectNode");
// the node-tree loader builds the embedded tree, so this reader builds none. A stateless
// singleton, main thread only.
#pragma once

#include "base/Ref.h"
#include "studio/NodeReaderProtocol.h"

namespace studio {

class ProjectNodeReader : public ge::Ref, public NodeReaderProtocol {
public:
    static ProjectNodeReader* getInstance();

    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "ProjectNode"; }

private:
    ProjectNodeReader() = default;
};

} // namespace studio
