// studio::ListViewReader: reads list views (ge::ui::ListView): the scroll view's properties, then
// the direction and item gravity (texts in the editor XML) and the item margin. A singleton, main
// thread only.
#pragma once

#include "studio/ScrollViewReader.h"

namespace studio {

class ListViewReader : public ScrollViewReader {
public:
    static ListViewReader* getInstance();
    // The object factory's creator ("ListViewReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased ListView with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "ListView"; }

protected:
    ListViewReader() = default;
};

} // namespace studio
