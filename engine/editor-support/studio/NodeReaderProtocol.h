// studio::NodeReaderProtocol: what every node and widget reader offers the node-tree loader and
// the XML converter: write a node's options table from the editor's XML, apply a table to a node,
// build a node from a table. Tables arrive verified. Main thread only.
#pragma once

#include <flatbuffers/flatbuffers.h>

namespace tinyxml2 {
class XMLElement;
}

namespace ge {
class Node;
}

namespace studio {

class NodeReaderProtocol {
public:
    virtual ~NodeReaderProtocol() = default;

    // The offset of the finished options table in builder.
    virtual flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                         flatbuffers::FlatBufferBuilder* builder) = 0;
    virtual void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) = 0;
    // A new autoreleased node with the options applied, or null.
    virtual ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) = 0;
    // The class whose options table this reader reads (a class NodeFileVerifier checks), or null
    // for a table of no checked class: a node's custom class takes this reader only when it
    // reads the table the node's class name gave.
    virtual const char* getOptionsClassName() const { return nullptr; }
};

// Options tables travel as plain tables: their type follows from the node's class name.
template <class T>
const T* tableAs(const flatbuffers::Table* table) {
    return reinterpret_cast<const T*>(table);
}
template <class T>
const flatbuffers::Table* asTable(const T* table) {
    return reinterpret_cast<const flatbuffers::Table*>(table);
}
template <class T>
flatbuffers::Offset<flatbuffers::Table> asTableOffset(flatbuffers::Offset<T> offset) {
    return flatbuffers::Offset<flatbuffers::Table>(offset.o);
}

} // namespace studio
