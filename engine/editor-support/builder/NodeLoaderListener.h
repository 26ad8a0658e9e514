// builder::NodeLoaderListener: told when a node of a builder document has been read with all its
// children. Main thread only.
#pragma once

namespace ge {
class Node;
}

namespace builder {

class NodeLoader;

class NodeLoaderListener {
public:
    virtual ~NodeLoaderListener() = default;
    virtual void nodeLoaded(ge::Node* node, NodeLoader* loader) = 0;
};

} // namespace builder
