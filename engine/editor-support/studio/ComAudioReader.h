// studio::ComAudioReader: the options of a sound holder node ("SimpleAudio"); the node-tree loader
// makes the holder node and asks this reader for its audio component. A stateless singleton, main
// thread only.
#pragma once

#include "base/Ref.h"
#include "studio/NodeReaderProtocol.h"

namespace studio {

class ComAudio;

class ComAudioReader : public ge::Ref, public NodeReaderProtocol {
public:
    static ComAudioReader* getInstance();

    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "SimpleAudio"; }

    // A new autoreleased component: the sound file (a plain file only), loop flag and name.
    ComAudio* createComAudioFromFlatBuffers(const flatbuffers::Table* options);

private:
    ComAudioReader() = default;
};

} // namespace studio
