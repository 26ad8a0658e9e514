// studio::CheckBoxReader: reads check boxes: five images, the selected state and the enabled look,
// from the four carriers. A singleton, main thread only.
#pragma once

#include "studio/WidgetReader.h"

namespace studio {

class CheckBoxReader : public WidgetReader {
public:
    static CheckBoxReader* getInstance();
    // The object factory's creator ("CheckBoxReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased CheckBox with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "CheckBox"; }

    // The resource type of an editor "Type" text: 0 for "Normal", "Default" and "MarkedSubImage"
    // (whatever the converter works for), 1 for any other text.
    virtual int getResourceType(const std::string& typeText);

private:
    CheckBoxReader() = default;
};

} // namespace studio
