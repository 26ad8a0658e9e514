// studio::ImageViewReader: reads image views: the image and its nine-slice size and insets, from
// the four carriers. A singleton, main thread only.
#pragma once

#include "studio/WidgetReader.h"

namespace studio {

class ImageViewReader : public WidgetReader {
public:
    static ImageViewReader* getInstance();
    // The object factory's creator ("ImageViewReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased ImageView with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "ImageView"; }

private:
    ImageViewReader() = default;
};

} // namespace studio
