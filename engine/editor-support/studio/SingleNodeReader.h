// studio::SingleNodeReader: builds plain nodes from a "SingleNode" options table, which holds the
// common node options only. A stateless singleton, main thread only.
#pragma once

#include "base/Ref.h"
#include "studio/NodeReaderProtocol.h"

namespace studio {

class SingleNodeReader : public ge::Ref, public NodeReaderProtocol {
public:
    static SingleNodeReader* getInstance();
    // The object factory's creator: the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "SingleNode"; }

private:
    SingleNodeReader() = default;
};

} // namespace studio
