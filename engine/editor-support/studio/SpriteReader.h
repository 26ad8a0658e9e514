// studio::SpriteReader: builds sprites ("Sprite") from an image file or a sprite frame, with the
// opacity and colour of the node options' colour. A stateless singleton, main thread only.
#pragma once

#include "base/Ref.h"
#include "studio/NodeReaderProtocol.h"

namespace studio {

class SpriteReader : public ge::Ref, public NodeReaderProtocol {
public:
    static SpriteReader* getInstance();
    // The object factory's creator: the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "Sprite"; }

private:
    SpriteReader() = default;
};

} // namespace studio
