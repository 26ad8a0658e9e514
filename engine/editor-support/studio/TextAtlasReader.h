// studio::TextAtlasReader: reads labels drawn from a character map (ge::ui::TextAtlas): text,
// map file, cell size and first character, from the four carriers. A map from a sprite sheet
// (resource type 1) is never loaded. A singleton, main thread only.
#pragma once

#include "studio/WidgetReader.h"

namespace studio {

class TextAtlasReader : public WidgetReader {
public:
    static TextAtlasReader* getInstance();
    // The object factory's creator ("TextAtlasReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased TextAtlas with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "TextAtlas"; }

private:
    TextAtlasReader() = default;
};

} // namespace studio
