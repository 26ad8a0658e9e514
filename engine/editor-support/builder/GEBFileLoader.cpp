// The sub-document placeholder's loader.
#include "builder/GEBFileLoader.h"

#include <cstring>

#include "builder/GEBFile.h"

namespace builder {

GEBFileLoader* GEBFileLoader::create() {
    auto* loader = new GEBFileLoader();
    loader->autorelease();
    return loader;
}

ge::Node* GEBFileLoader::newNode(ge::Node*, GEBReader*) {
    return GEBFile::create();
}

void GEBFileLoader::applySubDocument(ge::Node* node, ge::Node* parent, const char* name, ge::Node* value,
                                     GEBReader* reader) {
    // Both the node's type and the property name must match; anything else goes to the base
    // loader. The embedded root is only stored here: GEBReader::readNodeRecord swaps it in once
    // the placeholder's properties are read.
    auto* file = dynamic_cast<GEBFile*>(node);
    if (file && std::strcmp(name, "gebFile") == 0) {
        file->setEmbeddedNode(value);
    } else {
        NodeLoader::applySubDocument(node, parent, name, value, reader);
    }
}

} // namespace builder
