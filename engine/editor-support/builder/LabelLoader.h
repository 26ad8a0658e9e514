// The loaders of label records: "GELabelBMFont" and "GELabelTTF", both made as ge::Label.
// Main thread only.
#pragma once

#include "2d/labels/Label.h"
#include "builder/LoaderProperties.h"
#include "builder/NodeLoader.h"

namespace builder {

// Declares two label loaders that differ in how the text is set up: one takes a bitmap font file,
// the other a font name, a size, alignments and dimensions. Both sit on ColoredNodeLoader, which
// takes colour, opacity and blending, so just the label's own properties are overridden here. A
// name that neither level handles goes on to NodeLoader.
class LabelBMFontLoader : public ColoredNodeLoader<NodeLoader, ge::Label> {
public:
    static LabelBMFontLoader* create();

protected:
    LabelBMFontLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    void applyBitmapFontFile(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                             GEBReader* reader) override;
    void applyText(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                   GEBReader* reader) override;
};

class LabelTTFLoader : public ColoredNodeLoader<NodeLoader, ge::Label> {
public:
    static LabelTTFLoader* create();

protected:
    LabelTTFLoader() = default;
    ge::Node* newNode(ge::Node* parent, GEBReader* reader) override;
    void applyFontName(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                       GEBReader* reader) override;
    void applyText(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                   GEBReader* reader) override;
    // Takes "fontSize", which reaches it after NodeLoader::readScaledFloat has applied the
    // resolution scale where the record asks for it.
    void applyScaledFloat(ge::Node* node, ge::Node* parent, const char* name, float value,
                          GEBReader* reader) override;
    void applyEnumeration(ge::Node* node, ge::Node* parent, const char* name, int value, GEBReader* reader) override;
    // Width and height are cut to whole points.
    void applySize(ge::Node* node, ge::Node* parent, const char* name, const ge::Size& value,
                   GEBReader* reader) override;
};

} // namespace builder
