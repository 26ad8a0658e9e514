// studio::WidgetPropertiesReader: builds the widget tree of one legacy UI document, for one call
// of the legacy UI file reader. The document-level steps (sprite sheets, design size, root size,
// actions) are shared; how one widget node becomes a widget is the subclass's. Main thread only.
#pragma once

#include <string>

#include <rapidjson/fwd.h>

namespace ge {
namespace ui {
class Widget;
}
} // namespace ge

namespace studio {

class BinaryLoader;
class WidgetReaderProtocol;
struct stExpBinaryNode;

class WidgetPropertiesReader {
public:
    virtual ~WidgetPropertiesReader() = default;

    // The root widget of the document's "widgetTree", or null.
    virtual ge::ui::Widget* createWidgetFromJson(const rapidjson::Value& document, const std::string& filePrefix,
                                                 const std::string& fileName);
    virtual ge::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) = 0;
    virtual void applyReaderJsonProperties(WidgetReaderProtocol* reader, ge::ui::Widget* widget,
                                           const rapidjson::Value& options) = 0;
    virtual void applyCustomProperties(const std::string& className, ge::ui::Widget* widget,
                                       const rapidjson::Value& customOptions) = 0;
    virtual ge::ui::Widget* createWidgetFromBinaryDocument(BinaryLoader* loader, const stExpBinaryNode* root,
                                                           const std::string& fileName) = 0;
    virtual ge::ui::Widget* widgetFromBinaryNode(BinaryLoader* loader, const stExpBinaryNode* node) = 0;
    virtual void applyReaderBinaryProperties(WidgetReaderProtocol* reader, ge::ui::Widget* widget,
                                             BinaryLoader* loader, const stExpBinaryNode* options) = 0;

    void setFilePrefix(const std::string& prefix) { filePrefix = prefix; }
    const std::string& getFilePrefix() const { return filePrefix; }

    // A child placed under a widget that is no layout keeps its place relative to the parent's
    // anchor: percent positions gain the anchor, positions the anchor in points.
    static void offsetByParentAnchor(const ge::ui::Widget* parent, ge::ui::Widget* child);

protected:
    // Nesting deeper than this gives no widget: documents come from outside.
    static constexpr int kMaxDepth = 256;

    std::string filePrefix;
    // Nesting of the node being built.
    int depth = 0;
};

} // namespace studio
