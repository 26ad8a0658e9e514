// studio::GameMapReader: builds tile maps ("GameMap") from a plain TMX file; a sprite-frame
// reference or a map that does not load gives no node. A stateless singleton, main thread only.
#pragma once

#include "base/Ref.h"
#include "studio/NodeReaderProtocol.h"

namespace studio {

class GameMapReader : public ge::Ref, public NodeReaderProtocol {
public:
    static GameMapReader* getInstance();
    // The object factory's creator: the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "GameMap"; }

private:
    GameMapReader() = default;
};

} // namespace studio
