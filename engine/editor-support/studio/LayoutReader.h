// studio::LayoutReader: reads panels (ge::ui::Layout) from the four carriers: the background
// colour (solid or gradient, with its own opacity and vector), the background image with its
// nine-slice insets, clipping and the layout type. The base of the scroll, list and page view
// readers, which share its steps. A singleton, main thread only.
#pragma once

#include <string>

#include "studio/NodeFile_generated.h"
#include "studio/WidgetReader.h"

namespace ge {
namespace ui {
class Layout;
}
} // namespace ge

namespace studio {

class LayoutReader : public WidgetReader {
public:
    static LayoutReader* getInstance();
    // The object factory's creator ("LayoutReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* options) override;
    // A new autoreleased Layout with the options applied.
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* options) override;
    const char* getOptionsClassName() const override { return "Layout"; }

protected:
    LayoutReader() = default;

    // What the editor XML of any container says; each container's writer takes its fields.
    struct XmlLayout {
        flatbuffers::Offset<flatbuffers::Table> widgetOptions;
        flatbuffers::Offset<ResourceRecord> backGroundImageData;
        bool clipAble = false, scale9Enabled = false, bounceEnabled = false;
        int32_t colorType = 0;
        uint8_t bgColorOpacity = 255;
        ColorStruct bgColor{255, 0, 0, 0}, bgStartColor{255, 0, 0, 0}, bgEndColor{255, 0, 0, 0};
        PointStruct colorVector{0, -0.5f};
        CapInsetsStruct capInsets{0, 0, 0, 0};
        SizeStruct scale9Size{0, 0};
        SizeStruct innerSize{200, 300};
        int32_t scrollDirection = 0;
        int32_t itemMargin = 0;
        std::string directionType, horizontalType, verticalType;
    };
    static XmlLayout readXmlLayout(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder);

    // The four container tables share fields 0 to 11, so the layout's view of any of them reads
    // those. Head: clipping, background colour and image, the widget's colour and opacity;
    // tail: the common widget options, then the nine-slice or plain size.
    static void applyLayoutHead(ge::ui::Layout* layout, const LayoutOptionsRecord* options);
    static void applyLayoutTail(ge::ui::Layout* layout, const LayoutOptionsRecord* options);
};

} // namespace studio
