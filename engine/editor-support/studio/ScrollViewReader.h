// studio::ScrollViewReader: reads scroll views (ge::ui::ScrollView): the layout's properties,
// then the inner container size, the scroll direction and bouncing. A singleton, main thread only.
#pragma once

#include "studio/LayoutReader.h"

namespace studio {

class ScrollViewReader : public LayoutReader {
public:
    static ScrollViewReader* getInstance();
    // The object factory's creator ("ScrollViewReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased ScrollView with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "ScrollView"; }

protected:
    ScrollViewReader() = default;
};

} // namespace studio
