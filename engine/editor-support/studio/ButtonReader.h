// studio::ButtonReader: reads buttons: three images, nine-slice insets and size, the title's text,
// colour, font and size, and the enabled look, from the four carriers. A singleton, main thread
// only.
#pragma once

#include "studio/WidgetReader.h"

namespace studio {

class ButtonReader : public WidgetReader {
public:
    static ButtonReader* getInstance();
    // The object factory's creator ("ButtonReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased Button with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "Button"; }

private:
    ButtonReader() = default;
};

} // namespace studio
