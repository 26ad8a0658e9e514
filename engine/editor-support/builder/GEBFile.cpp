// The sub-document placeholder.
#include "builder/GEBFile.h"

namespace builder {

// Null when init fails; otherwise the node is autoreleased, so a caller that wants to keep it must
// retain it.
GEBFile* GEBFile::create() {
    auto* file = new GEBFile();
    if (!file->init()) {
        delete file;
        return nullptr;
    }
    file->autorelease();
    return file;
}

GEBFile::~GEBFile() = default;

void GEBFile::setEmbeddedNode(ge::Node* node) { embeddedNode = node; }

} // namespace builder
