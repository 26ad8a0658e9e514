// builder::GEBFileLoader: the loader of "GEBFile" records, sub-document placeholders whose
// "gebFile" property holds the embedded document's root. Main thread only.
#pragma once

#include "builder/NodeLoader.h"

namespace builder {

class GEBFileLoader : public NodeLoader {
public:
    static GEBFileLoader* create();

protected:
    GEBFileLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    void applySubDocument(ge::Node* node, ge::Node* parent, const char* name, ge::Node* value,
                          GEBReader* reader) override;
};

} // namespace builder
