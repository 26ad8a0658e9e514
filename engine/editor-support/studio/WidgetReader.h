// studio::WidgetReader: reads the properties every widget has (size, position, percent layout,
// transform, visibility, tags, name, touch, colour, opacity, anchor, flips, layout parameter,
// callbacks) from the four carriers: old UI JSON, 1.x binary, editor XML (written as options)
// and the node file. Builds plain widgets ("Widget") and is the base of every widget reader,
// which share its text converters and resource conventions. A singleton, main thread only; a
// 1.x pass keeps pending values in the reader, so passes must not interleave.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"
#include "math/Vec2.h"
#include "studio/BinaryLoader.h"
#include "studio/NodeReaderProtocol.h"
#include "studio/WidgetReaderProtocol.h"
#include "ui/UIWidget.h"

namespace studio {

struct ResourceRecord;

class WidgetReader : public ge::Ref, public WidgetReaderProtocol, public NodeReaderProtocol {
public:
    static WidgetReader* getInstance();
    // The object factory's creator ("WidgetReader"): the singleton, not owned by the caller.
    static ge::Ref* createInstance();

    // The common properties without colour, opacity, anchor and flips: a plain widget keeps them.
    void readJsonProperties(ge::ui::Widget* widget, const rapidjson::Value& options,
                            const std::string& filePrefix) override;
    // Opacity, colour (white for absent components), anchor and flips; the subclasses call it last.
    virtual void readJsonColorProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    void readBinaryProperties(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* options,
                              const std::string& filePrefix) override;
    // A NodeOptionsRecord with every string and struct written, callbacks included.
    flatbuffers::Offset<flatbuffers::Table> createOptionsFromXml(const tinyxml2::XMLElement* element,
                                                                 flatbuffers::FlatBufferBuilder* builder) override;
    // A NodeOptionsRecord, every field applied whatever its value; not the size.
    void applyFlatBuffersOptions(ge::Node* node, const flatbuffers::Table* nodeOptions) override;
    ge::Node* createNodeFromFlatBuffers(const flatbuffers::Table* nodeOptions) override;

    // The anchor from "anchorPointX"/"anchorPointY", an absent one kept; neither: no change.
    void readJsonAnchorPoint(ge::ui::Widget* widget, const rapidjson::Value& options);
    // Begin and end of a 1.x pass: the pending values start from the widget's own.
    void resetPendingProperties(ge::ui::Widget* widget);
    void applyPendingProperties(ge::ui::Widget* widget);

    // The file of a resource: type 0 under the prefix, type 1 (a sprite frame) as written, any
    // other type or no name: empty. The JSON form takes the name from resource's member key.
    static std::string resolveJsonResourcePath(const rapidjson::Value& resource, const char* key, int type,
                                               const std::string& filePrefix);
    // The 1.x form takes it from the node's first member; a name of two characters or fewer is none.
    static std::string resolveBinaryResourcePath(const BinaryLoader* loader, const stExpBinaryNode* resource, int type,
                                                 const std::string& filePrefix);

protected:
    WidgetReader();

    struct Resource {
        std::string file;
        ge::ui::Widget::TextureResType type = ge::ui::Widget::TextureResType::LOCAL;
    };
    // The options' resource object member ("path", "resourceType"), resolved.
    static Resource jsonResource(const rapidjson::Value& options, const char* member, const std::string& filePrefix);
    // A node file's resource: path and type as stored; the sheet was loaded with the file.
    static Resource resourceOf(const ResourceRecord* record);
    // A 1.x resource node (path, sprite sheet, type), resolved.
    Resource binaryResource(const BinaryLoader* loader, const stExpBinaryNode* resource,
                            const std::string& filePrefix) const;
    // An editor image element ("Path", "Type", "Plist"), its type from typeOf (0 without a
    // "Type"); a sprite frame's sheet joins the converter's list of sheets at once.
    struct XmlImage {
        std::string path, plist;
        int32_t type = 0;
    };
    static XmlImage readXmlImage(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder,
                                 const std::function<int32_t(const std::string&)>& typeOf);
    static XmlImage readXmlImage(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder);
    // The last child element of that name as a plain file (fonts, character maps): its "Type"
    // is not read and no sheet is loaded.
    static XmlImage readXmlPlainFile(const tinyxml2::XMLElement* element, const char* childName);
    static flatbuffers::Offset<ResourceRecord> writeResource(flatbuffers::FlatBufferBuilder* builder,
                                                             const XmlImage& image);
    // A string field other writers may leave out: empty when absent.
    static std::string textOf(const flatbuffers::String* text);

    // One member of a 1.x options node among the common keys; withSubclassKeys adds opacity,
    // colour, flips and anchor, which only the subclasses' passes read. False for other keys.
    bool readBinaryCommonKey(ge::ui::Widget* widget, const BinaryLoader* loader, const stExpBinaryNode* member,
                             bool withSubclassKeys);

    // Each member of a 1.x options node with its key, in document order.
    template <class F>
    static void forEachMember(const BinaryLoader* loader, const stExpBinaryNode* options, F&& visit);

    // How 1.x value text becomes numbers: atoi; true only for an integer value of 1; the
    // engine's atof narrowed to float. Non-numeric text is 0.
    std::function<int32_t(const char*)> textToInt;
    std::function<bool(const char*)> textToBool;
    std::function<float(const char*)> textToFloat;

    // Pending values of the 1.x pass, applied at its end.
    float sizePercentX = 0, sizePercentY = 0, positionPercentX = 0, positionPercentY = 0;
    float width = 0, height = 0;
    ge::Color3B color{0, 0, 0};
    int32_t opacity = 255;
    ge::Vec2 position{0, 0};
    bool adaptScreen = false;
    ge::Vec2 anchorPoint{0, 0};
};

template <class F>
void WidgetReader::forEachMember(const BinaryLoader* loader, const stExpBinaryNode* options, F&& visit) {
    if (!loader || !options) return;
    const stExpBinaryNode* members = options->getChildren(loader);
    if (!members) return;
    for (int i = 0; i < options->getChildCount(); ++i) visit(std::string(members[i].getName(loader)), &members[i]);
}

} // namespace studio
