// studio::WidgetPropertiesReader0300: builds legacy UI documents of version 0.2.5.0 and later,
// in both carriers: each widget and its reader made by class name through the object factory,
// custom classes given their base reader's properties and their own parser's. Also serves the
// node-tree loader's JSON form. Main thread only.
#pragma once

#include "studio/WidgetPropertiesReader.h"

namespace studio {

class WidgetPropertiesReader0300 : public WidgetPropertiesReader {
public:
    ge::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) override;
    void applyReaderJsonProperties(WidgetReaderProtocol* reader, ge::ui::Widget* widget,
                                   const rapidjson::Value& options) override;
    void applyCustomProperties(const std::string& className, ge::ui::Widget* widget,
                               const rapidjson::Value& customOptions) override;
    ge::ui::Widget* createWidgetFromBinaryDocument(BinaryLoader* loader, const stExpBinaryNode* root,
                                                   const std::string& fileName) override;
    ge::ui::Widget* widgetFromBinaryNode(BinaryLoader* loader, const stExpBinaryNode* node) override;
    void applyReaderBinaryProperties(WidgetReaderProtocol* reader, ge::ui::Widget* widget, BinaryLoader* loader,
                                     const stExpBinaryNode* options) override;

    // The options of a widget of className, already made: its own reader's when the class has
    // one, else those of a custom class.
    void applyOptions(const std::string& className, ge::ui::Widget* widget, const rapidjson::Value& options);
    // A custom class: the reader of the widget class it derives from, then the custom parser with
    // the "customProperty" text parsed (a parse error hands a null document). False, and nothing
    // applied, when there is no such reader.
    bool applyCustomClassOptions(const std::string& className, ge::ui::Widget* widget,
                                 const rapidjson::Value& options);

    // Attaches a built child: a page view takes layouts as pages and drops other widgets, a list
    // view takes items, other layouts plain children; a widget that is no layout first moves the
    // child by its anchor.
    static void attachChild(ge::ui::Widget* parent, ge::ui::Widget* child);
};

} // namespace studio
