// studio::ParticleReader: builds particle systems ("Particle") from a plain property-list file; a
// sprite-frame reference or a file that does not load gives no node. A stateless singleton, main
// thread only.
#pragma once

#include "base/Ref.h"
#include "studio/NodeReaderProtocol.h"

namespace studio {

class ParticleReader : public ge::Ref, public NodeReaderProtocol {
public:
    static ParticleReader* getInstance();
    // The object factory's creator: the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "Particle"; }

private:
    ParticleReader() = default;
};

} // namespace studio
