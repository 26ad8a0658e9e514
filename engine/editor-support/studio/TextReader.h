// studio::TextReader: reads texts: string, font name or file, size, text area, alignments, touch
// scaling and custom size, from the four carriers. A singleton, main thread only.
#pragma once

#include "studio/WidgetReader.h"

namespace studio {

class TextReader : public WidgetReader {
public:
    static TextReader* getInstance();
    // The object factory's creator ("TextReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased Text with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "Text"; }

private:
    TextReader() = default;
};

} // namespace studio
