// studio::TextBMFontReader: reads labels in a bitmap font (ge::ui::TextBMFont): the font file
// (plain files only) and the text, from the four carriers. A singleton, main thread only.
#pragma once

#include "studio/WidgetReader.h"

namespace studio {

class TextBMFontReader : public WidgetReader {
public:
    static TextBMFontReader* getInstance();
    // The object factory's creator ("TextBMFontReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased TextBMFont with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "TextBMFont"; }

private:
    TextBMFontReader() = default;
};

} // namespace studio
