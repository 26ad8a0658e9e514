// GEBProxy: the layer through which scripts load builder documents and wire their menu items
// and controls to script handlers. Main thread only.
#pragma once

#include "2d/node/Layer.h"

namespace builder {
class GEBReader;
}

class GEBProxy : public ge::Layer {
public:
    // Null when the layer does not initialise.
    static GEBProxy* create();
    ~GEBProxy() override = default;

    // A reader over the shared loader library, without assigner, resolver or listener.
    static builder::GEBReader* createGEBReader();
    // The loaded root, with this proxy as the document's owner when setOwner holds; null for an
    // empty name, a missing reader or a failed load.
    ge::Node* readGEBFromFile(const char* fileName, builder::GEBReader* reader, bool setOwner);
    // The script type a loaded object is best used as ("No Support" when none fits); null for null.
    const char* getNodeTypeName(ge::Ref* node);
    // A menu item's tap, or a control's events (handler type 7 + i for each bit i of 0 to 8 in
    // the mask); other nodes are ignored.
    void setCallback(ge::Node* node, int handler, int controlEvents);

protected:
    GEBProxy() = default;
};
