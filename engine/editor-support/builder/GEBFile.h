// builder::GEBFile: the placeholder of an embedded sub-document while its record is read; the
// reader puts the embedded root in its place. Main thread only.
#pragma once

#include "2d/node/Node.h"

namespace builder {

class GEBFile : public ge::Node {
public:
    static GEBFile* create();
    ~GEBFile() override;

    ge::Node* getEmbeddedNode() const { return embeddedNode; }
    // Holds the new node, then lets the old one go; null allowed.
    void setEmbeddedNode(ge::Node* node);

protected:
    GEBFile() = default;

    ge::RefPtr<ge::Node> embeddedNode;
};

} // namespace builder
