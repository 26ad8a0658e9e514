// The label loaders.
#include "builder/LabelLoader.h"

#include "2d/labels/Label.h"
#include "base/TextAlignment.h"
#include "builder/LoaderProperties.h"

namespace builder {

namespace {

// Creates ge::Label nodes for both label loaders and applies the properties that belong to labels.
// Each apply override first checks that the node is a label and that the name is one it handles,
// and passes anything else on to the NodeLoader version. labelOf gives null for a node of another
// class, so such a node takes that same way out. The values arrive fully read:
// NodeLoader::readAndApply calls these overrides after the matching read has succeeded.
ge::Label* labelOf(ge::Node* node) {
    return dynamic_cast<ge::Label*>(node);
}

// A dimension as a whole number of points; negative sizes and numbers that are no size give 0.
unsigned int wholePoints(float value) {
    // The range test comes before the cast because converting a float outside the unsigned range
    // is undefined. 12.9 gives 12, 0.5 gives 0, and NaN fails both comparisons and gives 0 too.
    return value >= 1.0f && value < 4294967296.0f ? static_cast<unsigned int>(value) : 0u;
}

// "string" sets the text of either kind of label.
bool applyLabelString(ge::Node* node, const char* name, const std::string& value) {
    ge::Label* label = labelOf(node);
    // False means the property was not taken, and the caller then hands it to
    // NodeLoader::applyText, which logs the name.
    if (!label || std::strcmp(name, "string") != 0) return false;
    label->setString(value);
    return true;
}

} // namespace

LabelBMFontLoader* LabelBMFontLoader::create() {
    auto* loader = new LabelBMFontLoader();
    loader->autorelease();
    return loader;
}

LabelTTFLoader* LabelTTFLoader::create() {
    auto* loader = new LabelTTFLoader();
    loader->autorelease();
    return loader;
}

ge::Node* LabelBMFontLoader::newNode(ge::Node*, GEBReader*) { return ge::Label::create(); }
ge::Node* LabelTTFLoader::newNode(ge::Node*, GEBReader*) { return ge::Label::create(); }

void LabelBMFontLoader::applyBitmapFontFile(ge::Node* node, ge::Node* parent, const char* name,
                                            const std::string& value, GEBReader* reader) {
    ge::Label* label = labelOf(node);
    if (label && std::strcmp(name, "fntFile") == 0) {
        // The path already starts with the reader's root path, which readAndApply puts in front of
        // the stored name.
        label->setBMFontFilePath(value, ge::Vec2(0, 0));
    } else {
        NodeLoader::applyBitmapFontFile(node, parent, name, value, reader);
    }
}

void LabelBMFontLoader::applyText(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                        GEBReader* reader) {
    if (!applyLabelString(node, name, value)) NodeLoader::applyText(node, parent, name, value, reader);
}

void LabelTTFLoader::applyFontName(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                                   GEBReader* reader) {
    ge::Label* label = labelOf(node);
    if (label && std::strcmp(name, "fontName") == 0) {
        label->setSystemFontName(value);
    } else {
        NodeLoader::applyFontName(node, parent, name, value, reader);
    }
}

void LabelTTFLoader::applyText(ge::Node* node, ge::Node* parent, const char* name, const std::string& value,
                        GEBReader* reader) {
    if (!applyLabelString(node, name, value)) NodeLoader::applyText(node, parent, name, value, reader);
}

void LabelTTFLoader::applyScaledFloat(ge::Node* node, ge::Node* parent, const char* name, float value,
                                      GEBReader* reader) {
    ge::Label* label = labelOf(node);
    if (label && std::strcmp(name, "fontSize") == 0) {
        // The size already includes the resolution scale when the record's scale type was 1;
        // multiplying again here would scale it twice.
        label->setSystemFontSize(value);
    } else {
        NodeLoader::applyScaledFloat(node, parent, name, value, reader);
    }
}

void LabelTTFLoader::applyEnumeration(ge::Node* node, ge::Node* parent, const char* name, int value,
                                      GEBReader* reader) {
    ge::Label* label = labelOf(node);
    // A file's number outside the three alignments changes nothing.
    const bool known = value >= 0 && value <= 2;
    if (label && std::strcmp(name, "horizontalAlignment") == 0) {
        // setAlignment takes both directions at once, so the other one is read back from the label
        // and kept. An unknown number still counts as handled and is not logged.
        if (known) label->setAlignment(static_cast<ge::TextHAlignment>(value), label->getVerticalAlignment());
    } else if (label && std::strcmp(name, "verticalAlignment") == 0) {
        if (known) label->setAlignment(label->getHorizontalAlignment(), static_cast<ge::TextVAlignment>(value));
    } else {
        NodeLoader::applyEnumeration(node, parent, name, value, reader);
    }
}

void LabelTTFLoader::applySize(ge::Node* node, ge::Node* parent, const char* name, const ge::Size& value,
                               GEBReader* reader) {
    ge::Label* label = labelOf(node);
    if (label && std::strcmp(name, "dimensions") == 0) {
        // NaN, negative and oversized dimensions become 0 here, each side on its own.
        label->setDimensions(wholePoints(value.width), wholePoints(value.height));
    } else {
        NodeLoader::applySize(node, parent, name, value, reader);
    }
}

} // namespace builder
