// studio::WidgetPropertiesReader0250: builds legacy UI JSON documents older than 0.2.5.0 (or
// without a version) with setters of its own: a fixed table maps each class name of the file to
// a widget class and its setter, which reads the keys of that era. Binary files of that era are
// not read. Main thread only.
#pragma once

#include "studio/WidgetPropertiesReader.h"

namespace studio {

class WidgetPropertiesReader0250 : public WidgetPropertiesReader {
public:
    // Null for a class name outside the table or without one.
    ge::ui::Widget* widgetFromJsonNode(const rapidjson::Value& node) override;
    void applyReaderJsonProperties(WidgetReaderProtocol*, ge::ui::Widget*, const rapidjson::Value&) override {}
    void applyCustomProperties(const std::string&, ge::ui::Widget*, const rapidjson::Value&) override {}
    ge::ui::Widget* createWidgetFromBinaryDocument(BinaryLoader*, const stExpBinaryNode*,
                                                   const std::string&) override {
        return nullptr;
    }
    ge::ui::Widget* widgetFromBinaryNode(BinaryLoader*, const stExpBinaryNode*) override { return nullptr; }
    void applyReaderBinaryProperties(WidgetReaderProtocol*, ge::ui::Widget*, BinaryLoader*,
                                     const stExpBinaryNode*) override {}

    // Every widget setter runs the common setter first and the colour setter last.
    virtual void applyCommonProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyColorProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyButtonProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyCheckBoxProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyImageViewProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLabelProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLabelAtlasProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLabelBMFontProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyLoadingBarProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applySliderProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyTextFieldProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyPanelProperties(ge::ui::Widget* widget, const rapidjson::Value& options);
    virtual void applyScrollViewProperties(ge::ui::Widget* widget, const rapidjson::Value& options);

private:
    struct Texture;
    // The texture name of key: as written, a sprite frame, when "useMergedTexture" is true;
    // else a file under the folder prefix. No name stays no name.
    Texture texture(const rapidjson::Value& options, const char* key) const;
};

} // namespace studio
