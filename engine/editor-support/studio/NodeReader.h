// studio::NodeReader: the common node options every node and widget reader embeds first
// (name, transform, colour, tag, action tag...), written from an editor node element and
// applied to a node; builds plain nodes ("Node"). A stateless singleton, main thread only.
#pragma once

#include "base/Ref.h"
#include "studio/NodeReaderProtocol.h"

namespace studio {

class NodeReader : public ge::Ref, public NodeReaderProtocol {
public:
    static NodeReader* getInstance();
    // The object factory's creator ("NodeReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    // A NodeOptionsRecord; the defaults are those of an editor element without attributes
    // (anchor point (0, 0), not the JSON form's (0.5, 0.5)).
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    // The same record, shared with the widget readers; widgets also keep the callback type and
    // name ("CallBackType", "CallBackName", written empty when absent).
    static flatbuffers::Offset<flatbuffers::Table> writeOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                       flatbuffers::FlatBufferBuilder* builder,
                                                                       bool withCallbacks);
    // Scale, rotation skew, anchor point, z order, visibility and opacity only where they differ
    // from a new node's; name, position, size, colour, tag and the action tag always.
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* nodeOptions) override;
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* nodeOptions) override;
    const char* getOptionsClassName() const override { return "Node"; }

private:
    NodeReader() = default;
};

} // namespace studio
